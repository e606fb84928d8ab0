#include "Shell/Navigator.h"
#include "Shell/PlaceholderScreenController.h"
#include "Support/Exception.h"
#include "support/ScreenFrame.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::findItem;

namespace {

struct Frame : orvalo::test::ScreenFrame {
    static Screen placeholder(const QString& title) {
        return {QStringLiteral("PlaceholderScreen"), std::make_unique<PlaceholderScreenController>(title, "")};
    }
};

} // namespace

TEST(Navigator, APushedControllerLivesAsLongAsItsScreen) {
    Frame frame;
    QSignalSpy depth(&frame.navigator, &Navigator::depthChanged);
    frame.navigator.push(Frame::placeholder("Home"));
    auto screen = Frame::placeholder("Student mode");
    QPointer<QObject> controller = screen.controller.get();
    QQuickItem* view = frame.navigator.push(std::move(screen));

    EXPECT_EQ(frame.navigator.depth(), 2);
    EXPECT_EQ(depth.count(), 2);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Navigator::viewOf(controller), view);
    EXPECT_EQ(view->property("controller").value<QObject*>(), controller.get());

    frame.navigator.pop();
    Frame::settle();
    EXPECT_EQ(frame.navigator.depth(), 1);
    EXPECT_TRUE(controller.isNull()) << "popping the screen destroys its controller";
}

TEST(Navigator, TheBottomScreenStays) {
    Frame frame;
    frame.navigator.push(Frame::placeholder("Home"));
    frame.navigator.pop();
    Frame::settle();
    EXPECT_EQ(frame.navigator.depth(), 1);
}

TEST(Navigator, PushAndWaitEndsWhenTheScreenIsPopped) {
    Frame frame;
    frame.navigator.push(Frame::placeholder("Home"));
    bool ended = false;
    [](Navigator& navigator, bool* ended) -> QCoro::Task<> {
        auto waiting = navigator.pushAndWait(Frame::placeholder("Editor"));
        co_await waiting;
        *ended = true;
    }(frame.navigator, &ended);
    Frame::settle();
    EXPECT_FALSE(ended);
    QQuickItem* back = findItem(frame.window.contentItem(), "backButton");
    ASSERT_NE(back, nullptr);
    // The screen's own Back button pops it.
    QMetaObject::invokeMethod(back, "clicked");
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }));
    EXPECT_EQ(frame.navigator.depth(), 1);
}

TEST(Navigator, RoutesMakeTheirScreenWhenOpened) {
    Frame frame;
    int made = 0;
    frame.navigator.addRoute("/", [&made] {
        ++made;
        return Frame::placeholder("Home");
    });
    frame.navigator.addRoute("/profile", [] { return Frame::placeholder("Profile"); });
    EXPECT_EQ(made, 0);
    frame.navigator.resetTo("/");
    frame.navigator.openRoute("/profile");
    frame.navigator.openRoute("/profile");
    EXPECT_EQ(frame.navigator.depth(), 3);
    frame.navigator.resetTo("/");
    EXPECT_EQ(frame.navigator.depth(), 1);
    EXPECT_EQ(made, 2);
    EXPECT_THROW(frame.navigator.openRoute("/nowhere"), Exception);
}

TEST(Navigator, AScreenThatCannotBeShownIsAnError) {
    Navigator detached;
    EXPECT_THROW(detached.push(Frame::placeholder("Home")), Exception);

    Frame frame;
    auto missing = Frame::placeholder("Nothing");
    missing.view = QStringLiteral("NoSuchView");
    QPointer<QObject> controller = missing.controller.get();
    EXPECT_THROW(frame.navigator.push(std::move(missing)), Exception);
    EXPECT_TRUE(controller.isNull()) << "the controller is not leaked";
    EXPECT_EQ(frame.navigator.depth(), 0);
}
