#include "ServerKeys.h"
#include "Support/Exception.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Runs the body with ORVALO_SERVER_KEY set, restoring its absence after.
template <class Body> void withKeyVariable(const char* value, Body body) {
    setenv(ServerKeys::kEnvironmentVariable, value, 1);
    body();
    unsetenv(ServerKeys::kEnvironmentVariable);
}

} // namespace

TEST(ServerKeys, CreatesAnOwnerOnlyKeyOnceAndKeepsIt) {
    unsetenv(ServerKeys::kEnvironmentVariable);
    const TestBackend backend(TestBackend::Kind::Sqlite);
    const std::string first = ServerKeys::load(backend.dataDir()).derive("purpose");
    struct stat status {};
    ASSERT_EQ(::stat((backend.dataDir() / ServerKeys::kFileName).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(ServerKeys::load(backend.dataDir()).derive("purpose"), first);
    EXPECT_NE(ServerKeys::load(backend.dataDir()).derive("other purpose"), first);

    const TestBackend elsewhere(TestBackend::Kind::Sqlite);
    EXPECT_NE(ServerKeys::load(elsewhere.dataDir()).derive("purpose"), first);
}

TEST(ServerKeys, RefusesAKeyFileOthersCanRead) {
    unsetenv(ServerKeys::kEnvironmentVariable);
    const TestBackend backend(TestBackend::Kind::Sqlite);
    ServerKeys::load(backend.dataDir());
    ::chmod((backend.dataDir() / ServerKeys::kFileName).c_str(), 0644);
    EXPECT_THROW(ServerKeys::load(backend.dataDir()), Exception);
}

TEST(ServerKeys, TakesTheKeyFromTheEnvironmentWhenSet) {
    const TestBackend backend(TestBackend::Kind::Sqlite);
    const std::string hex(64, 'a');
    withKeyVariable(hex.c_str(), [&] {
        EXPECT_EQ(ServerKeys::load(backend.dataDir()).derive("p"), ServerKeys(std::string(32, '\xaa')).derive("p"));
        EXPECT_FALSE(std::filesystem::exists(backend.dataDir() / ServerKeys::kFileName));
    });
    for (const char* bad : {"abc", "zz", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg"})
        withKeyVariable(bad, [&] { EXPECT_THROW(ServerKeys::load(backend.dataDir()), Exception) << bad; });
}
