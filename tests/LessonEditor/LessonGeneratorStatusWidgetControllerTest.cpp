/*
 * Tests LessonGeneratorStatusWidgetController by running it over fakes and then reading the lines
 * and flags it exposes. Each test builds a StatusScreen with a queue of status replies and opens
 * it, which builds the controller, shows it and waits briefly. It then checks the recorded
 * dialogs, the actions the screen opened and how many status fetches were made. Poll waits go
 * through a manual sleep, so a new fetch starts only when a test ends those waits. Delayed replies
 * are caught with QSignalSpy waits, and the time zone and default locale are pinned by an RAII
 * guard.
 */
#include "LessonEditor/LessonGeneratorStatusWidgetController.h"
#include "crudl/RestErrors.h"
#include "support/GeneratorFakes.h"
#include "support/RunTask.h"
#include "support/TeacherFakes.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <time.h>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// A clock whose now() returns a field the test can overwrite; by default it reads 10:00 UTC, two
// minutes after the 09:58Z stamp that simple() writes.
class SettableClock : public Clock {
public:
    QDateTime value = QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
    QDateTime now() const override { return value; }
};

/// A time zone and a default locale for one test, the previous ones restored after.
class LocalTimeAndLocale {
public:
    // Records whether TZ was set, and its value, before overriding it. The default-constructed
    // _locale member already holds the previous default locale before this body runs.
    LocalTimeAndLocale(const char* zone, const QLocale& locale)
        : _hadZone(qEnvironmentVariableIsSet("TZ")), _zone(qgetenv("TZ")) {
        qputenv("TZ", zone);
        // tzset makes the C library re-read TZ; without it, local-time conversions could keep
        // using the old zone.
        tzset();
        QLocale::setDefault(locale);
    }
    // Copying is deleted because each copy's destructor would restore the environment again.
    // kathmanduInGerman still returns one by value because a returned prvalue is elided.
    LocalTimeAndLocale(const LocalTimeAndLocale&) = delete;
    LocalTimeAndLocale& operator=(const LocalTimeAndLocale&) = delete;
    ~LocalTimeAndLocale() {
        // Keeps "TZ unset" apart from "TZ set to something", so the environment ends up exactly as
        // it was found.
        if (_hadZone)
            qputenv("TZ", _zone);
        else
            qunsetenv("TZ");
        tzset();
        QLocale::setDefault(_locale);
    }

private:
    bool _hadZone;
    QByteArray _zone;
    // Default-constructed, so it holds QLocale's default from before the constructor called
    // setDefault.
    QLocale _locale;
};

/// Kathmandu is 5 h 45 min ahead of UTC: a stamp shown in UTC or in a
/// whole-hour zone cannot look right by chance, nor one in English order.
LocalTimeAndLocale kathmanduInGerman() {
    return LocalTimeAndLocale("Asia/Kathmandu", QLocale(QLocale::German, QLocale::Germany));
}

// Builds a status through GenerateLessonStatus::fromJson, so the cases exercise the same parsing
// as real replies.
std::shared_ptr<GenerateLessonStatus> statusOf(const std::string& json) {
    return GenerateLessonStatus::fromJson(Json::parse(json));
}

// A status with a 09:58Z update stamp; by default it has 3 generations left and lessons may be
// created.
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
    // The controller receives sleep.sleep(). `asked` records each requested wait, and endAll()
    // wakes all of them.
    ManualSleep sleep;
    std::shared_ptr<FakeGeneratorRepo> generator = std::make_shared<FakeGeneratorRepo>();
    std::shared_ptr<FakeScreenDialogs> dialogs = std::make_shared<FakeScreenDialogs>();
    std::shared_ptr<SettableClock> clock = std::make_shared<SettableClock>();
    /// What the generator form would tell about its picture.
    std::shared_ptr<PictureUploadReport> pictureUploads = std::make_shared<PictureUploadReport>();
    // The actions in the order they were taken: "editor", "generator", "upgrade" or "closed".
    std::vector<std::string> opened;
    LessonPtr editedLesson;
    // The generator action waits on this notifier until generatorOpen is false; closeGenerator()
    // clears the flag and notifies.
    ChangeNotifier generatorClosed;
    bool generatorOpen = false;
    /// Where the navigator would show the screen; the dialogs open over it.
    QQuickItem view;
    std::unique_ptr<LessonGeneratorStatusWidgetController> controller;

    // The fake answers each status call with the next queued reply. A reply is a status,
    // optionally with an exception to throw instead and a delay before answering.
    StatusScreen(std::initializer_list<FakeGeneratorRepo::StatusReply> replies) {
        generator->statusReplies.assign(replies.begin(), replies.end());
    }
    void open() {
        // In order: open the editor on a lesson, open the generator form as a coroutine, and open
        // the upgrade screen.
        LessonGeneratorStatusWidgetController::Actions actions{
            [this](LessonPtr lesson) {
                opened.push_back("editor");
                editedLesson = std::move(lesson);
            },
            [this]() -> QCoro::Task<> {
                opened.push_back("generator");
                generatorOpen = true;
                std::function<bool()> closed = [this] { return !generatorOpen; };
                // The task stays suspended until closeGenerator(). Only then does the controller
                // see the form as closed and fetch again.
                co_await generatorClosed.waitUntil(std::move(closed));
            },
            [this] { opened.push_back("upgrade"); }};
        controller = std::make_unique<LessonGeneratorStatusWidgetController>(
            LessonGeneratorStatusWidgetController::Services{generator, dialogs, clock, sleep.sleep(), pictureUploads},
            std::move(actions));
        // A close request is recorded alongside the actions, so the tests can check the full
        // order.
        QObject::connect(controller.get(), &ScreenController::closeRequested, [this] { opened.push_back("closed"); });
        controller->show(&view);
        // Five milliseconds is enough for undelayed replies to arrive. Replies delayed by 60 or
        // 100 ms are still outstanding when open() returns.
        settle();
    }
    void closeGenerator() {
        generatorOpen = false;
        generatorClosed.notify();
        settle();
    }
    // Counts only the fake repo's "status" calls, so other repo calls do not change the count.
    long statusCalls() const { return std::count(generator->calls.begin(), generator->calls.end(), "status"); }
    // qWait keeps the event loop running, so queued coroutine steps and signals get delivered.
    static void settle() { QTest::qWait(5); }
};

} // namespace

TEST(LessonGeneratorStatusWidgetController, ShowsEachStateWithItsLinesAndNextStep) {
    // One guard covers every case. Each stamp is shown in Kathmandu time with German formatting,
    // and the guard is restored when the test ends.
    const LocalTimeAndLocale local = kathmanduInGerman();
    struct Case {
        const char* name;
        std::string reply;
        QString statusLine;
        QStringList details;
        QString quota;
        bool canGenerate;
    };
    // A 09:58Z stamp plus 5 h 45 min shows as 15:43, which is the time each completed or failed
    // case expects.
    const std::string common = R"("statusUpdatedAt":"2026-12-16T09:58:00Z","canCreateLesson":true)";
    const std::vector<Case> cases{
        {"running", R"({"status":"Processing","topic":"Food","learningLang":"es","knownLang":"en","remainingGenerateActions":4,)" + common + "}",
         "Generating lesson status: Processing", {"Topic: Food", "es <-> en"}, "", false},
        {"running without its details", R"({"status":"Processing","remainingGenerateActions":4,)" + common + "}",
         "Generating lesson status: Processing", {"Topic: (not given)", "(not given) <-> (not given)"}, "", false},
        {"completed", R"({"status":"Completed","remainingGenerateActions":2.7,)" + common + "}",
         "Generating lesson status: Completed", {"Lesson generated at 16.12.26 15:43"},
         "Remaining lesson generate actions quota: 2", true},
        {"failed", R"({"status":"Failed","errorMessage":"Generation is not configured on this server.","remainingGenerateActions":1,)" + common + "}",
         "Generating lesson status: Failed",
         {"Lesson failed to generate at 16.12.26 15:43", "Reason: Generation is not configured on this server."},
         "Remaining lesson generate actions quota: 1", true},
        {"failed without a reason", R"({"status":"Failed","remainingGenerateActions":1,)" + common + "}",
         "Generating lesson status: Failed", {"Lesson failed to generate at 16.12.26 15:43", "Reason: (not given)"},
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
        // One reply per case; because it is not delayed, it has arrived by the time open()
        // returns.
        StatusScreen screen{{statusOf(c.reply)}};
        screen.open();
        // Expectations per case: 2.7 remaining shows as 2, a running job shows no quota line and
        // cannot generate, 0 left blocks generating, -1 does not, and canCreateLesson false blocks
        // it too.
        const auto& shown = *screen.controller;
        EXPECT_FALSE(shown.loading());
        EXPECT_TRUE(shown.hasStatus());
        EXPECT_EQ(shown.statusLine(), c.statusLine);
        EXPECT_EQ(shown.detailLines(), c.details);
        EXPECT_EQ(shown.quotaLine(), c.quota);
        EXPECT_EQ(shown.canGenerate(), c.canGenerate);
        // None of these states may raise a dialog; only failed fetches or actions do.
        EXPECT_TRUE(screen.dialogs->shown.empty());
    }
}

TEST(LessonGeneratorStatusWidgetController, AServerThatCannotGenerateSaysSoAtOnceAndOffersNoNextStep) {
    struct Case {
        const char* name;
        const char* status;
        bool available;
        std::int64_t remaining;
        QString unavailable;
        bool canGenerate;
        bool offersUpgrade;
    };
    const QString notConfigured = "Lesson generation is not configured on this server.";
    const std::vector<Case> cases{
        {"can generate", "None", true, 10, "", true, false},
        {"cannot generate", "None", false, 10, notConfigured, false, false},
        {"cannot generate, after a failed job", "Failed", false, 10, notConfigured, false, false},
        {"cannot generate, none left", "None", false, 0, notConfigured, false, false},
        {"can generate, none left", "None", true, 0, "", false, true},
        {"cannot generate, a job runs", "Processing", false, 10, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = simple(c.status, c.remaining);
        reply->generationAvailable = c.available;
        // Slower than open() settles, so that the spy sees the reply arrive.
        StatusScreen screen{{reply, nullptr, 100ms}};
        screen.open();
        QSignalSpy changed(screen.controller.get(), &LessonGeneratorStatusWidgetController::changed);
        ASSERT_TRUE(changed.wait(2000));
        // The unavailable line appears only when generation is off and no job is processing.
        // Upgrade is offered only when generation is on and none are left.
        EXPECT_EQ(screen.controller->unavailableLine(), c.unavailable);
        EXPECT_EQ(screen.controller->canGenerate(), c.canGenerate);
        EXPECT_EQ(screen.controller->offersUpgrade(), c.offersUpgrade);
        // Availability comes from the status reply alone; no generation request is needed to find
        // it out.
        EXPECT_EQ(screen.generator->calls, std::vector<std::string>{"status"}) << "known before any job starts";
        EXPECT_TRUE(screen.opened.empty());
    }
}

TEST(LessonGeneratorStatusWidgetController, ShowsTimesInTheLocalTimeZoneAndTheLocalesFormat) {
    struct Case {
        const char* zone;
        QLocale locale;
        std::string updatedAt;
        QString shown;
    };
    // St John's is 3 h 30 min behind UTC, so 02:03Z shows as 22:33. The UK locale orders the date
    // day/month/year, and a stamp that cannot be parsed is shown as written.
    const std::vector<Case> cases{
        {"Asia/Kathmandu", QLocale(QLocale::German, QLocale::Germany), "2026-12-17T07:03:02.207Z",
         "Lesson generated at 17.12.26 12:48"},
        // Three and a half hours behind: the day before.
        {"America/St_Johns", QLocale(QLocale::English, QLocale::UnitedKingdom), "2026-12-17T02:03:02.207Z",
         "Lesson generated at 16/12/2026 22:33"},
        {"UTC", QLocale(QLocale::English, QLocale::UnitedKingdom), "2026-12-17T07:03:02Z",
         "Lesson generated at 17/12/2026 07:03"},
        {"Asia/Kathmandu", QLocale(QLocale::German, QLocale::Germany), "not a time", "Lesson generated at not a time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.updatedAt);
        // Declared inside the loop, so each case's zone and locale are restored before the next
        // case starts.
        const LocalTimeAndLocale local(c.zone, c.locale);
        auto reply = simple("Completed");
        reply->statusUpdatedAt = c.updatedAt;
        // Slower than open() settles, so that the spy sees the reply arrive.
        StatusScreen screen{{reply, nullptr, 100ms}};
        screen.open();
        QSignalSpy changed(screen.controller.get(), &LessonGeneratorStatusWidgetController::changed);
        ASSERT_TRUE(changed.wait(2000));
        EXPECT_EQ(screen.controller->detailLines(), QStringList{c.shown});
    }
}

// The third reply, Completed, ends the polling.
TEST(LessonGeneratorStatusWidgetController, FetchesAgainEveryTwentySecondsWhileTheJobRuns) {
    StatusScreen screen{{simple("Processing")}, {simple("Processing")}, {simple("Completed")}};
    screen.open();
    EXPECT_TRUE(screen.controller->processing());
    // A processing status asks for exactly one 20 s wait before the next fetch.
    EXPECT_EQ(screen.sleep.asked, std::vector<std::chrono::milliseconds>{20s});

    QSignalSpy changed(screen.controller.get(), &LessonGeneratorStatusWidgetController::changed);
    // Ending the wait starts the second fetch, and its Processing reply asks for a second wait.
    screen.sleep.endAll();
    StatusScreen::settle();
    EXPECT_EQ(screen.statusCalls(), 2);
    EXPECT_GE(changed.count(), 2) << "the loading view shows during the fetch, then the status";
    EXPECT_EQ(screen.sleep.asked.size(), 2u);

    screen.sleep.endAll();
    StatusScreen::settle();
    EXPECT_EQ(screen.statusCalls(), 3);
    EXPECT_TRUE(screen.controller->completed());
    // Once the job is complete, no wait is left pending, so no further fetch can start.
    EXPECT_EQ(screen.sleep.pending(), 0) << "a finished job is not fetched again";
}

TEST(LessonGeneratorStatusWidgetController, AFailedFetchLeavesTheRefreshButton) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::vector<std::string> dialogs;
    };
    // A client exception is reported in an error dialog. A reply of the wrong shape is dropped
    // without any dialog.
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
        // After a failed fetch nothing is polled; the fetch happens again only when refresh() is
        // called.
        EXPECT_TRUE(screen.sleep.asked.empty());

        screen.controller->refresh();
        StatusScreen::settle();
        EXPECT_TRUE(screen.controller->processing());
    }
}

TEST(LessonGeneratorStatusWidgetController, OfOverlappingFetchesTheLastToCompleteWins) {
    auto slow = simple("Completed");
    // The first reply takes 60 ms. The refresh gets the immediate Failed reply and shows it first,
    // and the slow Completed reply then replaces it when it lands.
    StatusScreen screen{{slow, nullptr, 60ms}, {simple("Failed")}};
    screen.open();
    // Still loading after open(), because the 60 ms reply has not arrived within the 5 ms settle.
    EXPECT_TRUE(screen.controller->loading());
    screen.controller->refresh();
    StatusScreen::settle();
    EXPECT_EQ(screen.controller->statusLine(), "Generating lesson status: Failed");
    // After the slow reply lands, it is the shown status, and loading is false even though it was
    // the first fetch started.
    QTest::qWait(100);
    EXPECT_EQ(screen.controller->status(), slow);
    EXPECT_FALSE(screen.controller->loading());
}

TEST(LessonGeneratorStatusWidgetController, ATimedFetchAfterTheScreenWentDoesNothing) {
    StatusScreen screen{{simple("Processing")}};
    screen.open();
    // Destroying the controller while a poll wait is pending must stop that wait from fetching
    // when it ends.
    screen.controller.reset();
    screen.sleep.endAll();
    StatusScreen::settle();
    EXPECT_EQ(screen.statusCalls(), 1);
}

TEST(LessonGeneratorStatusWidgetController, EditingTheGeneratedLessonReplacesTheScreenOrSaysItIsGone) {
    auto completed = simple("Completed");
    // A completed status without a lesson makes editing show a not-found error and open nothing.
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
    // With a lesson, editing opens the editor on that same lesson object.
    EXPECT_EQ(screen.editedLesson, withLesson->lesson);
}

TEST(LessonGeneratorStatusWidgetController, ANewGenerationFetchesAgainWhenTheFormCloses) {
    StatusScreen screen{{simple("None")}, {simple("Processing")}};
    screen.open();
    screen.controller->generateNewLesson();
    StatusScreen::settle();
    EXPECT_EQ(screen.opened, std::vector<std::string>{"generator"});
    // No fetch is made while the generator form is open.
    EXPECT_EQ(screen.statusCalls(), 1);

    // Closing the form resumes the generator action, which then fetches again and starts polling
    // on the new Processing status.
    screen.closeGenerator();
    EXPECT_EQ(screen.statusCalls(), 2);
    EXPECT_TRUE(screen.controller->processing());
    EXPECT_EQ(screen.sleep.asked, std::vector<std::chrono::milliseconds>{20s});

    // Upgrading and closing call their actions and make no further status call.
    screen.controller->upgradeAccount();
    screen.controller->close();
    EXPECT_EQ(screen.opened, (std::vector<std::string>{"generator", "upgrade", "closed"}));
    EXPECT_EQ(screen.statusCalls(), 2) << "nothing is fetched for the upgrade screen";
}

TEST(LessonGeneratorStatusWidgetController, SaysWhyTheJobRunsWithoutItsPictureWhenTheUploadFails) {
    StatusScreen screen{{simple("None")}, {simple("Processing")}};
    screen.open();
    EXPECT_EQ(screen.controller->pictureLine(), "") << "nothing went wrong yet";
    screen.controller->generateNewLesson();
    StatusScreen::settle();
    // begin() returns a request id; fail() reports that same request as failed.
    const int request = screen.pictureUploads->begin();
    screen.closeGenerator();
    ASSERT_TRUE(screen.controller->processing());
    EXPECT_EQ(screen.controller->pictureLine(), "") << "the picture is still on its way";

    QSignalSpy changed(screen.controller.get(), &LessonGeneratorStatusWidgetController::changed);
    screen.pictureUploads->fail(request, "The upload address answered 403: expired");
    // The failure reaches the screen as a single change while it shows the job.
    EXPECT_EQ(changed.count(), 1) << "told while the screen shows the job";
    EXPECT_EQ(screen.controller->pictureLine(),
              "The picture could not be sent, so this job cannot use it. Reason: The upload address answered 403: expired");

    // Starting a new upload clears the earlier failure line.
    screen.pictureUploads->begin();
    EXPECT_EQ(screen.controller->pictureLine(), "") << "a new request forgets it";
}

TEST(LessonGeneratorStatusWidgetController, ARunningJobShowsHowLongItHasRun) {
    StatusScreen screen{{simple("Processing")}};
    // 10:00:05 minus the 09:58:00 stamp gives 2 min 05 s.
    screen.clock->value = QDateTime(QDate(2026, 12, 16), QTime(10, 0, 5), Qt::UTC);
    screen.open();
    EXPECT_EQ(screen.controller->elapsedText(), "Running for 2 min 05 s");

    // Moving the clock 60 s ahead must show 3 min 05 s. The spy waits up to 2 s for the controller
    // to re-emit on its own, without any sleep being ended.
    screen.clock->value = screen.clock->value.addSecs(60);
    QSignalSpy ticked(screen.controller.get(), &LessonGeneratorStatusWidgetController::elapsedTextChanged);
    ASSERT_TRUE(ticked.wait(2000));
    EXPECT_EQ(screen.controller->elapsedText(), "Running for 3 min 05 s");
}
