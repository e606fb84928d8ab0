/*
 * Tests AppConfiguration, which reads a JSON configuration document from given text, from the
 * built-in document or by load from a file. From that document it gives typed REST API, identity,
 * local-server, upgrade-address and password-rule settings, and throws an Exception whose message
 * names the faulty entry. load's search order is checked by setting ORVALO_CONFIG and the XDG
 * folder variables, and each test that sets them unsets them at its end. PasswordRules is checked
 * on its own at the end.
 */
#include "Shell/AppConfiguration.h"
#include "Support/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// Parses the text and reads both the REST API and the identity settings so that an error in either
// section surfaces; returns the Exception's message, or "accepted".
std::string failureOf(const std::string& text) {
    try {
        const auto configuration = AppConfiguration::fromText(text);
        configuration.restApi();
        configuration.identity();
    } catch (const Exception& failure) {
        return failure.message();
    }
    return "accepted";
}

} // namespace

TEST(AppConfiguration, BuiltInDocumentNamesTheHostedServices) {
    const auto configuration = AppConfiguration::fromText(AppConfiguration::builtInText());
    const auto api = configuration.restApi();
    // Only the end of the path is checked, not the host.
    EXPECT_TRUE(api.url.path().endsWith("/ov-main"));
    EXPECT_EQ(api.region, "eu-west-1");
    const auto identity = configuration.identity();
    EXPECT_EQ(identity.userPoolId, "eu-west-1_orvalo");
    EXPECT_EQ(identity.userPoolClientId, "orvalodesktop");
    EXPECT_EQ(identity.identityPoolId, "eu-west-1:00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(identity.userPoolEndpoint.toString(), "https://cognito-idp.eu-west-1.amazonaws.com/");
    EXPECT_EQ(identity.identityPoolEndpoint.toString(), "https://cognito-identity.eu-west-1.amazonaws.com/");
    // The provider is the user pool endpoint's host and the pool id joined by a slash.
    EXPECT_EQ(identity.loginProvider(), "cognito-idp.eu-west-1.amazonaws.com/eu-west-1_orvalo");
    // ORVALO_LOCAL_SERVER_BUILT_IN is a definition fixed at build time.
    EXPECT_EQ(configuration.startsLocalServer(), static_cast<bool>(ORVALO_LOCAL_SERVER_BUILT_IN))
        << "as the build option ORVALO_LOCAL_SERVER says";

    const Json& document = configuration.document();
    EXPECT_EQ(document["version"], "1.5");
    EXPECT_EQ(document["rest_api"], document["custom"]["rest_api"]); // custom entries also at the top
    EXPECT_EQ(document["auth"]["password_policy"]["min_length"], 8);
    EXPECT_EQ(document["auth"]["mfa_configuration"], "NONE");
}

TEST(AppConfiguration, OrvaloConfigReplacesTheBuiltInDocument) {
    const QString localServer = QString(ORVALO_SOURCE_DIR) + "/config/local-server.json";
    qputenv("ORVALO_CONFIG", localServer.toUtf8());
    const auto configuration = AppConfiguration::load();
    EXPECT_EQ(configuration.restApi().url.toString(), "http://127.0.0.1:8787/ov-main");
    EXPECT_EQ(configuration.identity().userPoolEndpoint.toString(), "http://127.0.0.1:8787/");

    // A missing file throws, and rfind(..., 0) == 0 checks only that the message starts with the
    // path and a colon.
    qputenv("ORVALO_CONFIG", "/nonexistent/orvalo.json");
    try {
        AppConfiguration::load();
        ADD_FAILURE() << "loaded a missing file";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.message().rfind("Cannot read the configuration /nonexistent/orvalo.json: ", 0), 0u);
    }
    // Unset so later tests load without it.
    qunsetenv("ORVALO_CONFIG");
}

// A file in the user's configuration folder, else one in the system's, replaces
// the built-in document; ORVALO_CONFIG comes before both.
TEST(AppConfiguration, LooksInTheEnvironmentThenTheUserThenTheSystemFolder) {
    QTemporaryDir folders;
    // Points both XDG folders into the temporary directory so the search never touches the real
    // ones.
    qputenv("XDG_CONFIG_HOME", (folders.path() + "/user").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (folders.path() + "/system").toUtf8());
    // Creates the parent folders and writes a document that starts with a // comment line, so load
    // must accept such comments.
    const auto write = [](const QString& path, const char* host) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString text = QString(R"(// written by the test
            {"custom": {"rest_api": {"ov-main-api": {"url": "http://%1/ov-main", "aws_region": "x"}}}})")
                                 .arg(host);
        file.write(text.toUtf8());
    };
    // Files accumulate in order of rising priority: no file, where the built-in host is expected,
    // then the system file, the user file and finally the file named by ORVALO_CONFIG. After each
    // addition, the newest file's host must win over all earlier ones.
    const std::vector<std::pair<QString, std::string>> filesAdded{
        {"", "orvalo.execute-api.eu-west-1.amazonaws.com"},
        {folders.path() + "/system/orvalo/orvalo-config.json", "system.example"},
        {folders.path() + "/user/orvalo/orvalo-config.json", "user.example"},
        {folders.path() + "/named.json", "named.example"},
    };
    for (const auto& [path, host] : filesAdded) {
        // ORVALO_CONFIG is set only on the last step.
        if (path.endsWith("named.json"))
            qputenv("ORVALO_CONFIG", path.toUtf8());
        if (!path.isEmpty())
            write(path, host.c_str());
        EXPECT_EQ(AppConfiguration::load().restApi().url.host().toStdString(), host) << path.toStdString();
    }
    qunsetenv("ORVALO_CONFIG");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
}

TEST(AppConfiguration, LocalServerIsAFlagUnderCustom) {
    // A missing custom object or missing local_server means no, while a value that is not a
    // boolean throws.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({})", "no"},
        {R"({"custom": {"local_server": true}})", "yes"},
        {R"({"custom": {"local_server": false}})", "no"},
        {R"({"custom": {"local_server": "yes"}})", "Configuration entry local_server must be true or false"},
    };
    for (const auto& [text, expected] : cases) {
        std::string outcome;
        try {
            outcome = AppConfiguration::fromText(text).startsLocalServer() ? "yes" : "no";
        } catch (const Exception& failure) {
            outcome = failure.message();
        }
        EXPECT_EQ(outcome, expected) << text;
    }
}

TEST(AppConfiguration, ServedByPointsBothClientsAtTheServerAndKeepsTheRest) {
    const auto builtIn = AppConfiguration::fromText(AppConfiguration::builtInText());
    // servedBy gives the REST URL as the server plus /ov-main and both identity endpoints as the
    // server root, keeping the region, the three ids, the upgrade address and the password rules.
    const auto served = builtIn.servedBy(QUrl("http://127.0.0.1:41234/"));
    EXPECT_EQ(served.restApi().url.toString(), "http://127.0.0.1:41234/ov-main");
    EXPECT_EQ(served.restApi().region, builtIn.restApi().region);
    const IdentitySettings identity = served.identity();
    EXPECT_EQ(identity.userPoolEndpoint.toString(), "http://127.0.0.1:41234/");
    EXPECT_EQ(identity.identityPoolEndpoint.toString(), "http://127.0.0.1:41234/");
    EXPECT_EQ(identity.userPoolId, builtIn.identity().userPoolId);
    EXPECT_EQ(identity.userPoolClientId, builtIn.identity().userPoolClientId);
    EXPECT_EQ(identity.identityPoolId, builtIn.identity().identityPoolId);
    EXPECT_EQ(served.upgradeRequestEmail(), builtIn.upgradeRequestEmail());
    EXPECT_EQ(served.passwordRules().description(), builtIn.passwordRules().description());
}

TEST(AppConfiguration, TheInstalledSampleNamesASharedServer) {
    QFile sample(QString(ORVALO_SOURCE_DIR) + "/config/orvalo-config.sample.json");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const auto configuration = AppConfiguration::fromText(sample.readAll().toStdString());
    EXPECT_FALSE(configuration.startsLocalServer());
    EXPECT_EQ(configuration.restApi().url.toString(), "https://orvalo.example.org/ov-main");
    EXPECT_EQ(configuration.identity().userPoolEndpoint.toString(), "https://orvalo.example.org/");
    EXPECT_EQ(configuration.identity().identityPoolEndpoint.toString(), "https://orvalo.example.org/");
    EXPECT_EQ(configuration.upgradeRequestEmail(), "orvalo-admin@example.org");
    EXPECT_EQ(configuration.passwordRules().minLength, 8);
}

TEST(AppConfiguration, NamesWhatIsMissingOrMalformed) {
    // Each message is matched as a prefix; invalid JSON adds the parser's own detail after
    // "Invalid JSON: ".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"not json", "Invalid JSON: "},
        {R"({"auth": {}})", "Configuration lacks rest_api"},
        {R"({"custom": []})", "Configuration entry custom must be an object"},
        {R"({"custom": {"rest_api": {"ov-main-api": {"url": "no address", "aws_region": "x"}}}})",
         "Configuration entry rest_api.ov-main-api.url is not an address: no address"},
        {R"({"custom": {"rest_api": {"ov-main-api": {"url": "http://h/ov-main", "aws_region": "x"}}},
             "auth": {"aws_region": "x", "user_pool_id": 5}})",
         "Configuration entry auth.user_pool_id must be a text"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(failureOf(text).rfind(message, 0), 0u) << failureOf(text);
}

TEST(AppConfiguration, PasswordRulesAndUpgradeAddressOfBothDocuments) {
    const auto builtIn = AppConfiguration::fromText(AppConfiguration::builtInText());
    EXPECT_EQ(builtIn.passwordRules().description(),
              "At least 8 characters, with a lower-case letter, an upper-case letter, a digit and a symbol.");
    EXPECT_NE(builtIn.upgradeRequestEmail().find('@'), std::string::npos);

    QFile local(QString(ORVALO_SOURCE_DIR) + "/config/local-server.json");
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    const auto localServer = AppConfiguration::fromText(local.readAll().toStdString());
    EXPECT_EQ(localServer.upgradeRequestEmail(), "upgrade@localhost.localdomain");
    EXPECT_EQ(localServer.passwordRules().minLength, 8);
}

TEST(PasswordRules, NameTheFirstRuleBroken) {
    const PasswordRules rules;
    // Each failing case breaks exactly one rule, and every case that breaks length, like "Sh0rt!"
    // at 6 characters, meets all the others. The two passing cases show that non-ASCII letters are
    // accepted and that a space counts as the symbol.
    const std::pair<std::string, std::string> cases[] = {
        {"Sh0rt!", "The password needs at least 8 characters."},
        {"NOLOWER1!", "The password needs a lower-case letter."},
        {"noupper1!", "The password needs an upper-case letter."},
        {"NoDigits!", "The password needs a digit."},
        {"NoSymbol1", "The password needs a symbol."},
        {"Zażółć1!", ""},
        {"Good pass1", ""},
    };
    for (const auto& [password, problem] : cases)
        EXPECT_EQ(rules.violation(password).value_or(""), problem) << password;
    // After the minimum length the flags come in the order lower-case, upper-case, digit, symbol,
    // as the 10-character example with the second and fourth flags set shows.
    const PasswordRules lenient{4, false, false, false, false};
    EXPECT_EQ(lenient.description(), "At least 4 characters.");
    EXPECT_FALSE(lenient.violation("abcd"));
    EXPECT_EQ((PasswordRules{10, false, true, false, true}.description()),
              "At least 10 characters, with an upper-case letter and a symbol.");
}
