#include "PasswordPolicy.h"
#include "ServerOptions.h"
#include "SignInThrottle.h"
#include "Support/Exception.h"
#include "TokenCodec.h"
#include "support/TestClock.h"
#include "time_format.h"

#include <gtest/gtest.h>

using namespace orvalo;

TEST(ServerOptions, DefaultsAndFlags) {
    const ServerOptions defaults = ServerOptions::parse({});
    EXPECT_EQ(defaults.listenHost, "127.0.0.1");
    EXPECT_EQ(defaults.listenPort, 8787);
    EXPECT_EQ(defaults.appVersion, "0.5.14");
    EXPECT_EQ(defaults.identity.region, "eu-west-1");
    EXPECT_EQ(defaults.identity.userPoolId, "eu-west-1_orvalo");
    EXPECT_EQ(defaults.identity.clientId, "orvalodesktop");
    EXPECT_EQ(defaults.identity.identityPoolId, "eu-west-1:00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(defaults.identity.loginKey(), "cognito-idp.eu-west-1.amazonaws.com/eu-west-1_orvalo");
    EXPECT_FALSE(defaults.identity.autoConfirm);
    EXPECT_EQ(defaults.effectiveDatabaseUrl(), (defaults.dataDir / "orvalo.db").string());

    const ServerOptions set = ServerOptions::parse(
        {"--listen", "0.0.0.0:0", "--database", "postgresql://db/orvalo", "--data-dir", "/d", "--app-version",
         "1.2.3", "--region", "us-east-1", "--user-pool-id", "us-east-1_x", "--client-id", "c",
         "--identity-pool-id", "us-east-1:1", "--auto-confirm", "user", "set-quota", "a@b.c", "--lessons", "3"});
    EXPECT_EQ(set.listenHost, "0.0.0.0");
    EXPECT_EQ(set.listenPort, 0);
    EXPECT_EQ(set.effectiveDatabaseUrl(), "postgresql://db/orvalo");
    EXPECT_EQ(set.dataDir, "/d");
    EXPECT_EQ(set.appVersion, "1.2.3");
    EXPECT_EQ(set.identity.issuer(), "https://cognito-idp.us-east-1.amazonaws.com/us-east-1_x");
    EXPECT_EQ(set.identity.clientId, "c");
    EXPECT_EQ(set.identity.identityPoolId, "us-east-1:1");
    EXPECT_TRUE(set.identity.autoConfirm);
    EXPECT_EQ(set.command, (std::vector<std::string>{"user", "set-quota", "a@b.c", "--lessons", "3"}));
}

TEST(ServerOptions, RefusesBadArguments) {
    const std::vector<std::vector<std::string>> bad{
        {"--listen"}, {"--listen", "8787"}, {"--listen", "h:99999"}, {"--listen", "h:x"},
        {"--app-version", "1.2"}, {"--app-version", "1.x.3"}, {"--bogus"}};
    for (const auto& arguments : bad)
        EXPECT_THROW(ServerOptions::parse(arguments), Exception) << ::testing::PrintToString(arguments);
}

TEST(PasswordPolicy, NeedsEightCharactersOfEveryKind) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"Passw0rd!", true}, {"Pa0!aaaa", true},  {"Pa0!aaa", false},  {"passw0rd!", false},
        {"PASSW0RD!", false}, {"Password!", false}, {"Passw0rdd", false}, {"Pässw0rdd", true},
        {std::string(300, 'a') + "A0!", false}};
    for (const auto& [password, conforms] : cases)
        EXPECT_EQ(!PasswordPolicy::violation(password).has_value(), conforms) << password;
}

TEST(TokenCodec, RoundTripsAndRefusesForgeries) {
    const TokenCodec codec("key one");
    const Json claims{{"sub", "u"}, {"exp", 5}};
    const std::string token = codec.encode(claims);
    ASSERT_TRUE(codec.decode(token).has_value());
    EXPECT_EQ(*codec.decode(token), claims);

    std::string flipped = token;
    flipped[token.find('.') + 3] ^= 1;
    const std::vector<std::string> forgeries{
        TokenCodec("key two").encode(claims), flipped, token.substr(0, token.rfind('.')),
        token + "x", "", "a.b.c", token.substr(token.find('.') + 1)};
    for (const auto& forged : forgeries)
        EXPECT_FALSE(codec.decode(forged).has_value()) << forged;
}

TEST(SignInThrottle, LocksAccountAndAddressSeparatelyWithinTheWindow) {
    test::TestClock clock;
    SignInThrottle throttle(clock, {3, 5, std::chrono::seconds(60)});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(throttle.check("a", "1.1.1.1"), SignInThrottle::Verdict::Allowed);
        throttle.recordFailure("a", "1.1.1.1");
    }
    EXPECT_EQ(throttle.check("a", "2.2.2.2"), SignInThrottle::Verdict::AccountLocked);
    EXPECT_EQ(throttle.check("b", "1.1.1.1"), SignInThrottle::Verdict::Allowed);
    throttle.recordFailure("b", "1.1.1.1");
    throttle.recordFailure("c", "1.1.1.1");
    EXPECT_EQ(throttle.check("d", "1.1.1.1"), SignInThrottle::Verdict::AddressLocked);
    clock.advance(std::chrono::seconds(61));
    EXPECT_EQ(throttle.check("a", "1.1.1.1"), SignInThrottle::Verdict::Allowed);
}

TEST(TimeFormat, ReadsOnlyWellFormedAmzDates) {
    const auto parsed = time_format::parseAmzDate("20261216T065115Z");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(time_format::amzDate(*parsed), "20261216T065115Z");
    EXPECT_EQ(time_format::isoUtc(*parsed), "2026-12-16T06:51:15.000Z");
    for (const char* bad : {"", "20261216T065115", "2026121xT065115Z", "20261316T065115Z", "20261216 065115Z"})
        EXPECT_FALSE(time_format::parseAmzDate(bad).has_value()) << bad;
}
