#include "OrvaloServer.h"

#include "Schema.h"
#include "UploadedImage.h"
#include "Support/Log.h"

namespace orvalo {
namespace {

Database& migrated(Database& database) {
    Schema::migrate(database);
    return database;
}

const ServerOptions& withDataDir(const ServerOptions& options) {
    options.ensureDataDir();
    return options;
}

} // namespace

OrvaloServer::OrvaloServer(const ServerOptions& options, Dependencies dependencies)
    : _options(options), _clock(dependencies.clock),
      _database(withDataDir(options).effectiveDatabaseUrl(), options.threads + 1),
      _keys(ServerKeys::load(options.dataDir)), _users(migrated(_database)), _refreshTokens(_database),
      _lessons(_database), _progress(_database), _throttle(_clock, dependencies.throttle),
      _tokens(_options.identity, _keys, _users, _refreshTokens, _clock), _credentials(_keys, _clock),
      _userPool(_options.identity, _users, _tokens, _throttle, std::move(dependencies.mailer), _clock, {}),
      _identityPool(_options.identity, _keys, _tokens, _credentials), _identity(_userPool, _identityPool),
      _authenticator(_options.identity.region, _credentials, _users, _clock),
      _lessonApi(_lessons, _clock, _options.appVersion), _progressApi(_progress, _clock),
      _generationJobs(_database, _lessons),
      _generationApi(_generationJobs, _clock, GenerationApi::Settings{_options.publicUrl, kStagePath},
                     [this] {
                         for (const auto& worker : _workers)
                             worker->wake();
                     }),
      _http(HttpServer::Settings{_options.listenHost, _options.listenPort, _options.threads, 1024 * 1024}) {
    for (std::size_t i = 0; i < options.generationWorkers; ++i)
        _workers.push_back(std::make_unique<GenerationWorker>(_generationJobs, dependencies.generation, _clock,
                                                              dependencies.generationTiming));
    _addRoutes();
}

OrvaloServer::~OrvaloServer() { stop(); }

void OrvaloServer::_addRoutes() {
    const std::string stage = kStagePath;
    _http.route("GET", "/healthz", [](const ApiRequest&) { return ApiResponse::json(200, Json{{"status", "ok"}}); });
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

HttpServer::Handler
OrvaloServer::_signed(std::function<ApiResponse(const UserRecord&, const ApiRequest&)> handler) {
    return [this, handler = std::move(handler)](const ApiRequest& request) {
        UserRecord user;
        try {
            user = _authenticator.authenticate(request);
        } catch (const RequestAuthenticator::Refusal& refusal) {
            log("event=request_refused path=" + request.http.path + " address=" + request.remoteAddress +
                " reason=\"" + refusal.what() + "\"");
            return ApiResponse::message(403, "The request is not signed with valid credentials of this service.");
        }
        return handler(user, request);
    };
}

void OrvaloServer::start() {
    _http.start();
    for (const auto& worker : _workers)
        worker->start();
    log("event=listening address=" + _options.listenHost + ":" + std::to_string(_http.port()) +
        " database=" + Database::redacted(_options.effectiveDatabaseUrl()) +
        " auto_confirm=" + (_options.identity.autoConfirm ? "true" : "false"));
}

void OrvaloServer::stop() {
    _http.stop();
    for (const auto& worker : _workers)
        worker->stop();
}

} // namespace orvalo
