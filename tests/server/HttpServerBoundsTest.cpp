/*
 * Checks HttpServer's limits on open connections and on requests in progress. A parametrised test
 * opens connections one by one, keeps each open, and checks which are answered and which are
 * closed. It covers a per-address share, a total, and slots kept for addresses holding none. A
 * second test uses a Gate to hold two requests forwarded for one client behind a trusted proxy,
 * and shows that a third is answered 429 while another client is served.
 */
#include "HttpServer.h"
#include "support/RawConnection.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace orvalo;
using namespace orvalo::test;

namespace {

constexpr std::chrono::seconds kPatience{10};

// A bare HTTP/1.1 GET. An empty forwardedFor leaves out the X-Forwarded-For header, and the final
// empty line ends the headers.
std::string get(const std::string& path, const std::string& forwardedFor = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (forwardedFor.empty() ? "" : "X-Forwarded-For: " + forwardedFor + "\r\n") + "\r\n";
}

/// A route that answers only once the test opens it, to keep requests in progress.
class Gate {
public:
    // Counts itself in and wakes waitForWaiting before blocking, so the test learns that a request
    // is being held. _waiting is never lowered, so it counts every arrival over the gate's life.
    ApiResponse pass() {
        std::unique_lock lock(_mutex);
        ++_waiting;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _open; });
        return ApiResponse::message(200, "passed");
    }
    void waitForWaiting(std::size_t count) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _waiting >= count; });
    }
    // Once opened the gate stays open, so every held and later pass returns at once.
    void open() {
        const std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::size_t _waiting = 0;
    bool _open = false;
};

/// A plain server on port 0: GET /now answers at once, GET /gated when the gate opens.
class BoundedServer {
public:
    explicit BoundedServer(HttpServer::Settings settings)
        : _server(withTestDefaults(std::move(settings))) {
        _server.route("GET", "/now",
                      [](const ApiRequest&) { return ApiResponse::message(200, "now"); });
        _server.route("GET", "/gated", [this](const ApiRequest&) { return gate.pass(); });
        _server.start();
    }
    // Opens the gate before stopping so that no handler is left blocked in pass. gate is declared
    // before _server, so it is built first and destroyed after the server, outliving every handler
    // that uses it.
    ~BoundedServer() {
        gate.open();
        _server.stop();
    }
    std::uint16_t port() const { return _server.port(); }

    Gate gate;

private:
    // Port 0 lets the system pick a free port, read back through port(); the first byte is given
    // the same wait as the rest of a request.
    static HttpServer::Settings withTestDefaults(HttpServer::Settings settings) {
        settings.port = 0;
        settings.firstByteTimeout = settings.requestReadTimeout;
        return settings;
    }

    HttpServer _server;
};

struct Opening {
    std::string from;
    bool served; ///< else closed unanswered
};

struct BoundsCase {
    std::string name;
    HttpServer::Settings settings;
    std::vector<Opening> openings; ///< in order, each connection kept open
};

// Lets GoogleTest print a parameter as its case name.
void PrintTo(const BoundsCase& boundsCase, std::ostream* out) { *out << boundsCase.name; }

class ConnectionBounds : public ::testing::TestWithParam<BoundsCase> {};

const std::vector<BoundsCase> kBoundsCases{
    {"OneAddressHoldsItsShareAndAProxyOnlyTheTotal",
     {.maxConnections = 10,
      .trustedProxies = {"127.0.0.1"},
      .maxConnectionsPerAddress = 2,
      .connectionsForNewAddresses = 2},
     {{"127.0.0.1", true},
      {"127.0.0.1", true},
      {"127.0.0.1", true},
      {"127.0.0.1", true},
      {"127.0.0.1", true},
      {"127.0.0.2", true},
      {"127.0.0.2", true},
      {"127.0.0.2", false},
      {"127.0.0.3", true}}},
    {"TheLastSlotsGoToAddressesHoldingNone",
     {.maxConnections = 6, .maxConnectionsPerAddress = 4, .connectionsForNewAddresses = 2},
     {{"127.0.0.2", true},
      {"127.0.0.2", true},
      {"127.0.0.2", true},
      {"127.0.0.2", true},
      {"127.0.0.3", true},
      {"127.0.0.3", false},
      {"127.0.0.2", false},
      {"127.0.0.4", true}}},
};

} // namespace

TEST_P(ConnectionBounds, RefuseConnectionsOverTheirAddressShare) {
    BoundedServer server(GetParam().settings);
    std::vector<std::unique_ptr<RawConnection>> held;
    // Every connection stays in held, so the ones opened earlier still count against the limits.
    // receiveStatus gives 0 for a connection closed without an answer.
    for (const Opening& opening : GetParam().openings) {
        held.push_back(std::make_unique<RawConnection>(server.port(), opening.from));
        held.back()->sendSome(get("/now"));
        const int status = held.back()->receiveStatus(kPatience);
        EXPECT_EQ(status, opening.served ? 200 : 0)
            << "connection " << held.size() << " from " << opening.from;
    }
}

// The name generator uses each case name as the test name, so names must be valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionBounds, ::testing::ValuesIn(kBoundsCases),
                         [](const auto& info) { return info.param.name; });

// Behind a trusted proxy every client shares its connections: each forwarded
// address may have `maxConnectionsPerAddress` requests in progress, and one
// over it is answered 429 at once while other clients are served.
TEST(ForwardedClients, AreBoundByTheirRequestsInProgress) {
    // Four threads: two are held at the gate, which leaves room for the third request and the
    // other client.
    BoundedServer server(
        {.threads = 4, .trustedProxies = {"127.0.0.1"}, .maxConnectionsPerAddress = 2});
    RawConnection first(server.port());
    RawConnection second(server.port());
    first.sendSome(get("/gated", "203.0.113.7"));
    second.sendSome(get("/gated", "203.0.113.7"));
    // Waits until both gated requests are in progress before the third is sent.
    server.gate.waitForWaiting(2);

    RawConnection third(server.port());
    third.sendSome(get("/now", "203.0.113.7"));
    EXPECT_EQ(third.receiveStatus(kPatience), 429);
    RawConnection otherClient(server.port());
    otherClient.sendSome(get("/now", "203.0.113.8"));
    EXPECT_EQ(otherClient.receiveStatus(kPatience), 200);

    server.gate.open();
    EXPECT_EQ(first.receiveStatus(kPatience), 200);
    EXPECT_EQ(second.receiveStatus(kPatience), 200);
    // With the two gated requests finished, a new request on the third connection is under the
    // client's share and is served.
    third.sendSome(get("/now", "203.0.113.7"));
    EXPECT_EQ(third.receiveStatus(kPatience), 200);
}
