#include "ClientAddress.h"
#include "PasswordPolicy.h"
#include "RecentCache.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "Support/Exception.h"
#include "TokenCodec.h"
#include "support/TestClock.h"
#include "time_format.h"
#include "url_redaction.h"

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
    EXPECT_EQ(defaults.instanceId, "");
    EXPECT_EQ(defaults.practiceEventsPerUser, 200000);
    EXPECT_EQ(defaults.effectiveDatabaseUrl(), (defaults.dataDir / "orvalo.db").string());

    const ServerOptions set = ServerOptions::parse(
        {"--listen", "0.0.0.0:0", "--database", "postgresql://db/orvalo", "--data-dir", "/d", "--app-version",
         "1.2.3", "--region", "us-east-1", "--user-pool-id", "us-east-1_x", "--client-id", "c",
         "--identity-pool-id", "us-east-1:1", "--auto-confirm", "--instance-id", "a1-B2", "user", "set-quota",
         "a@b.c", "--lessons", "3"});
    EXPECT_EQ(set.listenHost, "0.0.0.0");
    EXPECT_EQ(set.listenPort, 0);
    EXPECT_EQ(set.effectiveDatabaseUrl(), "postgresql://db/orvalo");
    EXPECT_EQ(set.dataDir, "/d");
    EXPECT_EQ(set.appVersion, "1.2.3");
    EXPECT_EQ(set.identity.issuer(), "https://cognito-idp.us-east-1.amazonaws.com/us-east-1_x");
    EXPECT_EQ(set.identity.clientId, "c");
    EXPECT_EQ(set.identity.identityPoolId, "us-east-1:1");
    EXPECT_TRUE(set.identity.autoConfirm);
    EXPECT_EQ(set.instanceId, "a1-B2");
    EXPECT_EQ(set.command, (std::vector<std::string>{"user", "set-quota", "a@b.c", "--lessons", "3"}));
}

TEST(ServerOptions, OperationFlags) {
    const ServerOptions set = ServerOptions::parse(
        {"--listen", "[::1]:8788", "--max-connections", "20", "--request-timeout", "5",
         "--max-connections-per-address", "4", "--connections-for-new-addresses", "6", "--first-byte-timeout", "2",
         "--trusted-proxy", "10.0.0.1", "--trusted-proxy", "::1", "--log-format", "json",
         "--database", "sqlite:/d/o.db", "--practice-events-per-user", "50"});
    EXPECT_EQ(set.listenHost, "::1");
    EXPECT_EQ(set.listenPort, 8788);
    EXPECT_EQ(set.listenAuthority(8788), "[::1]:8788");
    EXPECT_FALSE(set.listensBeyondLoopback());
    EXPECT_EQ(set.maxConnections, 20u);
    EXPECT_EQ(set.requestTimeout, std::chrono::seconds(5));
    EXPECT_EQ(set.maxConnectionsPerAddress, 4u);
    EXPECT_EQ(set.connectionsForNewAddresses, 6u);
    EXPECT_EQ(set.firstByteTimeout, std::chrono::seconds(2));
    EXPECT_EQ(set.practiceEventsPerUser, 50);
    EXPECT_EQ(set.trustedProxies, (std::vector<std::string>{"10.0.0.1", "::1"}));
    EXPECT_EQ(set.logFormat, server_log::Format::Json);
    EXPECT_EQ(set.effectiveDatabaseUrl(), "sqlite:/d/o.db");
    for (const auto& [listen, beyondLoopback] :
         std::vector<std::pair<std::string, bool>>{{"[::]:1", true},
                                                   {"0.0.0.0:1", true},
                                                   {"192.0.2.1:1", true},
                                                   {"127.0.0.1:1", false},
                                                   {"localhost:1", false},
                                                   {"[::1]:1", false}})
        EXPECT_EQ(ServerOptions::parse({"--listen", listen}).listensBeyondLoopback(),
                  beyondLoopback)
            << listen;
}

TEST(ServerOptions, RefusesBadArguments) {
    const std::vector<std::vector<std::string>> bad{{"--listen"},
                                                    {"--listen", "8787"},
                                                    {"--listen", "h:99999"},
                                                    {"--listen", "h:x"},
                                                    {"--listen", "::1:8787"},
                                                    {"--listen", "[::1]8787"},
                                                    {"--listen", "[]:8787"},
                                                    {"--app-version", "1.2"},
                                                    {"--app-version", "1.x.3"},
                                                    {"--bogus"},
                                                    {"--database", "mysql://root:pw@db/orvalo"},
                                                    {"--database", ""},
                                                    {"--max-connections", "0"},
                                                    {"--request-timeout", "x"},
                                                    {"--max-connections-per-address", "0"},
                                                    {"--first-byte-timeout", "0"},
                                                    {"--connections-for-new-addresses", "128"},
                                                    {"--max-connections", "8", "--connections-for-new-addresses", "8"},
                                                    {"--practice-events-per-user", "0"},
                                                    {"--practice-events-per-user", "many"},
                                                    {"--log-format", "xml"},
                                                    {"--instance-id", ""},
                                                    {"--instance-id", "a b"},
                                                    {"--instance-id", "\"}"},
                                                    {"--instance-id", std::string(65, 'a')}};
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

TEST(RecentCache, KeepsTheMostRecentlyUsedWithinItsCapacity) {
    RecentCache<int> cache(2);
    cache.put("a", 1);
    cache.put("b", 2);
    EXPECT_EQ(cache.find("a"), 1); // now b is the least recently used
    cache.put("c", 3);
    EXPECT_EQ(cache.find("b"), std::nullopt);
    EXPECT_EQ(cache.find("a"), 1);
    EXPECT_EQ(cache.find("c"), 3);
    cache.put("a", 4);
    EXPECT_EQ(cache.find("a"), 4);
    EXPECT_EQ(cache.size(), 2u);

    RecentCache<int> bounded(100);
    for (int i = 0; i < 1000; ++i)
        bounded.put("key " + std::to_string(i), i);
    EXPECT_EQ(bounded.size(), 100u);
    EXPECT_EQ(bounded.find("key 899"), std::nullopt);
    EXPECT_EQ(bounded.find("key 900"), 900);

    RecentCache<int> none(0);
    none.put("a", 1);
    EXPECT_EQ(none.find("a"), std::nullopt);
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

TEST(TimeFormat, ReadsOnlyWellFormedAmzDates) {
    const auto parsed = time_format::parseAmzDate("20261216T065115Z");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(time_format::amzDate(*parsed), "20261216T065115Z");
    EXPECT_EQ(time_format::isoUtc(*parsed), "2026-12-16T06:51:15.000Z");
    for (const char* bad : {"", "20261216T065115", "2026121xT065115Z", "20261316T065115Z", "20261216 065115Z",
                            "20260230T065115Z"})
        EXPECT_FALSE(time_format::parseAmzDate(bad).has_value()) << bad;
}

TEST(TimeFormat, ReadsIsoUtcTimesOfRealDaysOnly) {
    const std::vector<std::pair<std::string, std::string>> good{
        {"2026-12-16T06:51:15.123Z", "2026-12-16T06:51:15.123Z"},
        {"2026-12-16T06:51:15Z", "2026-12-16T06:51:15.000Z"},
        {"2026-12-16T06:51:15.5Z", "2026-12-16T06:51:15.500Z"},
        {"2026-12-16T06:51:15.123456789Z", "2026-12-16T06:51:15.123Z"},
        {"2024-02-29T23:59:59.999Z", "2024-02-29T23:59:59.999Z"},
        {"1970-01-01T00:00:00.000Z", "1970-01-01T00:00:00.000Z"},
    };
    for (const auto& [text, printed] : good) {
        const auto parsed = time_format::parseIsoUtc(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(time_format::isoUtc(*parsed), printed);
    }
    for (const char* bad : {"", "2026-12-16", "2026-12-16T06:51:15", "2026-12-16T06:51:15+01:00",
                            "2026-12-16 06:51:15Z", "2026-02-30T00:00:00Z", "2025-02-29T00:00:00Z",
                            "2026-13-01T00:00:00Z", "2026-12-16T24:00:00Z", "2026-12-16T06:51:15.Z",
                            "2026-12-16T06:51:15.12aZ", "2026-12-16T06:51:15,123Z", "1969-12-31T23:59:59Z",
                            "2026-12-16T06:51:15.1234567890Z", "+026-12-16T06:51:15Z"})
        EXPECT_FALSE(time_format::parseIsoUtc(bad).has_value()) << bad;
}

TEST(UrlRedaction, MasksEverySecretAndKeepsTheRest) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"postgresql://orvalo:hunter2@db:5432/orvalo", "postgresql://orvalo:***@db:5432/orvalo"},
        {"postgresql:///orvalo?host=/run/pg&user=orvalo&password=hunter2",
         "postgresql:///orvalo?host=/run/pg&user=orvalo&password=***"},
        {"postgresql://db/orvalo?sslpassword=a&PassWord=b&sslmode=require",
         "postgresql://db/orvalo?sslpassword=***&PassWord=***&sslmode=require"},
        {"https://user:pw@llm.example.com/v1?api_key=k1&token=t&model=m#frag",
         "https://user:***@llm.example.com/v1?api_key=***&token=***&model=m#frag"},
        {"http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1"},
        {"http://host/v1/a@b", "http://host/v1/a@b"},
        {"/var/lib/orvalo/orvalo.db", "/var/lib/orvalo/orvalo.db"},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(url_redaction::redacted(url), expected) << url;
}

TEST(ClientAddress, BelievesXForwardedForOnlyFromTrustedProxies) {
    const ClientAddress address({"10.0.0.1", "10.0.0.2"});
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"192.0.2.9", "198.51.100.1", "192.0.2.9"},   // not a proxy: the header is anyone's
        {"10.0.0.1", "198.51.100.1", "198.51.100.1"}, // the proxy names the client
        {"10.0.0.1", "6.6.6.6, 198.51.100.1",
         "198.51.100.1"}, // the left part is the client's own claim
        {"10.0.0.1", "198.51.100.1, 10.0.0.2", "198.51.100.1"}, // through two proxies
        {"10.0.0.1", "", "10.0.0.1"},
        {"10.0.0.1", " , ", "10.0.0.1"},
    };
    for (const auto& [peer, forwardedFor, client] : cases)
        EXPECT_EQ(address.of(peer, forwardedFor), client) << peer << " / " << forwardedFor;
}

TEST(ServerLog, LinesCarryTimeAndLevelAsTextOrJson) {
    const std::string time = "2026-12-16T06:51:15.123Z";
    EXPECT_EQ(server_log::formatLine(server_log::Format::Text, server_log::Level::Warning, time,
                                     "event=x path=/a"),
              "2026-12-16T06:51:15.123Z WARNING event=x path=/a");
    const Json json = Json::parse(
        server_log::formatLine(server_log::Format::Json, server_log::Level::Error, time,
                               "event=handler_failed path=/a reason=\"it \"broke\" here\" us=5"));
    EXPECT_EQ(json, (Json{{"time", time},
                          {"level", "error"},
                          {"event", "handler_failed"},
                          {"path", "/a"},
                          {"reason", "it \"broke\" here"},
                          {"us", "5"}}));
    server_log::Format format{};
    EXPECT_TRUE(server_log::parseFormat("json", format));
    EXPECT_EQ(format, server_log::Format::Json);
    EXPECT_FALSE(server_log::parseFormat("xml", format));
}
