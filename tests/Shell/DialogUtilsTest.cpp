/*
 * Tests the coroutine dialogs showConfirmationDialog and showErrorDialog on a QuickScreen test
 * window. confirm and report start a dialog task without awaiting it and write its outcome through
 * a pointer when it ends, so a test can act on the open dialog and then poll with QTest::qWaitFor.
 * Each Closing pairs a name with one way of ending a dialog, so a table of closings runs through
 * one shared test body. The last test requires the placing item to come from a QML engine.
 */
#include "Shell/dialog_utils.h"
#include "Support/Exception.h"
#include "support/QuickScreen.h"
#include "support/RunTask.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace orvalo;
using orvalo::test::QuickScreen;
using orvalo::test::runTask;

namespace {

// The caller does not await this task: it runs until the dialog is shown, and answer stays empty
// until a closing resumes it.
QCoro::Task<> confirm(std::optional<bool>* answer, QQuickItem* place, QString message, QString title) {
    auto showing = showConfirmationDialog(place, std::move(message), std::move(title));
    *answer = co_await showing;
}

// closed becomes true only after the error dialog's task has finished, however the dialog was
// closed.
QCoro::Task<> report(bool* closed, QQuickItem* place, QString title, QString message) {
    auto showing = showErrorDialog(place, std::move(title), std::move(message));
    co_await showing;
    *closed = true;
}

QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }

// Depth-first search; an item matches only if it is visible itself, but the children of a hidden
// item are still searched.
bool showsText(QQuickItem* root, const QString& text) {
    if (root->isVisible() && root->property("text").toString() == text)
        return true;
    for (QQuickItem* child : root->childItems()) {
        if (showsText(child, text))
            return true;
    }
    return false;
}

/// One way to close a dialog: a button, a key, a click beside it or the screen going away.
struct Closing {
    const char* name;
    std::function<void(QuickScreen&)> close;
};

const Closing kYes{"Yes", [](QuickScreen& screen) { screen.click(screen.item("yesButton")); }};
const Closing kCancel{"Cancel", [](QuickScreen& screen) { screen.click(screen.item("cancelButton")); }};
const Closing kClose{"Close", [](QuickScreen& screen) { screen.click(screen.item("closeButton")); }};
const Closing kEscape{"Escape", [](QuickScreen& screen) { QTest::keyClick(&screen.window, Qt::Key_Escape); }};
const Closing kBeside{"a click beside it",
                      [](QuickScreen& screen) { QTest::mouseClick(&screen.window, Qt::LeftButton, {}, QPoint(5, 5)); }};
// Destroys the item the dialog was placed on.
const Closing kScreenGone{"the screen going away", [](QuickScreen& screen) { screen.place.reset(); }};

} // namespace

TEST(ConfirmationDialog, ShowsMessageTitleAndCancelBeforeYes) {
    QuickScreen screen;
    std::optional<bool> answer;
    confirm(&answer, screen.place.get(), "Local data will be cleared.", "Are you sure?");
    QQuickItem* yes = screen.shown("yesButton");
    ASSERT_NE(yes, nullptr);
    QQuickItem* cancel = screen.item("cancelButton");
    EXPECT_EQ(textOf(yes), "Yes");
    EXPECT_EQ(textOf(cancel), "Cancel");
    // Cancel must sit to the left of Yes in scene coordinates.
    EXPECT_LT(cancel->mapToScene({}).x(), yes->mapToScene({}).x());
    EXPECT_EQ(textOf(screen.item("message")), "Local data will be cleared.");
    EXPECT_TRUE(showsText(screen.window.contentItem(), "Are you sure?")) << "the title";
    EXPECT_FALSE(answer.has_value());
}

TEST(ConfirmationDialog, AnswersTrueOnlyForYes) {
    // Only Yes answers true; every other closing, including destroying the place, still completes
    // the task with false.
    for (const auto& [closing, expected] : {std::pair{kYes, true}, {kCancel, false}, {kEscape, false},
                                            {kBeside, false}, {kScreenGone, false}}) {
        SCOPED_TRACE(closing.name);
        QuickScreen screen;
        std::optional<bool> answer;
        confirm(&answer, screen.place.get(), "", "Delete?");
        ASSERT_NE(screen.shown("yesButton"), nullptr) << "an empty message still opens the dialog";
        closing.close(screen);
        ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }));
        EXPECT_EQ(*answer, expected);
        // After the screen goes away place is null, so the check runs only when it remains: a
        // click beside the dialog must not reach the screenArea under it.
        if (screen.place) {
            EXPECT_EQ(screen.item("screenArea")->property("clicks").toInt(), 0) << "the screen got no click";
        }
    }
}

TEST(ErrorDialog, ShowsTheFailureAndEndsHoweverItCloses) {
    // Each closing, including the screen going away, must let the error dialog's task finish.
    for (const Closing& closing : {kClose, kEscape, kBeside, kScreenGone}) {
        SCOPED_TRACE(closing.name);
        QuickScreen screen;
        bool closed = false;
        report(&closed, screen.place.get(), "Error", "Exception: the server is down");
        QQuickItem* close = screen.shown("closeButton");
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(textOf(close), "Close");
        EXPECT_EQ(textOf(screen.item("message")), "Exception: the server is down");
        closing.close(screen);
        EXPECT_TRUE(QTest::qWaitFor([&closed] { return closed; }));
    }
}

TEST(DialogUtils, NeedAScreenMadeByAQmlEngine) {
    QQuickItem bare;
    // An item not made by a QML engine and a null item both make the calls throw Exception instead
    // of showing a dialog.
    EXPECT_THROW(runTask(showConfirmationDialog(&bare, "message", "title")), Exception);
    EXPECT_THROW(runTask(showErrorDialog(nullptr, "title", "message")), Exception);
}
