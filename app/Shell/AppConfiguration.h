#pragma once

#include "LessonModel/Json.h"

#include <QUrl>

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

/// The service settings: the document built into the app, or the file named by
/// ORVALO_CONFIG. Its top-level entries and the entries of `custom` are read as one level.
class AppConfiguration {
public:
    /// Throws orvalo::Exception naming what is missing or malformed.
    static AppConfiguration fromText(std::string_view text);
    /// ORVALO_CONFIG when set, otherwise the built-in document.
    static AppConfiguration load();
    static std::string_view builtInText();

    /// The document with the entries of `custom` copied beside the top-level ones.
    const Json& document() const { return _document; }
    RestApiSettings restApi() const;
    IdentitySettings identity() const;

private:
    explicit AppConfiguration(Json document) : _document(std::move(document)) {}
    Json _document;
};

} // namespace orvalo
