#include "support/BackendTest.h"
#include "support/CapturingMailer.h"

#include <latch>
#include <thread>

using namespace orvalo;
using namespace orvalo::test;

namespace {

const std::string kLimitExceeded = "LimitExceededException";

/// Mailed codes, asked for through a trusted proxy that names the client, with the default limits.
class CodeMailLimits : public BackendTest {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config{false, _mailer};
        // Listing the harness's own address here lets each request's X-Forwarded-For header choose
        // the client address.
        config.trustedProxies = {"127.0.0.1"};
        return config;
    }

    /// SignUp, ResendConfirmationCode or ForgotPassword for `email` from `clientAddress`.
    static HttpResult askForCode(const HttpClient& http, const std::string& operation,
                                 const std::string& email, const std::string& clientAddress) {
        Json body{{"ClientId", "orvalodesktop"}, {"Username", email}};
        if (operation == "SignUp")
            body["Password"] = ServerHarness::kPassword;
        return http.send("POST", "/",
                         {{"Content-Type", "application/x-amz-json-1.1"},
                          {"X-Amz-Target", ServerHarness::userPool(operation)},
                          {"X-Forwarded-For", clientAddress}},
                         body.dump());
    }
    HttpResult askForCode(const std::string& operation, const std::string& email,
                          const std::string& clientAddress) {
        return askForCode(harness().http(), operation, email, clientAddress);
    }

    // Shared with the server's config, so tests can read the codes it mailed.
    std::shared_ptr<CapturingMailer> _mailer = std::make_shared<CapturingMailer>();
};
ORVALO_ON_EVERY_BACKEND(CodeMailLimits);

std::string typeOf(const HttpResult& result) {
    // Empty for a 200, so an empty step.refusal means admitted; a refusal without __type reads as
    // "?".
    return result.status == 200 ? "" : result.json().value("__type", "?");
}

} // namespace

TEST_P(CodeMailLimits, ARecipientGetsOneCodeAMinuteAndFiveAnHour) {
    struct Step {
        int advanceSeconds;
        const char* operation;
        const char* email;
        const char* clientAddress;
        std::string refusal;
    };
    const std::vector<Step> steps{
        {0, "SignUp", "ann@example.com", "192.0.2.1", ""},
        // Within the minute, from any address, the pending code stays.
        {0, "ResendConfirmationCode", "ann@example.com", "192.0.2.2", kLimitExceeded},
        {30, "ResendConfirmationCode", "ann@example.com", "192.0.2.3", kLimitExceeded},
        {31, "ResendConfirmationCode", "ann@example.com", "192.0.2.3", ""},
        {61, "ResendConfirmationCode", "ann@example.com", "192.0.2.4", ""},
        {61, "ResendConfirmationCode", "ann@example.com", "192.0.2.5", ""},
        {61, "ResendConfirmationCode", "ann@example.com", "192.0.2.6", ""},
        {61, "ResendConfirmationCode", "ann@example.com", "192.0.2.7", kLimitExceeded},
        // An address without an account is answered alike.
        {0, "ForgotPassword", "nobody@example.com", "192.0.2.8", ""},
        {0, "ForgotPassword", "nobody@example.com", "192.0.2.9", kLimitExceeded},
        // A sign-up mails a code too, and is counted per recipient.
        {0, "SignUp", "bo@example.com", "192.0.2.10", ""},
        {0, "ResendConfirmationCode", "bo@example.com", "192.0.2.10", kLimitExceeded},
        // After the hour, everything is forgotten.
        {3600, "ResendConfirmationCode", "ann@example.com", "192.0.2.7", ""},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // Advances are cumulative. Ann's codes go out at 0, 61, 122, 183 and 244 s, five within
        // the hour, so the request at 305 s is refused. At 3905 s all five are more than an hour
        // old and a code is sent again.
        harness().clock().advance(std::chrono::seconds(step.advanceSeconds));
        const HttpResult answer = askForCode(step.operation, step.email, step.clientAddress);
        EXPECT_EQ(typeOf(answer), step.refusal) << "step " << i << ": " << answer.body;
    }
}

TEST_P(CodeMailLimits, OneAddressAsksForTwentyCodesAnHour) {
    const std::string client = "198.51.100.9";
    for (int i = 0; i < 20; ++i) {
        const std::string operation = i % 2 == 0 ? "ForgotPassword" : "ResendConfirmationCode";
        const HttpResult answer =
            askForCode(operation, "r" + std::to_string(i) + "@example.com", client);
        // Twenty codes to twenty different recipients from one client address are all mailed.
        ASSERT_EQ(answer.status, 200) << i << ": " << answer.body;
    }
    const HttpResult refused = askForCode("SignUp", "cy@example.com", client);
    EXPECT_EQ(typeOf(refused), kLimitExceeded) << refused.body;
    EXPECT_EQ(refused.json()["message"], "Attempt limit exceeded, please try after some time.");
    // The refused sign-up left no account behind, so the same email can sign up from another
    // client address.
    EXPECT_FALSE(harness().server().users().findByEmail("cy@example.com"));
    // Other clients of the same proxy are not held back.
    EXPECT_EQ(askForCode("SignUp", "cy@example.com", "198.51.100.10").status, 200);
    harness().clock().advance(std::chrono::hours(1));
    EXPECT_EQ(askForCode("SignUp", "dee@example.com", client).status, 200);
}

TEST_P(CodeMailLimits, RequestsInTheSameMinuteDoNotReplaceAPendingResetCode) {
    const std::string email = "vic@example.com";
    ASSERT_EQ(askForCode("SignUp", email, "192.0.2.1").status, 200);
    ASSERT_EQ(harness()
                  .identity(ServerHarness::userPool("ConfirmSignUp"),
                            Json{{"ClientId", "orvalodesktop"},
                                 {"Username", email},
                                 {"ConfirmationCode", _mailer->nextCodeFor(email)}})
                  .status,
              200);
    // Past the minute after the sign-up code, so this reset request is mailed.
    harness().clock().advance(std::chrono::seconds(61));
    ASSERT_EQ(askForCode("ForgotPassword", email, "192.0.2.1").status, 200);
    const std::string resetCode = _mailer->nextCodeFor(email);
    ASSERT_EQ(resetCode.size(), 6u);
    // Forty requests from forty addresses, as a mail bomb would send them.
    for (int i = 1; i <= 40; ++i) {
        const HttpResult answer =
            askForCode("ForgotPassword", email, "203.0.113." + std::to_string(i));
        // Each refusal must leave the pending reset code in place; the confirm below still
        // succeeds with it.
        ASSERT_EQ(typeOf(answer), kLimitExceeded) << i << ": " << answer.body;
    }
    EXPECT_EQ(harness()
                  .identity(ServerHarness::userPool("ConfirmForgotPassword"),
                            Json{{"ClientId", "orvalodesktop"},
                                 {"Username", email},
                                 {"ConfirmationCode", resetCode},
                                 {"Password", "N3w-password"}})
                  .status,
              200);
}

// Several servers share a PostgreSQL database; a SQLite file has one server.
TEST_P(CodeMailLimits, ConcurrentRequestsForOneRecipientAdmitOne) {
    std::vector<HttpClient> servers{harness().http()};
    std::unique_ptr<OrvaloServer> other;
    // Only PostgreSQL lets a second server share the database, so only then are requests split
    // across two instances.
    if (GetParam() == TestBackend::Kind::Postgres) {
        other = harness().anotherInstance();
        servers.emplace_back(other->port());
    }
    constexpr int kRequests = 8;
    // Each thread waits here until all eight have arrived, so the requests start together.
    std::latch ready(kRequests);
    std::vector<long> statuses(kRequests);
    std::vector<std::thread> clients;
    for (int i = 0; i < kRequests; ++i)
        clients.emplace_back([&, i] {
            ready.arrive_and_wait();
            // Requests alternate between the servers, each from its own client address, so only
            // the per-recipient limit can stop them.
            statuses[static_cast<std::size_t>(i)] =
                askForCode(servers[static_cast<std::size_t>(i) % servers.size()], "ForgotPassword",
                           "raced@example.com", "192.0.2." + std::to_string(i + 1))
                    .status;
        });
    for (std::thread& client : clients)
        client.join();
    // Exactly one request is mailed; a LimitExceededException refusal arrives as status 400.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 400), kRequests - 1);
}
