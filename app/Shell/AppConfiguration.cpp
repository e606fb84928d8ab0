/*
 * Reads the application's configuration from commented JSON text and hands out typed, checked
 * settings for each section. `fromText` parses the text and lays the top-level entries of an
 * optional `custom` object over the document. `load` picks the text from an environment variable
 * path, a standard configuration location or the built-in text. Each accessor reads its section on
 * demand and throws an Exception naming the dotted path of a missing or mistyped entry, so errors
 * show only when a section is asked for. `servedBy` returns a copy pointed at a given server.
 */
#include "AppConfiguration.h"

#include "LessonModel/JsonText.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace orvalo {
namespace {

// `where` is the dotted path of the parent, so "auth." and "user_pool_id" report as
// auth.user_pool_id; a parent that is not an object throws the same way.
const Json& member(const Json& object, const char* key, const std::string& where) {
    if (!object.is_object() || !object.contains(key))
        throw Exception("Configuration lacks " + where + key);
    return object.at(key);
}

std::string text(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_string())
        throw Exception("Configuration entry " + where + key + " must be a text");
    return value.get<std::string>();
}

bool flag(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_boolean())
        throw Exception("Configuration entry " + where + key + " must be true or false");
    return value.get<bool>();
}

// An endpoint we configured, or the hosted service of that name in the region.
QUrl endpoint(const Json& document, const char* key, const std::string& hostedName,
              const std::string& region) {
    const auto configured = document.find("identity_endpoints");
    // A configured endpoint counts only when it is a non-empty text; otherwise the address is
    // built from the service name and the region.
    if (configured != document.end() && configured->contains(key) && (*configured)[key].is_string() &&
        !(*configured)[key].get<std::string>().empty())
        return QUrl(QString::fromStdString((*configured)[key].get<std::string>()));
    return QUrl(QString::fromStdString("https://" + hostedName + "." + region + ".amazonaws.com/"));
}

} // namespace

std::string IdentitySettings::loginProvider() const {
    return "cognito-idp." + region + ".amazonaws.com/" + userPoolId;
}

AppConfiguration AppConfiguration::fromText(std::string_view configurationText) {
    const Json parsed = parseCommentedJsonObjectText(configurationText);
    Json document = parsed;
    // The merge is shallow: a `custom.auth` object replaces the whole `auth` section rather than
    // the entries it names, and `custom` itself stays in the document.
    if (parsed.contains("custom")) {
        if (!parsed["custom"].is_object())
            throw Exception("Configuration entry custom must be an object");
        for (const auto& [key, value] : parsed["custom"].items())
            document[key] = value;
    }
    return AppConfiguration(std::move(document));
}

AppConfiguration AppConfiguration::load() {
    QString path = qEnvironmentVariable("ORVALO_CONFIG");
    // An unset or empty environment variable falls back to searching the standard configuration
    // directories for the file name.
    if (path.isEmpty())
        path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QString::fromLatin1(kFileName));
    if (path.isEmpty()) {
        log("Configuration: the built-in document");
        return fromText(builtInText());
    }
    log("Configuration: " + path.toStdString());
    QFile file(path);
    // A path that is found but cannot be opened throws rather than falling back to the built-in
    // text.
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Cannot read the configuration " + path.toStdString() + ": " +
                        file.errorString().toStdString());
    return fromText(file.readAll().toStdString());
}

RestApiSettings AppConfiguration::restApi() const {
    const Json& api = member(member(_document, "rest_api", ""), "ov-main-api", "rest_api.");
    const std::string url = text(api, "url", "rest_api.ov-main-api.");
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    // Strict parsing plus the scheme and host checks reject relative or bare addresses, so a value
    // such as "ov-main" throws.
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        throw Exception("Configuration entry rest_api.ov-main-api.url is not an address: " + url);
    return {parsed, text(api, "aws_region", "rest_api.ov-main-api.")};
}

IdentitySettings AppConfiguration::identity() const {
    const Json& auth = member(_document, "auth", "");
    IdentitySettings settings;
    settings.region = text(auth, "aws_region", "auth.");
    settings.userPoolId = text(auth, "user_pool_id", "auth.");
    settings.userPoolClientId = text(auth, "user_pool_client_id", "auth.");
    settings.identityPoolId = text(auth, "identity_pool_id", "auth.");
    settings.userPoolEndpoint = endpoint(_document, "user_pool", "cognito-idp", settings.region);
    settings.identityPoolEndpoint = endpoint(_document, "identity_pool", "cognito-identity", settings.region);
    return settings;
}

PasswordRules AppConfiguration::passwordRules() const {
    const std::string where = "auth.password_policy.";
    const Json& policy = member(member(_document, "auth", ""), "password_policy", "auth.");
    const Json& minLength = member(policy, "min_length", where);
    // The length must be an integer of at least 1; each of the four flags below is also required
    // and must be a boolean.
    if (!minLength.is_number_integer() || minLength.get<int>() < 1)
        throw Exception("Configuration entry " + where + "min_length must be a positive whole number");
    return {minLength.get<int>(), flag(policy, "require_lowercase", where), flag(policy, "require_uppercase", where),
            flag(policy, "require_numbers", where), flag(policy, "require_symbols", where)};
}

std::string AppConfiguration::upgradeRequestEmail() const {
    const std::string address = text(_document, "upgrade_request_email", "");
    // Only the presence of an @ is checked.
    if (address.find('@') == std::string::npos)
        throw Exception("Configuration entry upgrade_request_email is not an e-mail address: " + address);
    return address;
}

bool AppConfiguration::startsLocalServer() const {
    // An absent entry means false; a present entry that is not a boolean throws.
    return _document.contains("local_server") && flag(_document, "local_server", "");
}

AppConfiguration AppConfiguration::servedBy(const QUrl& server) const {
    const std::string address = server.toString().toStdString();
    Json document = _document;
    document["identity_endpoints"] = Json{{"user_pool", address}, {"identity_pool", address}};
    // Resolving replaces the server's last path segment: a server address ending in a slash gains
    // /ov-main, while one ending in /api has /api replaced by /ov-main.
    const QUrl api = server.resolved(QUrl(QStringLiteral("ov-main")));
    // The indexing creates the `rest_api` and `ov-main-api` objects if the document lacks them.
    document["rest_api"]["ov-main-api"]["url"] = api.toString().toStdString();
    return AppConfiguration(std::move(document));
}

std::string PasswordRules::description() const {
    std::vector<std::string> kinds;
    if (requireLowercase)
        kinds.push_back("a lower-case letter");
    if (requireUppercase)
        kinds.push_back("an upper-case letter");
    if (requireNumbers)
        kinds.push_back("a digit");
    if (requireSymbols)
        kinds.push_back("a symbol");
    std::string sentence = "At least " + std::to_string(minLength) + " characters";
    for (std::size_t i = 0; i < kinds.size(); ++i)
        sentence += (i == 0 ? ", with " : i + 1 == kinds.size() ? " and " : ", ") + kinds[i];
    return sentence + ".";
}

// Checks run in order and the first failure is returned, so an empty password reports length
// before any other rule.
std::optional<std::string> PasswordRules::violation(const std::string& password) const {
    const QString text = QString::fromStdString(password);
    const auto any = [&text](auto&& test) { return std::any_of(text.begin(), text.end(), test); };
    // Length counts UTF-16 code units, so a character outside the basic plane counts as two.
    if (text.size() < minLength)
        return "The password needs at least " + std::to_string(minLength) + " characters.";
    if (requireLowercase && !any([](QChar c) { return c.isLower(); }))
        return std::string("The password needs a lower-case letter.");
    if (requireUppercase && !any([](QChar c) { return c.isUpper(); }))
        return std::string("The password needs an upper-case letter.");
    if (requireNumbers && !any([](QChar c) { return c.isDigit(); }))
        return std::string("The password needs a digit.");
    // Any character that is not a letter or number counts as a symbol, including a space.
    if (requireSymbols && !any([](QChar c) { return !c.isLetterOrNumber(); }))
        return std::string("The password needs a symbol.");
    return std::nullopt;
}

} // namespace orvalo
