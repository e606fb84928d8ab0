/*
 * Tests ValidationProgress, which formats a "done/total checked" line with a time estimate. While
 * an instance lives, it also prints such lines at a fixed interval through a given sink.
 */
#include "LessonValidator/ValidationProgress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace std::chrono_literals;

// Time left is elapsed / done × (total − done): 12 of 180 in 6 s leaves 168 × 0.5 s = 84 s, shown
// as 1 min 24 s. With nothing done or everything done there is no estimate, and minutes are not
// carried into hours.
TEST(ValidationProgress, LineGivesDoneOfTotalAndTheTimeLeft) {
    struct Case {
        std::size_t done;
        std::size_t total;
        std::chrono::milliseconds elapsed;
        const char* line;
    };
    for (const Case& c : {Case{0, 180, 5s, "Progress: 0/180 checked"},
                          Case{12, 180, 6s, "Progress: 12/180 checked, about 1 min 24 s left"},
                          Case{1, 3, 1500ms, "Progress: 1/3 checked, about 3 s left"},
                          Case{90, 180, 1h, "Progress: 90/180 checked, about 60 min 0 s left"},
                          Case{180, 180, 90s, "Progress: 180/180 checked"}})
        EXPECT_EQ(ValidationProgress::line(c.done, c.total, c.elapsed), c.line);
}

TEST(ValidationProgress, PrintsAtEveryIntervalWhileItLives) {
    std::vector<std::string> lines;
    std::size_t done = 0;
    {
        // Prints every 20 ms; the done count is read through the lambda for each line.
        const ValidationProgress progress(4, [&done] { return done; }, 20ms,
                                          [&lines](const std::string& line) { lines.push_back(line); });
        const QDeadlineTimer deadline(5000);
        while (lines.size() < 3 && !deadline.hasExpired()) {
            // Events are pumped by hand so the timer can fire. done follows the number of lines,
            // so the second line reports 1.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            done = lines.size();
        }
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Progress: 0/4 checked");
    EXPECT_EQ(lines[1].rfind("Progress: 1/4 checked, about ", 0), 0u) << lines[1];
    const std::size_t printed = lines.size();
    // The object was destroyed at the end of the scope, so pumping events again must print
    // nothing.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(lines.size(), printed) << "nothing after the run";
}
