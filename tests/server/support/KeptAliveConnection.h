#pragma once

#include "Signing/SignatureV4.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvalo::test {

/// One client connection to 127.0.0.1 kept open across requests, as the
/// app's network access keeps it. A request the server answers by closing the
/// connection gets no status; the next send opens a new connection.
class KeptAliveConnection {
public:
    explicit KeptAliveConnection(std::uint16_t port);
    ~KeptAliveConnection();
    KeptAliveConnection(const KeptAliveConnection&) = delete;
    KeptAliveConnection& operator=(const KeptAliveConnection&) = delete;

    /// The request line and headers, Content-Length included.
    static std::string head(const SignatureV4Request& request);

    /// Writes the head, then the body in a write of its own, as the app does.
    void send(const SignatureV4Request& request);
    /// Writes bytes as given, for requests split or pipelined by the test.
    void sendBytes(std::string_view bytes);
    /// The status of the next answer, or nothing when the connection closed
    /// (or stayed silent for 30 s) first.
    std::optional<int> receive();

private:
    void _connect();
    void _close();

    std::uint16_t _port;
    int _fd = -1;
    std::string _received;
};

} // namespace orvalo::test
