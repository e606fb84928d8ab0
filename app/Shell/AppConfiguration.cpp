#include "AppConfiguration.h"

#include "LessonModel/JsonText.h"
#include "Support/Exception.h"

#include <QFile>

namespace orvalo {
namespace {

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

// An endpoint we configured, or the hosted service of that name in the region.
QUrl endpoint(const Json& document, const char* key, const std::string& hostedName,
              const std::string& region) {
    const auto configured = document.find("identity_endpoints");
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
    const Json parsed = parseJsonObjectText(configurationText);
    Json document = parsed;
    if (parsed.contains("custom")) {
        if (!parsed["custom"].is_object())
            throw Exception("Configuration entry custom must be an object");
        for (const auto& [key, value] : parsed["custom"].items())
            document[key] = value;
    }
    return AppConfiguration(std::move(document));
}

AppConfiguration AppConfiguration::load() {
    const QString path = qEnvironmentVariable("ORVALO_CONFIG");
    if (path.isEmpty())
        return fromText(builtInText());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Cannot read the configuration " + path.toStdString() + ": " +
                        file.errorString().toStdString());
    return fromText(file.readAll().toStdString());
}

RestApiSettings AppConfiguration::restApi() const {
    const Json& api = member(member(_document, "rest_api", ""), "ov-main-api", "rest_api.");
    const std::string url = text(api, "url", "rest_api.ov-main-api.");
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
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

} // namespace orvalo
