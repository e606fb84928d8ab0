#include "Schema.h"

#include "Database.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace orvalo;
using namespace orvalo::test;

// Servers behind one proxy start together. On a fresh database each of three
// either migrates or finds the schema migrated, none fails, and every step
// ran once. They used to fail now and then: the version table was created
// before the migration lock was taken. 20 rounds, each on a fresh database.
TEST(SchemaOnPostgres, ThreeServersStartingAtOnceOnAFreshDatabaseAllMigrate) {
    constexpr int kRounds = 20;
    constexpr int kServers = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const TestBackend backend(TestBackend::Kind::Postgres);
        std::vector<std::unique_ptr<Database>> databases;
        for (int server = 0; server < kServers; ++server)
            databases.push_back(std::make_unique<Database>(backend.databaseUrl(), 1));
        std::latch connected(kServers);
        std::vector<std::string> failures(kServers);
        std::vector<std::thread> servers;
        for (int server = 0; server < kServers; ++server)
            servers.emplace_back([&, server] {
                connected.arrive_and_wait();
                try {
                    Schema::migrate(*databases[server]);
                } catch (const std::exception& failure) {
                    failures[server] = failure.what();
                }
            });
        for (std::thread& server : servers)
            server.join();
        for (const std::string& failure : failures)
            EXPECT_EQ(failure, "");
        const auto [steps, newest] = databases[0]->read([](soci::session& session) {
            int count = 0;
            int version = 0;
            session << "SELECT COUNT(*), MAX(version) FROM schema_version", soci::into(count),
                soci::into(version);
            return std::pair{count, version};
        });
        EXPECT_EQ(steps, Schema::latestVersion());
        EXPECT_EQ(newest, Schema::latestVersion());
    }
}
