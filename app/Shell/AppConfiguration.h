#pragma once

#include "LessonModel/Json.h"

#include <QUrl>

#include <optional>
#include <string>
#include <string_view>

namespace orvalo {

struct RestApiSettings {
    QUrl url; ///< base address, ends in the stage path
    std::string region;
};

struct IdentitySettings {
    std::string region;
    std::string userPoolId;
    std::string userPoolClientId;
    std::string identityPoolId;
    QUrl userPoolEndpoint;     ///< where the user pool protocol is spoken
    QUrl identityPoolEndpoint; ///< where the identity pool protocol is spoken

    /// The key under which the identity pool takes the user pool's id tokens.
    std::string loginProvider() const;
};

/// The password rules of the identity service, checked before a password is sent.
struct PasswordRules {
    int minLength = 8;
    bool requireLowercase = true;
    bool requireUppercase = true;
    bool requireNumbers = true;
    bool requireSymbols = true;

    /// One sentence for the user, e.g. "At least 8 characters, with a lower-case
    /// letter, an upper-case letter, a digit and a symbol."
    std::string description() const;
    /// The first rule `password` breaks, as a sentence; nothing when it keeps them all.
    std::optional<std::string> violation(const std::string& password) const;
};

/// The service settings: the document built into the app, or a file that
/// replaces it. Its top-level entries and the entries of `custom` are read as
/// one level. Files may hold // and /* */ comments.
class AppConfiguration {
public:
    /// The file looked for in the user's and the system's configuration folders.
    static constexpr const char* kFileName = "orvalo/orvalo-config.json";

    /// Throws orvalo::Exception naming what is missing or malformed.
    static AppConfiguration fromText(std::string_view text);
    /// The file ORVALO_CONFIG names; else kFileName in the user's configuration
    /// folder, then in the system's (QStandardPaths::GenericConfigLocation: e.g.
    /// ~/.config, /etc/xdg); else the built-in document. Logs which one it read.
    static AppConfiguration load();
    static std::string_view builtInText();

    /// The document with the entries of `custom` copied beside the top-level ones.
    const Json& document() const { return _document; }
    RestApiSettings restApi() const;
    IdentitySettings identity() const;
    /// auth.password_policy.
    PasswordRules passwordRules() const;
    /// The operator's address for upgrade requests (upgrade_request_email, a
    /// deployment setting under "custom").
    std::string upgradeRequestEmail() const;
    /// local_server (under "custom"): whether the app starts its own server
    /// instead of using the addresses of the document; false when absent.
    bool startsLocalServer() const;
    /// The same settings with the identity endpoints and the REST API at
    /// `server` (e.g. "http://127.0.0.1:41234/"), the API under its stage path.
    AppConfiguration servedBy(const QUrl& server) const;

private:
    explicit AppConfiguration(Json document) : _document(std::move(document)) {}
    Json _document;
};

} // namespace orvalo
