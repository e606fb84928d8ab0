/*
 * Adapts RESTinio to handlers that take an ApiRequest and return an ApiResponse. start builds an
 * express router from the route table. Each route posts its work to the Asio pool, where the
 * request is converted, admitted against per-address in-progress slots, answered by the handler
 * under its body limit with exceptions mapped to statuses, then logged and sent. Connection bounds
 * are installed as an Asio service on the same io_context before run_async. Running owns that
 * io_context and the server handle, and stop tears them down in a fixed order.
 */
#include "HttpServer.h"

#include "BoundedSocket.h"
#include "ClientAddress.h"
#include "ServerLog.h"
#include "ServiceUnavailable.h"
#include "Support/Exception.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <variant>
#include <restinio/all.hpp>

namespace orvalo {
namespace {

using Router = restinio::router::express_router_t<>;
// Turns on RESTinio's connection count limiter, which max_parallel_connections configures, and
// uses BoundedSocket as the stream socket.
struct Traits
    : restinio::traits_t<restinio::asio_timer_manager_t, restinio::null_logger_t, Router> {
    static constexpr bool use_connection_count_limiter = true;
    using stream_socket_t = BoundedSocket;
};

// Statuses not listed get the phrase "Status", so a handler returning, say, 401 still produces a
// well-formed status line.
const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default: return "Status";
    }
}

// A body a little over its route's limit is read and answered with 413; one
// declared longer than the largest limit and this margin loses its connection
// before its body is read, so no client makes the server buffer more.
constexpr std::size_t kOverLimitMarginBytes = 1024 * 1024;

// Copies method, path, query, every header field and the body, so handlers never see RESTinio
// types; the client address comes from the socket peer and X-Forwarded-For through ClientAddress.
ApiRequest toApiRequest(const restinio::request_t& request, const ClientAddress& clientAddress) {
    ApiRequest converted;
    const auto& header = request.header();
    const auto path = header.path();
    const auto query = header.query();
    converted.http.method = header.method().c_str();
    converted.http.path.assign(path.data(), path.size());
    converted.http.query.assign(query.data(), query.size());
    header.for_each_field([&](const restinio::http_header_field_t& field) {
        converted.http.headers.emplace_back(field.name(), field.value());
    });
    converted.http.body = request.body();
    converted.remoteAddress =
        clientAddress.of(addressText(request.remote_endpoint().address()),
                         converted.http.headerValue("x-forwarded-for"));
    return converted;
}

// The content type is appended first, then the handler's own headers in their order; done() hands
// the finished response to the connection for writing.
void send(const restinio::request_handle_t& request, ApiResponse&& response) {
    auto reply = request->create_response(restinio::http_status_line_t{
        restinio::http_status_code_t{static_cast<std::uint16_t>(response.status)}, reasonPhrase(response.status)});
    reply.append_header(restinio::http_field::content_type, response.contentType);
    for (const auto& [name, value] : response.headers)
        reply.append_header(name, value);
    reply.set_body(std::move(response.body));
    reply.done();
}

ApiResponse answer(const HttpServer::Handler& handler, const ApiRequest& request,
                   std::size_t maxBodyBytes) {
    // Checked before the handler runs: with a limit of 1,048,576, a body of 1,048,577 bytes gets
    // 413 and the handler is never called.
    if (request.http.body.size() > maxBodyBytes)
        return ApiResponse::message(413, "The body is larger than " + std::to_string(maxBodyBytes) +
                                             " bytes.");
    try {
        return handler(request);
    } catch (const ServiceUnavailable& unavailable) {
        server_log::error("event=handler_unavailable path=" + request.http.path + " reason=\"" +
                          unavailable.message() + "\"");
        return ApiResponse::message(503,
                                    "The service is unavailable for a moment; try again shortly.");
    } catch (const std::exception& failure) {
        server_log::error("event=handler_failed path=" + request.http.path + " reason=\"" +
                          describeFailure(failure) + "\"");
        return ApiResponse::message(500, "Internal error.");
    }
}

void logRequest(const ApiRequest& request, int status,
                std::chrono::steady_clock::time_point started) {
    // Measured from when the pool began the work, so time spent queued before that is not counted.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    const std::string line = "event=request method=" + request.http.method +
                             " path=" + request.http.path + " status=" + std::to_string(status) +
                             " us=" + std::to_string(micros) + " address=" + request.remoteAddress;
    // Only 5xx answers are logged as errors; 4xx answers, including 429, go to info.
    if (status >= 500)
        server_log::error(line);
    else
        server_log::info(line);
}

// Who requests come from, and how many of each client's are in progress:
// behind a trusted proxy every client shares its connections, so the
// connection bound cannot tell them apart, and this bounds each forwarded address.
struct RequestOrigins {
    // Total is unbounded and nothing is kept for new addresses, so only the per-address count of
    // requests in progress limits admission here.
    RequestOrigins(std::vector<std::string> trustedProxies, std::size_t perAddress)
        : address(std::move(trustedProxies)),
          inProgress({.total = std::numeric_limits<std::size_t>::max(), .perAddress = perAddress,
                      .keptForNewAddresses = 0},
                     {}) {}

    ClientAddress address;
    AddressSlots inProgress;
};

// Retry-After of one second tells the client when to repeat the request.
ApiResponse tooManyAtOnce() {
    ApiResponse response =
        ApiResponse::message(429, "Too many requests from your address at once; try again shortly.");
    response.headers.emplace_back("Retry-After", "1");
    return response;
}

// A request answered before its handler returns makes RESTinio start reading
// the next one twice (as the handler returns, and once the answer is written);
// the second start resets the parser under a read that may hold the next
// request's head, so a kept-alive write lost its connection unanswered.
// Answered on the pool, the connection reads again only after the answer.
// The work refers to the route's handler, which the server holds until its
// pool has stopped.
template <class Respond>
restinio::request_handling_status_t
answerOnPool(restinio::asio_ns::io_context& pool, const restinio::request_handle_t& request,
             std::shared_ptr<RequestOrigins> origins, Respond respond) {
    restinio::asio_ns::post(pool, [request, origins = std::move(origins), respond = std::move(respond)] {
        try {
            const auto started = std::chrono::steady_clock::now();
            const ApiRequest converted = toApiRequest(*request, origins->address);
            const auto admission = origins->inProgress.admit(converted.remoteAddress);
            const auto* refusal = std::get_if<AddressSlots::Refusal>(&admission);
            // Every refusal is answered with 429, but the warning is written only when the
            // refusal's first is set.
            if (refusal && refusal->first)
                server_log::warning("event=requests_refused address=" + converted.remoteAddress);
            ApiResponse response = refusal ? tooManyAtOnce() : respond(converted);
            logRequest(converted, response.status, started);
            send(request, std::move(response));
        } catch (const std::exception& failure) {
            // Left unanswered, the connection closes at the request timeout.
            server_log::error("event=request_failed reason=\"" + describeFailure(failure) + "\"");
        }
    });
    // Tells RESTinio the request is taken, even though its answer is sent later from the pool.
    return restinio::request_accepted();
}

} // namespace

// The connections' pending work must be freed while RESTinio's acceptor, which
// owns the connection-count limiter they decrement, still exists; an io_context
// that owns that work outlives the acceptor, so stop() shuts it down first.
class ShutdownableIoContext : public restinio::asio_ns::io_context {
public:
    using restinio::asio_ns::io_context::shutdown;
};

struct HttpServer::Running {
    ShutdownableIoContext ioContext;
    restinio::running_server_handle_t<Traits> server;
};

HttpServer::HttpServer(Settings settings) : _settings(std::move(settings)) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::route(const std::string& method, const std::string& path, Handler handler,
                       std::size_t maxBodyBytes) {
    // A limit of 0 is replaced by the server-wide limit when the route is added.
    _routes.push_back({method, path, std::move(handler), maxBodyBytes ? maxBodyBytes : _settings.maxBodyBytes});
}

void HttpServer::start() {
    auto running = std::make_unique<Running>();
    // One RequestOrigins is shared by every route and the not-found handler, so a client's
    // in-progress count spans all routes.
    auto origins = std::make_shared<RequestOrigins>(_settings.trustedProxies, _settings.maxConnectionsPerAddress);
    auto router = std::make_unique<Router>();
    std::size_t largestBodyBytes = _settings.maxBodyBytes;
    for (const Route& route : _routes) {
        // The parser limit follows the largest route limit: a server limit of 1 MiB and an 8 MiB
        // route give 8 MiB, and the parser accepts up to 9 MiB.
        largestBodyBytes = std::max(largestBodyBytes, route.maxBodyBytes);
        // The lambda holds its own copy of the handler and limit; the pool it refers to is the
        // io_context inside Running.
        auto serve = [&pool = running->ioContext, handler = route.handler,
                      maxBodyBytes = route.maxBodyBytes,
                      origins](const restinio::request_handle_t& request,
                               restinio::router::route_params_t) {
            return answerOnPool(pool, request, origins,
                                [&handler, maxBodyBytes](const ApiRequest& converted) {
                                    return answer(handler, converted, maxBodyBytes);
                                });
        };
        // Only these four methods are supported; any other throws from start before anything
        // listens, leaving _running empty.
        if (route.method == "GET")
            router->http_get(route.path, serve);
        else if (route.method == "POST")
            router->http_post(route.path, serve);
        else if (route.method == "PUT")
            router->http_put(route.path, serve);
        else if (route.method == "DELETE")
            router->http_delete(route.path, serve);
        else
            throw Exception("unsupported method " + route.method);
    }
    // Unmatched paths also pass through the pool and per-address admission, so they are counted,
    // limited and logged like routed requests before the 404.
    router->non_matched_request_handler(
        [&pool = running->ioContext, origins](const restinio::request_handle_t& request) {
            return answerOnPool(pool, request, origins, [](const ApiRequest&) {
                return ApiResponse::message(404, "No such resource.");
            });
        });

    // Attaches the connection rules to the io_context as a service. An empty
    // connectionsForNewAddresses gives a quarter, so 128 connections keep 32. The first-byte
    // timeout applies only when shorter than the read timeout: 5 s against 30 s is used, while 30
    // s against 30 s gives nullopt.
    restinio::asio_ns::use_service<ConnectionBounds>(running->ioContext)
        .rules.emplace(
        AddressSlots::Limits{_settings.maxConnections, _settings.maxConnectionsPerAddress,
                                _settings.connectionsForNewAddresses.value_or(_settings.maxConnections / 4)},
        _settings.trustedProxies,
        _settings.firstByteTimeout < _settings.requestReadTimeout
            ? std::optional<std::chrono::steady_clock::duration>(_settings.firstByteTimeout)
            : std::nullopt);

    namespace ip = restinio::asio_ns::ip;
    auto settings = restinio::server_settings_t<Traits>{};
    // A host holding a colon is taken as an IPv6 literal; IPv4 addresses and host names hold none.
    const bool ipv6 = _settings.host.find(':') != std::string::npos;
    // The post-bind hook records the port actually bound, so port() reports the chosen port when 0
    // was asked for.
    settings.address(_settings.host)
        .protocol(ipv6 ? ip::tcp::v6() : ip::tcp::v4())
        .port(_settings.port)
        .request_handler(std::move(router))
        .read_next_http_message_timelimit(_settings.requestReadTimeout)
        .write_http_response_timelimit(std::chrono::seconds(30))
        .handle_request_timeout(std::chrono::seconds(30))
        .max_parallel_connections(_settings.maxConnections)
        .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}.max_body_size(
            largestBodyBytes + kOverLimitMarginBytes))
        .acceptor_post_bind_hook(
            [this](ip::tcp::acceptor& acceptor) { _port = acceptor.local_endpoint().port(); });
    // A failure to listen is rethrown with the host and port; running is then discarded, so stop
    // does nothing.
    try {
        running->server = restinio::run_async(restinio::external_io_context(running->ioContext),
                                              std::move(settings), _settings.threads);
    } catch (const std::exception& failure) {
        throw Exception("Cannot listen on " + _settings.host + ":" + std::to_string(_settings.port) + ": " +
                        failure.what());
    }
    // Set only after run_async succeeds; stop relies on this to tell whether the server is
    // running.
    _running = std::move(running);
}

void HttpServer::stop() {
    if (!_running)
        return;
    // Stop the server and wait for it first, then shut down the io_context so pending connection
    // work is freed while the acceptor still exists, and only then destroy both.
    _running->server->stop();
    _running->server->wait();
    _running->ioContext.shutdown();
    _running.reset();
}

} // namespace orvalo
