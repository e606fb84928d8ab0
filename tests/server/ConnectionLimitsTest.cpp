#include "support/BackendTest.h"

#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

long long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

/// A raw client connection, to send what no well-behaved client would.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port)
        : _fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
        ::fcntl(_fd, F_SETFL, ::fcntl(_fd, F_GETFL) | O_NONBLOCK);
    }
    ~RawConnection() { ::close(_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    /// Sends as much of `bytes` as the connection takes now; gives how much.
    std::size_t sendSome(std::string_view bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t written =
                ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (written <= 0)
                break;
            sent += static_cast<std::size_t>(written);
        }
        return sent;
    }
    /// What arrives within `timeout` until the server closes or goes quiet;
    /// `closed` tells whether it closed the connection.
    std::string receive(std::chrono::milliseconds timeout, bool& closed) {
        std::string text;
        closed = false;
        pollfd readable{_fd, POLLIN, 0};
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

private:
    int _fd;
};

std::string putHeaders(const std::string& path, std::size_t contentLength) {
    return "PUT " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(contentLength) + "\r\n\r\n";
}

class ConnectionLimits : public BackendTest {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        config.requestTimeout = std::chrono::seconds(1);
        config.maxConnections = 64;
        return config;
    }
};
ORVALO_ON_EVERY_BACKEND(ConnectionLimits);

class FewConnections : public BackendTest {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        config.maxConnections = 3;
        return config;
    }
};
ORVALO_ON_EVERY_BACKEND(FewConnections);

} // namespace

// 40 unauthenticated clients each start a 15 MiB body and stall. The server
// buffers none of it: the declared length is over every route's limit. Bound
// stated here: resident memory grows by less than 32 MiB (it grew by about
// 600 MiB when such bodies were read before the route's limit applied).
TEST_P(ConnectionLimits, FortyStalledHugeBodiesHoldNoMemory) {
    const std::uint16_t port = harness().server().port();
    const std::string body(15 * kMiB, 'x');
    const long long before = residentBytes();
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 40; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(port));
        stalled.back()->sendSome(putHeaders("/ov-main/lesson", body.size()));
        stalled.back()->sendSome(std::string_view(body).substr(0, body.size() - 1));
    }
    const long long grown = residentBytes() - before;
    EXPECT_LT(grown, static_cast<long long>(32 * kMiB)) << "grew by " << grown / kMiB << " MiB";
    for (auto& connection : stalled) {
        bool closed = false;
        connection->receive(std::chrono::seconds(5), closed);
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(harness().http().send("GET", "/healthz", {}, "").status, 200);
}

TEST_P(ConnectionLimits, BodiesOverTheRouteLimitGet413AndStalledRequestsAreClosed) {
    RawConnection oversized(harness().server().port());
    const std::string body(1 * kMiB + 1, 'x');
    oversized.sendSome(putHeaders("/ov-main/lesson", body.size()));
    std::size_t sent = 0;
    bool closed = false;
    std::string answer;
    while (sent < body.size() && answer.empty()) {
        sent += oversized.sendSome(std::string_view(body).substr(sent));
        answer += oversized.receive(std::chrono::milliseconds(20), closed);
    }
    answer += oversized.receive(std::chrono::seconds(5), closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);

    // A request that stops half-way is closed after the request timeout (1 s here).
    RawConnection stalled(harness().server().port());
    stalled.sendSome(putHeaders("/ov-main/lesson", 1000) + "{\"title\":");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(stalled.receive(std::chrono::seconds(10), closed), "");
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_P(FewConnections, MoreConnectionsWaitUntilOneCloses) {
    const std::uint16_t port = harness().server().port();
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(std::make_unique<RawConnection>(port));
    RawConnection waiting(port);
    waiting.sendSome("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    bool closed = false;
    EXPECT_EQ(waiting.receive(std::chrono::milliseconds(500), closed), "");
    held.pop_back();
    const std::string answer = waiting.receive(std::chrono::seconds(5), closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
}
