/*
 * Speaks HTTP/1.1 over one reused loopback socket and reconnects lazily after the server closes
 * it. send and sendBytes write raw bytes, first opening a new socket when _fd is -1. receive
 * buffers in _received until one whole answer (head plus Content-Length body) is there. It returns
 * that answer's status and keeps any later bytes for the next call. A closed or timed-out read
 * closes the socket, so the following send starts a fresh connection with an empty buffer.
 */
#include "KeptAliveConnection.h"

#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace orvalo::test {
namespace {

// Looks for the field after a CRLF, so the status line is never matched; without the header the
// body is taken as empty. For "HTTP/1.1 200 OK\r\nContent-Length: 12" it returns 12, with stoul
// skipping the space.
std::size_t contentLength(std::string head) {
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string field = "\r\ncontent-length:";
    const std::size_t at = head.find(field);
    return at == std::string::npos ? 0 : std::stoul(head.substr(at + field.size()));
}

} // namespace

KeptAliveConnection::KeptAliveConnection(std::uint16_t port) : _port(port) {
    _connect();
}

KeptAliveConnection::~KeptAliveConnection() {
    _close();
}

std::string KeptAliveConnection::head(const SignatureV4Request& request) {
    std::string head = request.method + " " + request.path +
                       (request.query.empty() ? "" : "?" + request.query) + " HTTP/1.1\r\n";
    for (const auto& [name, value] : request.headers)
        head += name + ": " + value + "\r\n";
    // The length is always written, even 0, so the server can tell where each request ends on the
    // shared connection.
    return head + "content-length: " + std::to_string(request.body.size()) + "\r\n\r\n";
}

void KeptAliveConnection::_connect() {
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (_fd < 0 || ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to port " + std::to_string(_port));
    // Each write leaves as its own segment, not held back behind an unacknowledged one.
    const int noDelay = 1;
    ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    // A recv that gets nothing for 30 s fails, and receive() treats that failure as a close.
    const timeval answerTimeout{30, 0};
    ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &answerTimeout, sizeof answerTimeout);
    // Bytes buffered from a previous connection belong to no answer on the new one.
    _received.clear();
}

void KeptAliveConnection::_close() {
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

void KeptAliveConnection::send(const SignatureV4Request& request) {
    sendBytes(head(request));
    if (!request.body.empty())
        sendBytes(request.body);
}

void KeptAliveConnection::sendBytes(std::string_view bytes) {
    if (_fd < 0)
        _connect();
    // A failed write shows as a missing answer in receive().
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t written = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += static_cast<std::size_t>(written);
    }
}

std::optional<int> KeptAliveConnection::receive() {
    while (_fd >= 0) {
        const std::size_t headEnd = _received.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            // A head whose CRLFCRLF starts at index 36, with Content-Length 5, needs 36 + 4 + 5 =
            // 45 buffered bytes before the answer is complete.
            const std::size_t responseBytes =
                headEnd + 4 + contentLength(_received.substr(0, headEnd));
            if (_received.size() >= responseBytes) {
                // The status is the three characters after "HTTP/1.1 ", at offset 9.
                const int status = std::stoi(_received.substr(std::strlen("HTTP/1.1 "), 3));
                // Only this answer is dropped; bytes of a pipelined next answer stay for the next
                // call.
                _received.erase(0, responseBytes);
                return status;
            }
        }
        char buffer[16384];
        const ssize_t got = ::recv(_fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            _close();
        else
            _received.append(buffer, static_cast<std::size_t>(got));
    }
    return std::nullopt;
}

} // namespace orvalo::test
