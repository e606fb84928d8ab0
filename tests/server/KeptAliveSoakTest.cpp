#include "support/BackendTest.h"
#include "support/KeptAliveCalls.h"
#include "support/KeptAliveConnection.h"

#include <thread>

using namespace orvalo;
using namespace orvalo::test;

namespace {

constexpr int kClients = 4;
constexpr int kRequestsPerClient = 25'000;

struct ClientTally {
    int unanswered = 0;
    int otherStatuses = 0;
    int savesAcknowledged = 0;
};

// Saves and reads in turn on one kept-alive connection. The next request is
// signed while the answer is on its way, so that it follows the answer at once.
ClientTally saveAndReadInTurn(ServerHarness& harness, const TestUser& user) {
    ClientTally tally;
    KeptAliveConnection connection(harness.server().port());
    const auto request = [&](int i) {
        return harness.signedRequest(user, i % 2 == 0 ? progressSave("soak") : progressRead());
    };
    SignatureV4Request next = request(0);
    for (int i = 0; i < kRequestsPerClient; ++i) {
        connection.send(next);
        if (i + 1 < kRequestsPerClient)
            next = request(i + 1);
        const std::optional<int> status = connection.receive();
        if (!status)
            ++tally.unanswered;
        else if (*status != 200)
            ++tally.otherStatuses;
        else if (i % 2 == 0)
            ++tally.savesAcknowledged;
    }
    return tally;
}

class KeptAliveSoak : public BackendTest {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        config.httpThreads = ServerOptions{}.threads;
        return config;
    }
};
ORVALO_ON_EVERY_BACKEND(KeptAliveSoak);

} // namespace

// 100,000 saves and reads in turn from four clients at once, each on its own
// kept-alive connection, on the default request threads: every request is
// answered, and every acknowledged save is stored once (the record's version
// counts the saves). When answers were written while the connection was still
// handing the request over, 20 to 27 of them went unanswered on PostgreSQL.
TEST_P(KeptAliveSoak, EveryOneOfAHundredThousandWritesAndReadsIsAnswered) {
    std::vector<TestUser> users;
    for (int client = 0; client < kClients; ++client)
        users.push_back(harness().signedInUser("soak" + std::to_string(client) + "@example.com"));

    // A log line per request: kept out of the test's output.
    ::testing::internal::CaptureStdout();
    std::vector<ClientTally> tallies(kClients);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client)
        clients.emplace_back(
            [&, client] { tallies[client] = saveAndReadInTurn(harness(), users[client]); });
    for (std::thread& client : clients)
        client.join();
    ::testing::internal::GetCapturedStdout();

    int unanswered = 0;
    for (int client = 0; client < kClients; ++client) {
        unanswered += tallies[client].unanswered;
        EXPECT_EQ(tallies[client].otherStatuses, 0);
        EXPECT_EQ(storedProgressVersion(harness(), users[client]),
                  tallies[client].savesAcknowledged);
    }
    EXPECT_EQ(unanswered, 0) << "of " << kClients * kRequestsPerClient << " requests";
}
