#pragma once

#include "ServerClock.h"
#include "Database.h"
#include "GenerationApi.h"
#include "GenerationJobStore.h"
#include "GenerationWorker.h"
#include "Housekeeping.h"
#include "HttpServer.h"
#include "IdentityEndpoint.h"
#include "LessonApi.h"
#include "PracticeApi.h"
#include "Mailer.h"
#include "ProgressApi.h"
#include "RequestAuthenticator.h"
#include "ServerOptions.h"

#include <memory>

namespace orvalo {

/// The whole backend wired together: storage, identity, request signing
/// checks and the API, served over HTTP under the stage path /ov-main.
class OrvaloServer {
public:
    static constexpr const char* kStagePath = "/ov-main";

    struct Dependencies {
        /// Null when e-mail is not configured.
        std::shared_ptr<Mailer> mailer;
        const ServerClock& clock;
        SignInThrottle::Limits throttle{};
        /// The chat model lessons are generated with (unconfigured by default).
        GenerationSettings generation{};
        GenerationWorker::Timing generationTiming{};
        std::chrono::seconds housekeepingInterval{10 * 60};
        CodeMailThrottle::Limits codeMail{};
    };

    /// Opens (and migrates) the database and loads the keys; does not listen yet.
    OrvaloServer(const ServerOptions& options, Dependencies dependencies);
    ~OrvaloServer();

    void start();
    void stop();
    std::uint16_t port() const { return _http.port(); }

    Database& database() { return _database; }
    UserStore& users() { return _users; }
    UserPoolService& userPool() { return _userPool; }
    Housekeeping& housekeeping() { return _housekeeping; }
    GenerationJobStore& generationJobs() { return _generationJobs; }

private:
    void _addRoutes();
    ApiResponse _health();
    /// Runs `handler` for the signing user, or answers 403.
    HttpServer::Handler _signed(std::function<ApiResponse(const UserRecord&, const ApiRequest&)> handler);

    ServerOptions _options;
    const ServerClock& _clock;
    Database _database;
    ServerKeys _keys;
    UserStore _users;
    RefreshTokenStore _refreshTokens;
    LessonStore _lessons;
    ProgressStore _progress;
    SignInThrottle _throttle;
    CodeMailThrottle _codeMailThrottle;
    TokenService _tokens;
    TemporaryCredentials _credentials;
    UserPoolService _userPool;
    IdentityPoolService _identityPool;
    IdentityEndpoint _identity;
    RequestAuthenticator _authenticator;
    LessonApi _lessonApi;
    ProgressApi _progressApi;
    PracticeEventStore _practiceEvents;
    PracticeApi _practiceApi;
    GenerationJobStore _generationJobs;
    /// In-process workers (ServerOptions::generationWorkers of them).
    std::vector<std::unique_ptr<GenerationWorker>> _workers;
    GenerationApi _generationApi;
    Housekeeping _housekeeping;
    HttpServer _http;
};

} // namespace orvalo
