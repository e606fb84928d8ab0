/*
 * Checks the lesson-selector controller against a fake lesson service and a dialog fake: filtering
 * the list to one language pair, opening the editor, generator or upgrade screen, deleting, and
 * resolving overlapping loads. The Selector fixture supplies the three screen actions; the editor
 * and generator actions record their name and then suspend until closeScreen raises the closing
 * count and notifies screenClosed, so a screen stays open until the test closes it. Each load adds
 * a "list" entry to the service's calls, so tests count reloads through lists(). Tests set
 * listDelays so that successive loads take different times.
 */
#include "Async/ChangeNotifier.h"
#include "LessonEditor/LessonSelectorWidgetController.h"
#include "support/RunTask.h"
#include "support/TeacherFakes.h"

#include <QCoro/QCoroSignal>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// A lesson with no id is a starter lesson: it is shown but not marked stored, and delete skips it.
LessonPtr lesson(std::string title, std::string learning = "es", std::string known = "en",
                 std::optional<std::string> id = std::nullopt) {
    auto made = std::make_shared<Lesson>();
    made->title = std::move(title);
    made->description = "about " + made->title;
    made->learningLang = std::move(learning);
    made->knownLang = std::move(known);
    made->id = std::move(id);
    return made;
}

/// A selector for es/en over a fake store; screens it opens are recorded and
/// stay open until `closeScreen` is called.
struct Selector {
    std::shared_ptr<FakeLessonService> service = std::make_shared<FakeLessonService>();
    std::shared_ptr<FakeScreenDialogs> dialogs = std::make_shared<FakeScreenDialogs>();
    std::vector<std::string> opened;
    std::vector<LessonPtr> edited;
    ChangeNotifier screenClosed;
    int closings = 0;
    /// Where the navigator would show the selector; the dialogs open over it.
    QQuickItem view;
    // Built in open, so tests can set up the fake service before the first load.
    std::unique_ptr<LessonSelectorWidgetController> controller;

    // Takes the closing count at the start and resumes only once closeScreen has raised it, so a
    // screen ends only at the next close.
    QCoro::Task<> untilClosed() {
        const int before = closings;
        std::function<bool()> closed = [this, before] { return closings > before; };
        co_await screenClosed.waitUntil(std::move(closed));
    }

    void open() {
        LessonSelectorWidgetController::Actions actions{
            [this](LessonPtr record) -> QCoro::Task<> {
                opened.push_back("editor");
                edited.push_back(record);
                co_await untilClosed();
            },
            [this]() -> QCoro::Task<> {
                opened.push_back("generator");
                co_await untilClosed();
            },
            [this] { opened.push_back("upgrade"); }};
        controller = std::make_unique<LessonSelectorWidgetController>("es", "en", service, dialogs, std::move(actions));
        controller->show(&view);
    }
    void closeScreen() {
        ++closings;
        screenClosed.notify();
        settle();
    }
    // One millisecond of event processing is enough for loads that have no delay.
    static void settle() { QTest::qWait(1); }
    std::vector<std::string> titles() const {
        std::vector<std::string> shown;
        for (const LessonPtr& l : controller->shownLessons())
            shown.push_back(l->title);
        return shown;
    }
    long lists() const { return std::count(service->calls.begin(), service->calls.end(), "list"); }
};

} // namespace

TEST(LessonSelectorWidgetController, ShowsOnlyTheLessonsOfItsPairInTheReplysOrder) {
    Selector s;
    // Only exact matches of the pair stay: the reversed pair, another known language and uppercase
    // ES are dropped, and the reply order of B then A is kept.
    s.service->stored = {lesson("B", "es", "en", "b"), lesson("reversed", "en", "es"), lesson("other", "es", "de"),
                         lesson("A"), lesson("upper", "ES", "en")};
    s.open();
    s.settle();
    EXPECT_EQ(s.titles(), (std::vector<std::string>{"B", "A"}));
    const QVariantList rows = s.controller->lessons();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["title"].toString(), "B");
    EXPECT_EQ(rows[0].toMap()["description"].toString(), "about B");
    EXPECT_TRUE(rows[0].toMap()["stored"].toBool());
    EXPECT_FALSE(rows[1].toMap()["stored"].toBool()) << "a starter lesson cannot be deleted";
}

TEST(LessonSelectorWidgetController, AddOpensTheEditorOrTheUpgradeScreen) {
    struct Case {
        const char* name;
        bool canCreate;
        std::chrono::milliseconds firstLoad;
        std::string listFailure;
        std::string opens;
    };
    // Add opens the editor only when the last load finished and allowed creation; a load still
    // running after 1 ms, or one that failed, leads to the upgrade screen.
    const Case cases[] = {
        {"may create", true, 0ms, "", "editor"},
        {"may not create", false, 0ms, "", "upgrade"},
        {"first load still running", true, 200ms, "", "upgrade"},
        {"first load failed", true, 0ms, "down", "upgrade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Selector s;
        s.service->canCreate = c.canCreate;
        s.service->listFailure = c.listFailure;
        s.service->listDelays = {c.firstLoad};
        s.open();
        s.settle();
        s.controller->onAddLessonClicked();
        s.settle();
        ASSERT_EQ(s.opened, std::vector<std::string>{c.opens});
        if (c.opens == "editor") {
            // The editor gets a new empty lesson for the selector's pair, with no id or version.
            const Lesson& fresh = *s.edited.front();
            EXPECT_FALSE(fresh.id);
            EXPECT_FALSE(fresh.version);
            EXPECT_EQ(fresh.title, "");
            EXPECT_EQ(fresh.learningLang, "es");
            EXPECT_EQ(fresh.knownLang, "en");
            EXPECT_TRUE(fresh.questions.empty());
        }
    }
}

TEST(LessonSelectorWidgetController, ReloadsWhenTheEditorOrGeneratorGoesButNotAfterTheUpgradeScreen) {
    Selector s;
    s.service->stored = {lesson("A", "es", "en", "a")};
    s.open();
    s.settle();
    s.controller->editLesson(0);
    s.settle();
    ASSERT_EQ(s.opened, std::vector<std::string>{"editor"});
    // Edited through the shared pointer without saving; the reload after the close shows the
    // stored title again.
    s.edited.front()->title = "typed but not saved";
    EXPECT_EQ(s.lists(), 1);
    s.closeScreen();
    EXPECT_EQ(s.lists(), 2);
    EXPECT_EQ(s.titles(), std::vector<std::string>{"A"});

    s.controller->generate();
    s.closeScreen();
    EXPECT_EQ(s.lists(), 3);

    // Reloading with creation refused makes Add open the upgrade screen, and that screen brings no
    // further load.
    s.service->canCreate = false;
    s.controller->refresh();
    s.settle();
    s.controller->onAddLessonClicked();
    s.settle();
    EXPECT_EQ(s.opened.back(), "upgrade");
    EXPECT_EQ(s.lists(), 4);
}

TEST(LessonSelectorWidgetController, DeleteAsksAndAlwaysReloadsAfterAConfirmedDelete) {
    struct Case {
        const char* name;
        bool confirm;
        std::optional<std::string> id;
        std::string failure;
        std::vector<std::string> calls;
        std::vector<std::string> shown;
    };
    const std::string question = "confirm Delete Lesson: Are you sure you want to delete this lesson (A)?";
    // A confirmed delete reloads even when the backend fails; a lesson without an id is neither
    // asked about nor sent.
    const Case cases[] = {
        {"confirmed", true, "a", "", {"list", "delete a", "list"}, {question}},
        {"cancelled", false, "a", "", {"list"}, {question}},
        {"a starter lesson, never stored", true, std::nullopt, "", {"list"}, {}},
        {"backend fails", true, "a", "gone", {"list", "delete a", "list"},
         {question, "error Failed to delete Lesson: Exception: gone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Selector s;
        s.service->stored = {lesson("A", "es", "en", c.id)};
        s.service->deleteFailure = c.failure;
        s.dialogs->answers = {c.confirm};
        s.open();
        s.settle();
        s.controller->deleteLesson(0);
        s.settle();
        EXPECT_EQ(s.service->calls, c.calls);
        EXPECT_EQ(s.dialogs->shown, c.shown);
    }
}

TEST(LessonSelectorWidgetController, AFailedLoadKeepsTheListAndTheMayCreateFlag) {
    Selector s;
    s.service->stored = {lesson("A"), lesson("B")};
    s.open();
    s.settle();
    ASSERT_TRUE(s.controller->canCreate());
    QSignalSpy lessonsChanged(s.controller.get(), &LessonSelectorWidgetController::lessonsChanged);
    QSignalSpy canCreateChanged(s.controller.get(), &LessonSelectorWidgetController::canCreateChanged);

    // A failed reload leaves the earlier list and flag, emits no signal, and shows one error
    // dialog.
    s.service->listFailure = "backend down";
    s.service->canCreate = false;
    s.controller->refresh();
    s.settle();

    EXPECT_EQ(s.titles(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(s.controller->canCreate());
    EXPECT_EQ(lessonsChanged.count(), 0);
    EXPECT_EQ(canCreateChanged.count(), 0);
    EXPECT_EQ(s.dialogs->shown, std::vector<std::string>{"error Failed to load Lessons: Exception: backend down"});
}

TEST(LessonSelectorWidgetController, OfTwoOverlappingLoadsTheOneStartedLastIsShown) {
    Selector s;
    s.service->stored = {lesson("old")};
    // The first delay is for the initial load; the two refreshes take 80 ms and 10 ms, so the
    // older one finishes last and must not replace the newer list.
    s.service->listDelays = {0ms, 80ms, 10ms};
    s.open();
    s.settle();
    s.controller->refresh(); // slow: sees "old"
    s.service->stored = {lesson("new")};
    s.controller->refresh(); // fast: sees "new"
    QTest::qWait(40);
    EXPECT_EQ(s.titles(), std::vector<std::string>{"new"});
    QTest::qWait(80);
    EXPECT_EQ(s.titles(), std::vector<std::string>{"new"});
}

TEST(LessonSelectorWidgetController, AnOlderLoadThatFailsLaterSaysNothingOverTheNewerList) {
    Selector s;
    s.service->stored = {lesson("old")};
    s.service->listDelays = {0ms, 80ms, 10ms};
    s.open();
    s.settle();
    s.service->listFailure = "timed out";
    // Its failure lands after the newer list and is dropped without a dialog.
    s.controller->refresh(); // slow, and fails
    QTest::qWait(1);
    s.service->listFailure.clear();
    s.service->stored = {lesson("new")};
    s.controller->refresh();
    QTest::qWait(150);
    EXPECT_EQ(s.titles(), std::vector<std::string>{"new"});
    EXPECT_TRUE(s.dialogs->shown.empty()) << s.dialogs->shown.front();
}

TEST(LessonSelectorWidgetController, SignalsTheMayCreateFlagOnlyWhenItChanges) {
    Selector s;
    s.service->listDelays = {10ms};
    s.open();
    // The spies are attached before the delayed first load ends; across that load and the refresh
    // the flag is signalled once, while the list is signalled after each load.
    QSignalSpy canCreateChanged(s.controller.get(), &LessonSelectorWidgetController::canCreateChanged);
    QSignalSpy lessonsChanged(s.controller.get(), &LessonSelectorWidgetController::lessonsChanged);
    QTest::qWait(30);
    s.controller->refresh();
    s.settle();
    EXPECT_EQ(canCreateChanged.count(), 1);
    EXPECT_EQ(lessonsChanged.count(), 2);
}
