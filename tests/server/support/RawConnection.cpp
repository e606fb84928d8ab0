/*
 * Wraps one non-blocking TCP socket bound to a chosen loopback source address, for tests that feed
 * the server malformed, partial or flooding input. The constructor binds and connects while the
 * socket still blocks, then switches it to non-blocking. The other methods rely on that: sendSome
 * stops as soon as the kernel buffer is full, and the receive methods wait through poll with the
 * caller's timeout.
 */
#include "RawConnection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace orvalo::test {
namespace {

sockaddr_in loopback(const std::string& address, std::uint16_t port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &endpoint.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + address);
    return endpoint;
}

} // namespace

RawConnection::RawConnection(std::uint16_t port, const std::string& from)
    : _fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Port 0 lets the system pick the source port while the source address stays fixed.
    const sockaddr_in local = loopback(from, 0);
    const sockaddr_in server = loopback("127.0.0.1", port);
    if (::bind(_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(_fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        ::close(_fd);
        throw std::runtime_error("cannot connect from " + from);
    }
    ::fcntl(_fd, F_SETFL, ::fcntl(_fd, F_GETFL) | O_NONBLOCK);
}

RawConnection::~RawConnection() {
    ::close(_fd);
}

std::size_t RawConnection::sendSome(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // On the non-blocking socket a full send buffer ends the loop, so the result can be less
        // than bytes.size().
        if (written <= 0)
            break;
        sent += static_cast<std::size_t>(written);
    }
    return sent;
}

std::string RawConnection::receive(std::chrono::milliseconds timeout, bool& closed) {
    std::string text;
    closed = false;
    pollfd readable{_fd, POLLIN, 0};
    // The timeout applies to each wait for new data rather than to the whole call, so a server
    // that keeps sending keeps this loop running past the timeout.
    while (::poll(&readable, 1, static_cast<int>(timeout.count())) > 0) {
        char buffer[4096];
        const ssize_t got = ::recv(_fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            closed = true;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

int RawConnection::receiveStatus(std::chrono::milliseconds timeout) {
    std::string text;
    pollfd readable{_fd, POLLIN, 0};
    while (::poll(&readable, 1, static_cast<int>(timeout.count())) > 0) {
        char buffer[4096];
        const ssize_t got = ::recv(_fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return 0;
        text.append(buffer, static_cast<std::size_t>(got));
        const std::size_t headEnd = text.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            continue;
        std::string head = text.substr(0, headEnd);
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::size_t field = head.find("content-length:");
        // Offset 15 is the length of "content-length:".
        const std::size_t length =
            field == std::string::npos ? 0 : std::stoul(head.substr(field + 15));
        if (text.size() >= headEnd + 4 + length)
            return std::stoi(text.substr(9, 3));
    }
    return 0;
}

bool RawConnection::closedByServer() {
    char byte;
    // MSG_PEEK leaves any pending byte unread. A result of 0 means an orderly close, while EAGAIN
    // only means no data yet on an open connection.
    const ssize_t got = ::recv(_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

} // namespace orvalo::test
