#include "OrvaloServer.h"

#include "Schema.h"
#include "Support/Log.h"

#include <sys/stat.h>

namespace orvalo {
namespace {

Database& migrated(Database& database) {
    Schema::migrate(database);
    return database;
}

const std::filesystem::path& ensuredDataDir(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir);
    ::chmod(dataDir.c_str(), 0700); // it holds the key and the database
    return dataDir;
}

} // namespace

OrvaloServer::OrvaloServer(const ServerOptions& options, Dependencies dependencies)
    : _options(options), _clock(dependencies.clock),
      _database((ensuredDataDir(options.dataDir), options.effectiveDatabaseUrl()), options.threads + 1),
      _keys(ServerKeys::load(options.dataDir)), _users(migrated(_database)), _refreshTokens(_database),
      _lessons(_database), _progress(_database), _throttle(_clock, dependencies.throttle),
      _tokens(_options.identity, _keys, _users, _refreshTokens, _clock), _credentials(_keys, _clock),
      _userPool(_options.identity, _users, _tokens, _throttle, std::move(dependencies.mailer), _clock, {}),
      _identityPool(_options.identity, _keys, _tokens, _credentials), _identity(_userPool, _identityPool),
      _authenticator(_options.identity.region, _credentials, _users, _clock),
      _lessonApi(_lessons, _clock, _options.appVersion), _progressApi(_progress, _clock),
      _http(HttpServer::Settings{_options.listenHost, _options.listenPort, _options.threads, 1024 * 1024}) {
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
    log("event=listening address=" + _options.listenHost + ":" + std::to_string(_http.port()) +
        " database=" + Database::redacted(_options.effectiveDatabaseUrl()) +
        " auto_confirm=" + (_options.identity.autoConfirm ? "true" : "false"));
}

void OrvaloServer::stop() { _http.stop(); }

} // namespace orvalo
