#pragma once

#include <filesystem>
#include <string>

namespace orvalo::test {

/// A fresh data dir and an empty database for one test: SQLite in the data
/// dir, or a new schema in the PostgreSQL named by ORVALO_TEST_POSTGRES_URL
/// (whose absence fails the test), dropped afterwards.
class TestBackend {
public:
    enum class Kind { Sqlite, Postgres };

    explicit TestBackend(Kind kind);
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    const std::filesystem::path& dataDir() const { return _dataDir; }
    /// Empty for SQLite (the server's default file).
    const std::string& databaseUrl() const { return _databaseUrl; }

    static std::string name(Kind kind) { return kind == Kind::Sqlite ? "Sqlite" : "Postgres"; }

private:
    std::filesystem::path _dataDir;
    std::string _databaseUrl;
    std::string _baseUrl;
    std::string _schema;
};

} // namespace orvalo::test
