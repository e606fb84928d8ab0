/*
 * Exercises the Navigator stack inside a ScreenFrame: pushing a screen builds its named view,
 * gives that view its controller, and keeps the controller alive until the screen leaves the
 * stack. Tests cover closing only from the top, the onShown hook that fires once the view exists
 * and lets the screen's dialogs open over it, coroutines that wait for a pushed screen to go,
 * replacement, routes built from factories on demand, and the errors raised when a screen cannot
 * be shown. Each close is followed by Frame::settle before depth or controller lifetime is
 * checked.
 */
#include "Shell/Navigator.h"
#include "Support/Exception.h"
#include "support/RunTask.h"
#include "support/ScreenFrame.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

using Frame = orvalo::test::ScreenFrame;
using orvalo::test::findItem;

} // namespace

TEST(Navigator, APushedControllerLivesAsLongAsItsScreen) {
    Frame frame;
    QSignalSpy depth(&frame.navigator, &Navigator::depthChanged);
    frame.navigator.push(Frame::plainScreen("Home"));
    auto screen = Frame::plainScreen("Student mode");
    // The QPointer becomes null once the navigator destroys the controller, which the last check
    // relies on.
    QPointer<ScreenController> controller = screen.controller.get();
    QQuickItem* view = frame.navigator.push(std::move(screen));

    EXPECT_EQ(frame.navigator.depth(), 2);
    // One depthChanged signal per push.
    EXPECT_EQ(depth.count(), 2);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Navigator::viewOf(controller), view);
    EXPECT_EQ(view->property("controller").value<QObject*>(), controller.get());

    controller->close();
    Frame::settle();
    EXPECT_EQ(frame.navigator.depth(), 1);
    EXPECT_TRUE(controller.isNull()) << "popping the screen destroys its controller";
}

TEST(Navigator, AScreenClosesOnlyFromTheTopAndTheBottomOneStays) {
    Frame frame;
    auto home = Frame::plainScreen("Home");
    QPointer<ScreenController> homeController = home.controller.get();
    frame.navigator.push(std::move(home));
    auto editor = Frame::plainScreen("Editor");
    QPointer<ScreenController> editorController = editor.controller.get();
    frame.navigator.push(std::move(editor));
    Frame::settle();

    // Home lies under the editor, so its close is ignored.
    homeController->close();
    Frame::settle();
    EXPECT_EQ(frame.navigator.depth(), 2) << "a screen under another one stays";
    editorController->close();
    Frame::settle();
    EXPECT_EQ(frame.navigator.depth(), 1);
    // With one screen left, its close leaves both the screen and its controller in place.
    homeController->close();
    Frame::settle();
    EXPECT_EQ(frame.navigator.depth(), 1);
    EXPECT_FALSE(homeController.isNull());
}

namespace {

// Records what the screen could do when the navigator said it is shown.
class RecordingScreen : public UpgradeAccountWidgetController {
public:
    // Hands the dialogs to the base class so report can use the very same dialogs object the
    // screen shows through.
    RecordingScreen(std::shared_ptr<ScreenDialogs> dialogs)
        : UpgradeAccountWidgetController(QStringLiteral("Recorded"), nullptr, std::move(dialogs)) {}
    int shownTimes = 0;
    QQuickItem* viewWhenShown = nullptr;

protected:
    // Counts calls and captures viewOf at that moment, to prove the view already exists when
    // onShown runs.
    void onShown() override {
        ++shownTimes;
        viewWhenShown = Navigator::viewOf(this);
    }
};

// Depth-first walk of the item tree, true at the first visible item whose text property equals
// text.
bool showsText(QQuickItem* root, const QString& text) {
    if (root->isVisible() && root->property("text").toString() == text)
        return true;
    for (QQuickItem* child : root->childItems())
        if (showsText(child, text))
            return true;
    return false;
}

// Shows an error through the given dialogs and sets closed only after the dialog has been
// dismissed.
QCoro::Task<> report(std::shared_ptr<ScreenDialogs> dialogs, bool* closed) {
    auto showing = dialogs->showError(QStringLiteral("Problem"), QStringLiteral("Something went wrong"));
    co_await showing;
    *closed = true;
}

} // namespace

TEST(Navigator, AScreenIsShownOnceItsViewExistsAndItsDialogsOpenOverThatView) {
    Frame frame;
    const auto dialogs = std::make_shared<QuickScreenDialogs>();
    auto made = std::make_unique<RecordingScreen>(dialogs);
    RecordingScreen* screen = made.get();
    bool closed = false;
    // Before any screen is shown the dialogs have no view to open over, so running the task
    // throws.
    EXPECT_THROW(orvalo::test::runTask(report(dialogs, &closed)), Exception) << "no dialog before the screen is shown";
    EXPECT_EQ(screen->shownTimes, 0);

    QQuickItem* view = frame.navigator.push({QStringLiteral("UpgradeAccountWidget"), std::move(made)});
    EXPECT_EQ(screen->shownTimes, 1);
    EXPECT_EQ(screen->viewWhenShown, view);
    // The task is not awaited: it runs up to its co_await now and finishes when the close button
    // is clicked.
    report(dialogs, &closed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsText(frame.window.contentItem(), "Something went wrong"); }));
    frame.click(frame.shown("closeButton"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }));
}

TEST(Navigator, PushAndWaitEndsWhenTheScreenIsPopped) {
    Frame frame;
    frame.navigator.push(Frame::plainScreen("Home"));
    bool ended = false;
    // The coroutine stays suspended after this statement, so ended flips only once the Editor
    // screen is popped.
    [](Navigator& navigator, bool* ended) -> QCoro::Task<> {
        auto waiting = navigator.pushAndWait(Frame::plainScreen("Editor"));
        co_await waiting;
        *ended = true;
    }(frame.navigator, &ended);
    Frame::settle();
    EXPECT_FALSE(ended);
    // Back is looked up inside the stack's current item, which is the Editor view.
    QQuickItem* back = findItem(frame.stack->property("currentItem").value<QQuickItem*>(), "backButton");
    ASSERT_NE(back, nullptr);
    // The screen's own Back button closes it.
    QMetaObject::invokeMethod(back, "clicked");
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }));
    EXPECT_EQ(frame.navigator.depth(), 1);
}

TEST(Navigator, AReplacedScreenGoesAndItsWaiterEnds) {
    Frame frame;
    frame.navigator.push(Frame::plainScreen("Selector"));
    bool ended = false;
    auto status = Frame::plainScreen("Status");
    QPointer<QObject> statusController = status.controller.get();
    // The Status screen is moved into the coroutine and pushed there, leaving only its controller
    // pointer to watch.
    [](Navigator& navigator, Screen screen, bool* ended) -> QCoro::Task<> {
        auto waiting = navigator.pushAndWait(std::move(screen));
        co_await waiting;
        *ended = true;
    }(frame.navigator, std::move(status), &ended);
    Frame::settle();

    auto editor = Frame::plainScreen("Editor");
    QPointer<ScreenController> editorController = editor.controller.get();
    // replace swaps the top screen: the Status controller is destroyed and its waiter ends, while
    // depth stays at two.
    QQuickItem* view = frame.navigator.replace(std::move(editor));
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; })) << "the replaced screen counts as closed";
    EXPECT_TRUE(statusController.isNull());
    EXPECT_EQ(frame.navigator.depth(), 2);
    EXPECT_EQ(Navigator::viewOf(editorController), view);

    editorController->close();
    Frame::settle();
    EXPECT_EQ(frame.navigator.depth(), 1) << "closing the editor shows the screen below the replaced one";
}

TEST(Navigator, RoutesMakeTheirScreenWhenOpened) {
    Frame frame;
    int made = 0;
    frame.navigator.addRoute("/", [&made] {
        ++made;
        return Frame::plainScreen("Home");
    });
    frame.navigator.addRoute("/profile", [] { return Frame::plainScreen("Profile"); });
    EXPECT_EQ(made, 0);
    // resetTo builds Home (made 1) and each openRoute pushes a new Profile, giving depth 3;
    // resetting again builds Home anew, so made ends at 2.
    frame.navigator.resetTo("/");
    frame.navigator.openRoute("/profile");
    frame.navigator.openRoute("/profile");
    EXPECT_EQ(frame.navigator.depth(), 3);
    frame.navigator.resetTo("/");
    EXPECT_EQ(frame.navigator.depth(), 1);
    EXPECT_EQ(made, 2);
    // An unregistered path throws.
    EXPECT_THROW(frame.navigator.openRoute("/nowhere"), Exception);
}

TEST(Navigator, AScreenThatCannotBeShownIsAnError) {
    // A Navigator with no frame has nowhere to put a view, so push throws.
    Navigator detached;
    EXPECT_THROW(detached.push(Frame::plainScreen("Home")), Exception);

    Frame frame;
    auto missing = Frame::plainScreen("Nothing");
    // The view name is unknown, so the push throws, the controller is destroyed with the screen
    // and nothing is left on the stack.
    missing.view = QStringLiteral("NoSuchView");
    QPointer<QObject> controller = missing.controller.get();
    EXPECT_THROW(frame.navigator.push(std::move(missing)), Exception);
    EXPECT_TRUE(controller.isNull()) << "the controller is not leaked";
    EXPECT_EQ(frame.navigator.depth(), 0);
}
