#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvalo::test {

/// A raw client connection to 127.0.0.1, to send what no well-behaved client
/// would. `from` picks the loopback address it comes from, so that one test
/// can play several clients.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port, const std::string& from = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    /// Sends as much of `bytes` as the connection takes now; gives how much.
    std::size_t sendSome(std::string_view bytes);
    /// What arrives within `timeout` until the server closes or goes quiet;
    /// `closed` tells whether it closed the connection.
    std::string receive(std::chrono::milliseconds timeout, bool& closed);
    /// The status of the next whole answer (head and Content-Length body),
    /// leaving the connection open; 0 when it closed or went quiet for `timeout` first.
    int receiveStatus(std::chrono::milliseconds timeout);
    /// Whether the server has closed the connection, without waiting.
    bool closedByServer();

private:
    int _fd;
};

} // namespace orvalo::test
