// Renders every screen of the shell into PNG files: the real views and
// controllers over an identity service in memory.
//
//   orvalo-shell-screenshots OUT_DIR ASSETS_ROOT
//
// scripts/screenshots.sh runs it under Xvfb with Mesa.

#include "Shell/MainWidgetController.h"
#include "Shell/dialog_utils.h"
#include "Async/DetachedTask.h"
#include "Async/QmlDialogView.h"
#include "MouthAndEars/ModelDownloadDialogController.h"
#include "MouthAndEars/MouthAndEarsConfigWidgetController.h"
#include "support/TestHttpServer.h"
#include "support/FakeIdentityService.h"
#include "support/MemoryPreferences.h"
#include "support/MemorySecretStore.h"
#include "support/QuickScreen.h"
#include "SaveShot.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Returns false for every URL, so upgrade's go-to-email button cannot open a mail program and the
// run can capture the error dialog that follows.
class NoMailProgram : public UrlLauncher {
public:
    bool openUrl(const QUrl&) override { return false; }
};

// A desktop without a keychain: the main view says so once signed in.
class ForgetfulSecretStore : public MemorySecretStore {
public:
    bool keepsForThisRunOnly() const override { return true; }
};

// Drives one view by objectName, clicking items only once they are visible and still, and saves
// its shots into one folder.
class Shooter {
public:
    Shooter(QQuickView& view, QString folder) : _view(view), _folder(std::move(folder)) {}

    // The result of saveShot is dropped: a failed write prints its message, but the run goes on to
    // the next screen.
    void shoot(const char* name) { saveShot(_view, QDir(_folder).filePath(QString::fromLatin1(name) + ".png")); }

    /// The item of that name on the top screen: screens below keep theirs.
    QQuickItem* item(const char* objectName) { return _shownItem(_view.contentItem(), objectName); }

    // Clicks the item once it has stopped moving: a click during a screen's
    // transition lands where the screen was. A missing item ends the run.
    void click(const char* objectName) {
        // (-1, -1) never equals a real centre here, so a click always needs at least two polls
        // that find the item in the same place.
        QPointF last(-1, -1);
        // 50 attempts of 100 ms give an item about five seconds to appear and stop moving.
        for (int attempt = 0; attempt < 50; ++attempt) {
            QTest::qWait(100);
            QQuickItem* target = item(objectName);
            // A missing or hidden item uses up an attempt without resetting last.
            if (!target || !target->isVisible())
                continue;
            const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            // The centre must be unchanged across two polls 100 ms apart before the click goes in.
            if (centre == last) {
                QTest::mouseClick(&_view, Qt::LeftButton, {}, centre.toPoint());
                return;
            }
            last = centre;
        }
        std::fprintf(stderr, "no %s to click\n", objectName);
        // Exits rather than returning, so no later shot is taken of a screen the click never
        // reached.
        std::exit(1);
    }

    // Closes a dialog with its button; the shade of a closing dialog eats clicks until it has faded.
    void dismiss(const char* buttonName) {
        click(buttonName);
        // The pause gives the dialog's shade time to fade before the next click.
        QTest::qWait(500);
    }

private:
    // A depth-first search that skips the subtree of any invisible item, so items on covered
    // screens are never returned; the first visible match in child order wins.
    static QQuickItem* _shownItem(QQuickItem* root, const QString& objectName) {
        if (!root->isVisible())
            return nullptr;
        if (root->objectName() == objectName)
            return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = _shownItem(child, objectName))
                return found;
        return nullptr;
    }

    // A reference: a Shooter must not outlive its view.
    QQuickView& _view;
    QString _folder;
};

// A screen that never reaches the state to render ends the run: a picture of the wrong state is worse than none.
template <typename Condition>
void awaitState(Condition condition, const char* what) {
    // Waits up to five seconds for the condition.
    if (!QTest::qWaitFor(condition, 5000)) {
        std::fprintf(stderr, "never reached: %s\n", what);
        std::exit(1);
    }
}

// A window of the app's size for a dialog to open over.
bool showBackdrop(QQuickView& view) {
    // Makes the module in the resources importable before LoadingView.qml is loaded.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/LoadingView.qml")));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// The speech settings with espeak-ng's Spanish voices as speech-dispatcher lists them,
// a variant chosen, its list open.
bool shootSpeechSettings(const QString& folder) {
    // A window of its own, destroyed at the end of the function together with the dialog.
    QQuickView view;
    if (!showBackdrop(view))
        return false;
    std::vector<TtsVoicePtr> voices;
    for (const char* name : {"Spanish (Spain)", "Spanish (Latin America)", "Spanish (Spain)+Adam",
                             "Spanish (Spain)+Alex", "Spanish (Spain)+Alicia", "Spanish (Spain)+Andrea",
                             "Spanish (Latin America)+Adam", "Spanish (Latin America)+Alex"}) {
        // Eight voices, all with locale es-ES and differing only by name.
        auto voice = std::make_shared<TtsVoice>();
        voice->name = name;
        voice->locale = "es-ES";
        voices.push_back(std::move(voice));
    }
    // One generic lambda serves all three actions, whatever they pass, and finishes at once.
    const auto ignore = [](auto) -> QCoro::Task<> { co_return; };
    // The fourth voice is current and the speed is 0.4.
    MouthAndEarsConfigWidgetController controller(voices, ignore, ignore, voices[3], 0.4, ignore, true);
    // dialog is held until the function returns, so the view stays open while it is shot.
    const auto dialog =
        openDialogView(view.rootObject(), QStringLiteral("MouthAndEarsConfigWidget"), &controller, "dialog");
    Shooter shooter(view, folder);
    shooter.shoot("speech-settings");
    // Opening the variant list gives the second shot its open list.
    shooter.click("variantBox");
    shooter.shoot("speech-settings-variants");
    return true;
}

// The offer of the speech recognition model over a blank window: as offered, while it
// downloads (from a stand-in that stops sending part-way), and when there is no internet.
bool shootModelDownload(const QString& folder) {
    QQuickView view;
    if (!showBackdrop(view))
        return false;
    const QUrl published = ModelDownload::defaultSource();
    const QString modelFolder = QStringLiteral("/home/learner/.local/share/orvalo/models/sherpa-onnx-whisper-base");
    TestHttpServer server;
    // An archive of kApproximateBytes bytes, all 'm'.
    const QByteArray archive(ModelDownload::kApproximateBytes, 'm');
    // The reply stops after 37% of the archive: 1000 bytes would stop at 370, so a progress shot
    // taken after the fraction passes 0.3 shows a partly filled bar.
    server.replyWith(TestHttpServer::Reply::cutShort(archive, archive.size() * 37 / 100, true));
    QTemporaryDir scratch;
    Shooter shooter(view, folder);
    // Each stage gets a fresh controller and dialog, both gone when the lambda returns, so stages
    // never share state.
    const auto shootStage = [&](const QUrl& from, ModelDownloadDialogController::Stage stage, const char* name) {
        ModelDownloadDialogController controller(published, modelFolder, [&](ModelDownload::ProgressHandler progress) {
            return std::make_shared<ModelDownload>(from, scratch.filePath("model"), std::move(progress));
        });
        const auto dialog = openDialogView(view.rootObject(), QStringLiteral("ModelDownloadDialog"), &controller, "dialog");
        // The offer is shot as opened, without starting a download.
        if (stage != ModelDownloadDialogController::Stage::Offer) {
            controller.download();
            // Downloading must also pass 0.3, so the shot is not taken at zero progress.
            awaitState([&] { return controller.stage() == stage && (stage != ModelDownloadDialogController::Stage::Downloading ||
                                                                    controller.fraction() > 0.3); },
                       name);
        }
        QTest::qWait(1500); // a speed measured over more than an instant
        shooter.shoot(name);
    };
    shootStage(published, ModelDownloadDialogController::Stage::Offer, "model-download-offer");
    shootStage(server.url(QStringLiteral("/model.tar.bz2")), ModelDownloadDialogController::Stage::Downloading,
               "model-download-progress");
    shootStage(published, ModelDownloadDialogController::Stage::Failed, "model-download-failed");
    return true;
}

// Waits for the step and for the flow to stop being busy, so the screen is not shot mid-request.
void waitFor(SignInController* signIn, SignInController::Step step) {
    awaitState([signIn, step] { return signIn->step() == step && !signIn->busy(); }, "a sign-in step");
}

} // namespace

int main(int argc, char** argv) {
    // Runs the shell from start to sign-in, through onboarding, sign-in error, account creation,
    // confirmation, password reset, keychain notice, mode selection and the profile's dialogs,
    // then shoots the startup failure, the model download and the speech settings in their own
    // windows.
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR ASSETS_ROOT\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString assetsRoot = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // Kept outside the factory so the run can later set confirmed on the same identity the
    // controller uses.
    auto identity = std::make_shared<FakeIdentityService>();
    // Each call builds a fresh AppServices, all sharing one identity service.
    const auto services = [&] {
        AppServices made;
        made.secrets = std::make_shared<ForgetfulSecretStore>();
        made.identity = identity;
        made.preferences = std::make_shared<MemoryPreferences>();
        made.version = std::make_shared<BuildAppVersion>();
        made.assetsUrl = QUrl::fromLocalFile(assetsRoot + "/");
        made.urlLauncher = std::make_shared<NoMailProgram>();
        made.upgradeRequestEmail = "accounts@orvalo.app";
        made.systemLocale = "de_DE";
        return made;
    };
    // Both factories return the same set of services, the first through a coroutine.
    MainWidgetController controller([&]() -> QCoro::Task<AppServices> { co_return services(); },
                                    [&](const std::string&) { return services(); });
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setInitialProperties({{"controller", QVariant::fromValue(&controller)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/MainWidget.qml")));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setTitle(QStringLiteral("Orvalo"));
    view.resize(1280, 720);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    Shooter shooter(view, folder);

    // Shot before start() runs, so it shows the view as loaded.
    shooter.shoot("loading-view");
    startDetached(controller.start(), "start");
    SignInController* signIn = nullptr;
    // The assignment inside the condition keeps the pointer once the sign-in screen appears.
    awaitState([&] { return (signIn = controller.signIn()) != nullptr; }, "the sign-in screen");
    waitFor(signIn, SignInController::Step::Onboarding);
    shooter.shoot("onboarding");

    signIn->showSignIn();
    // A password the identity service does not accept produces the error text awaited next.
    signIn->signIn("ada@example.com", "Wrong#123");
    awaitState([signIn] { return !signIn->errorText().isEmpty(); }, "the sign-in error");
    shooter.shoot("sign-in-error");
    signIn->showSignUp();
    shooter.shoot("create-account");
    signIn->signUp("new@example.com", "Strong#123");
    waitFor(signIn, SignInController::Step::ConfirmSignUp);
    shooter.shoot("confirm-account");
    signIn->showForgotPassword();
    shooter.shoot("forgot-password");
    signIn->resetPassword("new@example.com");
    waitFor(signIn, SignInController::Step::ConfirmResetPassword);
    shooter.shoot("reset-password");

    // Marks the account as confirmed before signing in with the new credentials.
    identity->confirmed = true;
    signIn->showSignIn();
    signIn->signIn("new@example.com", "Strong#123");
    waitFor(signIn, SignInController::Step::SignedIn);
    shooter.shoot("keychain-notice");
    // The notice must be closed before the mode selection underneath can be shot.
    shooter.dismiss("dismissNoticeButton");
    shooter.shoot("mode-selection");

    shooter.click("profileButton");
    shooter.shoot("profile");
    // Each profile dialog is cancelled, so the profile page stays on top for the next button.
    shooter.click("clearLocalDataButton");
    shooter.shoot("clear-local-data-dialog");
    shooter.dismiss("cancelButton");
    shooter.click("deleteAccountButton");
    shooter.shoot("delete-account-dialog");
    shooter.dismiss("cancelButton");
    shooter.click("changePasswordButton");
    shooter.shoot("change-password");
    shooter.dismiss("backButton");
    shooter.click("upgradeAccountButton");
    shooter.shoot("upgrade-account");
    shooter.click("goToEmailButton");
    shooter.shoot("error-dialog");
    shooter.dismiss("closeButton");

    QQuickView failure;
    failure.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // StartupFailure is shown in a window of its own, with its message given as an initial
    // property.
    failure.setInitialProperties({{"message", QStringLiteral("Cannot use the certificate authority "
                                                             "/usr/share/orvalo/assets/ca/AmazonRootCA1.pem: "
                                                             "No such file or directory")}});
    failure.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/StartupFailure.qml")));
    failure.setResizeMode(QQuickView::SizeRootObjectToView);
    failure.resize(1280, 720);
    failure.show();
    if (!QTest::qWaitForWindowExposed(&failure))
        return 1;
    Shooter(failure, folder).shoot("startup-failure");
    // && short-circuits, so if the download shots fail, the speech settings are never shot.
    return shootModelDownload(folder) && shootSpeechSettings(folder) ? 0 : 1;
}
