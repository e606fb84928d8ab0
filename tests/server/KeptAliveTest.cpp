#include "support/BackendTest.h"
#include "support/KeptAliveCalls.h"
#include "support/KeptAliveConnection.h"

using namespace orvalo;
using namespace orvalo::test;

namespace {

class KeptAlive : public BackendTest {};
ORVALO_ON_EVERY_BACKEND(KeptAlive);

} // namespace

// A client may send the next request's head before the answer to the previous
// one, and its body after that answer. The write is answered and stored once;
// it used to lose its connection unanswered, every time.
TEST_P(KeptAlive, AWriteWhoseHeadCameWithThePreviousRequestIsAnswered) {
    struct Case {
        std::string name;
        ServerHarness::Call previous;
        int savesBefore;
    };
    const std::vector<Case> cases{
        {"behind a read", progressRead(), 0},
        {"behind a write", progressSave("kept-alive"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestUser user =
            harness().signedInUser("pipelined-" + std::to_string(c.savesBefore) + "@example.com");
        KeptAliveConnection connection(harness().server().port());
        const SignatureV4Request previous = harness().signedRequest(user, c.previous);
        const SignatureV4Request save = harness().signedRequest(user, progressSave("kept-alive"));
        connection.sendBytes(KeptAliveConnection::head(previous) + previous.body +
                             KeptAliveConnection::head(save));
        EXPECT_EQ(connection.receive(), 200);
        connection.sendBytes(save.body);
        EXPECT_EQ(connection.receive(), 200);
        EXPECT_EQ(storedProgressVersion(harness(), user), c.savesBefore + 1);
    }
}
