#include "support/BackendTest.h"

using namespace orvalo;
using namespace orvalo::test;

namespace {

Json passwordAuth(const std::string& email, const std::string& password) {
    return Json{{"ClientId", "orvalodesktop"},
                {"AuthFlow", "USER_PASSWORD_AUTH"},
                {"AuthParameters", Json{{"USERNAME", email}, {"PASSWORD", password}}}};
}

/// Sign-in through a proxy that names the client in X-Forwarded-For.
HttpResult signInFrom(const ServerHarness& harness, const std::string& forwardedFor,
                      const std::string& email, const std::string& password) {
    return harness.http().send("POST", "/",
                               {{"Content-Type", "application/x-amz-json-1.1"},
                                {"X-Amz-Target", ServerHarness::userPool("InitiateAuth")},
                                {"X-Forwarded-For", forwardedFor}},
                               passwordAuth(email, password).dump());
}

std::string typeOf(const HttpResult& result) {
    return result.status == 200 ? "" : result.json().value("__type", "?");
}

constexpr SignInThrottle::Limits kSmallLimits{5, 6, 2, std::chrono::seconds(60)};

class Throttle : public BackendTest {};
ORVALO_ON_EVERY_BACKEND(Throttle);

class ThrottleBehindProxy : public BackendTest {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        config.throttle = kSmallLimits;
        config.trustedProxies = {"127.0.0.1"};
        return config;
    }
};
ORVALO_ON_EVERY_BACKEND(ThrottleBehindProxy);

class ThrottleDefaultsBehindProxy : public BackendTest {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        config.trustedProxies = {"127.0.0.1"};
        return config;
    }
};
ORVALO_ON_EVERY_BACKEND(ThrottleDefaultsBehindProxy);

class ThrottleWithoutProxy : public BackendTest {
protected:
    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        config.throttle = kSmallLimits;
        return config;
    }
};
ORVALO_ON_EVERY_BACKEND(ThrottleWithoutProxy);

} // namespace

TEST_P(Throttle, ABusyAddressSlowsGuessingButLetsOtherAccountsIn) {
    SignInThrottle throttle(harness().server().database(), harness().clock(), kSmallLimits);
    using Verdict = SignInThrottle::Verdict;
    // Three guessed accounts, two failures each: the address is busy.
    for (const char* account : {"a", "b", "c"}) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(throttle.check(account, "10.0.0.1"), Verdict::Allowed) << account;
            throttle.recordFailure(account, "10.0.0.1");
        }
    }
    EXPECT_EQ(throttle.check("a", "10.0.0.1"), Verdict::AddressLocked);
    EXPECT_EQ(throttle.check("a", "10.0.0.2"), Verdict::Allowed);
    // A classmate behind the same address is not refused, and may mistype once.
    EXPECT_EQ(throttle.check("d", "10.0.0.1"), Verdict::Allowed);
    throttle.recordFailure("d", "10.0.0.1");
    EXPECT_EQ(throttle.check("d", "10.0.0.1"), Verdict::Allowed);
    // The per-account limit holds from everywhere.
    for (int i = 0; i < 3; ++i)
        throttle.recordFailure("a", "10.0.0.9");
    EXPECT_EQ(throttle.check("a", "10.0.0.2"), Verdict::AccountLocked);
    throttle.recordSuccess("a");
    EXPECT_EQ(throttle.check("a", "10.0.0.2"), Verdict::Allowed);
    // Everything is forgotten after the window, and purged.
    harness().clock().advance(std::chrono::seconds(61));
    EXPECT_EQ(throttle.check("b", "10.0.0.1"), Verdict::Allowed);
    EXPECT_EQ(throttle.purgeStale(), 10u);
}

TEST_P(Throttle, ServersOnOneDatabaseCountFailuresTogether) {
    harness().signedInUser("shared@example.com");
    const auto other = harness().anotherInstance();
    const HttpClient otherHttp(other->port());
    const auto signIn = [](const HttpClient& http, const std::string& password) {
        return http.send("POST", "/",
                         {{"Content-Type", "application/x-amz-json-1.1"},
                          {"X-Amz-Target", ServerHarness::userPool("InitiateAuth")}},
                         passwordAuth("shared@example.com", password).dump());
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(typeOf(signIn(harness().http(), "Wr0ng-guess")), "NotAuthorizedException");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(typeOf(signIn(otherHttp, "Wr0ng-guess")), "NotAuthorizedException");
    // Five failures over two servers lock the account on both.
    const HttpResult locked = signIn(otherHttp, ServerHarness::kPassword);
    EXPECT_EQ(locked.status, 400) << locked.body;
    EXPECT_EQ(locked.json()["message"], "Password attempts exceeded");
    EXPECT_EQ(signIn(harness().http(), ServerHarness::kPassword).json()["message"],
              "Password attempts exceeded");
}

// The guesser tries one account from 203.0.113.7 until that address is busy;
// a correct password from another client of the same proxy then decides.
void guessThenSignInFromElsewhere(ServerHarness& harness, int expectedStatus) {
    harness.signedInUser("victim@example.com");
    harness.signedInUser("other@example.com");
    for (int i = 0; i < 4; ++i)
        signInFrom(harness, "203.0.113.7", "victim@example.com", "Wr0ng-guess");
    for (int i = 0; i < 2; ++i)
        signInFrom(harness, "203.0.113.7", "other@example.com", "Wr0ng-guess");
    EXPECT_EQ(
        typeOf(signInFrom(harness, "203.0.113.7", "victim@example.com", ServerHarness::kPassword)),
        "TooManyRequestsException");
    EXPECT_EQ(
        signInFrom(harness, "198.51.100.2", "victim@example.com", ServerHarness::kPassword).status,
        expectedStatus);
}

TEST_P(ThrottleBehindProxy, CountsTheClientNamedByTheTrustedProxy) {
    guessThenSignInFromElsewhere(harness(), 200);
}

TEST_P(ThrottleWithoutProxy, IgnoresXForwardedForFromUntrustedPeers) {
    guessThenSignInFromElsewhere(harness(), 400);
}

TEST_P(Throttle, AnAccountLockGrowsWithEachFailureBeyondTheLimit) {
    SignInThrottle::Limits limits;
    limits.failuresPerAccount = 3;
    limits.firstAccountLock = std::chrono::seconds(10);
    limits.longestAccountLock = std::chrono::seconds(40);
    SignInThrottle throttle(harness().server().database(), harness().clock(), limits);
    using Verdict = SignInThrottle::Verdict;
    struct Case {
        int failures;
        int lockSeconds;
    };
    for (const Case& row : {Case{2, 0}, Case{3, 10}, Case{4, 20}, Case{5, 40}, Case{8, 40}}) {
        const std::string account = "locked-after-" + std::to_string(row.failures);
        for (int i = 0; i < row.failures; ++i)
            throttle.recordFailure(account, "10.0.0.1");
        if (row.lockSeconds > 0) {
            harness().clock().advance(std::chrono::seconds(row.lockSeconds - 1));
            EXPECT_EQ(throttle.check(account, "10.0.0.2"), Verdict::AccountLocked) << row.failures;
        }
        harness().clock().advance(std::chrono::seconds(2));
        EXPECT_EQ(throttle.check(account, "10.0.0.2"), Verdict::Allowed) << row.failures;
    }
}

TEST_P(Throttle, AFewWrongPasswordsCostAMinuteAndEachFurtherOneTwiceAsLong) {
    harness().signedInUser("fay@example.com");
    struct Attempt {
        int afterSeconds;
        std::string password;
        long status;
        std::string message;
    };
    const std::string wrong = "Wr0ng-guess";
    const std::string incorrect = "Incorrect username or password.";
    const std::string exceeded = "Password attempts exceeded";
    const std::vector<Attempt> attempts{
        {0, wrong, 400, incorrect}, {0, wrong, 400, incorrect}, {0, wrong, 400, incorrect},
        {0, wrong, 400, incorrect}, {0, wrong, 400, incorrect},
        {0, ServerHarness::kPassword, 400, exceeded},
        // A minute later guessing may go on, once: the sixth failure locks for two.
        {61, wrong, 400, incorrect},
        {61, ServerHarness::kPassword, 400, exceeded},
        {60, ServerHarness::kPassword, 200, ""},
    };
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const Attempt& attempt = attempts[i];
        harness().clock().advance(std::chrono::seconds(attempt.afterSeconds));
        const HttpResult answer = harness().identity(ServerHarness::userPool("InitiateAuth"),
                                                     passwordAuth("fay@example.com", attempt.password));
        EXPECT_EQ(answer.status, attempt.status) << i << ": " << answer.body;
        if (attempt.status != 200) {
            EXPECT_EQ(answer.json().value("message", ""), attempt.message) << i;
        }
    }
}

TEST_P(ThrottleDefaultsBehindProxy, SprayingOnePasswordOverManyAccountsStopsAtTheAddressCap) {
    harness().signedInUser("real@example.com");
    for (int i = 0; i < 50; ++i) {
        const HttpResult answer =
            signInFrom(harness(), "203.0.113.7", "sprayed" + std::to_string(i) + "@example.com", "Spr4y-password");
        ASSERT_EQ(typeOf(answer), "NotAuthorizedException") << i << ": " << answer.body;
    }
    EXPECT_EQ(typeOf(signInFrom(harness(), "203.0.113.7", "real@example.com", ServerHarness::kPassword)),
              "TooManyRequestsException");
    EXPECT_EQ(typeOf(signInFrom(harness(), "203.0.113.7", "sprayed50@example.com", "Spr4y-password")),
              "TooManyRequestsException");
    EXPECT_EQ(signInFrom(harness(), "198.51.100.2", "real@example.com", ServerHarness::kPassword).status, 200);
}

TEST_P(ThrottleDefaultsBehindProxy, SprayingFromEveryAddressOfOneIPv6Slash64StopsAtTheAddressCap) {
    harness().signedInUser("real@example.com");
    for (int i = 0; i < 50; ++i) {
        const std::string address = "2001:db8:5:5::" + std::to_string(i + 1);
        const HttpResult answer =
            signInFrom(harness(), address, "sprayed" + std::to_string(i) + "@example.com", "Spr4y-password");
        ASSERT_EQ(typeOf(answer), "NotAuthorizedException") << i << ": " << answer.body;
    }
    EXPECT_EQ(typeOf(signInFrom(harness(), "2001:db8:5:5:ab::cd", "real@example.com", ServerHarness::kPassword)),
              "TooManyRequestsException");
    EXPECT_EQ(signInFrom(harness(), "2001:db8:5:6::1", "real@example.com", ServerHarness::kPassword).status, 200);
}
