/*
 * Tests ServiceProcess by running /bin/sh scripts. lineMatching() awaits a line from either stream
 * that matches a pattern within a timeout. Otherwise it throws an Exception whose message starts
 * with the process's name and tells whether it timed out, exited (code and last line) or crashed.
 * stop() ends a process that ignores the request, and endDescription() reports how it ended.
 */
#include "Support/Exception.h"
#include "platform/ServiceProcess.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// Signal 0 only probes. Any error other than ESRCH, such as EPERM, still counts as a living
// process.
bool processExists(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

} // namespace

// The program's last line explains its end, whichever stream it came on.
TEST(ServiceProcess, MatchesLinesOfBothStreamsAndTellsHowItEnded) {
    struct Case {
        const char* script;
        std::chrono::milliseconds timeout;
        std::string matched; ///< the port in the line matched; empty: no line matches
        std::string failure; ///< when none matches
    };
    // The second script's text lacks a newline, so it never counts as a line and the 500 ms run
    // out. The third exits with 3 and its last stderr line is quoted. The fourth kills its own
    // shell.
    const std::vector<Case> cases{
        {"echo one; echo 'port 41234' >&2; exec sleep 600", 30s, "41234", ""},
        {"printf 'no newline at the end: port 7'; exec sleep 600", 500ms, "",
         "stand-in was not ready within 0.5 s"},
        {"echo starting; echo 'cannot listen' >&2; exit 3", 30s, "", "stand-in ended (exit code 3: cannot listen)"},
        {"kill -KILL $$", 30s, "", "stand-in ended (crashed)"},
    };
    for (const Case& test : cases) {
        ServiceProcess process("stand-in");
        process.start("/bin/sh", {"-c", test.script}, QProcessEnvironment::systemEnvironment());
        try {
            const QRegularExpressionMatch match =
                runTask(process.lineMatching(QRegularExpression(R"(port (\d+))"), test.timeout));
            EXPECT_EQ(match.captured(1).toStdString(), test.matched) << test.script;
        } catch (const Exception& failure) {
            EXPECT_EQ(failure.message(), test.failure) << test.script;
            EXPECT_TRUE(test.matched.empty()) << test.script;
        }
    }
}

TEST(ServiceProcess, KillsAProgramThatIgnoresTheRequestToEnd) {
    ServiceProcess process("stand-in");
    process.start("/bin/sh", {"-c", "trap '' TERM; echo ready; exec sleep 600"},
                  QProcessEnvironment::systemEnvironment());
    runTask(process.lineMatching(QRegularExpression("^ready$"), 30s));
    const qint64 processId = process.processId();
    ASSERT_TRUE(processExists(processId));
    // The script ignores TERM, so stop() must end it by force after 200 ms. The description then
    // gives the signal and the last line, "ready".
    process.stop(200ms);
    EXPECT_FALSE(process.isRunning());
    EXPECT_FALSE(processExists(processId));
    EXPECT_EQ(process.endDescription(), "ended by a signal: ready");
}
