/*
 * Builds a progress screen controller over the small practice history fixture, with a fixed clock
 * at the fixture's own now, so the screen's figures come out the same on every run.
 */
#include "ProgressProbe.h"

#include "support/FakeScreenDialogs.h"
#include "support/PracticeHistoryFixture.h"
#include "support/TeacherFakes.h"

namespace orvalo::test {

ProgressScreenController* ProgressProbe::makeProgress(bool lessonsFail) {
    auto lessons = std::make_shared<FakeLessonService>();
    lessons->stored = SmallProgressHistory::lessons();
    // Only when lessonsFail is set does the lesson service get a listFailure message.
    if (lessonsFail)
        lessons->listFailure = "The backend is away";
    // The events are derived from the lessons just stored, so every practice entry refers to a
    // lesson the service holds.
    auto log = std::make_shared<RecordedPractice>(SmallProgressHistory::events(lessons->stored));
    return new ProgressScreenController(
        "es", "en",
        ProgressScreenController::Services{std::move(log), std::move(lessons),
                                           std::make_shared<FixedClock>(SmallProgressHistory::now()),
                                           std::make_shared<FakeScreenDialogs>(), {}},
        this);
}

} // namespace orvalo::test
