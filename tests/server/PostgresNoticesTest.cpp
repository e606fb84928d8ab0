#include "ServerLog.h"
#include "support/ServerHarness.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace orvalo;
using namespace orvalo::test;

namespace {

/// JSON log lines for one test, text again afterwards.
struct JsonLogLines {
    JsonLogLines() { server_log::setFormat(server_log::Format::Json); }
    ~JsonLogLines() { server_log::setFormat(server_log::Format::Text); }
};

} // namespace

// A server starting on a database another one has migrated meets PostgreSQL's
// notice that the version table exists. The notice is a log line like any
// other, in the format asked for, with its time and level; nothing raw reaches
// standard error.
TEST(PostgresNotices, AreLogLinesInTheLogFormat) {
    ServerHarness harness(TestBackend::Kind::Postgres);
    const JsonLogLines json;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    harness.anotherInstance().reset();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    std::istringstream lines(::testing::internal::GetCapturedStdout());

    EXPECT_EQ(errors, "");
    Json notice;
    for (std::string line; std::getline(lines, line);) {
        const Json parsed = Json::parse(line, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << line;
        EXPECT_TRUE(parsed.contains("time")) << line;
        if (parsed.value("event", "") == "database_notice")
            notice = parsed;
    }
    ASSERT_TRUE(notice.is_object()) << "no notice logged";
    EXPECT_EQ(notice["level"], "info");
    EXPECT_EQ(notice["severity"], "NOTICE");
    EXPECT_EQ(notice["message"], "relation \"schema_version\" already exists, skipping");
}
