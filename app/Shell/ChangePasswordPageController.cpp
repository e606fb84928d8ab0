/*
 * Drives the change-password page: `change` validates what was typed locally, then starts a
 * detached coroutine that asks the identity service to change the password. The coroutine
 * publishes `busy`, `errorText` and `changed` through notifying setters, and signals success so
 * the view can clear its fields. The `busy` flag makes presses ignored while a request is running.
 */
#include "ChangePasswordPageController.h"

#include "SignInController.h"
#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "Async/NotifyingSetter.h"

#include <QPointer>

namespace orvalo {

ChangePasswordPageController::ChangePasswordPageController(std::shared_ptr<IdentityService> identity,
                                                           PasswordRules rules, QObject* parent)
    : ScreenController(nullptr, parent), _identity(std::move(identity)), _rules(rules) {}

void ChangePasswordPageController::change(const QString& oldPassword, const QString& newPassword) {
    // A press while a request is pending does nothing, so only one change is ever in flight.
    if (_busy)
        return;
    // `changed` is cleared at every press, so it always reflects the latest attempt, even one
    // rejected locally below.
    setAndNotify(this, _changed, false, &ChangePasswordPageController::changedChanged);
    if (oldPassword.isEmpty()) {
        _setError(QStringLiteral("Enter your current password."));
        return;
    }
    // The local rules are checked before any request, so a password the service would refuse gets
    // the rule's own sentence without a round trip.
    if (const auto problem = _rules.violation(newPassword.toStdString())) {
        _setError(QString::fromStdString(*problem));
        return;
    }
    startDetached(changePassword(oldPassword.toStdString(), newPassword.toStdString()), "Changing the password");
}

QCoro::Task<> ChangePasswordPageController::changePassword(std::string oldPassword, std::string newPassword) {
    // The controller may be destroyed while the request is awaited. The guarded pointer detects
    // that, and the copied `identity` keeps the service alive for the call.
    QPointer<ChangePasswordPageController> self(this);
    const auto identity = _identity;
    _setError({});
    _setBusy(true);
    QString failure;
    try {
        co_await identity->changePassword(std::move(oldPassword), std::move(newPassword));
    } catch (const std::exception& caught) {
        log("Changing the password failed: " + describeFailure(caught));
        // The raw failure goes to the log, and the user sees the text chosen by
        // `signInFailureText`.
        failure = signInFailureText(caught);
    }
    if (!self)
        co_return;
    // Setting the error also clears any earlier message on success, because `failure` stays empty
    // then. `busy` is dropped before the result is announced.
    self->_setError(failure);
    self->_setBusy(false);
    if (!failure.isEmpty())
        co_return;
    setAndNotify(self.get(), self->_changed, true, &ChangePasswordPageController::changedChanged);
    emit self->changeSucceeded();
}

void ChangePasswordPageController::_setBusy(bool busy) {
    setAndNotify(this, _busy, busy, &ChangePasswordPageController::busyChanged);
}

void ChangePasswordPageController::_setError(const QString& text) {
    setAndNotify(this, _errorText, text, &ChangePasswordPageController::errorTextChanged);
}

} // namespace orvalo
