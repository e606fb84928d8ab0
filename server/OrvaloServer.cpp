/*
 * Builds every backend service in one constructor initialiser list, in member declaration order,
 * so each service is built after the objects it is given. The data directory exists before the
 * database opens, and the database is migrated before the user store is built. Generation workers
 * are created in the body and woken through the generation API. Routes map each path under the
 * stage path to an API object, and signed routes pass through request authentication first. start
 * and stop bring up and take down the HTTP server, the workers and housekeeping.
 */
#include "OrvaloServer.h"

#include "MailQueue.h"
#include "Schema.h"
#include "ServerLog.h"
#include "UploadedImage.h"
#include "url_redaction.h"

namespace orvalo {
namespace {

// Lets migration run inside the member initialiser list, before the user store that receives the
// migrated database.
Database& migrated(Database& database) {
    Schema::migrate(database);
    return database;
}

// Makes sure the data directory exists before the database URL is read and the database opened.
const ServerOptions& withDataDir(const ServerOptions& options) {
    options.ensureDataDir();
    return options;
}

// Mail goes out on its own thread, so no request waits for the mail server.
std::shared_ptr<Mailer> queued(std::shared_ptr<Mailer> mailer) {
    // A null mailer stays null instead of being wrapped in a queue.
    return mailer ? std::make_shared<MailQueue>(std::move(mailer)) : nullptr;
}

} // namespace

// The initialisers follow the header's member order, which is the order they run in. Moving a
// member there can hand a service an object that is not yet built.
OrvaloServer::OrvaloServer(const ServerOptions& options, Dependencies dependencies)
    : _options(options), _clock(dependencies.clock),
      _database(withDataDir(options).effectiveDatabaseUrl(), options.threads + 1),
      _keys(ServerKeys::load(options.dataDir)), _users(migrated(_database)),
      _refreshTokens(_database), _lessons(_database), _progress(_database),
      _throttle(_database, _clock, dependencies.throttle),
      _codeMailThrottle(_database, _clock, dependencies.codeMail),
      _tokens(_options.identity, _keys, _users, _refreshTokens, _clock),
      _credentials(_keys, _clock),
      _userPool(_options.identity, _keys, _users, _tokens, {_throttle, _codeMailThrottle},
                queued(std::move(dependencies.mailer)), _clock, {}),
      _identityPool(_options.identity, _keys, _tokens, _credentials),
      _identity(_userPool, _identityPool),
      _authenticator(_options.identity.region, _credentials, _users, _clock),
      _lessonApi(_lessons, _clock, _options.appVersion), _progressApi(_progress, _clock),
      _practiceEvents(_database, _options.practiceEventsPerUser), _practiceApi(_practiceEvents),
      _generationJobs(_database, _lessons),
      _generationApi(_generationJobs, _clock,
                     GenerationApi::Settings{_options.publicUrl, kStagePath, dependencies.generation.configured()},
                     [this] {
                         // The generation API calls this to wake every worker. It reads _workers
                         // only when called, so it includes workers that are created later in the
                         // constructor body.
                         for (const auto& worker : _workers)
                             worker->wake();
                     }),
      _housekeeping(_refreshTokens, _throttle, _codeMailThrottle, _clock, dependencies.housekeepingInterval),
      _http(HttpServer::Settings{_options.listenHost, _options.listenPort, _options.threads, 1024 * 1024,
                                 _options.maxConnections, _options.requestTimeout, _options.trustedProxies,
                                 _options.maxConnectionsPerAddress, _options.connectionsForNewAddresses,
                                 _options.firstByteTimeout}) {
    // Creates ServerOptions::generationWorkers workers; start() starts them.
    for (std::size_t i = 0; i < options.generationWorkers; ++i)
        _workers.push_back(std::make_unique<GenerationWorker>(_generationJobs, dependencies.generation, _clock,
                                                              dependencies.generationTiming));
    _addRoutes();
}

// Shuts down serving and background work before the members are destroyed.
OrvaloServer::~OrvaloServer() { stop(); }

void OrvaloServer::_addRoutes() {
    const std::string stage = kStagePath;
    // Health and the identity endpoint at POST / are unsigned. Every /lesson, /progress, /practice
    // and /generate route except the upload is wrapped in _signed.
    _http.route("GET", "/healthz", [this](const ApiRequest&) { return _health(); });
    _http.route("POST", "/", [this](const ApiRequest& request) { return _identity.handle(request); });
    _http.route("GET", stage + "/lesson",
                _signed([this](const UserRecord& user, const ApiRequest&) { return _lessonApi.list(user); }));
    _http.route("POST", stage + "/lesson", _signed([this](const UserRecord& user, const ApiRequest& request) {
                    return _lessonApi.create(user, request);
                }));
    _http.route("PUT", stage + "/lesson", _signed([this](const UserRecord& user, const ApiRequest& request) {
                    return _lessonApi.update(user, request);
                }));
    _http.route("DELETE", stage + "/lesson", _signed([this](const UserRecord& user, const ApiRequest& request) {
                    return _lessonApi.remove(user, request);
                }));
    _http.route("POST", stage + "/progress/save", _signed([this](const UserRecord& user, const ApiRequest& request) {
                    return _progressApi.save(user, request);
                }));
    _http.route("GET", stage + "/progress/list",
                _signed([this](const UserRecord& user, const ApiRequest&) { return _progressApi.list(user); }));
    _http.route("POST", stage + "/practice/append", _signed([this](const UserRecord& user, const ApiRequest& request) {
                    return _practiceApi.append(user, request);
                }));
    _http.route("GET", stage + "/practice/list", _signed([this](const UserRecord& user, const ApiRequest& request) {
                    return _practiceApi.list(user, request);
                }));
    _http.route("POST", stage + "/generate/prepare", _signed([this](const UserRecord& user, const ApiRequest& request) {
                    return _generationApi.prepare(user, request);
                }));
    _http.route("POST", stage + "/generate/start", _signed([this](const UserRecord& user, const ApiRequest& request) {
                    return _generationApi.start(user, request);
                }));
    _http.route("GET", stage + "/generate/status",
                _signed([this](const UserRecord& user, const ApiRequest&) { return _generationApi.status(user); }));
    // Unsigned: the address itself, with its single-use token, is the permission.
    _http.route("PUT", stage + GenerationApi::kUploadPath,
                [this](const ApiRequest& request) { return _generationApi.upload(request); }, UploadedImage::kMaxBytes);
}

// Answers 200 with status ok when the database is reachable, otherwise 503 with both fields
// marking it down. The instance id is included only when it is configured.
ApiResponse OrvaloServer::_health() {
    const bool reachable = _database.reachable();
    Json health{{"status", reachable ? "ok" : "unavailable"},
                {"database", reachable ? "ok" : "unreachable"}};
    if (!_options.instanceId.empty())
        health["instance"] = _options.instanceId;
    return ApiResponse::json(reachable ? 200 : 503, health);
}

HttpServer::Handler
OrvaloServer::_signed(std::function<ApiResponse(const UserRecord&, const ApiRequest&)> handler) {
    // The returned handler owns its copy of `handler` and captures this, so it must not outlive
    // the server.
    return [this, handler = std::move(handler)](const ApiRequest& request) {
        UserRecord user;
        try {
            user = _authenticator.authenticate(request);
        } catch (const RequestAuthenticator::Refusal& refusal) {
            server_log::warning("event=request_refused path=" + request.http.path + " address=" +
                                request.remoteAddress + " reason=\"" + refusal.what() + "\"");
            // The reason goes only to the log; the client gets one fixed 403 message whatever the
            // refusal was. Only Refusal is caught, so other exceptions from authentication
            // propagate to the HTTP server.
            return ApiResponse::message(403, "The request is not signed with valid credentials of this service.");
        }
        return handler(user, request);
    };
}

// The HTTP server starts first, so the log line can give its port; the database URL is logged in
// redacted form.
void OrvaloServer::start() {
    _http.start();
    for (const auto& worker : _workers)
        worker->start();
    _housekeeping.start();
    server_log::info("event=listening address=" + _options.listenAuthority(_http.port()) +
                     " database=" + url_redaction::redacted(_options.effectiveDatabaseUrl()) +
                     " auto_confirm=" + (_options.identity.autoConfirm ? "true" : "false"));
    if (_options.listensBeyondLoopback())
        server_log::warning("event=plain_http address=" + _options.listenAuthority(_http.port()) +
                            " message=\"This server speaks plain HTTP: put a TLS reverse proxy in "
                            "front of it before"
                            " clients reach it over a network.\"");
}

// Stops accepting requests before stopping the workers and housekeeping.
void OrvaloServer::stop() {
    _http.stop();
    for (const auto& worker : _workers)
        worker->stop();
    _housekeeping.stop();
}

} // namespace orvalo
