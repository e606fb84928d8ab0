#include "ServerHarness.h"

#include "time_format.h"

#include <gtest/gtest.h>

namespace orvalo::test {

ServerHarness::ServerHarness(TestBackend::Kind kind, Config config)
    : _config(std::move(config)), _backend(kind) {
    _server = std::make_unique<OrvaloServer>(
        _options(), OrvaloServer::Dependencies{_config.mailer, _clock, _config.throttle,
                                               _config.generation, generationTiming()});
    _worker = std::make_unique<GenerationWorker>(_server->generationJobs(), _config.generation,
                                                 _clock, generationTiming());
    _server->start();
    _http = std::make_unique<HttpClient>(_server->port());
}

ServerOptions ServerHarness::_options() const {
    ServerOptions options;
    options.listenPort = 0;
    options.dataDir = _backend.dataDir();
    options.databaseUrl = _backend.databaseUrl();
    if (!_config.postgresUser.empty() && !options.databaseUrl.empty()) {
        const std::size_t user = options.databaseUrl.find("user=");
        if (user == std::string::npos)
            options.databaseUrl += "&user=" + _config.postgresUser;
        else
            options.databaseUrl.replace(user + 5, options.databaseUrl.find('&', user) - user - 5,
                                        _config.postgresUser);
    }
    if (!_config.postgresPassword.empty() && !options.databaseUrl.empty())
        options.databaseUrl += "&password=" + _config.postgresPassword;
    options.identity.autoConfirm = _config.autoConfirm;
    options.threads = _config.httpThreads;
    options.generationWorkers = _config.generationWorkers;
    options.trustedProxies = _config.trustedProxies;
    options.maxConnections = _config.maxConnections;
    options.requestTimeout = _config.requestTimeout;
    options.practiceEventsPerUser = _config.practiceEventsPerUser;
    return options;
}

std::unique_ptr<OrvaloServer> ServerHarness::anotherInstance() {
    auto server = std::make_unique<OrvaloServer>(
        _options(), OrvaloServer::Dependencies{_config.mailer, _clock, _config.throttle,
                                               _config.generation, generationTiming()});
    server->start();
    return server;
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
