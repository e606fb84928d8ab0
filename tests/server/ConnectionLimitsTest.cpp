#include "support/BackendTest.h"
#include "support/RawConnection.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>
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

namespace {

/// The server's own bounds, except that silent connections are not closed
/// early: what is under test is how many one address may hold.
class OneAddressHoldingMany : public BackendTest {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        config.firstByteTimeout = config.requestTimeout;
        return config;
    }
};
ORVALO_ON_EVERY_BACKEND(OneAddressHoldingMany);

/// 200 idle connections from one address, each reopened as soon as the
/// server closes it, until `stop()`; then how many the server left open.
class SlotHolder {
public:
    SlotHolder(std::uint16_t port, std::string from) : _port(port), _from(std::move(from)) {
        for (int i = 0; i < 200; ++i)
            _idle.push_back(std::make_unique<RawConnection>(_port, _from));
        _reopening = std::thread([this] {
            while (!_stopping) {
                for (auto& connection : _idle)
                    if (connection->closedByServer())
                        _reopen(connection);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~SlotHolder() { _stopReopening(); }

    /// Waits `settle` for the server to deal with the last reopened ones.
    std::size_t stopAndCountOpen(std::chrono::milliseconds settle) {
        _stopReopening();
        std::this_thread::sleep_for(settle);
        return static_cast<std::size_t>(std::count_if(
            _idle.begin(), _idle.end(), [](const auto& connection) { return !connection->closedByServer(); }));
    }

private:
    // Out of local ports (each refused connection leaves one waiting), it
    // keeps the closed one and tries again on the next round.
    void _reopen(std::unique_ptr<RawConnection>& connection) {
        try {
            connection = std::make_unique<RawConnection>(_port, _from);
        } catch (const std::runtime_error&) {
        }
    }

    void _stopReopening() {
        _stopping = true;
        if (_reopening.joinable())
            _reopening.join();
    }

    std::uint16_t _port;
    std::string _from;
    std::vector<std::unique_ptr<RawConnection>> _idle;
    std::atomic<bool> _stopping{false};
    std::thread _reopening;
};

} // namespace

// With the default 128 connections, one address held every slot and other
// clients waited for the 30 s request timeout; now it holds its share and
// others are answered within the 10 s each gets here.
TEST_P(OneAddressHoldingMany, OthersAreStillServed) {
    const std::uint16_t port = harness().server().port();
    SlotHolder holder(port, "127.0.0.2");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const std::string client : {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.1"}) {
        RawConnection connection(port, client);
        connection.sendSome("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        EXPECT_EQ(connection.receiveStatus(std::chrono::seconds(10)), 200) << client;
    }
    EXPECT_LE(holder.stopAndCountOpen(std::chrono::milliseconds(500)), ServerOptions{}.maxConnectionsPerAddress);
}

namespace {

class SilentConnections : public BackendTest {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        config.firstByteTimeout = std::chrono::seconds(1);
        return config;
    }
};
ORVALO_ON_EVERY_BACKEND(SilentConnections);

} // namespace

// A connection that never sends is closed after the first-byte timeout (1 s
// here), long before the 30 s request timeout; one that has been answered
// keeps waiting for its next request past it.
TEST_P(SilentConnections, AreClosedSoonButKeptAliveOnesWait) {
    const std::uint16_t port = harness().server().port();
    RawConnection silent(port);
    RawConnection keptAlive(port);
    keptAlive.sendSome("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(keptAlive.receiveStatus(std::chrono::seconds(10)), 200);

    bool closed = false;
    EXPECT_EQ(silent.receive(std::chrono::seconds(10), closed), "");
    EXPECT_TRUE(closed);

    std::this_thread::sleep_for(std::chrono::seconds(1)); // past its own wait's first second too
    EXPECT_FALSE(keptAlive.closedByServer());
    keptAlive.sendSome("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(keptAlive.receiveStatus(std::chrono::seconds(10)), 200);
}
