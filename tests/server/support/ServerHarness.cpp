/*
 * Starts one OrvaloServer over a fresh TestBackend with options built from Config, attaches an
 * extra GenerationWorker to the server's job queue, and builds a ServerClient on the port the
 * server picked. The server, the extra worker and any second instance all share the harness's
 * TestClock, so advancing it moves every one of them.
 */
#include "ServerHarness.h"

namespace orvalo::test {

ServerHarness::ServerHarness(TestBackend::Kind kind, Config config)
    : _config(std::move(config)), _backend(kind) {
    // The server must exist before the worker, which takes its job queue, and must be started
    // before the client, since listenPort 0 leaves the port unknown until then.
    _server = std::make_unique<OrvaloServer>(
        _options(), OrvaloServer::Dependencies{_config.mailer, _clock, _config.throttle,
                                               _config.generation, generationTiming()});
    _worker = std::make_unique<GenerationWorker>(_server->generationJobs(), _config.generation,
                                                 _clock, generationTiming());
    _server->start();
    _client = std::make_unique<ServerClient>(_server->port(), _clock);
}

ServerOptions ServerHarness::_options() const {
    ServerOptions options;
    options.listenPort = 0;
    options.dataDir = _backend.dataDir();
    options.databaseUrl = _backend.databaseUrl();
    if (!_config.postgresUser.empty() && !options.databaseUrl.empty()) {
        // Example: with postgresUser "reader", "…?user=app&options=…" becomes
        // "…?user=reader&options=…"; when user= is the last parameter, find('&') gives npos and
        // replace clamps the length to the end of the string.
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
    options.firstByteTimeout = _config.firstByteTimeout;
    options.practiceEventsPerUser = _config.practiceEventsPerUser;
    return options;
}

// Built from the same _options(), so it uses the same data dir, database and clock as the first
// server.
std::unique_ptr<OrvaloServer> ServerHarness::anotherInstance() {
    auto server = std::make_unique<OrvaloServer>(
        _options(), OrvaloServer::Dependencies{_config.mailer, _clock, _config.throttle,
                                               _config.generation, generationTiming()});
    server->start();
    return server;
}

// Only the server is stopped here; members then go in reverse order, so the backend's schema and
// folder are removed after the server is gone.
ServerHarness::~ServerHarness() { _server->stop(); }

GenerationWorker::Timing ServerHarness::generationTiming() {
    GenerationWorker::Timing timing;
    timing.pollInterval = std::chrono::milliseconds(50);
    return timing;
}

} // namespace orvalo::test
