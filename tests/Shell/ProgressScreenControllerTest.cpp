/*
 * Tests the progress screen controller for one pair, Spanish learned from English, over a small
 * recorded practice history, a fake lesson service and a clock fixed at that history's present.
 * Nothing is read until show is called; then the optional refreshHistory coroutine brings the log
 * up to date, the lessons are listed, and per-day figures, streak, axis maxima and per-lesson
 * percentages appear with one figures signal. A failure in either step becomes text in problem
 * while whatever could be computed is still shown, and refresh repeats the reading over the same
 * log.
 */
#include "Shell/ProgressScreenController.h"
#include "support/FakeScreenDialogs.h"
#include "support/PracticeHistoryFixture.h"
#include "support/TeacherFakes.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

struct Fixture {
    // Taken once, so history() events and the service's listing refer to the same lessons.
    std::vector<LessonPtr> stored = SmallProgressHistory::lessons();
    std::shared_ptr<FakeLessonService> lessons = std::make_shared<FakeLessonService>();
    std::shared_ptr<FakeScreenDialogs> dialogs = std::make_shared<FakeScreenDialogs>();

    Fixture() { lessons->stored = stored; }

    // Each call builds a new log from the lessons' events; tests that add answers keep one log and
    // pass it to make.
    std::shared_ptr<RecordedPractice> history() const {
        return std::make_shared<RecordedPractice>(SmallProgressHistory::events(stored));
    }

    // An empty refreshHistory means there is no update step before reading.
    std::unique_ptr<ProgressScreenController> make(std::shared_ptr<const PracticeLog> log,
                                                   std::function<QCoro::Task<>()> refreshHistory = {}) {
        return std::make_unique<ProgressScreenController>(
            "es", "en",
            ProgressScreenController::Services{std::move(log), lessons,
                                               std::make_shared<FixedClock>(SmallProgressHistory::now()), dialogs,
                                               std::move(refreshHistory)});
    }
};

// What the backend lists beyond what this computer knew.
QCoro::Task<> listFromBackend(std::shared_ptr<RecordedPractice> log, PracticeEvent listed) {
    // Adds the listed event to the very log the controller reads, so the update brings something
    // new.
    log->record(std::move(listed));
    co_return;
}

QCoro::Task<> backendAway() {
    // The throw comes only after a suspension, so the controller meets the failure while awaiting
    // rather than at the call.
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    throw Exception("The backend is away");
}

QVariantMap dayAt(const ProgressScreenController& controller, int daysAgo) {
    const QVariantList days = controller.days();
    // days() runs oldest to newest, so daysAgo 0 is the last entry; with 30 days, daysAgo 1 is
    // index 28.
    return days.at(days.size() - 1 - daysAgo).toMap();
}

} // namespace

TEST(ProgressScreenController, NothingIsReadBeforeTheScreenIsShown) {
    Fixture fixture;
    const auto controller = fixture.make(fixture.history());
    // Construction alone neither loads nor calls the lesson service.
    EXPECT_FALSE(controller->loading());
    EXPECT_TRUE(controller->days().isEmpty());
    EXPECT_TRUE(fixture.lessons->calls.empty());
}

TEST(ProgressScreenController, ShowsThePairsFiguresOnceTheLessonsAreRead) {
    Fixture fixture;
    const auto controller = fixture.make(fixture.history());
    QSignalSpy loading(controller.get(), &ProgressScreenController::loadingChanged);
    QSignalSpy figures(controller.get(), &ProgressScreenController::figuresChanged);
    QSignalSpy problem(controller.get(), &ProgressScreenController::problemChanged);

    controller->show(nullptr);
    // loading changes twice, on and then off, once the reading is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loading.count() == 2; }, 5000));

    EXPECT_FALSE(controller->loading());
    EXPECT_EQ(figures.count(), 1);
    EXPECT_EQ(problem.count(), 0);
    EXPECT_EQ(controller->pairName(), QStringLiteral("Spanish from English"));
    EXPECT_EQ(controller->days().size(), 30);
    struct Row {
        int daysAgo;
        int total, unaided, byHand;
        QVariant medianSeconds;
    };
    // Days without answers carry a null median rather than zero.
    const Row rows[] = {
        {0, 0, 0, 0, QVariant()}, // only another pair's answer
        {1, 2, 2, 0, 4.0},
        {2, 1, 0, 1, 8.0},
        {3, 0, 0, 0, QVariant()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.daysAgo);
        const QVariantMap day = dayAt(*controller, row.daysAgo);
        EXPECT_EQ(day.value("total").toInt(), row.total);
        EXPECT_EQ(day.value("unaided").toInt(), row.unaided);
        EXPECT_EQ(day.value("byHand").toInt(), row.byHand);
        EXPECT_EQ(day.value("medianSeconds"), row.medianSeconds);
    }
    EXPECT_EQ(dayAt(*controller, 1).value("label").toString(), QLocale().toString(QDate(2025, 3, 9), "d MMM"));
    EXPECT_EQ(dayAt(*controller, 1).value("accessibleName").toString(),
              dayAt(*controller, 1).value("label").toString() +
                  ", answers: 2 (by voice without help 2, by voice after revealing 0, by hand 0, skipped 0), "
                  "median time to answer 4.0 s");
    // Yesterday and the day before have answers and today has none, yet the streak is 2.
    EXPECT_EQ(controller->streakDays(), 2);
    EXPECT_EQ(controller->streakText(), QStringLiteral("Days in a row with practice: 2"));
    // The largest daily total, 2, gives an answer axis of 4, and the largest median, 8 s, gives a
    // time axis of 8, as in the axisMax table below.
    EXPECT_EQ(controller->answersAxisMax(), 4);
    EXPECT_EQ(controller->timeAxisMaxSeconds(), 8);

    // Only the pair's lessons, in the order listed.
    const QVariantList lessons = controller->lessons();
    ASSERT_EQ(lessons.size(), 2);
    const QVariantMap greetings = lessons[0].toMap();
    EXPECT_EQ(greetings.value("title").toString(), QStringLiteral("Greetings"));
    EXPECT_EQ(greetings.value("questionCount").toInt(), 4);
    EXPECT_EQ(greetings.value("completionPercent").toInt(), 50);
    // completionPercent and rememberedPercent reappear in accessibleName as answered by voice and
    // remembered today.
    EXPECT_EQ(greetings.value("rememberedPercent").toInt(), 50);
    EXPECT_EQ(greetings.value("accessibleName").toString(),
              QStringLiteral("Greetings: answered by voice 50 %, remembered today 50 %, questions: 4"));
    EXPECT_EQ(lessons[1].toMap().value("completionPercent").toInt(), 0);
}

TEST(ProgressScreenController, WithoutTheLessonsTheDaysStillShowAndTheProblemIsSaid) {
    Fixture fixture;
    // Only the lesson listing fails; the log is still read.
    fixture.lessons->listFailure = "The backend is away";
    const auto controller = fixture.make(fixture.history());
    QSignalSpy problem(controller.get(), &ProgressScreenController::problemChanged);

    controller->show(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->days().isEmpty(); }, 5000));

    EXPECT_EQ(problem.count(), 1);
    // The message is a fixed prefix followed by the exception's own text.
    EXPECT_EQ(controller->problem(), QStringLiteral("The lessons could not be read: Exception: The backend is away"));
    EXPECT_TRUE(controller->lessons().isEmpty());
    EXPECT_EQ(dayAt(*controller, 1).value("total").toInt(), 2);
}

TEST(ProgressScreenController, RefreshReadsTheHistoryAgain) {
    Fixture fixture;
    const auto log = fixture.history();
    const auto controller = fixture.make(log);
    controller->show(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->days().isEmpty(); }, 5000));

    // A new unaided answer 30 seconds before now to the first question of the second stored
    // lesson.
    log->record(SmallProgressHistory::answer(*fixture.stored[1], 0, AnswerWay::VoiceUnaided,
                                             SmallProgressHistory::now().addSecs(-30), 2000));
    QSignalSpy figures(controller.get(), &ProgressScreenController::figuresChanged);
    controller->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return figures.count() == 1; }, 5000));

    // Today's total goes from 0 to 1 and lengthens the streak to 3, and the extra answered
    // question raises that lesson's completion to 25 %.
    EXPECT_EQ(dayAt(*controller, 0).value("total").toInt(), 1);
    EXPECT_EQ(controller->streakDays(), 3);
    EXPECT_EQ(controller->lessons()[1].toMap().value("completionPercent").toInt(), 25);
}

TEST(ProgressFigures, AxisReachesTheLargestValueInRoundSteps) {
    // Each case expects the smallest of 4, 8, 20, 40, 80, 200 and 400 that is at or above the
    // value; 9 is past 8 and so gets 20, and 201 is past 200 and gets 400.
    const std::pair<double, int> cases[] = {{0, 4}, {3, 4}, {4, 4}, {4.5, 8}, {8, 8}, {9, 20},
                                            {37, 40}, {41, 80}, {160, 200}, {201, 400}};
    for (const auto& [value, axisMax] : cases)
        EXPECT_EQ(ProgressFigures::axisMax(value), axisMax) << value;
}

TEST(ProgressScreenController, TheHistoryIsBroughtUpToDateBeforeItIsShown) {
    Fixture fixture;
    const auto log = fixture.history();
    const PracticeEvent listed = SmallProgressHistory::answer(*fixture.stored[1], 0, AnswerWay::VoiceUnaided,
                                                              SmallProgressHistory::now().addSecs(-30), 2000);
    // The update step records the answer before anything is read, so today's total already
    // includes it without a refresh.
    const auto controller = fixture.make(log, [log, listed] { return listFromBackend(log, listed); });
    controller->show(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->days().isEmpty(); }, 5000));

    EXPECT_EQ(dayAt(*controller, 0).value("total").toInt(), 1);
    EXPECT_EQ(controller->streakDays(), 3);
    EXPECT_TRUE(controller->problem().isEmpty());
}

TEST(ProgressScreenController, AHistoryThatCannotBeBroughtUpToDateIsShownAsThisComputerKnowsIt) {
    Fixture fixture;
    fixture.lessons->listFailure = "No lessons either";
    // Both steps fail: problem joins the two messages with a newline, the history one first, and
    // the days come from the log as it was.
    const auto controller = fixture.make(fixture.history(), backendAway);
    controller->show(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->days().isEmpty(); }, 5000));

    EXPECT_EQ(controller->problem(),
              QStringLiteral("The practice history could not be brought up to date; this computer's part is shown: "
                             "Exception: The backend is away\n"
                             "The lessons could not be read: Exception: No lessons either"));
    EXPECT_EQ(dayAt(*controller, 1).value("total").toInt(), 2);
}
