#include "Database.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

const std::string kSelectValue = "SELECT v FROM kv WHERE k = :k";

/// Two databases on one fresh store: `reader` with one pooled session, so
/// that every read reuses the same prepared statements, and `other`, a
/// second server's connection.
class PreparedStatementsTest : public ::testing::TestWithParam<TestBackend::Kind> {
protected:
    void SetUp() override {
        const std::string url =
            _backend.databaseUrl().empty() ? (_backend.dataDir() / "test.db").string() : _backend.databaseUrl();
        reader = std::make_unique<Database>(url, 1);
        other = std::make_unique<Database>(url, 1);
        other->write([](soci::session& session) {
            session << "CREATE TABLE kv (k VARCHAR(20) PRIMARY KEY, v VARCHAR(20))";
            session << "INSERT INTO kv (k, v) VALUES ('a', 'one'), ('b', 'one')";
        });
    }

    void set(Database& database, const std::string& value) {
        database.write([&](soci::session& session) { session << "UPDATE kv SET v = :v", soci::use(value); });
    }

    std::vector<std::string> values(const std::string& sql, std::initializer_list<std::string_view> parameters) {
        return reader->readPrepared([&](PreparedStatements& statements) {
            std::vector<std::string> found;
            statements.select(sql, parameters, [&](const soci::row& row) { found.push_back(row.get<std::string>(0)); });
            return found;
        });
    }

    std::size_t kept() {
        return reader->readPrepared([](PreparedStatements& statements) { return statements.size(); });
    }

    TestBackend _backend{GetParam()};
    std::unique_ptr<Database> reader;
    std::unique_ptr<Database> other;
};

INSTANTIATE_TEST_SUITE_P(Backends, PreparedStatementsTest,
                         ::testing::Values(TestBackend::Kind::Sqlite, TestBackend::Kind::Postgres),
                         [](const auto& info) { return TestBackend::name(info.param); });

} // namespace

// A statement kept between runs holds no snapshot: each run sees what another
// connection committed since, and a write on the same session is not refused
// as based on a stale read.
TEST_P(PreparedStatementsTest, EachRunSeesTheLatestCommitsAndTheSessionStillWrites) {
    EXPECT_EQ(values(kSelectValue, {"a"}), std::vector<std::string>{"one"});
    EXPECT_EQ(values("SELECT v FROM kv ORDER BY k", {}), (std::vector<std::string>{"one", "one"}));
    set(*other, "two");
    EXPECT_EQ(values(kSelectValue, {"a"}), std::vector<std::string>{"two"});
    EXPECT_EQ(values(kSelectValue, {"b"}), std::vector<std::string>{"two"});
    EXPECT_EQ(values(kSelectValue, {"c"}), std::vector<std::string>{});
    set(*reader, "three");
    EXPECT_EQ(values(kSelectValue, {"a"}), std::vector<std::string>{"three"});
    EXPECT_EQ(kept(), 2u);
}

// A run that stops half-way (the caller threw) drops its statement, which
// would otherwise stay in the middle of its rows.
TEST_P(PreparedStatementsTest, AStatementLeftHalfWayIsDropped) {
    const std::string sql = "SELECT v FROM kv ORDER BY k";
    EXPECT_THROW(reader->readPrepared([&](PreparedStatements& statements) {
        statements.select(sql, {}, [](const soci::row&) { throw std::runtime_error("caller failed"); });
    }),
                 std::runtime_error);
    EXPECT_EQ(kept(), 0u);
    set(*other, "two");
    set(*reader, "three");
    EXPECT_EQ(values(sql, {}), (std::vector<std::string>{"three", "three"}));
}

TEST_P(PreparedStatementsTest, KeepsABoundedNumberOfStatements) {
    for (std::size_t i = 0; i < PreparedStatements::kMaxStatements * 2 + 3; ++i) {
        const std::string sql = kSelectValue + " AND " + std::to_string(i) + " >= 0";
        EXPECT_EQ(values(sql, {"a"}), std::vector<std::string>{"one"}) << sql;
        EXPECT_LE(kept(), PreparedStatements::kMaxStatements);
    }
    EXPECT_GE(kept(), 1u);
}
