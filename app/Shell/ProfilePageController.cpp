/*
 * Backs the profile page. refresh reads the sign-in state and the current user into the page's
 * fields. signOut, clearLocalData and deleteAccount start detached tasks and are ignored while
 * busy. Sign-out and a successful deletion end in the signedOut action, while clearing removes the
 * keys listed by localDataKeys after a confirmation. The tasks copy what they need before their
 * first co_await, and those that use the controller afterwards check a QPointer first.
 */
#include "ProfilePageController.h"

#include "Languages/Languages.h"
#include "ModeSelectionWidgetController.h"
#include "MouthAndEars/MouthAndEars.h"
#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "Async/NotifyingSetter.h"
#include "SignInController.h"

#include <QPointer>

#include <optional>

namespace orvalo {

ProfilePageController::ProfilePageController(std::shared_ptr<IdentityService> identity,
                                             std::shared_ptr<Preferences> prefs,
                                             std::shared_ptr<ScreenDialogs> dialogs, Actions actions, QObject* parent)
    : ScreenController(std::move(dialogs), parent), _identity(std::move(identity)), _prefs(std::move(prefs)),
      _actions(std::move(actions)) {}

// This device's settings are both language choices, the speech speed, the listening setting and
// one voice key per table language, e.g. "ttsVoice-de" for code "de".
std::vector<std::string> ProfilePageController::localDataKeys() {
    std::vector<std::string> keys{ModeSelectionWidgetController::kLearningLangKey,
                                  ModeSelectionWidgetController::kKnownLangKey, "ttsSpeed",
                                  MouthAndEars::kListenOnlyWhileISpeakKey};
    for (const LangProps& language : Languages::all())
        keys.push_back("ttsVoice-" + std::string(language.code));
    return keys;
}

void ProfilePageController::refresh() { startDetached(getUserStatus(), "Reading the user status"); }

QCoro::Task<> ProfilePageController::getUserStatus() {
    QPointer<ProfilePageController> self(this);
    const auto identity = _identity;
    // The page is only reached signed in, and a service that cannot answer keeps the
    // sign-in: only a refused session means signed out.
    bool signedIn = true;
    std::optional<AuthUser> user;
    QString problem;
    try {
        // If isSignedIn throws, signedIn stays true and only the problem text is set.
        signedIn = co_await identity->isSignedIn();
        if (signedIn)
            user = co_await identity->currentUser();
    } catch (const std::exception& failure) {
        log("Reading the user status failed: " + describeFailure(failure));
        problem = "The account's status could not be fetched: " + signInFailureText(failure);
    }
    if (user)
        log("Sign in details: {signInType: userPool, authFlowType: " + user->signInDetails.authFlowType +
            ", loginId: " + user->signInDetails.loginId + "}");
    if (!self)
        co_return;
    self->_signedIn = signedIn;
    self->_statusProblem = problem;
    // The fields change only with a user or a confirmed sign-out, which clears them through an
    // empty AuthUser. A failed read keeps the last name, id and e-mail.
    if (user || !signedIn) {
        const AuthUser shown = user.value_or(AuthUser{});
        self->_userName = QString::fromStdString(shown.username);
        self->_userId = QString::fromStdString(shown.userId);
        self->_email = QString::fromStdString(shown.signInDetails.loginId);
    }
    // Emitted in every case, including after a failure, so the problem text is shown.
    emit self->statusChanged();
}

void ProfilePageController::signOut() {
    // The busy check keeps a second press from starting another sign-out.
    if (!_busy)
        startDetached(_logout(), "Signing out");
}

QCoro::Task<> ProfilePageController::_logout() {
    const auto identity = _identity;
    const auto signedOut = _actions.signedOut;
    // Set before the await, so the buttons stay disabled during sign-out; this task never clears
    // it.
    _setBusy(true);
    // A failed sign-out still forgets the session here; the outcome is in the log.
    co_await identity->signOut();
    // signedOut was copied above, so it runs even if the page was destroyed during the await.
    signedOut();
}

void ProfilePageController::clearLocalData() {
    if (!_busy)
        startDetached(_clearLocalData(), "Clearing local data");
}

QCoro::Task<> ProfilePageController::_clearLocalData() {
    QPointer<ProfilePageController> self(this);
    auto asking = dialogs()->confirm(
        QStringLiteral("Local data only on this device will be cleared. Cloud stored data remains unchanged."),
        QStringLiteral("Are you sure to clear local data?"), QStringLiteral("No"));
    const bool clear = co_await asking;
    // A refusal, or a page gone while asking, clears nothing.
    if (!clear || !self)
        co_return;
    try {
        // A throwing remove stops the loop: keys removed before it stay removed, and the failure
        // notice is shown.
        for (const std::string& key : localDataKeys())
            _prefs->remove(key);
        log("Local data cleared");
        _setNotice(QStringLiteral("Cleared on this device: the learning and known languages, the voices, the "
                                  "speech speed and when to listen."));
    } catch (const std::exception& failure) {
        log("Clearing local data failed: " + describeFailure(failure));
        _setNotice("Local data could not be cleared: " + QString::fromStdString(failureMessage(failure)));
    }
}

void ProfilePageController::deleteAccount() {
    if (!_busy)
        startDetached(_deleteAccount(), "Deleting the account");
}

QCoro::Task<> ProfilePageController::_deleteAccount() {
    QPointer<ProfilePageController> self(this);
    const auto identity = _identity;
    const auto signedOut = _actions.signedOut;
    // Worded before awaiting, from the e-mail of the last refresh; it falls back to "Your account"
    // when that is empty.
    const QString account = _email.isEmpty() ? QStringLiteral("Your account") : "The account " + _email;
    // Kept locally for the error dialog at the end.
    const auto screenDialogs = dialogs();
    auto asking = screenDialogs->confirm(
        account + QStringLiteral(" will be deleted with everything kept for it on the server: your lessons, your "
                                 "progress and your lesson generations. This cannot be undone."),
        QStringLiteral("Delete account?"));
    const bool confirmed = co_await asking;
    if (!confirmed || !self)
        co_return;
    // Set only after the confirmation, so cancelling leaves the page usable.
    _setBusy(true);
    QString failure;
    try {
        co_await identity->deleteUser();
    } catch (const std::exception& caught) {
        log("Deleting the account failed: " + describeFailure(caught));
        failure = QString::fromStdString(describeFailure(caught));
    }
    if (failure.isEmpty()) {
        // Uses only the copied action, so it runs whether or not the page still exists.
        signedOut();
        co_return;
    }
    if (!self)
        co_return;
    // Busy is cleared only on failure, so the buttons work again before the error is shown.
    self->_setBusy(false);
    auto showing = screenDialogs->showError(QStringLiteral("Error"), failure);
    co_await showing;
}

// These three go straight to their actions, without the busy check.
void ProfilePageController::changePassword() { _actions.openChangePassword(); }

void ProfilePageController::upgradeAccount() { _actions.openUpgradeAccount(); }

void ProfilePageController::openProgress() { _actions.openProgress(); }

void ProfilePageController::_setNotice(const QString& notice) {
    setAndNotify(this, _notice, notice, &ProfilePageController::noticeChanged);
}

void ProfilePageController::_setBusy(bool busy) { setAndNotify(this, _busy, busy, &ProfilePageController::busyChanged); }

} // namespace orvalo
