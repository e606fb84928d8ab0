/*
 * Tests the server's identity endpoints, which answer user-pool and identity-pool operations in
 * the Cognito JSON protocol, on each backend. Requests go through harness().identity with an
 * operation target built by ServerHarness::userPool or identityPool. signedCall then shows whether
 * the issued credentials still open the lesson API. The tests cover sign-up and sign-in, refreshed
 * tokens, error type names, the lock after wrong passwords, sign-out, revocation seen by a second
 * instance, expiry moved by the harness clock, mailed confirmation and reset codes, password
 * change and deletion. The three fixtures differ only in the mailer their harness config carries.
 */
#include "support/BackendTest.h"
#include "support/CapturingMailer.h"

using namespace orvalo;
using namespace orvalo::test;

namespace {

// The client id that sign-up and sign-in must name; a different one gets
// ResourceNotFoundException.
const std::string kClient = "orvalodesktop";
// The identity pool id that GetId accepts.
const std::string kPool = "eu-west-1:00000000-0000-0000-0000-000000000000";
// The provider key under which a user-pool id token goes in a Logins map; a token under another
// key is refused.
const std::string kLoginKey = "cognito-idp.eu-west-1.amazonaws.com/eu-west-1_orvalo";

// The body of an InitiateAuth request by email and password.
Json passwordAuth(const std::string& email, const std::string& password) {
    return Json{{"ClientId", kClient},
                {"AuthFlow", "USER_PASSWORD_AUTH"},
                {"AuthParameters", Json{{"USERNAME", email}, {"PASSWORD", password}}}};
}

// A refusal is a 400 whose __type names the error and whose message is not empty. context is added
// to each failure message to tell the cases apart.
void expectRefusal(const HttpResult& result, const std::string& type, const std::string& context) {
    EXPECT_EQ(result.status, 400) << context << ": " << result.body;
    EXPECT_EQ(result.json().value("__type", ""), type) << context << ": " << result.body;
    EXPECT_FALSE(result.json().value("message", "").empty()) << context;
}

class Identity : public BackendTest {};
ORVALO_ON_EVERY_BACKEND(Identity);

// Gives the harness a CapturingMailer so that tests can read the codes it was asked to send.
class MailedIdentity : public BackendTest {
protected:
    ServerHarness::Config config() const override { return {false, _mailer}; }
    std::shared_ptr<CapturingMailer> _mailer = std::make_shared<CapturingMailer>();
};
ORVALO_ON_EVERY_BACKEND(MailedIdentity);

// No mailer at all, so sign-up has no way to send its code.
class UnmailedIdentity : public BackendTest {
protected:
    ServerHarness::Config config() const override { return {false, nullptr}; }
};
ORVALO_ON_EVERY_BACKEND(UnmailedIdentity);

} // namespace

TEST_P(Identity, SignsUpSignsInAndIssuesCredentialsForOneIdentity) {
    // The capitalised address matters: GetUser below reports it in lower case, and a differently
    // cased sign-in finds the same account.
    const TestUser user = harness().signedInUser("Ana@Example.com");
    // ASIA starts temporary AWS access key ids, and the identity id carries the same prefix as
    // kPool.
    EXPECT_EQ(user.credentials.accessKeyId.substr(0, 4), "ASIA");
    EXPECT_FALSE(user.credentials.secretAccessKey.empty());
    EXPECT_EQ(user.identityId.substr(0, 10), "eu-west-1:");

    const HttpResult me = harness().identity(ServerHarness::userPool("GetUser"), Json{{"AccessToken", user.accessToken}});
    ASSERT_EQ(me.status, 200) << me.body;
    EXPECT_EQ(me.headers.at("content-type"), "application/x-amz-json-1.1");
    const Json attributes = me.json()["UserAttributes"];
    EXPECT_NE(std::find(attributes.begin(), attributes.end(), Json{{"Name", "email"}, {"Value", "ana@example.com"}}),
              attributes.end());

    // The same account gets the same identity id again, by any case of its address.
    const TestUser again = harness().signIn("ana@example.COM", ServerHarness::kPassword);
    EXPECT_EQ(again.identityId, user.identityId);
    // The same identity gets a fresh access key at each sign-in.
    EXPECT_NE(again.credentials.accessKeyId, user.credentials.accessKeyId);

    // A refresh gives a new id token but no new refresh token.
    const HttpResult refreshed = harness().identity(
        ServerHarness::userPool("InitiateAuth"),
        Json{{"ClientId", kClient},
             {"AuthFlow", "REFRESH_TOKEN_AUTH"},
             {"AuthParameters", Json{{"REFRESH_TOKEN", user.refreshToken}}}});
    ASSERT_EQ(refreshed.status, 200) << refreshed.body;
    EXPECT_TRUE(refreshed.json()["AuthenticationResult"].contains("IdToken"));
    EXPECT_FALSE(refreshed.json()["AuthenticationResult"].contains("RefreshToken"));
}

TEST_P(Identity, RefusesWithTheServiceErrorNames) {
    const TestUser user = harness().signedInUser("bo@example.com");
    struct Case {
        std::string target;
        Json body;
        std::string type;
    };
    // A valid id token under a provider key other than kLoginKey.
    const Json otherLogins{{"cognito-idp.eu-west-1.amazonaws.com/eu-west-1_other", user.idToken}};
    // Each user-pool case has one fault: a foreign client id, a taken address, a weak password, a
    // bad or missing username, wrong passwords, an unsupported SRP flow, an unknown refresh token,
    // an id token or altered token given as an access token, a code for an unknown user, or an
    // operation the server does not serve.
    const std::vector<Case> cases{
        {"SignUp", Json{{"ClientId", "other"}, {"Username", "new@example.com"}, {"Password", "Passw0rd!"}},
         "ResourceNotFoundException"},
        {"SignUp", Json{{"ClientId", kClient}, {"Username", "bo@example.com"}, {"Password", "Passw0rd!"}},
         "UsernameExistsException"},
        {"SignUp", Json{{"ClientId", kClient}, {"Username", "new@example.com"}, {"Password", "password"}},
         "InvalidPasswordException"},
        {"SignUp", Json{{"ClientId", kClient}, {"Username", "not-an-address"}, {"Password", "Passw0rd!"}},
         "InvalidParameterException"},
        {"SignUp", Json{{"ClientId", kClient}, {"Password", "Passw0rd!"}}, "InvalidParameterException"},
        {"InitiateAuth", passwordAuth("bo@example.com", "Wrong-passw0rd"), "NotAuthorizedException"},
        {"InitiateAuth", passwordAuth("nobody@example.com", "Wrong-passw0rd"), "NotAuthorizedException"},
        {"InitiateAuth", Json{{"ClientId", kClient}, {"AuthFlow", "USER_SRP_AUTH"}, {"AuthParameters", Json::object()}},
         "InvalidParameterException"},
        {"InitiateAuth",
         Json{{"ClientId", kClient}, {"AuthFlow", "REFRESH_TOKEN_AUTH"}, {"AuthParameters", Json{{"REFRESH_TOKEN", "x"}}}},
         "NotAuthorizedException"},
        {"GetUser", Json{{"AccessToken", user.idToken}}, "NotAuthorizedException"},
        {"GetUser", Json{{"AccessToken", user.accessToken + "x"}}, "NotAuthorizedException"},
        {"ConfirmSignUp", Json{{"ClientId", kClient}, {"Username", "nobody@example.com"}, {"ConfirmationCode", "123456"}},
         "CodeMismatchException"},
        {"AdminCreateUser", Json::object(), "UnknownOperationException"},
    };
    for (const auto& testCase : cases)
        expectRefusal(harness().identity(ServerHarness::userPool(testCase.target), testCase.body), testCase.type,
                      testCase.target + " " + testCase.body.dump());

    // Identity-pool cases: a foreign pool, no Logins, a token under another provider key, an
    // access token where an id token belongs, and someone else's identity id.
    const std::vector<Case> identityCases{
        {"GetId", Json{{"IdentityPoolId", "eu-west-1:other"}, {"Logins", Json{{kLoginKey, user.idToken}}}},
         "ResourceNotFoundException"},
        {"GetId", Json{{"IdentityPoolId", kPool}}, "NotAuthorizedException"},
        {"GetId", Json{{"IdentityPoolId", kPool}, {"Logins", otherLogins}}, "NotAuthorizedException"},
        {"GetId", Json{{"IdentityPoolId", kPool}, {"Logins", Json{{kLoginKey, user.accessToken}}}},
         "NotAuthorizedException"},
        {"GetCredentialsForIdentity",
         Json{{"IdentityId", "eu-west-1:00000000-0000-0000-0000-000000000001"},
              {"Logins", Json{{kLoginKey, user.idToken}}}},
         "NotAuthorizedException"},
    };
    for (const auto& testCase : identityCases)
        expectRefusal(harness().identity(ServerHarness::identityPool(testCase.target), testCase.body), testCase.type,
                      testCase.target + " " + testCase.body.dump());

    // Sent by hand, since identity() builds its body from Json and cannot send a body that fails
    // to parse.
    const HttpResult notJson = harness().http().send(
        "POST", "/",
        {{"Content-Type", "application/x-amz-json-1.1"}, {"X-Amz-Target", ServerHarness::userPool("SignUp")}},
        "{not json");
    expectRefusal(notJson, "SerializationException", "malformed body");
}

TEST_P(Identity, UnknownAccountAndWrongPasswordAnswerAlike) {
    harness().signedInUser("cy@example.com");
    const HttpResult wrongPassword =
        harness().identity(ServerHarness::userPool("InitiateAuth"), passwordAuth("cy@example.com", "Wrong-passw0rd"));
    const HttpResult unknown = harness().identity(ServerHarness::userPool("InitiateAuth"),
                                                  passwordAuth("nobody@example.com", "Wrong-passw0rd"));
    // Status and whole body are compared, so the reply does not tell an unknown address from a
    // wrong password.
    EXPECT_EQ(wrongPassword.status, unknown.status);
    EXPECT_EQ(wrongPassword.body, unknown.body);
}

TEST_P(Identity, PasswordGuessingBeyondTheLimitIsRefusedEvenWithTheRightPassword) {
    harness().signedInUser("di@example.com");
    // Five wrong guesses in a row reach the limit; each guess differs from the others.
    for (int guess = 0; guess < 5; ++guess)
        expectRefusal(harness().identity(ServerHarness::userPool("InitiateAuth"),
                                         passwordAuth("di@example.com", "Guess-" + std::to_string(guess) + "A")),
                      "NotAuthorizedException", "guess " + std::to_string(guess));
    // Once the limit is reached even the right password is refused, with a message of its own.
    const HttpResult locked = harness().identity(ServerHarness::userPool("InitiateAuth"),
                                                 passwordAuth("di@example.com", ServerHarness::kPassword));
    expectRefusal(locked, "NotAuthorizedException", "after the limit");
    EXPECT_EQ(locked.json()["message"], "Password attempts exceeded");

    // After 16 minutes the lock has lapsed and the right password works again.
    harness().clock().advance(std::chrono::minutes(16));
    EXPECT_EQ(harness()
                  .identity(ServerHarness::userPool("InitiateAuth"),
                            passwordAuth("di@example.com", ServerHarness::kPassword))
                  .status,
              200);
}

TEST_P(Identity, GlobalSignOutRevokesEveryToken) {
    const TestUser user = harness().signedInUser("ed@example.com");
    // One sign-out ends the access, refresh and id tokens together with the credentials issued
    // from them, which now get 403 from the lesson API.
    ASSERT_EQ(harness().identity(ServerHarness::userPool("GlobalSignOut"), Json{{"AccessToken", user.accessToken}}).status,
              200);
    expectRefusal(harness().identity(ServerHarness::userPool("GetUser"), Json{{"AccessToken", user.accessToken}}),
                  "NotAuthorizedException", "access token");
    expectRefusal(harness().identity(ServerHarness::userPool("InitiateAuth"),
                                     Json{{"ClientId", kClient},
                                          {"AuthFlow", "REFRESH_TOKEN_AUTH"},
                                          {"AuthParameters", Json{{"REFRESH_TOKEN", user.refreshToken}}}}),
                  "NotAuthorizedException", "refresh token");
    expectRefusal(harness().identity(ServerHarness::identityPool("GetId"),
                                     Json{{"IdentityPoolId", kPool}, {"Logins", Json{{kLoginKey, user.idToken}}}}),
                  "NotAuthorizedException", "id token");
    EXPECT_EQ(harness().signedCall(user, {"GET", "/lesson"}).status, 403);
}

// A credential already used (its signing key kept by the server) is refused
// from the moment it is revoked, here or on another server on the same
// database, or expires.
TEST_P(Identity, UsedCredentialsAreRefusedAtOnceWhenRevokedOrExpired) {
    // A second server instance on its own port, so that a sign-out there can be checked against
    // calls made here.
    const auto other = harness().anotherInstance();
    const HttpClient otherHttp(other->port());
    // ASSERT_EQ inside the lambda only returns from the lambda, so a failed sign-out is reported
    // while the case goes on.
    const auto signOut = [](const HttpClient& http, const TestUser& user) {
        const HttpResult result = http.send(
            "POST", "/",
            {{"Content-Type", "application/x-amz-json-1.1"}, {"X-Amz-Target", ServerHarness::userPool("GlobalSignOut")}},
            Json{{"AccessToken", user.accessToken}}.dump());
        ASSERT_EQ(result.status, 200) << result.body;
    };
    struct Case {
        const char* what;
        std::function<void(const TestUser&)> end;
    };
    // Each case ends one credential: a sign-out on this server, a sign-out on the other, or 61
    // minutes of clock, past the hour a credential lasts.
    const std::vector<Case> cases{
        {"signed out here", [&](const TestUser& user) { signOut(harness().http(), user); }},
        {"signed out on another server", [&](const TestUser& user) { signOut(otherHttp, user); }},
        {"expired", [&](const TestUser&) { harness().clock().advance(std::chrono::minutes(61)); }},
    };
    int number = 0;
    for (const auto& testCase : cases) {
        // A fresh account per case, so one case's sign-out cannot explain another case's refusal.
        const TestUser user = harness().signedInUser("used" + std::to_string(number++) + "@example.com");
        // Using the credential on both paths first makes it a used one before it is ended.
        for (const char* path : {"/lesson", "/progress/list"})
            ASSERT_EQ(harness().signedCall(user, {"GET", path}).status, 200) << testCase.what << " " << path;
        testCase.end(user);
        for (const char* path : {"/lesson", "/progress/list"})
            EXPECT_EQ(harness().signedCall(user, {"GET", path}).status, 403) << testCase.what << " " << path;
    }
}

TEST_P(Identity, TokensAndCredentialsExpireAfterAnHour) {
    const TestUser user = harness().signedInUser("fa@example.com");
    // 61 minutes is one past the hour that access tokens and credentials last.
    harness().clock().advance(std::chrono::minutes(61));
    expectRefusal(harness().identity(ServerHarness::userPool("GetUser"), Json{{"AccessToken", user.accessToken}}),
                  "NotAuthorizedException", "access token");
    EXPECT_EQ(harness().signedCall(user, {"GET", "/lesson"}).status, 403);
    // The refresh token lasts 30 days.
    EXPECT_EQ(harness()
                  .identity(ServerHarness::userPool("InitiateAuth"),
                            Json{{"ClientId", kClient},
                                 {"AuthFlow", "REFRESH_TOKEN_AUTH"},
                                 {"AuthParameters", Json{{"REFRESH_TOKEN", user.refreshToken}}}})
                  .status,
              200);
}

TEST_P(MailedIdentity, ConfirmsSignUpAndResetsThePasswordWithMailedCodes) {
    const std::string email = "gu@example.com";
    const HttpResult signUp = harness().identity(
        ServerHarness::userPool("SignUp"),
        Json{{"ClientId", kClient}, {"Username", email}, {"Password", ServerHarness::kPassword}});
    ASSERT_EQ(signUp.status, 200) << signUp.body;
    // With a mailer, sign-up leaves the account unconfirmed and reports where the code went,
    // masked down to the first letter of the name and of the domain.
    EXPECT_FALSE(signUp.json()["UserConfirmed"].get<bool>());
    EXPECT_EQ(signUp.json()["CodeDeliveryDetails"]["Destination"], "g***@e***");
    // Until the account is confirmed, even the right password is refused.
    expectRefusal(harness().identity(ServerHarness::userPool("InitiateAuth"), passwordAuth(email, ServerHarness::kPassword)),
                  "UserNotConfirmedException", "before confirmation");

    const std::string code = _mailer->nextCodeFor(email);
    ASSERT_EQ(code.size(), 6u);
    // A six-digit code sure to differ from the one mailed.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    expectRefusal(harness().identity(ServerHarness::userPool("ConfirmSignUp"),
                                     Json{{"ClientId", kClient}, {"Username", email}, {"ConfirmationCode", wrong}}),
                  "CodeMismatchException", "wrong code");
    ASSERT_EQ(harness()
                  .identity(ServerHarness::userPool("ConfirmSignUp"),
                            Json{{"ClientId", kClient}, {"Username", email}, {"ConfirmationCode", code}})
                  .status,
              200);
    // Signed in before the reset, so the 403 at the end shows that the reset ended this session.
    const TestUser user = harness().signIn(email, ServerHarness::kPassword);

    // A recipient gets at most one code a minute. An unknown address then gets
    // the same answer as a known one.
    harness().clock().advance(std::chrono::seconds(61));
    // The unknown address is asked first, and its reply must match the known one byte for byte.
    const HttpResult unknown = harness().identity(ServerHarness::userPool("ForgotPassword"),
                                                  Json{{"ClientId", kClient}, {"Username", "gx@example.com"}});
    const HttpResult known = harness().identity(ServerHarness::userPool("ForgotPassword"),
                                                Json{{"ClientId", kClient}, {"Username", email}});
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.body, known.body);
    // The reset code differs from the sign-up code, which shows that a new code was mailed once
    // the minute had passed.
    const std::string resetCode = _mailer->nextCodeFor(email);
    ASSERT_NE(resetCode, code);
    ASSERT_EQ(harness()
                  .identity(ServerHarness::userPool("ConfirmForgotPassword"),
                            Json{{"ClientId", kClient},
                                 {"Username", email},
                                 {"ConfirmationCode", resetCode},
                                 {"Password", "N3w-password"}})
                  .status,
              200);
    // The reset replaces the password: the old one is refused and the new one accepted.
    expectRefusal(harness().identity(ServerHarness::userPool("InitiateAuth"), passwordAuth(email, ServerHarness::kPassword)),
                  "NotAuthorizedException", "old password");
    EXPECT_EQ(harness().identity(ServerHarness::userPool("InitiateAuth"), passwordAuth(email, "N3w-password")).status, 200);
    // A reset signs the account out everywhere.
    EXPECT_EQ(harness().signedCall(user, {"GET", "/lesson"}).status, 403);
}

TEST_P(UnmailedIdentity, SignUpSaysThatEmailIsNotConfigured) {
    const HttpResult signUp = harness().identity(
        ServerHarness::userPool("SignUp"),
        Json{{"ClientId", kClient}, {"Username", "ha@example.com"}, {"Password", ServerHarness::kPassword}});
    // Without a mailer, sign-up is refused and the message says why.
    expectRefusal(signUp, "CodeDeliveryFailureException", "sign-up");
    EXPECT_NE(signUp.json()["message"].get<std::string>().find("E-mail is not configured"), std::string::npos);
}

TEST_P(Identity, ChangePasswordNeedsThePreviousOneAndAStrongNewOne) {
    const TestUser user = harness().signedInUser("ja@example.com");
    // Calls ChangePassword as the signed-in user; each refusal below varies one input.
    const auto change = [&](const std::string& previous, const std::string& proposed) {
        return harness().identity(ServerHarness::userPool("ChangePassword"),
                                  Json{{"AccessToken", user.accessToken},
                                       {"PreviousPassword", previous},
                                       {"ProposedPassword", proposed}});
    };
    expectRefusal(change("Wr0ng-horse", "N3w-password"), "NotAuthorizedException", "wrong previous password");
    expectRefusal(change(ServerHarness::kPassword, "weak"), "InvalidPasswordException", "weak new password");
    // A password 10,003 characters long is refused as a bad parameter rather than as a weak
    // password, so its length is judged apart from its strength.
    expectRefusal(change(ServerHarness::kPassword, std::string(10000, 'A') + "a1-"), "InvalidParameterException",
                  "a 10,000-character password");
    expectRefusal(harness().identity(ServerHarness::userPool("ChangePassword"),
                                     Json{{"AccessToken", "forged"},
                                          {"PreviousPassword", ServerHarness::kPassword},
                                          {"ProposedPassword", "N3w-password"}}),
                  "NotAuthorizedException", "forged access token");

    // This change still names kPassword as the previous password, so its success shows that none
    // of the refusals above changed the password.
    ASSERT_EQ(change(ServerHarness::kPassword, "N3w-password").status, 200);
    expectRefusal(harness().identity(ServerHarness::userPool("InitiateAuth"),
                                     passwordAuth("ja@example.com", ServerHarness::kPassword)),
                  "NotAuthorizedException", "old password");
    EXPECT_EQ(harness().identity(ServerHarness::userPool("InitiateAuth"), passwordAuth("ja@example.com", "N3w-password"))
                  .status,
              200);
    // The session that changed it goes on.
    EXPECT_EQ(harness().signedCall(user, {"GET", "/lesson"}).status, 200);
}

TEST_P(Identity, ADeletedAccountIsRefusedAtOnce) {
    const TestUser user = harness().signedInUser("ka@example.com");
    // A forged token deletes nothing; the real call after it still finds the account.
    expectRefusal(harness().identity(ServerHarness::userPool("DeleteUser"), Json{{"AccessToken", "forged"}}),
                  "NotAuthorizedException", "forged access token");
    ASSERT_EQ(harness().identity(ServerHarness::userPool("DeleteUser"), Json{{"AccessToken", user.accessToken}}).status,
              200);
    // After deletion the access token, refresh token, password and issued credentials are all
    // refused.
    expectRefusal(harness().identity(ServerHarness::userPool("GetUser"), Json{{"AccessToken", user.accessToken}}),
                  "NotAuthorizedException", "access token");
    expectRefusal(harness().identity(ServerHarness::userPool("InitiateAuth"),
                                     Json{{"ClientId", kClient},
                                          {"AuthFlow", "REFRESH_TOKEN_AUTH"},
                                          {"AuthParameters", Json{{"REFRESH_TOKEN", user.refreshToken}}}}),
                  "NotAuthorizedException", "refresh token");
    expectRefusal(harness().identity(ServerHarness::userPool("InitiateAuth"),
                                     passwordAuth("ka@example.com", ServerHarness::kPassword)),
                  "NotAuthorizedException", "password");
    EXPECT_EQ(harness().signedCall(user, {"GET", "/lesson"}).status, 403);
}
