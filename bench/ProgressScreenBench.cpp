// Opening the progress screen over a history of 100,000 practice events whose
// lessons are listed at once: the controller works out the figures (schedules
// rebuilt, statistics, texts), the view is made and its first frame drawn.
// Target: at most 200 ms.

#include "FirstFrame.h"
#include "Shell/ProgressScreenController.h"
#include "support/FakeScreenDialogs.h"
#include "support/PracticeHistoryFixture.h"
#include "support/TeacherFakes.h"

#include <benchmark/benchmark.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

constexpr std::size_t kEvents = 100'000;

std::vector<LessonPtr> twentyLessons() {
    std::vector<std::string> titles;
    for (int lesson = 1; lesson <= 20; ++lesson)
        titles.push_back("Lesson " + std::to_string(lesson));
    return spanishLessons(titles, 30);
}

// The last 100,000 events of some 500 days of about 330 answers.
std::vector<PracticeEvent> longHistory(const std::vector<LessonPtr>& lessons, const QDateTime& now) {
    std::vector<PracticeEvent> events = learnerHistory(lessons, now, 500, 330);
    if (events.size() > kEvents)
        events.erase(events.begin(), events.end() - static_cast<std::ptrdiff_t>(kEvents));
    return events;
}

void openProgressWithLongHistory(benchmark::State& state) {
    const QDateTime now = QDateTime::currentDateTime();
    auto lessons = std::make_shared<FakeLessonService>();
    lessons->stored = twentyLessons();
    const auto log = std::make_shared<RecordedPractice>(longHistory(lessons->stored, now));
    if (log->events().size() != kEvents) {
        state.SkipWithError("the history is not 100,000 events long");
        return;
    }
    bench::FirstFrame screen("ProgressPage.qml");
    for (auto _ : state) {
        ProgressScreenController controller(
            "es", "en",
            ProgressScreenController::Services{log, lessons, std::make_shared<FixedClock>(now),
                                               std::make_shared<FakeScreenDialogs>(), {}});
        if (!screen.draw(controller, state))
            return;
        // Drawn while still loading would time a screen without its figures.
        if (controller.loading()) {
            state.SkipWithError("the lessons were not listed at once");
            return;
        }
    }
}
BENCHMARK(openProgressWithLongHistory)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace
