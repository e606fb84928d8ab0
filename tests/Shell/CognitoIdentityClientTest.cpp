/*
 * Tests a CognitoIdentityClient against an in-process HTTP server that imitates the user pool and
 * identity pool JSON protocol for a single account, using a settable clock and an in-memory secret
 * store. FakeIdentityServices reads the operation name from the x-amz-target header and records
 * it. It checks the content type and client id, then answers by operation. Each issued token set
 * raises tokenGeneration, so access tokens, id tokens and credentials all carry their generation
 * (access-1, id-1, ASIAid-1). Identity bundles the clock, the fake, a network manager and the
 * secret store, and builds clients on them. Tests move the clock, preset stored secrets or fault
 * switches, then compare results, the order of operations, the stored refresh token and captured
 * stdout.
 */
#include "Shell/CognitoIdentityClient.h"
#include "Shell/IdentityException.h"
#include "crudl/RestClient.h"
#include "crudl/RestErrors.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Clock whose now() returns whatever the test last assigned to time, so expiry can be stepped
// forward without waiting; it starts at a fixed count of epoch seconds.
class MovableClock : public Clock {
public:
    QDateTime time = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    QDateTime now() const override { return time; }
};

constexpr const char* kEmail = "ada@example.com";
constexpr const char* kPassword = "Secret#123";

/// The identity services as the protocol has them, reduced to one account.
class FakeIdentityServices {
public:
    // The handler lambda captures this, so the object must outlive every request the server
    // serves; the clock is held by reference, not copied.
    explicit FakeIdentityServices(const MovableClock& clock) : _clock(clock) {
        server.setHandler([this](const TestHttpServer::Request& request) { return _answer(request); });
    }

    TestHttpServer server;
    // Operation names in arrival order, including requests that were refused; tests compare or
    // clear it to see which service calls a step made.
    std::vector<std::string> operations;
    // Counts the token sets issued so far; only the newest generation's access and id tokens pass
    // the checks below, so older ones behave as expired.
    int tokenGeneration = 0;
    // When true, GlobalSignOut answers InternalErrorException instead of success.
    bool signOutFails = false;
    /// The error type every token refresh answers with; none when empty.
    std::string refreshError;
    // The account's current password; ChangePassword replaces it, so later password sign-ins need
    // the new one.
    std::string password = kPassword;
    // Set by DeleteUser; from then on every password sign-in is refused.
    bool deleted = false;
    /// The user the identity tokens name as JSON web tokens; when empty they are plain words.
    std::string subject;

private:
    // A 400 reply carrying the service error as __type and message, the pair the client turns into
    // the type and text that tests compare.
    static TestHttpServer::Reply error(const std::string& type, const std::string& message) {
        return {400, QByteArray::fromStdString(Json{{"__type", type}, {"message", message}}.dump())};
    }
    static TestHttpServer::Reply ok(const Json& body) { return {200, QByteArray::fromStdString(body.dump())}; }

    // Raises the generation before building the reply, so the tokens returned are the new ones:
    // after a sign-in and one refresh they are access-2 and id-2. Refresh replies pass false and
    // omit RefreshToken, so the client has to keep the one it already stored.
    Json _tokens(bool withRefreshToken) {
        ++tokenGeneration;
        Json result{{"AccessToken", "access-" + std::to_string(tokenGeneration)},
                    {"IdToken", _idToken()},
                    {"ExpiresIn", 3600},
                    {"TokenType", "Bearer"}};
        if (withRefreshToken)
            result["RefreshToken"] = "refresh-token";
        return {{"AuthenticationResult", result}, {"ChallengeParameters", Json::object()}};
    }

    // Answers a request by operation name, checking the shared rules (content type, client id)
    // first and the current access or id token where an operation needs one.
    TestHttpServer::Reply _answer(const TestHttpServer::Request& request) {
        // at() throws std::out_of_range when the header is missing.
        const std::string target = request.headers.at("x-amz-target");
        // Takes everything after the first dot; with no dot, find returns npos and npos + 1 wraps
        // to 0, so the whole target is used.
        const std::string operation = target.substr(target.find('.') + 1);
        operations.push_back(operation);
        // This check comes after recording and before parsing, so a request with the wrong content
        // type still appears in operations.
        if (request.headers.at("content-type") != "application/x-amz-json-1.1")
            return error("SerializationException", "wrong content type");
        const Json body = Json::parse(request.body.toStdString());
        // Bodies without a ClientId, such as GetUser or the identity pool calls, skip this check.
        if (body.contains("ClientId") && body["ClientId"] != "orvalodesktop")
            return error("ResourceNotFoundException", "User pool client does not exist.");
        // Taken from the current generation before dispatch, so tokens from any earlier generation
        // fail the comparisons below.
        const std::string currentAccess = "access-" + std::to_string(tokenGeneration);
        const std::string currentId = _idToken();
        // The unconfirmed address is refused before its password is looked at; a wrong email, a
        // wrong password or a deleted account all give NotAuthorizedException.
        if (operation == "InitiateAuth" && body["AuthFlow"] == "USER_PASSWORD_AUTH") {
            if (body["AuthParameters"]["USERNAME"] == "new@example.com")
                return error("UserNotConfirmedException", "User is not confirmed.");
            if (body["AuthParameters"]["USERNAME"] != kEmail || body["AuthParameters"]["PASSWORD"] != password || deleted)
                return error("NotAuthorizedException", "Incorrect username or password.");
            return ok(_tokens(true));
        }
        // A set refreshError overrides everything, letting a test choose the failure type;
        // otherwise only the literal refresh-token is accepted, so a stored "revoked" gets
        // NotAuthorizedException.
        if (operation == "InitiateAuth" && body["AuthFlow"] == "REFRESH_TOKEN_AUTH") {
            if (!refreshError.empty())
                return error(refreshError, "The refresh failed.");
            if (body["AuthParameters"]["REFRESH_TOKEN"] != "refresh-token")
                return error("NotAuthorizedException", "Invalid Refresh Token");
            return ok(_tokens(false));
        }
        // Only the current access token is accepted; it answers sub-1 both as Username and as the
        // sub attribute.
        if (operation == "GetUser") {
            if (body["AccessToken"] != currentAccess)
                return error("NotAuthorizedException", "Access Token has expired");
            return ok({{"Username", "sub-1"},
                       {"UserAttributes", {{{"Name", "sub"}, {"Value", "sub-1"}}, {{"Name", "email"}, {"Value", kEmail}}}}});
        }
        // An existing email conflicts, and passwords under 8 characters are refused ("short" has
        // 5); otherwise the new user is reported unconfirmed.
        if (operation == "SignUp") {
            if (body["Username"] == kEmail)
                return error("UsernameExistsException", "An account with the given email already exists.");
            if (body["Password"].get<std::string>().size() < 8)
                return error("InvalidPasswordException", "Password did not conform with policy");
            return ok({{"UserConfirmed", false}, {"UserSub", "sub-2"}});
        }
        // Only the code 123456 confirms; the fake does not track which user signed up.
        if (operation == "ConfirmSignUp")
            return body["ConfirmationCode"] == "123456" ? ok(Json::object())
                                                        : error("CodeMismatchException", "Invalid verification code provided.");
        // One access token check shared by both operations, run before either of them changes any
        // state.
        if ((operation == "ChangePassword" || operation == "DeleteUser") && body["AccessToken"] != currentAccess)
            return error("NotAuthorizedException", "Invalid Access Token");
        // A wrong previous password leaves the password unchanged; a right one makes the proposed
        // password current.
        if (operation == "ChangePassword") {
            if (body["PreviousPassword"] != password)
                return error("NotAuthorizedException", "Incorrect username or password.");
            password = body["ProposedPassword"];
            return ok(Json::object());
        }
        if (operation == "DeleteUser") {
            deleted = true;
            return ok(Json::object());
        }
        if (operation == "GlobalSignOut")
            return signOutFails ? error("InternalErrorException", "Try again later.") : ok(Json::object());
        // Both identity pool calls need a Logins map whose key is the provider name built from
        // region and pool id and whose value is the current id token. Credentials are derived from
        // that token: in generation 1 they are ASIAid-1, secret-id-1 and session-id-1. Expiration
        // is the clock's now plus 3600 s, so moving the clock 56 minutes leaves them 4 minutes.
        if (operation == "GetId" || operation == "GetCredentialsForIdentity") {
            const Json& logins = body["Logins"];
            if (!logins.contains("cognito-idp.eu-west-1.amazonaws.com/eu-west-1_orvalo") ||
                logins["cognito-idp.eu-west-1.amazonaws.com/eu-west-1_orvalo"] != currentId)
                return error("NotAuthorizedException", "Invalid login token.");
            if (operation == "GetId")
                return ok({{"IdentityId", "eu-west-1:identity-1"}});
            return ok({{"IdentityId", body["IdentityId"]},
                       {"Credentials", {{"AccessKeyId", "ASIA" + currentId},
                                        {"SecretKey", "secret-" + currentId},
                                        {"SessionToken", "session-" + currentId},
                                        {"Expiration", _clock.now().toSecsSinceEpoch() + 3600}}}});
        }
        // Any other operation is refused, with its name in the message.
        return error("InvalidParameterException", "unexpected " + operation);
    }

    // Returns the plain "id-N" while subject is empty. Otherwise it returns a three-part JSON web
    // token: the header and the payload are base64url without padding, the payload holds sub and a
    // jti equal to the plain id, and the last part is the literal word signature.
    std::string _idToken() const {
        const std::string plain = "id-" + std::to_string(tokenGeneration);
        if (subject.empty())
            return plain;
        const auto part = [](const Json& json) {
            return QByteArray::fromStdString(json.dump())
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                .toStdString();
        };
        return part({{"alg", "HS256"}, {"typ", "JWT"}}) + "." + part({{"sub", subject}, {"jti", plain}}) + ".signature";
    }

    // Held by reference, so Expiration follows every change the test makes to its clock.
    const MovableClock& _clock;
};

// Members are initialized in declaration order, so clock exists before services stores a reference
// to it.
struct Identity {
    MovableClock clock;
    FakeIdentityServices services{clock};
    QNetworkAccessManager network;
    // Shared between the test and each client, so both read and write the same map.
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();

    // Each call builds a new client over the same secret store, which lets a second client act
    // like a restart that finds what the first stored. Both endpoints point at the fake's root
    // because the fake dispatches by header only, and the timeout is 2000 ms.
    std::unique_ptr<CognitoIdentityClient> client() {
        IdentitySettings settings{"eu-west-1", "eu-west-1_orvalo", "orvalodesktop",
                                  "eu-west-1:00000000-0000-0000-0000-000000000000",
                                  services.server.url("/"), services.server.url("/")};
        return std::make_unique<CognitoIdentityClient>(settings, network, secrets, clock,
                                                       std::chrono::milliseconds(2000));
    }
};

// Turns an IdentityException into "type: message"; returns "no failure" when call returns
// normally, and lets any other exception escape to fail the test.
std::string identityFailure(const std::function<void()>& call) {
    try {
        call();
    } catch (const IdentityException& failure) {
        return failure.type() + ": " + failure.message();
    }
    return "no failure";
}

} // namespace

TEST(CognitoIdentityClient, SignsInAndIssuesCredentialsWithoutLoggingSecrets) {
    Identity identity;
    auto client = identity.client();
    // Captures stdout across the whole sequence, so the final loop can search everything logged
    // for secrets.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(runTask(client->isSignedIn()));
    runTask(client->signIn(kEmail, kPassword));
    EXPECT_TRUE(runTask(client->isSignedIn()));
    const AuthUser user = runTask(client->currentUser());
    const auto credentials = runTask(client->credentials());
    // The second call must return the cached credentials; the operations list below shows only one
    // GetCredentialsForIdentity.
    EXPECT_EQ(runTask(client->credentials()).sessionToken, credentials.sessionToken); // cached
    const std::string logged = testing::internal::GetCapturedStdout();

    EXPECT_EQ(user.userId, "sub-1");
    EXPECT_EQ(user.username, "sub-1");
    EXPECT_EQ(user.signInDetails.loginId, kEmail);
    EXPECT_EQ(user.signInDetails.authFlowType, "USER_PASSWORD_AUTH");
    EXPECT_EQ(credentials.accessKeyId, "ASIAid-1");
    EXPECT_EQ(credentials.secretAccessKey, "secret-id-1");
    EXPECT_EQ(credentials.sessionToken, "session-id-1");
    EXPECT_EQ(identity.secrets->secrets.at("refreshToken"), "refresh-token");
    // Exactly four requests, so the isSignedIn checks and the repeated credentials call added
    // none.
    EXPECT_EQ(identity.services.operations,
              (std::vector<std::string>{"InitiateAuth", "GetUser", "GetId", "GetCredentialsForIdentity"}));
    // Every secret, including the password and each issued token, must be absent from the captured
    // output.
    for (const char* secret : {kPassword, "refresh-token", "access-1", "id-1", "secret-id-1", "session-id-1"})
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST(CognitoIdentityClient, ErrorAnswersKeepTheServiceErrorType) {
    Identity identity;
    auto client = identity.client();
    // Each case expects the service's error type and message to reach the caller unchanged. Asking
    // for credentials with nothing signed in gives NotAuthorizedException with the text "Not
    // signed in.".
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[&] { runTask(client->signIn(kEmail, "wrong")); }, "NotAuthorizedException: Incorrect username or password."},
        {[&] { runTask(client->signIn("new@example.com", kPassword)); }, "UserNotConfirmedException: User is not confirmed."},
        {[&] { runTask(client->signUp(kEmail, kPassword)); },
         "UsernameExistsException: An account with the given email already exists."},
        {[&] { runTask(client->signUp("b@example.com", "short")); },
         "InvalidPasswordException: Password did not conform with policy"},
        {[&] { runTask(client->confirmSignUp("b@example.com", "000000")); },
         "CodeMismatchException: Invalid verification code provided."},
        {[&] { runTask(client->credentials()); }, "NotAuthorizedException: Not signed in."},
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(identityFailure(call), expected);
    // After those failures a valid sign-up returns false, because the fake reports the user
    // unconfirmed, and the code 123456 confirms without throwing.
    EXPECT_FALSE(runTask(client->signUp("b@example.com", kPassword)));
    runTask(client->confirmSignUp("b@example.com", "123456"));
}

TEST(CognitoIdentityClient, RefreshesTokensAndCredentialsBeforeTheyExpire) {
    Identity identity;
    auto client = identity.client();
    runTask(client->signIn(kEmail, kPassword));
    EXPECT_EQ(runTask(client->credentials()).accessKeyId, "ASIAid-1");

    // Tokens and credentials were issued with 3600 s to live; 56 minutes later 4 minutes remain,
    // inside the five-minute margin, so both must be renewed.
    identity.clock.time = identity.clock.time.addSecs(56 * 60); // within five minutes of expiry
    identity.services.operations.clear();
    // One call refreshes the tokens, which makes generation 2, and fetches ASIAid-2 without GetId,
    // so the identity id from sign-in is reused.
    EXPECT_EQ(runTask(client->credentials()).accessKeyId, "ASIAid-2");
    EXPECT_EQ(identity.services.operations,
              (std::vector<std::string>{"InitiateAuth", "GetCredentialsForIdentity"}));
    // The refresh reply carries no refresh token, so the stored one must survive the refresh.
    EXPECT_EQ(identity.secrets->secrets.at("refreshToken"), "refresh-token");
}

// Requests that find the tokens expired at the same moment share one refresh
// and one credentials fetch, and its failure too.
TEST(CognitoIdentityClient, ConcurrentRequestsAtExpiryShareOneRefresh) {
    Identity identity;
    auto client = identity.client();
    runTask(client->signIn(kEmail, kPassword));
    runTask(client->credentials());
    identity.clock.time = identity.clock.time.addSecs(56 * 60);
    identity.services.operations.clear();
    std::vector<QCoro::Task<SignatureV4Credentials>> requests;
    // All three tasks are created before any is run, so they all find the tokens expiring
    // together; each still gets ASIAid-2 from a single refresh and a single fetch.
    for (int i = 0; i < 3; ++i)
        requests.push_back(client->credentials());
    for (auto& request : requests)
        EXPECT_EQ(runTask(std::move(request)).accessKeyId, "ASIAid-2");
    EXPECT_EQ(identity.services.operations,
              (std::vector<std::string>{"InitiateAuth", "GetCredentialsForIdentity"}));

    // A fresh client restored from a stored "revoked" token: its one refresh is refused, every
    // waiting request throws, and only one InitiateAuth is sent.
    Identity revoked;
    revoked.secrets->secrets["refreshToken"] = "revoked";
    auto restored = revoked.client();
    requests.clear();
    for (int i = 0; i < 3; ++i)
        requests.push_back(restored->credentials());
    // The client's output is captured and then dropped, so its failure notice stays out of the
    // test log.
    testing::internal::CaptureStdout();
    for (auto& request : requests)
        EXPECT_THROW(runTask(std::move(request)), IdentityException);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(revoked.services.operations, std::vector<std::string>{"InitiateAuth"});
}

TEST(CognitoIdentityClient, RestoresTheStoredSignInAndForgetsARefusedOne) {
    Identity identity;
    identity.secrets->secrets["refreshToken"] = "refresh-token";
    // A client built over a valid stored refresh token reports signed in without any password.
    EXPECT_TRUE(runTask(identity.client()->isSignedIn()));

    identity.secrets->secrets["refreshToken"] = "revoked";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(runTask(identity.client()->isSignedIn()));
    // The refusal prints exactly one line, naming only the error type, and removes the token from
    // the store.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Stored sign-in no longer valid: NotAuthorizedException\n");
    EXPECT_FALSE(identity.secrets->secrets.contains("refreshToken"));
}

TEST(CognitoIdentityClient, OnlyARefusedRefreshTokenForgetsTheStoredSignIn) {
    struct Case {
        std::string error;
        bool forgotten;
    };
    // Only NotAuthorizedException forgets the sign-in. Then isSignedIn returns false and
    // credentials fails locally with "Not signed in.". Other error types escape both calls
    // unchanged and keep the stored token.
    for (const auto& [error, forgotten] : std::vector<Case>{{"NotAuthorizedException", true},
                                                            {"InternalErrorException", false},
                                                            {"TooManyRequestsException", false}}) {
        SCOPED_TRACE(error);
        Identity identity;
        identity.secrets->secrets["refreshToken"] = "refresh-token";
        identity.services.refreshError = error;
        auto client = identity.client();
        testing::internal::CaptureStdout();
        if (forgotten)
            EXPECT_FALSE(runTask(client->isSignedIn()));
        else
            EXPECT_EQ(identityFailure([&] { runTask(client->isSignedIn()); }), error + ": The refresh failed.");
        EXPECT_EQ(identityFailure([&] { runTask(client->credentials()); }),
                  forgotten ? "NotAuthorizedException: Not signed in." : error + ": The refresh failed.");
        const std::string logged = testing::internal::GetCapturedStdout();
        // In no case may the refresh token itself appear in what was logged.
        EXPECT_EQ(logged.find("refresh-token"), std::string::npos);
        EXPECT_EQ(identity.secrets->secrets.contains("refreshToken"), !forgotten);

        identity.services.refreshError.clear(); // the service recovers
        // After recovery the same client is signed in again only where the token was kept.
        EXPECT_EQ(runTask(client->isSignedIn()), !forgotten);
    }
}

TEST(CognitoIdentityClient, SignOutForgetsTheSessionEvenWhenTheServiceFails) {
    // In both runs the local session and every stored secret are gone; completed and message
    // report only the service's answer, with an empty message on success and the service's text on
    // failure.
    for (const bool serviceFails : {false, true}) {
        Identity identity;
        identity.services.signOutFails = serviceFails;
        auto client = identity.client();
        runTask(client->signIn(kEmail, kPassword));
        const SignOutResult result = runTask(client->signOut());
        EXPECT_EQ(result.completed, !serviceFails);
        EXPECT_EQ(result.message, serviceFails ? "Try again later." : "");
        EXPECT_EQ(identity.services.operations.back(), "GlobalSignOut");
        EXPECT_FALSE(runTask(client->isSignedIn()));
        EXPECT_TRUE(identity.secrets->secrets.empty());
    }
}

TEST(CognitoIdentityClient, SigningWithoutASignInFailsTheRestCall) {
    Identity identity;
    auto client = identity.client();
    // RestClient takes the identity client as a shared pointer, so ownership moves out of the
    // unique_ptr.
    std::shared_ptr<CognitoIdentityClient> shared = std::move(client);
    RestClient rest(identity.services.server.url("/ov-main"), "eu-west-1", shared, identity.network);
    // Without a sign-in, signing fails, and RestClient wraps the identity failure's text after
    // "Cannot sign the request: ".
    try {
        runTask(rest.send("GET", "/lesson"));
        FAIL() << "sent an unsigned request";
    } catch (const RestOperationException& failure) {
        EXPECT_EQ(failure.message(), "Cannot sign the request: Exception: Not signed in.");
    }
}

TEST(CognitoIdentityClient, UnreachableServiceIsAConnectionFailure) {
    Identity identity;
    // Both endpoints point at port 1 on the loopback address; a refused connection must surface as
    // RestNoConnectionException, not as IdentityException.
    IdentitySettings settings{"eu-west-1", "p", "orvalodesktop", "i", QUrl("http://127.0.0.1:1/"), QUrl("http://127.0.0.1:1/")};
    CognitoIdentityClient client(settings, identity.network, identity.secrets, identity.clock);
    EXPECT_THROW(runTask(client.signIn(kEmail, kPassword)), RestNoConnectionException);
}

TEST(CognitoIdentityClient, ChangesThePasswordOfTheSignedInUser) {
    Identity identity;
    auto client = identity.client();
    runTask(client->signIn(kEmail, kPassword));
    // A wrong previous password gives the service's error and leaves the password unchanged.
    EXPECT_EQ(identityFailure([&] { runTask(client->changePassword("Wrong#123", "Other#456")); }),
              "NotAuthorizedException: Incorrect username or password.");
    runTask(client->changePassword(kPassword, "Other#456"));
    EXPECT_EQ(identity.services.password, "Other#456");
    // After the change the same client stays signed in.
    EXPECT_TRUE(runTask(client->isSignedIn())) << "the session goes on";

    // With the store cleared there is no stored refresh token, so the second client fails locally
    // with "Not signed in.".
    auto signedOut = identity.client();
    identity.secrets->secrets.clear();
    EXPECT_EQ(identityFailure([&] { runTask(signedOut->changePassword(kPassword, "Other#456")); }),
              "NotAuthorizedException: Not signed in.");
}

TEST(CognitoIdentityClient, DeletingTheAccountForgetsTheSession) {
    Identity identity;
    auto client = identity.client();
    runTask(client->signIn(kEmail, kPassword));
    // Deleting the account also clears the store and the local session.
    runTask(client->deleteUser());
    EXPECT_TRUE(identity.services.deleted);
    EXPECT_TRUE(identity.secrets->secrets.empty());
    EXPECT_FALSE(runTask(client->isSignedIn()));
}

TEST(CognitoIdentityClient, TheSignedInAccountIsTheIdentityTokensUserInItsPoolKnownWithoutTheService) {
    Identity identity;
    identity.services.subject = "5f0c2a9e-ada";
    auto client = identity.client();
    // The account is "<pool id>/<sub>", read from the id token; it is empty before sign-in.
    EXPECT_EQ(client->signedInAccount(), "");
    runTask(client->signIn(kEmail, kPassword));
    const auto asked = identity.services.operations.size();
    EXPECT_EQ(client->signedInAccount(), "eu-west-1_orvalo/5f0c2a9e-ada");
    // An unchanged operation count shows that reading the account sent no request.
    EXPECT_EQ(identity.services.operations.size(), asked);
    runTask(client->signOut());
    EXPECT_EQ(client->signedInAccount(), "");

    // With subject cleared the id token is a plain "id-N", not a web token, so no account can be
    // read from it and the result is empty.
    identity.services.subject.clear(); // a token that names nobody
    runTask(client->signIn(kEmail, kPassword));
    EXPECT_EQ(client->signedInAccount(), "");
}
