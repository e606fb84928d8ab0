#include "crypto_utils.h"
#include "Support/digest_utils.h"
#include "support/BackendTest.h"

#include <soci/postgresql/soci-postgresql.h>
#include <thread>

using namespace orvalo;
using namespace orvalo::test;

namespace {

class Health : public BackendTest {};
ORVALO_ON_EVERY_BACKEND(Health);

/// A PostgreSQL role of its own for one server, so that the test can cut
/// that server's connections (and refuse new ones) without touching others.
class PostgresRole {
public:
    PostgresRole() : _name("orvalo_outage_" + digest_utils::toHex(crypto_utils::randomBytes(6))) {
        _run("CREATE ROLE " + _name + " LOGIN SUPERUSER");
    }
    ~PostgresRole() {
        try {
            cutConnections();
            _run("DROP OWNED BY " + _name);
            _run("DROP ROLE " + _name);
        } catch (const std::exception&) {
            // A role left behind costs nothing in a throw-away cluster.
        }
    }
    const std::string& name() const { return _name; }

    /// As when PostgreSQL restarts: every open connection of the role ends.
    void cutConnections() {
        _run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" + _name +
             "'");
    }
    void allowLogin(bool allowed) {
        _run("ALTER ROLE " + _name + (allowed ? " LOGIN" : " NOLOGIN"));
    }

private:
    static void _run(const std::string& statement) {
        const char* url = std::getenv("ORVALO_TEST_POSTGRES_URL");
        if (!url || !*url)
            throw std::runtime_error("ORVALO_TEST_POSTGRES_URL is not set");
        soci::session admin(soci::postgresql, url);
        admin << statement;
    }

    std::string _name;
};

long healthStatus(const ServerHarness& harness) {
    return harness.http().send("GET", "/healthz", {}, "").status;
}

} // namespace

TEST_P(Health, ReportsTheDatabase) {
    const HttpResult health = harness().http().send("GET", "/healthz", {}, "");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json(), (Json{{"status", "ok"}, {"database", "ok"}}));
}

TEST(DatabaseOutage, ThePostgresServerComingBackIsReconnectedAndRequestsAreRetried) {
    PostgresRole role;
    ServerHarness::Config config;
    config.postgresUser = role.name();
    ServerHarness harness(TestBackend::Kind::Postgres, config);
    const TestUser user = harness.signedInUser("outage@example.com");
    const std::string progress = R"({"lessonId":"l1","questions":{}})";

    // A dropped connection costs the request nothing: a read and an
    // uncommitted write are repeated on a new connection.
    role.cutConnections();
    EXPECT_EQ(harness.signedCall(user, {"GET", "/progress/list"}).status, 200);
    role.cutConnections();
    EXPECT_EQ(harness.signedCall(user, {"POST", "/progress/save", progress}).status, 200);
    EXPECT_EQ(harness.signedCall(user, {"GET", "/progress/list"}).json()["items"].size(), 1u);

    // While the database refuses connections, requests and the health check say 503.
    role.allowLogin(false);
    role.cutConnections();
    EXPECT_EQ(harness.signedCall(user, {"GET", "/progress/list"}).status, 503);
    const HttpResult down = harness.http().send("GET", "/healthz", {}, "");
    EXPECT_EQ(down.status, 503);
    EXPECT_EQ(down.json()["database"], "unreachable");

    // Once it is back, the backoff (at most 5 s) ends and everything works again.
    role.allowLogin(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (healthStatus(harness) != 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(healthStatus(harness), 200);
    for (int i = 0; i < 3; ++i) // every pooled session finds its way back
        EXPECT_EQ(harness.signedCall(user, {"GET", "/progress/list"}).json()["items"].size(), 1u);
}
