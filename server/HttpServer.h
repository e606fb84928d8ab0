#pragma once

#include "ApiRequest.h"
#include "ApiResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvalo {

/// The HTTP side (RESTinio on Asio): a thread pool serving a table of exact
/// routes. Bodies over `maxBodyBytes` get 413; far larger ones lose the
/// connection. Handlers run on the pool's threads; a handler's exception
/// becomes 500 and a log line.
class HttpServer {
public:
    using Handler = std::function<ApiResponse(const ApiRequest&)>;

    struct Settings {
        std::string host = "127.0.0.1";
        std::uint16_t port = 8787; ///< 0 picks a free port
        std::size_t threads = 4;
        std::size_t maxBodyBytes = 1024 * 1024;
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
