#include "HttpServer.h"

#include "Support/Exception.h"
#include "Support/Log.h"

#include <restinio/all.hpp>

#include <chrono>

namespace orvalo {
namespace {

using Router = restinio::router::express_router_t<>;
using Traits = restinio::traits_t<restinio::asio_timer_manager_t, restinio::null_logger_t, Router>;

// Connections that would send more than this are cut without an answer.
constexpr std::uint64_t kHardBodyLimitBytes = 16u * 1024u * 1024u;

const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

ApiRequest toApiRequest(const restinio::request_t& request) {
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
    converted.remoteAddress = request.remote_endpoint().address().to_string();
    return converted;
}

restinio::request_handling_status_t send(const restinio::request_handle_t& request, ApiResponse&& response) {
    auto reply = request->create_response(restinio::http_status_line_t{
        restinio::http_status_code_t{static_cast<std::uint16_t>(response.status)}, reasonPhrase(response.status)});
    reply.append_header(restinio::http_field::content_type, response.contentType);
    for (const auto& [name, value] : response.headers)
        reply.append_header(name, value);
    reply.set_body(std::move(response.body));
    return reply.done();
}

} // namespace

struct HttpServer::Running {
    restinio::running_server_handle_t<Traits> server;
};

HttpServer::HttpServer(Settings settings) : _settings(std::move(settings)) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::route(const std::string& method, const std::string& path, Handler handler,
                       std::size_t maxBodyBytes) {
    _routes.push_back({method, path, std::move(handler), maxBodyBytes ? maxBodyBytes : _settings.maxBodyBytes});
}

void HttpServer::start() {
    auto router = std::make_unique<Router>();
    for (const Route& route : _routes) {
        auto serve = [handler = route.handler, maxBodyBytes = route.maxBodyBytes](const restinio::request_handle_t& request,
                                                             restinio::router::route_params_t) {
            const auto started = std::chrono::steady_clock::now();
            const ApiRequest converted = toApiRequest(*request);
            ApiResponse response;
            if (converted.http.body.size() > maxBodyBytes) {
                response = ApiResponse::message(413, "The body is larger than " + std::to_string(maxBodyBytes) +
                                                         " bytes.");
            } else {
                try {
                    response = handler(converted);
                } catch (const std::exception& failure) {
                    log("event=handler_failed path=" + converted.http.path + " reason=\"" +
                        describeFailure(failure) + "\"");
                    response = ApiResponse::message(500, "Internal error.");
                }
            }
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count();
            log("event=request method=" + converted.http.method + " path=" + converted.http.path +
                " status=" + std::to_string(response.status) + " us=" + std::to_string(micros));
            return send(request, std::move(response));
        };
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
    router->non_matched_request_handler([](const restinio::request_handle_t& request) {
        return send(request, ApiResponse::message(404, "No such resource."));
    });

    auto settings = restinio::server_settings_t<Traits>{};
    settings.address(_settings.host)
        .port(_settings.port)
        .request_handler(std::move(router))
        .read_next_http_message_timelimit(std::chrono::seconds(60))
        .write_http_response_timelimit(std::chrono::seconds(30))
        .handle_request_timeout(std::chrono::seconds(30))
        .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}.max_body_size(kHardBodyLimitBytes))
        .acceptor_post_bind_hook([this](restinio::asio_ns::ip::tcp::acceptor& acceptor) {
            _port = acceptor.local_endpoint().port();
        });
    try {
        _running = std::make_unique<Running>(Running{
            restinio::run_async(restinio::own_io_context(), std::move(settings), _settings.threads)});
    } catch (const std::exception& failure) {
        throw Exception("Cannot listen on " + _settings.host + ":" + std::to_string(_settings.port) + ": " +
                        failure.what());
    }
}

void HttpServer::stop() {
    if (!_running)
        return;
    _running->server->stop();
    _running->server->wait();
    _running.reset();
}

} // namespace orvalo
