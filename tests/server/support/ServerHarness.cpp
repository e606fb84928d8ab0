#include "ServerHarness.h"

#include "time_format.h"

#include <gtest/gtest.h>

namespace orvalo::test {

ServerHarness::ServerHarness(TestBackend::Kind kind, Config config) : _backend(kind) {
    ServerOptions options;
    options.listenPort = 0;
    options.dataDir = _backend.dataDir();
    options.databaseUrl = _backend.databaseUrl();
    options.identity.autoConfirm = config.autoConfirm;
    options.threads = 2;
    options.generationWorkers = config.generationWorkers;
    _server = std::make_unique<OrvaloServer>(
        options, OrvaloServer::Dependencies{config.mailer, _clock, {}, config.generation, generationTiming()});
    _worker = std::make_unique<GenerationWorker>(_server->generationJobs(), config.generation, _clock,
                                                 generationTiming());
    _server->start();
    _http = std::make_unique<HttpClient>(_server->port());
}

ServerHarness::~ServerHarness() { _server->stop(); }

GenerationWorker::Timing ServerHarness::generationTiming() {
    GenerationWorker::Timing timing;
    timing.pollInterval = std::chrono::milliseconds(50);
    return timing;
}

HttpResult ServerHarness::identity(const std::string& target, const Json& body) const {
    return _http->send("POST", "/",
                       {{"Content-Type", "application/x-amz-json-1.1"}, {"X-Amz-Target", target}}, body.dump());
}

TestUser ServerHarness::signedInUser(const std::string& email) {
    const HttpResult signUp = identity(userPool("SignUp"), Json{{"ClientId", "orvalodesktop"},
                                                                {"Username", email},
                                                                {"Password", kPassword}});
    EXPECT_EQ(signUp.status, 200) << signUp.body;
    return signIn(email, kPassword);
}

TestUser ServerHarness::signIn(const std::string& email, const std::string& password) {
    TestUser user{email, password, {}, {}, {}, {}, {}};
    const HttpResult auth = identity(
        userPool("InitiateAuth"),
        Json{{"ClientId", "orvalodesktop"},
             {"AuthFlow", "USER_PASSWORD_AUTH"},
             {"AuthParameters", Json{{"USERNAME", email}, {"PASSWORD", password}}}});
    EXPECT_EQ(auth.status, 200) << auth.body;
    if (auth.status != 200)
        return user;
    const Json result = auth.json()["AuthenticationResult"];
    user.idToken = result["IdToken"];
    user.accessToken = result["AccessToken"];
    user.refreshToken = result["RefreshToken"];
    const Json logins{{"cognito-idp.eu-west-1.amazonaws.com/eu-west-1_orvalo", user.idToken}};
    const HttpResult id = identity(identityPool("GetId"),
                                   Json{{"IdentityPoolId", "eu-west-1:00000000-0000-0000-0000-000000000000"},
                                        {"Logins", logins}});
    EXPECT_EQ(id.status, 200) << id.body;
    user.identityId = id.json()["IdentityId"];
    const HttpResult credentials = identity(identityPool("GetCredentialsForIdentity"),
                                            Json{{"IdentityId", user.identityId}, {"Logins", logins}});
    EXPECT_EQ(credentials.status, 200) << credentials.body;
    const Json issued = credentials.json()["Credentials"];
    user.credentials = {issued["AccessKeyId"], issued["SecretKey"], issued["SessionToken"]};
    return user;
}

SignatureV4Request ServerHarness::signedRequest(const TestUser& user, const Call& call) const {
    SignatureV4Request request{call.method, std::string(OrvaloServer::kStagePath) + call.path, call.query,
                               {{"host", _http->host()}}, call.body};
    if (!call.body.empty())
        request.headers.emplace_back("content-type", "text/plain; charset=utf-8");
    SignatureV4("eu-west-1", "execute-api")
        .sign(request, user.credentials, time_format::amzDate(_clock.now() + call.dateOffset));
    return request;
}

HttpResult ServerHarness::signedCall(const TestUser& user, const Call& call) const {
    SignatureV4Request request = signedRequest(user, call);
    if (call.tamper)
        call.tamper(request);
    return send(request);
}

HttpResult ServerHarness::send(const SignatureV4Request& request) const {
    return _http->send(request.method, request.path + (request.query.empty() ? "" : "?" + request.query),
                       request.headers, request.body);
}

} // namespace orvalo::test
