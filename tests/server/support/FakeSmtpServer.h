#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace orvalo::test {

/// A plain-text SMTP server on 127.0.0.1 for one session: it offers AUTH but
/// not STARTTLS, accepts everything and keeps what the client sent.
class FakeSmtpServer {
public:
    FakeSmtpServer();
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    std::uint16_t port() const { return _port; }
    /// Everything received so far.
    std::string received();

private:
    void _serve();

    int _listener = -1;
    std::uint16_t _port = 0;
    std::mutex _mutex;
    std::string _received;
    std::thread _thread;
};

} // namespace orvalo::test
