#include "LessonEditor/LessonGeneratorStatusWidgetController.h"
#include "crudl/RestErrors.h"
#include "support/GeneratorFakes.h"
#include "support/RunTask.h"
#include "support/TeacherFakes.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

class SettableClock : public Clock {
public:
    QDateTime value = QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
    QDateTime now() const override { return value; }
};

std::shared_ptr<GenerateLessonStatus> statusOf(const std::string& json) {
    return GenerateLessonStatus::fromJson(Json::parse(json));
}

std::shared_ptr<GenerateLessonStatus> simple(std::string state, std::int64_t remaining = 3, bool canCreate = true) {
    auto status = std::make_shared<GenerateLessonStatus>();
    status->status = std::move(state);
    status->statusUpdatedAt = "2026-12-16T09:58:00.000Z";
    status->remainingGenerateActions = remaining;
    status->canCreateLesson = canCreate;
    return status;
}

/// A status screen over fakes; what it opens is recorded in `opened`.
struct StatusScreen {
    ManualSleep sleep;
    std::shared_ptr<FakeGeneratorRepo> generator = std::make_shared<FakeGeneratorRepo>();
    std::shared_ptr<FakeScreenDialogs> dialogs = std::make_shared<FakeScreenDialogs>();
    std::shared_ptr<SettableClock> clock = std::make_shared<SettableClock>();
    std::vector<std::string> opened;
    LessonPtr editedLesson;
    ChangeNotifier generatorClosed;
    bool generatorOpen = false;
    /// Where the navigator would show the screen; the dialogs open over it.
    QQuickItem view;
    std::unique_ptr<LessonGeneratorStatusWidgetController> controller;

    StatusScreen(std::initializer_list<FakeGeneratorRepo::StatusReply> replies) {
        generator->statusReplies.assign(replies.begin(), replies.end());
    }
    void open() {
        LessonGeneratorStatusWidgetController::Actions actions{
            [this](LessonPtr lesson) {
                opened.push_back("editor");
                editedLesson = std::move(lesson);
            },
            [this]() -> QCoro::Task<> {
                opened.push_back("generator");
                generatorOpen = true;
                std::function<bool()> closed = [this] { return !generatorOpen; };
                co_await generatorClosed.waitUntil(std::move(closed));
            },
            [this] { opened.push_back("upgrade"); }};
        controller = std::make_unique<LessonGeneratorStatusWidgetController>(
            LessonGeneratorStatusWidgetController::Services{generator, dialogs, clock, sleep.sleep()}, std::move(actions));
        QObject::connect(controller.get(), &ScreenController::closeRequested, [this] { opened.push_back("closed"); });
        controller->show(&view);
        settle();
    }
    void closeGenerator() {
        generatorOpen = false;
        generatorClosed.notify();
        settle();
    }
    long statusCalls() const { return std::count(generator->calls.begin(), generator->calls.end(), "status"); }
    static void settle() { QTest::qWait(5); }
};

} // namespace

TEST(LessonGeneratorStatusWidgetController, ShowsEachStateWithItsLinesAndNextStep) {
    struct Case {
        const char* name;
        std::string reply;
        QString statusLine;
        QStringList details;
        QString quota;
        bool canGenerate;
    };
    const std::string common = R"("statusUpdatedAt":"2026-12-16T09:58:00Z","canCreateLesson":true)";
    const std::vector<Case> cases{
        {"running", R"({"status":"Processing","topic":"Food","learningLang":"es","knownLang":"en","remainingGenerateActions":4,)" + common + "}",
         "Generating lesson status: Processing", {"Topic: Food", "es <-> en"}, "", false},
        {"running without its details", R"({"status":"Processing","remainingGenerateActions":4,)" + common + "}",
         "Generating lesson status: Processing", {"Topic: (not given)", "(not given) <-> (not given)"}, "", false},
        {"completed", R"({"status":"Completed","remainingGenerateActions":2.7,)" + common + "}",
         "Generating lesson status: Completed", {"Lesson generated at 2026-12-16T09:58:00Z"},
         "Remaining lesson generate actions quota: 2", true},
        {"failed", R"({"status":"Failed","errorMessage":"Generation is not configured on this server.","remainingGenerateActions":1,)" + common + "}",
         "Generating lesson status: Failed",
         {"Lesson failed to generate at 2026-12-16T09:58:00Z", "Reason: Generation is not configured on this server."},
         "Remaining lesson generate actions quota: 1", true},
        {"failed without a reason", R"({"status":"Failed","remainingGenerateActions":1,)" + common + "}",
         "Generating lesson status: Failed", {"Lesson failed to generate at 2026-12-16T09:58:00Z", "Reason: (not given)"},
         "Remaining lesson generate actions quota: 1", true},
        {"another state", R"({"status":"None","remainingGenerateActions":10,)" + common + "}",
         "Generating lesson status: None", {}, "Remaining lesson generate actions quota: 10", true},
        {"no generations left", R"({"status":"None","remainingGenerateActions":0,)" + common + "}",
         "Generating lesson status: None", {}, "Remaining lesson generate actions quota: 0", false},
        {"negative count", R"({"status":"None","remainingGenerateActions":-1,)" + common + "}",
         "Generating lesson status: None", {}, "Remaining lesson generate actions quota: -1", true},
        {"no lessons may be created",
         R"({"status":"None","remainingGenerateActions":3,"statusUpdatedAt":"","canCreateLesson":false})",
         "Generating lesson status: None", {}, "Remaining lesson generate actions quota: 3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusScreen screen{{statusOf(c.reply)}};
        screen.open();
        const auto& shown = *screen.controller;
        EXPECT_FALSE(shown.loading());
        EXPECT_TRUE(shown.hasStatus());
        EXPECT_EQ(shown.statusLine(), c.statusLine);
        EXPECT_EQ(shown.detailLines(), c.details);
        EXPECT_EQ(shown.quotaLine(), c.quota);
        EXPECT_EQ(shown.canGenerate(), c.canGenerate);
        EXPECT_TRUE(screen.dialogs->shown.empty());
    }
}

TEST(LessonGeneratorStatusWidgetController, FetchesAgainEveryTwentySecondsWhileTheJobRuns) {
    StatusScreen screen{{simple("Processing")}, {simple("Processing")}, {simple("Completed")}};
    screen.open();
    EXPECT_TRUE(screen.controller->processing());
    EXPECT_EQ(screen.sleep.asked, std::vector<std::chrono::milliseconds>{20s});

    QSignalSpy changed(screen.controller.get(), &LessonGeneratorStatusWidgetController::changed);
    screen.sleep.endAll();
    StatusScreen::settle();
    EXPECT_EQ(screen.statusCalls(), 2);
    EXPECT_GE(changed.count(), 2) << "the loading view shows during the fetch, then the status";
    EXPECT_EQ(screen.sleep.asked.size(), 2u);

    screen.sleep.endAll();
    StatusScreen::settle();
    EXPECT_EQ(screen.statusCalls(), 3);
    EXPECT_TRUE(screen.controller->completed());
    EXPECT_EQ(screen.sleep.pending(), 0) << "a finished job is not fetched again";
}

TEST(LessonGeneratorStatusWidgetController, AFailedFetchLeavesTheRefreshButton) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::vector<std::string> dialogs;
    };
    const std::vector<Case> cases{
        {"client failure", std::make_exception_ptr(RestNoConnectionException("No connection to the backend")),
         {"error Failed to get Generator status: Exception: No connection to the backend"}},
        {"reply of the wrong shape", std::make_exception_ptr(TypeError("status is not a string")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusScreen screen{{nullptr, c.failure}, {simple("Processing")}};
        screen.open();
        EXPECT_EQ(screen.dialogs->shown, c.dialogs);
        EXPECT_FALSE(screen.controller->loading());
        EXPECT_FALSE(screen.controller->hasStatus());
        EXPECT_TRUE(screen.sleep.asked.empty());

        screen.controller->refresh();
        StatusScreen::settle();
        EXPECT_TRUE(screen.controller->processing());
    }
}

TEST(LessonGeneratorStatusWidgetController, OfOverlappingFetchesTheLastToCompleteWins) {
    auto slow = simple("Completed");
    StatusScreen screen{{slow, nullptr, 60ms}, {simple("Failed")}};
    screen.open();
    EXPECT_TRUE(screen.controller->loading());
    screen.controller->refresh();
    StatusScreen::settle();
    EXPECT_EQ(screen.controller->statusLine(), "Generating lesson status: Failed");
    QTest::qWait(100);
    EXPECT_EQ(screen.controller->status(), slow);
    EXPECT_FALSE(screen.controller->loading());
}

TEST(LessonGeneratorStatusWidgetController, ATimedFetchAfterTheScreenWentDoesNothing) {
    StatusScreen screen{{simple("Processing")}};
    screen.open();
    screen.controller.reset();
    screen.sleep.endAll();
    StatusScreen::settle();
    EXPECT_EQ(screen.statusCalls(), 1);
}

TEST(LessonGeneratorStatusWidgetController, EditingTheGeneratedLessonReplacesTheScreenOrSaysItIsGone) {
    auto completed = simple("Completed");
    StatusScreen gone{{completed}};
    gone.open();
    gone.controller->editLesson();
    StatusScreen::settle();
    EXPECT_EQ(gone.dialogs->shown,
              std::vector<std::string>{"error Lesson not found: Genrated lesson seem to have been deleted."});
    EXPECT_TRUE(gone.opened.empty());

    auto withLesson = simple("Completed");
    withLesson->lesson = std::make_shared<Lesson>();
    withLesson->lesson->title = "En el mercado";
    StatusScreen screen{{withLesson}};
    screen.open();
    screen.controller->editLesson();
    StatusScreen::settle();
    EXPECT_EQ(screen.opened, std::vector<std::string>{"editor"});
    EXPECT_EQ(screen.editedLesson, withLesson->lesson);
}

TEST(LessonGeneratorStatusWidgetController, ANewGenerationFetchesAgainWhenTheFormCloses) {
    StatusScreen screen{{simple("None")}, {simple("Processing")}};
    screen.open();
    screen.controller->generateNewLesson();
    StatusScreen::settle();
    EXPECT_EQ(screen.opened, std::vector<std::string>{"generator"});
    EXPECT_EQ(screen.statusCalls(), 1);

    screen.closeGenerator();
    EXPECT_EQ(screen.statusCalls(), 2);
    EXPECT_TRUE(screen.controller->processing());
    EXPECT_EQ(screen.sleep.asked, std::vector<std::chrono::milliseconds>{20s});

    screen.controller->upgradeAccount();
    screen.controller->close();
    EXPECT_EQ(screen.opened, (std::vector<std::string>{"generator", "upgrade", "closed"}));
    EXPECT_EQ(screen.statusCalls(), 2) << "nothing is fetched for the upgrade screen";
}

TEST(LessonGeneratorStatusWidgetController, ARunningJobShowsHowLongItHasRun) {
    StatusScreen screen{{simple("Processing")}};
    screen.clock->value = QDateTime(QDate(2026, 12, 16), QTime(10, 0, 5), Qt::UTC);
    screen.open();
    EXPECT_EQ(screen.controller->elapsedText(), "Running for 2 min 05 s");

    screen.clock->value = screen.clock->value.addSecs(60);
    QSignalSpy ticked(screen.controller.get(), &LessonGeneratorStatusWidgetController::elapsedTextChanged);
    ASSERT_TRUE(ticked.wait(2000));
    EXPECT_EQ(screen.controller->elapsedText(), "Running for 3 min 05 s");
}
