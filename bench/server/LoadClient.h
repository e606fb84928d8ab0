#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace orvalo::bench {

/// Closed-loop HTTP/1.1 load on keep-alive connections to 127.0.0.1: each
/// connection sends a request made fresh by `makeRequest`, waits for the whole
/// response, and sends the next, until the duration is over. Each connection
/// comes from its own loopback address (127.0.0.2, 127.0.0.3, ...), as many
/// clients would, since the server bounds the connections of one address.
class LoadClient {
public:
    struct Result {
        std::uint64_t requests = 0;
        std::uint64_t failures = 0; ///< responses with a status other than 200
        double requestsPerSecond = 0;
        double p50Ms = 0;
        double p99Ms = 0;
    };

    /// `makeRequest` gives the raw request bytes; it is called from the client's threads.
    LoadClient(std::uint16_t port, std::function<std::string()> makeRequest);

    Result run(int connections, int threads, std::chrono::seconds duration);

private:
    std::uint16_t _port;
    std::function<std::string()> _makeRequest;
};

} // namespace orvalo::bench
