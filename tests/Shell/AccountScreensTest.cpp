/*
 * Tests the controllers of the account screens, the profile page, the change-password page and the
 * upgrade-account widget, against a FakeIdentityService, MemoryPreferences and a recording URL
 * launcher. Some tests call a controller directly and run its tasks with runTask. Others push the
 * controller on a ScreenFrame's navigator under a page name, then find items by objectName and
 * click them, so confirmation and error dialogs are answered the way a user would. The Profile
 * helper records each callback the profile controller fires as a string in actions, and tests
 * compare that list to see what the page handed back.
 */
#include "Shell/ChangePasswordPageController.h"
#include "Shell/ProfilePageController.h"
#include "Shell/UpgradeAccountWidgetController.h"
#include "support/FakeIdentityService.h"
#include "support/MemoryPreferences.h"
#include "support/RunTask.h"
#include "support/ScreenFrame.h"

#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Records each URL it is asked to open, fully encoded, and returns available, so a test can
// pretend there is no mail program.
class RecordingLauncher : public UrlLauncher {
public:
    bool available = true;
    std::vector<QString> opened;
    bool openUrl(const QUrl& url) override {
        opened.push_back(url.toString(QUrl::FullyEncoded));
        return available;
    }
};

struct Profile {
    std::shared_ptr<FakeIdentityService> identity = std::make_shared<FakeIdentityService>();
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    std::vector<std::string> actions;

    // Marks the fake identity signed in before building; the four callbacks append, in order,
    // signedOut, changePassword, upgrade and progress.
    std::unique_ptr<ProfilePageController> make() {
        identity->signedIn = true;
        ProfilePageController::Actions callbacks{[this] { actions.push_back("signedOut"); },
                                                 [this] { actions.push_back("changePassword"); },
                                                 [this] { actions.push_back("upgrade"); },
                                                 [this] { actions.push_back("progress"); }};
        return std::make_unique<ProfilePageController>(identity, prefs, std::make_shared<QuickScreenDialogs>(),
                                                       std::move(callbacks));
    }
};

/// The profile page pushed on a frame, for the actions that ask first.
struct ShownProfile : Profile {
    ScreenFrame frame;
    // A QPointer because the navigator owns the controller after the push; it turns null if the
    // page is destroyed.
    QPointer<ProfilePageController> controller;

    ShownProfile() {
        auto made = make();
        controller = made.get();
        // Ownership moves to the navigator, while controller keeps pointing at the same object.
        frame.navigator.push({QStringLiteral("ProfilePage"), std::move(made)});
    }

    // Clicks a dialog button by objectName; a failed ASSERT here returns only from this helper,
    // not from the calling test.
    void answer(const char* button) {
        QQuickItem* found = frame.shown(button);
        ASSERT_NE(found, nullptr) << button;
        frame.click(found);
    }
};

} // namespace

TEST(ProfilePageController, ShowsNothingBeforeTheStatusIsRead) {
    Profile profile;
    const auto controller = profile.make();
    // The fake is signed in, but until getUserStatus runs the controller reports no sign-in and
    // empty fields.
    EXPECT_FALSE(controller->signedIn());
    EXPECT_EQ(controller->userName(), "");
    EXPECT_EQ(controller->userId(), "");
    EXPECT_EQ(controller->email(), "");
}

TEST(ProfilePageController, ReadsWhoIsSignedIn) {
    Profile profile;
    const auto controller = profile.make();
    QSignalSpy status(controller.get(), &ProfilePageController::statusChanged);
    runTask(controller->getUserStatus());
    EXPECT_TRUE(controller->signedIn());
    // The fake gives sub-1 for both the user name and the user id.
    EXPECT_EQ(controller->userName(), "sub-1");
    EXPECT_EQ(controller->userId(), "sub-1");
    EXPECT_EQ(controller->email(), "ada@example.com");
    EXPECT_EQ(status.count(), 1);
}

TEST(ProfilePageController, AStatusThatCannotBeFetchedKeepsTheUserSignedInAndSaysSo) {
    struct Case {
        const char* failing;
        bool readBefore;
        QString userName;
    };
    // The fake fails isSignedIn or currentUser before any read, or currentUser after one
    // successful read; only the last case keeps the name from that earlier read.
    const Case cases[] = {
        {"isSignedIn", false, ""}, {"currentUser", false, ""}, {"currentUser", true, "sub-1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + (c.readBefore ? " after a read" : ""));
        Profile profile;
        const auto controller = profile.make();
        if (c.readBefore)
            runTask(controller->getUserStatus());
        // The failure is injected after the optional first read, so that read succeeds.
        profile.identity->failures[c.failing] = FakeIdentityService::unreachable();
        QSignalSpy status(controller.get(), &ProfilePageController::statusChanged);
        runTask(controller->getUserStatus());
        // A failed fetch still counts as signed in, emits statusChanged once and puts the error in
        // statusProblem.
        EXPECT_TRUE(controller->signedIn());
        EXPECT_EQ(controller->userName(), c.userName);
        EXPECT_EQ(controller->statusProblem(), "The account's status could not be fetched: No connection to the "
                                               "sign-in service (InitiateAuth): Connection refused");
        EXPECT_EQ(status.count(), 1);

        // With the failures cleared, the next read brings back the name and empties statusProblem.
        profile.identity->failures.clear();
        runTask(controller->getUserStatus());
        EXPECT_EQ(controller->userName(), "sub-1");
        EXPECT_EQ(controller->statusProblem(), "");
    }
}

TEST(ProfilePageController, ReadsTheStatusOnceShown) {
    ShownProfile shown;
    // The test makes no call itself: showing the page starts the read, and qWaitFor polls until
    // the email arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.controller->email() == "ada@example.com"; }));
}

TEST(ProfilePageController, ARefusedSessionIsNotSignedIn) {
    Profile profile;
    const auto controller = profile.make();
    runTask(controller->getUserStatus());
    // A later read with the fake signed out clears the name and email and reports no problem.
    profile.identity->signedIn = false;
    runTask(controller->getUserStatus());
    EXPECT_FALSE(controller->signedIn());
    EXPECT_EQ(controller->userName(), "");
    EXPECT_EQ(controller->email(), "");
    EXPECT_EQ(controller->statusProblem(), "");
}

TEST(ProfilePageController, SigningOutHandsBackToTheSignIn) {
    Profile profile;
    const auto controller = profile.make();
    controller->signOut();
    // signOut completes asynchronously, so the test waits for the callback before checking.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !profile.actions.empty(); }));
    EXPECT_EQ(profile.actions, std::vector<std::string>{"signedOut"});
    EXPECT_FALSE(profile.identity->signedIn);
}

TEST(ProfilePageController, ClearsOnlyThisDevicesPreferencesAfterYes) {
    // Runs once answering No and once answering Yes, each time on a freshly shown profile.
    for (const char* button : {"cancelButton", "yesButton"}) {
        SCOPED_TRACE(button);
        ShownProfile shown;
        // Five strings and one number are stored; after Yes only "other" remains and the number is
        // gone, and after No all six remain.
        shown.prefs->strings = {{"learningLang", "de"},
                                {"knownLang", "pl"},
                                {"ttsVoice-de", "Anna"},
                                {"listenOnlyWhileISpeak", "false"},
                                {"other", "x"}};
        shown.prefs->numbers = {{"ttsSpeed", 0.5}};
        shown.controller->clearLocalData();
        QQuickItem* no = shown.frame.shown("cancelButton");
        ASSERT_NE(no, nullptr);
        EXPECT_EQ(no->property("text").toString(), "No");
        shown.answer(button);
        const bool yes = std::string(button) == "yesButton";
        if (yes)
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.controller->notice().isEmpty(); }));
        else
            QTest::qWait(300);
        EXPECT_EQ(shown.prefs->strings.size(), yes ? 1u : 5u);
        EXPECT_EQ(shown.prefs->numbers.empty(), yes);
        EXPECT_EQ(shown.controller->notice(),
                  yes ? "Cleared on this device: the learning and known languages, the voices, the speech speed "
                        "and when to listen."
                      : "");
        // Neither answer fires a callback, so the user stays signed in.
        EXPECT_TRUE(shown.actions.empty()) << "the sign-in stays";
    }
}

TEST(ProfilePageController, DeletesTheAccountOnlyWhenConfirmed) {
    ShownProfile shown;
    // The status is read first so the confirmation message can name the account's email.
    runTask(shown.controller->getUserStatus());
    shown.controller->deleteAccount();
    shown.answer("cancelButton");
    // After Cancel, the wait gives an unwanted deletion time to happen before the check.
    QTest::qWait(300);
    EXPECT_FALSE(shown.identity->deleted);

    shown.controller->deleteAccount();
    QQuickItem* message = shown.frame.shown("message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(),
              "The account ada@example.com will be deleted with everything kept for it on the server: your lessons, "
              "your progress and your lesson generations. This cannot be undone.");
    shown.answer("yesButton");
    // A confirmed deletion finishes by firing the signedOut callback.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.actions.empty(); }));
    EXPECT_TRUE(shown.identity->deleted);
    EXPECT_EQ(shown.actions, std::vector<std::string>{"signedOut"});
}

TEST(ProfilePageController, AFailedDeletionIsReportedAndKeepsTheSignIn) {
    ShownProfile shown;
    // With deleteUser failing, the error dialog offers a Close button and shows the failure
    // prefixed with "Exception: ".
    shown.identity->failures["deleteUser"] = FakeIdentityService::unreachable();
    shown.controller->deleteAccount();
    shown.answer("yesButton");
    QQuickItem* close = shown.frame.shown("closeButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(shown.frame.item("message")->property("text").toString(),
              "Exception: No connection to the sign-in service (InitiateAuth): Connection refused");
    shown.frame.click(close);
    EXPECT_TRUE(shown.actions.empty());
    // After the failure the controller is no longer busy, and no callback has fired.
    EXPECT_FALSE(shown.controller->busy());
}

TEST(ChangePasswordPageController, ChangesThePasswordOrSaysWhyNot) {
    struct Case {
        const char* name;
        QString oldPassword;
        QString newPassword;
        QString error;
    };
    // The fake's starting password is Secret#123, so only the last case changes it, to Newer#456.
    const Case cases[] = {
        {"no current password", "", "Newer#456", "Enter your current password."},
        {"weak new password", "Secret#123", "newer", "The password needs at least 8 characters."},
        {"wrong current password", "Wrong#123", "Newer#456", "Incorrect username or password."},
        {"changed", "Secret#123", "Newer#456", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto identity = std::make_shared<FakeIdentityService>();
        ChangePasswordPageController controller(identity, PasswordRules{});
        QSignalSpy changed(&controller, &ChangePasswordPageController::changedChanged);
        QSignalSpy succeeded(&controller, &ChangePasswordPageController::changeSucceeded);
        controller.change(c.oldPassword, c.newPassword);
        // change runs asynchronously, so the test waits until busy drops.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.busy(); }));
        EXPECT_EQ(controller.errorText(), c.error);
        EXPECT_EQ(controller.changed(), c.error.isEmpty());
        // changedChanged and changeSucceeded each fire once, and only on success.
        EXPECT_EQ(changed.count(), c.error.isEmpty() ? 1 : 0);
        EXPECT_EQ(succeeded.count(), c.error.isEmpty() ? 1 : 0);
        EXPECT_EQ(identity->password, c.error.isEmpty() ? "Newer#456" : "Secret#123");
    }
}

TEST(ChangePasswordPageController, TheFieldsAreEmptiedOnlyAfterASuccessfulChange) {
    auto identity = std::make_shared<FakeIdentityService>();
    ScreenFrame frame;
    auto made = std::make_unique<ChangePasswordPageController>(identity, PasswordRules{});
    QPointer<ChangePasswordPageController> controller = made.get();
    frame.navigator.push({QStringLiteral("ChangePasswordPage"), std::move(made)});
    QQuickItem* oldField = frame.shown("oldPasswordField");
    QQuickItem* newField = frame.shown("newPasswordField");
    ASSERT_NE(oldField, nullptr);
    ASSERT_NE(newField, nullptr);
    // Clicks the page's button and waits for the change to finish; an ASSERT failure inside the
    // lambda returns only from the lambda.
    const auto press = [&] {
        frame.click(frame.shown("changePasswordButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->busy(); }));
    };

    oldField->setProperty("text", QStringLiteral("Wrong#123"));
    newField->setProperty("text", QStringLiteral("Newer#456"));
    press();
    EXPECT_EQ(controller->errorText(), "Incorrect username or password.");
    EXPECT_EQ(oldField->property("text").toString(), "Wrong#123") << "a failure keeps what was typed";
    EXPECT_EQ(newField->property("text").toString(), "Newer#456");

    oldField->setProperty("text", QStringLiteral("Secret#123"));
    press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->changed(); }));
    EXPECT_EQ(oldField->property("text").toString(), "");
    EXPECT_EQ(newField->property("text").toString(), "");

    // A third press with the emptied fields fails on the missing current password and clears
    // changed; the identity service is called only twice, for the wrong and then the correct
    // attempt.
    press();
    EXPECT_EQ(controller->errorText(), "Enter your current password.");
    EXPECT_FALSE(controller->changed());
    EXPECT_EQ(identity->password, "Newer#456");
    EXPECT_EQ(std::count(identity->calls.begin(), identity->calls.end(), "changePassword"), 2);
}

TEST(UpgradeAccountWidgetController, TheMailHasEncodedSubjectAndBody) {
    auto launcher = std::make_shared<RecordingLauncher>();
    UpgradeAccountWidgetController controller("accounts@orvalo.app", launcher, std::make_shared<QuickScreenDialogs>());
    EXPECT_EQ(controller.requestText(), "Please ask to upgrade account via email to accounts@orvalo.app");
    EXPECT_EQ(controller.mailtoUrl().toString(QUrl::FullyEncoded),
              "mailto:accounts@orvalo.app?subject=Upgread+account+request&body=Kindly+please+upgrade+my+account.");
    controller.prepareEmail();
    // prepareEmail opens exactly that URL, once.
    EXPECT_EQ(launcher->opened, std::vector<QString>{controller.mailtoUrl().toString(QUrl::FullyEncoded)});
}

TEST(UpgradeAccountWidgetController, WithoutAMailProgramOneErrorReportAndTheScreenStays) {
    ScreenFrame frame;
    auto launcher = std::make_shared<RecordingLauncher>();
    launcher->available = false;
    auto made = std::make_unique<UpgradeAccountWidgetController>("accounts@orvalo.app", launcher,
                                                                 std::make_shared<QuickScreenDialogs>());
    QPointer<UpgradeAccountWidgetController> controller = made.get();
    // A page is pushed first so the widget sits on top at depth 2; the test checks that the
    // failure does not pop it.
    frame.navigator.push({QStringLiteral("ChangePasswordPage"),
                          std::make_unique<ChangePasswordPageController>(std::make_shared<FakeIdentityService>(),
                                                                         PasswordRules{})});
    frame.navigator.push({QStringLiteral("UpgradeAccountWidget"), std::move(made)});
    frame.click(frame.shown("goToEmailButton"));
    QQuickItem* close = frame.shown("closeButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(frame.item("message")->property("text").toString(), "Error opening email app.");
    frame.click(close);
    // Lets pending events run before the depth and the controller are checked.
    ScreenFrame::settle();
    EXPECT_EQ(launcher->opened.size(), 1u);
    EXPECT_EQ(frame.navigator.depth(), 2);
    // A non-null QPointer shows the widget's controller was not destroyed.
    EXPECT_FALSE(controller.isNull());
}
