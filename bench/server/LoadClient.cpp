/*
 * Runs closed-loop load against a loopback server. run makes one Connection per client, each bound
 * to its own loopback source address, and all share one io_context run by the worker threads until
 * every connection's chain of handlers has ended. A Connection loops: write a request, read the
 * head up to the blank line, read the body by its content-length, record the latency, then send
 * again until the deadline passes. Any error ends that connection's chain without being counted.
 * After the threads join, run merges the latencies and failure counts, sorts the latencies and
 * takes percentiles.
 */
#include "LoadClient.h"

#include <asio.hpp>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvalo::bench {
namespace {

using Clock = std::chrono::steady_clock;

// One keep-alive connection running requests back to back.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // The request maker is held by reference to the LoadClient's member, so the LoadClient must
    // outlive run; the worker threads may call it concurrently.
    Connection(asio::io_context& io, const asio::ip::tcp::endpoint& server,
               const std::function<std::string()>& makeRequest, Clock::time_point deadline)
        : _socket(io), _server(server), _makeRequest(makeRequest), _deadline(deadline) {}

    void start(const asio::ip::address_v4& from) {
        _socket.open(asio::ip::tcp::v4());
        // Port 0 lets the system pick the source port; only the address is chosen.
        _socket.bind({from, 0});
        _socket.async_connect(_server, [self = shared_from_this()](const asio::error_code& error) {
            if (!error)
                self->_send();
        });
    }

    std::vector<double> latenciesMs;
    std::uint64_t failures = 0;

private:
    void _send() {
        // The deadline is checked only before a request, so a request in flight still finishes
        // after it.
        if (Clock::now() >= _deadline)
            return;
        _request = _makeRequest();
        _started = Clock::now();
        asio::async_write(_socket, asio::buffer(_request),
                          [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                              if (!error)
                                  self->_readHead();
                          });
    }

    void _readHead() {
        // The read may take bytes past the head; they stay in _buffer, and headLength includes the
        // blank line.
        asio::async_read_until(_socket, _buffer, "\r\n\r\n",
                               [self = shared_from_this()](const asio::error_code& error, std::size_t headLength) {
                                   if (!error)
                                       self->_readBody(headLength);
                               });
    }

    void _readBody(std::size_t headLength) {
        const std::string head(asio::buffers_begin(_buffer.data()),
                               asio::buffers_begin(_buffer.data()) + static_cast<long>(headLength));
        _buffer.consume(headLength);
        // Offset 9 of "HTTP/1.1 200 OK" is the status code; a non-200 response still gets its
        // latency recorded.
        if (head.compare(9, 3, "200") != 0)
            ++failures;
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::size_t field = lower.find("content-length:");
        // 15 is the length of "content-length:"; without the field the body is taken as empty.
        const std::size_t length = field == std::string::npos ? 0 : std::stoul(lower.substr(field + 15));
        // Part of the body may already be buffered: with length 1000 and 300 bytes buffered, 700
        // more are read; if all of it is there, zero is read.
        const std::size_t missing = length > _buffer.size() ? length - _buffer.size() : 0;
        asio::async_read(_socket, _buffer, asio::transfer_exactly(missing),
                         [self = shared_from_this(), length](const asio::error_code& error, std::size_t) {
                             if (error)
                                 return;
                             // Consuming the whole body leaves the buffer empty for the next
                             // response's head.
                             self->_buffer.consume(length);
                             self->latenciesMs.push_back(
                                 std::chrono::duration<double, std::milli>(Clock::now() - self->_started).count());
                             self->_send();
                         });
    }

    asio::ip::tcp::socket _socket;
    asio::ip::tcp::endpoint _server;
    const std::function<std::string()>& _makeRequest;
    Clock::time_point _deadline;
    Clock::time_point _started;
    std::string _request;
    asio::streambuf _buffer;
};

double percentile(std::vector<double>& sorted, double fraction) {
    if (sorted.empty())
        return 0;
    // Rounds down: with 200 values, 0.99 gives index 197.
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

} // namespace

LoadClient::LoadClient(std::uint16_t port, std::function<std::string()> makeRequest)
    : _port(port), _makeRequest(std::move(makeRequest)) {}

LoadClient::Result LoadClient::run(int connections, int threads, std::chrono::seconds duration) {
    asio::io_context io;
    const asio::ip::tcp::endpoint server(asio::ip::make_address("127.0.0.1"), _port);
    const auto started = Clock::now();
    std::vector<std::shared_ptr<Connection>> all;
    if (connections > 250)
        throw std::invalid_argument("LoadClient plays at most 250 clients");
    for (int i = 0; i < connections; ++i) {
        all.push_back(std::make_shared<Connection>(io, server, _makeRequest, started + duration));
        all.back()->start(asio::ip::make_address_v4(0x7f000002u + static_cast<unsigned>(i)));
    }
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&io] { io.run(); });
    for (auto& worker : workers)
        worker.join();
    // Includes the overrun past the deadline by requests still in flight.
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    Result result;
    std::vector<double> latencies;
    for (const auto& connection : all) {
        latencies.insert(latencies.end(), connection->latenciesMs.begin(), connection->latenciesMs.end());
        result.failures += connection->failures;
    }
    std::sort(latencies.begin(), latencies.end());
    result.requests = latencies.size();
    result.requestsPerSecond = static_cast<double>(latencies.size()) / seconds;
    result.p50Ms = percentile(latencies, 0.50);
    result.p99Ms = percentile(latencies, 0.99);
    return result;
}

} // namespace orvalo::bench
