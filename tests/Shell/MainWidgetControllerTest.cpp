/*
 * Tests MainWidgetController, which is built from two factories: a coroutine that makes
 * AppServices, and a fallback that takes a failure reason. When the first throws, the controller
 * still configures, using services from the fallback and showing the reason. Main holds the fakes
 * (identity service, secret store, folders, REST client) and a ScreenFrame whose stack the
 * controller's navigator is attached to before start runs. Tests drive SignInController steps,
 * wait with qWaitFor, then check the navigator depth, notices and sign-in state. One test starts
 * the real server program.
 */
#include "LessonModel/JsonText.h"
#include "Shell/DesktopServices.h"
#include "Shell/MainWidgetController.h"
#include "Shell/UnconfiguredIdentity.h"
#include "Support/Exception.h"
#include "support/FakeIdentityService.h"
#include "support/MemoryPreferences.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"
#include "support/ScreenFrame.h"
#include "support/SpeechFakes.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using Step = SignInController::Step;

namespace {

// Reports that its secrets last for this run only, which the controller turns into a notice.
class ForgetfulSecretStore : public MemorySecretStore {
public:
    bool keepsForThisRunOnly() const override { return true; }
};

struct Main {
    // A fake whose signedIn flag, calls list and failures tests set and read.
    std::shared_ptr<FakeIdentityService> identity = std::make_shared<FakeIdentityService>();
    std::shared_ptr<SecretStore> secrets = std::make_shared<MemorySecretStore>();
    bool configurationFails = false;
    std::shared_ptr<const AppFolders> folders;
    std::shared_ptr<RestClient> rest;
    ScreenFrame frame;
    std::unique_ptr<MainWidgetController> controller;

    // Builds a fresh AppServices on each call from the shared fields, with new preferences and
    // version objects; assetsUrl is fixed so the onboarding image URL can be compared exactly.
    AppServices services() const {
        AppServices made;
        made.secrets = secrets;
        made.identity = identity;
        made.preferences = std::make_shared<MemoryPreferences>();
        made.version = std::make_shared<BuildAppVersion>();
        made.assetsUrl = QUrl("file:///opt/orvalo/");
        made.systemLocale = "de_DE";
        made.folders = folders;
        made.rest = rest;
        return made;
    }

    // Attaches the navigator to the frame's stack, then runs start to completion.
    void start() {
        controller = std::make_unique<MainWidgetController>(
            [this]() -> QCoro::Task<AppServices> {
                // Thrown inside the coroutine, so the failure reaches start as the task's
                // exception.
                if (configurationFails)
                    throw Exception("Configuration lacks auth");
                co_return services();
            },
            [this](const std::string& reason) {
                AppServices made = services();
                // The fallback changes only the identity, replacing it with one that reports the
                // reason.
                made.identity = std::make_shared<UnconfiguredIdentity>(reason);
                return made;
            });
        controller->navigator()->attach(frame.stack.get());
        runTask(controller->start());
    }
};

} // namespace

TEST(MainWidgetController, ConfiguresThenShowsTheWrapperFromTheOnboarding) {
    Main main;
    main.controller = std::make_unique<MainWidgetController>(
        [&main]() -> QCoro::Task<AppServices> { co_return main.services(); },
        [&main](const std::string&) { return main.services(); });
    // Until start finishes, the controller is not configured and has no sign-in controller.
    EXPECT_FALSE(main.controller->configured());
    EXPECT_EQ(main.controller->signIn(), nullptr);
    QSignalSpy configured(main.controller.get(), &MainWidgetController::configuredChanged);
    main.controller->navigator()->attach(main.frame.stack.get());
    runTask(main.controller->start());
    EXPECT_TRUE(main.controller->configured());
    // configuredChanged fires exactly once; the onboarding image is assets/images/icon1024.png
    // under assetsUrl.
    EXPECT_EQ(configured.count(), 1);
    EXPECT_EQ(main.controller->signIn()->step(), Step::Onboarding);
    EXPECT_EQ(main.controller->onboardingImage(), QUrl("file:///opt/orvalo/assets/images/icon1024.png"));
    EXPECT_EQ(main.controller->navigator()->depth(), 0) << "no screen before sign-in";
}

TEST(MainWidgetController, AConfigurationFailureStillReachesTheMainFrame) {
    Main main;
    main.configurationFails = true;
    main.start();
    // Even a failed configuration counts as configured; the notice and the later sign-in error
    // both carry the reason.
    EXPECT_TRUE(main.controller->configured());
    EXPECT_EQ(main.controller->notice(), "Sign-in is not available: Configuration lacks auth");
    SignInController* signIn = main.controller->signIn();
    ASSERT_EQ(signIn->step(), Step::Onboarding);
    signIn->showSignIn();
    signIn->signIn("ada@example.com", "Secret#123");
    // Sign-in runs asynchronously, so the test waits until busy clears before reading the error.
    ASSERT_TRUE(QTest::qWaitFor([signIn] { return !signIn->busy(); }));
    EXPECT_EQ(signIn->errorText(), "Sign-in is not available: Configuration lacks auth");
}

TEST(MainWidgetController, SigningInShowsModeSelectionAndSigningOutEmptiesTheStack) {
    Main main;
    main.start();
    SignInController* signIn = main.controller->signIn();
    signIn->showSignIn();
    signIn->signIn("ada@example.com", "Secret#123");
    ASSERT_TRUE(QTest::qWaitFor([signIn] { return signIn->step() == Step::SignedIn; }));
    // Signing in pushes one screen, the mode selection with its studentModeButton.
    EXPECT_EQ(main.controller->navigator()->depth(), 1);
    EXPECT_NE(main.frame.item("studentModeButton"), nullptr);
    EXPECT_EQ(main.controller->notice(), "");

    main.controller->navigator()->openRoute("/profile");
    EXPECT_EQ(main.controller->navigator()->depth(), 2);
    // Signing out from the profile screen returns to onboarding with an empty stack and signs the
    // fake out.
    main.frame.click(main.frame.shown("signOutButton"));
    ASSERT_TRUE(QTest::qWaitFor([signIn] { return signIn->step() == Step::Onboarding; }));
    EXPECT_EQ(main.controller->navigator()->depth(), 0);
    EXPECT_FALSE(main.identity->signedIn);
}

// Every screen opened while an account is signed in records into, and reads,
// the same history; the next sign-in starts from the account's own.
TEST(MainWidgetController, TheSignedInAccountKeepsOnePracticeHistoryUntilItSignsOut) {
    Main main;
    main.folders = std::make_shared<TempFolders>();
    QNetworkAccessManager network;
    main.rest = std::make_shared<RestClient>(QUrl("http://127.0.0.1:9/ov-main"), "eu-west-1", main.identity, network);
    main.start();
    // Before sign-in there is no account, so asking for the practice log throws.
    EXPECT_THROW(main.controller->screens()->practiceLog(), Exception);
    SignInController* signIn = main.controller->signIn();
    signIn->showSignIn();
    signIn->signIn("ada@example.com", "Secret#123");
    ASSERT_TRUE(QTest::qWaitFor([signIn] { return signIn->step() == Step::SignedIn; }));
    const std::shared_ptr<PracticeLog> history = main.controller->screens()->practiceLog();
    // While signed in, every call returns the same log object.
    EXPECT_EQ(main.controller->screens()->practiceLog(), history);

    main.controller->navigator()->openRoute("/profile");
    main.frame.click(main.frame.shown("signOutButton"));
    ASSERT_TRUE(QTest::qWaitFor([signIn] { return signIn->step() == Step::Onboarding; }));
    signIn->showSignIn();
    signIn->signIn("ada@example.com", "Secret#123");
    ASSERT_TRUE(QTest::qWaitFor([signIn] { return signIn->step() == Step::SignedIn; }));
    // After signing out and in again the log is a different object.
    EXPECT_NE(main.controller->screens()->practiceLog(), history);
}

TEST(MainWidgetController, AStoredSignInSkipsTheOnboarding) {
    Main main;
    // The fake starts signed in, so start goes straight to SignedIn with one screen.
    main.identity->signedIn = true;
    main.start();
    EXPECT_EQ(main.controller->signIn()->step(), Step::SignedIn);
    EXPECT_EQ(main.controller->navigator()->depth(), 1);
}

TEST(MainWidgetController, WithoutAKeychainTheUserIsToldOnce) {
    Main main;
    main.secrets = std::make_shared<ForgetfulSecretStore>();
    main.identity->signedIn = true;
    main.start();
    // The spy is made after start, so the single signal it counts comes from dismissing the
    // notice; the later sign-out and sign-in raise the notice no more.
    QSignalSpy notices(main.controller.get(), &MainWidgetController::noticeChanged);
    EXPECT_EQ(main.controller->notice(), "This computer has no keychain Orvalo can use, so your sign-in is kept only "
                                         "until Orvalo closes.");
    main.controller->dismissNotice();
    main.controller->signIn()->signedOut();
    main.controller->signIn()->showSignIn();
    main.controller->signIn()->signIn("ada@example.com", "Secret#123");
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.controller->signIn()->step() == Step::SignedIn; }));
    EXPECT_EQ(main.controller->notice(), "");
    EXPECT_EQ(notices.count(), 1);
}

// The desktop package's configuration: the real orvalo-server is started while
// the loading view shows, and the identity and REST clients both talk to it.
TEST(MainWidgetController, LocalModeSignsUpOnTheServerItStarted) {
    QTemporaryDir data;
    Json document = parseJsonText(AppConfiguration::builtInText());
    // The built-in configuration with custom.local_server set to true, which makes connectBackend
    // start the server program on the temporary folder.
    document["custom"]["local_server"] = true;
    const AppConfiguration configuration = AppConfiguration::fromText(document.dump());
    Main main;
    main.controller = std::make_unique<MainWidgetController>(
        [&]() -> QCoro::Task<AppServices> {
            AppServices services = main.services();
            // This configuration gets its own network manager for the identity and REST clients.
            services.network = std::make_shared<QNetworkAccessManager>();
            auto connecting = connectBackend(std::move(services), configuration, {ORVALO_SERVER_PATH, data.path()});
            co_return co_await connecting;
        },
        [&main](const std::string&) { return main.services(); });
    main.controller->navigator()->attach(main.frame.stack.get());
    runTask(main.controller->start());
    EXPECT_EQ(main.controller->notice(), "");
    const AppServices& services = main.controller->screens()->services();
    ASSERT_TRUE(services.localServer && services.localServer->isRunning());

    SignInController* signIn = main.controller->signIn();
    signIn->showSignUp();
    // Sign-up on the local server leads straight to SignedIn; the error text is printed when it
    // does not.
    signIn->signUp("ada@example.com", "Secret#123");
    ASSERT_TRUE(QTest::qWaitFor([signIn] { return !signIn->busy(); }));
    ASSERT_EQ(signIn->step(), Step::SignedIn) << signIn->errorText().toStdString();
    EXPECT_EQ(main.controller->navigator()->depth(), 1);
    EXPECT_NE(main.frame.item("studentModeButton"), nullptr);
    // The REST client, signed by the same identity, gets 200 from the server that was started.
    EXPECT_EQ(runTask(services.rest->send("GET", "/lesson")).statusCode, 200);

    QProcess accounts;
    // Runs the server program's user list command on the same data folder; its output must begin
    // with the new account, marked confirmed.
    accounts.start(ORVALO_SERVER_PATH, {"--data-dir", data.path(), "user", "list"});
    ASSERT_TRUE(accounts.waitForFinished(30000));
    EXPECT_TRUE(accounts.readAllStandardOutput().startsWith("ada@example.com confirmed=yes "));
}

TEST(MainWidgetController, MakeSureSignedOutSignsOutALeftoverUser) {
    // A leftover user is found with isSignedIn, then currentUser is read and signOut called; when
    // no one is signed in, only isSignedIn is asked.
    for (const bool leftover : {true, false}) {
        auto identity = std::make_shared<FakeIdentityService>();
        identity->signedIn = leftover;
        runTask(MainWidgetController::makeSureSignedOut(identity));
        EXPECT_FALSE(identity->signedIn);
        const std::vector<std::string> expected =
            leftover ? std::vector<std::string>{"isSignedIn", "currentUser", "signOut"}
                     : std::vector<std::string>{"isSignedIn"};
        EXPECT_EQ(identity->calls, expected);
    }
    auto unreachable = std::make_shared<FakeIdentityService>();
    // An unreachable identity service on isSignedIn is swallowed rather than thrown.
    unreachable->failures["isSignedIn"] = FakeIdentityService::unreachable();
    EXPECT_NO_THROW(runTask(MainWidgetController::makeSureSignedOut(unreachable)));
}
