#pragma once

#include "ApiRequest.h"
#include "ApiResponse.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvalo {

/// The HTTP side (RESTinio on Asio): a thread pool serving a table of exact
/// routes. Handlers run on the pool's threads; a handler's ServiceUnavailable
/// becomes 503, any other exception 500, each with a log line.
///
/// What one client can hold is bounded: a body over its route's limit gets
/// 413, and none is buffered beyond the largest route limit plus 1 MiB (a
/// larger declared length loses the connection before its body is read), at most
/// `maxConnections` connections are served at once (more wait to be
/// accepted), a connection silent for `firstByteTimeout` after it opened and a
/// request that has not fully arrived within `requestReadTimeout` lose their
/// connection. One address holds at most `maxConnectionsPerAddress`
/// connections (more are closed as they are accepted) and only addresses that
/// hold none take the last `connectionsForNewAddresses`; a trusted proxy is
/// bound by `maxConnections` alone, and each address it forwards for by
/// `maxConnectionsPerAddress` requests in progress (more get 429).
class HttpServer {
public:
    using Handler = std::function<ApiResponse(const ApiRequest&)>;

    struct Settings {
        /// An IPv4 or IPv6 address ("::1", without brackets) or a host name.
        std::string host = "127.0.0.1";
        std::uint16_t port = 8787; ///< 0 picks a free port
        std::size_t threads = 4;
        std::size_t maxBodyBytes = 1024 * 1024;
        std::size_t maxConnections = 128;
        std::chrono::seconds requestReadTimeout{30};
        /// Peers whose X-Forwarded-For names the client (see ClientAddress).
        std::vector<std::string> trustedProxies{};
        std::size_t maxConnectionsPerAddress = 32;
        /// Empty: a quarter of maxConnections.
        std::optional<std::size_t> connectionsForNewAddresses{};
        std::chrono::seconds firstByteTimeout{5};
    };

    explicit HttpServer(Settings settings);
    ~HttpServer();

    /// Adds a route; only before start(). `maxBodyBytes` 0 keeps the server's limit.
    void route(const std::string& method, const std::string& path, Handler handler, std::size_t maxBodyBytes = 0);
    /// Returns once the server listens; throws when it cannot.
    void start();
    void stop();
    /// The port listened on (the chosen one when 0 was asked for).
    std::uint16_t port() const { return _port; }

private:
    struct Route {
        std::string method;
        std::string path;
        Handler handler;
        std::size_t maxBodyBytes;
    };
    struct Running;

    Settings _settings;
    std::vector<Route> _routes;
    std::uint16_t _port = 0;
    std::unique_ptr<Running> _running;
};

} // namespace orvalo
