/*
 * Drives the sign-in form through its steps. Each public slot does nothing while busy; otherwise
 * it validates the input and hands one identity request coroutine to _submit. _run sets busy
 * around that request, turns a thrown failure into errorText and clears busy. Each request moves
 * the form to its next step with _goTo when it succeeds, and start chooses between SignedIn and
 * Onboarding from the stored sign-in. _email is the shared state: _checkForm stores the trimmed
 * address, and the confirmation, resend and reset steps reuse it. Every coroutine holds a QPointer
 * to the controller and a copy of the identity service, because the controller can go away during
 * an await.
 */
#include "SignInController.h"

#include "IdentityException.h"
#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "Async/NotifyingSetter.h"

#include <QMetaEnum>
#include <QPointer>

namespace orvalo {
namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

struct FormTexts {
    const char* title;
    const char* submit;
};

// Steps that show no form get empty title and button texts.
FormTexts formTexts(SignInController::Step step) {
    using Step = SignInController::Step;
    switch (step) {
    case Step::SignIn:
        return {"Sign in", "Sign in"};
    case Step::SignUp:
        return {"Create account", "Create account"};
    case Step::ConfirmSignUp:
        return {"Confirm your account", "Confirm"};
    case Step::ForgotPassword:
        return {"Reset your password", "Send code"};
    case Step::ConfirmResetPassword:
        return {"Reset your password", "Change password"};
    case Step::Checking:
    case Step::Onboarding:
    case Step::SignedIn:
        break;
    }
    return {"", ""};
}

} // namespace

QString signInFailureText(const std::exception& failure) { return QString::fromStdString(failureMessage(failure)); }

SignInController::SignInController(std::shared_ptr<IdentityService> identity, PasswordRules rules,
                                   OnboardingHook onOnboarding, QObject* parent)
    : QObject(parent), _identity(std::move(identity)), _rules(rules), _onOnboarding(std::move(onOnboarding)) {}

// A failed check is only logged and counts as not signed in, so the user lands on Onboarding.
QCoro::Task<> SignInController::start() {
    QPointer<SignInController> self(this);
    const auto identity = _identity;
    bool signedIn = false;
    try {
        signedIn = co_await identity->isSignedIn();
    } catch (const std::exception& failure) {
        log("Checking the stored sign-in failed: " + describeFailure(failure));
    }
    if (self)
        self->_goTo(signedIn ? Step::SignedIn : Step::Onboarding);
}

// Step changes are refused while a request runs, so the form cannot switch under it.
void SignInController::showSignIn() {
    if (!_busy)
        _goTo(Step::SignIn);
}

void SignInController::showSignUp() {
    if (!_busy)
        _goTo(Step::SignUp);
}

void SignInController::showForgotPassword() {
    if (!_busy)
        _goTo(Step::ForgotPassword);
}

// The request uses _email, the trimmed address _checkForm has just stored, not the raw argument;
// sign-in skips the password rules, so any non-empty password is sent.
void SignInController::signIn(const QString& email, const QString& password) {
    if (!_busy && _checkForm(email, &password, false))
        _submit(_signIn(utf8(_email), utf8(password)));
}

void SignInController::signUp(const QString& email, const QString& password) {
    if (!_busy && _checkForm(email, &password, true))
        _submit(_signUp(utf8(_email), utf8(password)));
}

// No form check here: the address comes from the earlier step and the code is only trimmed.
void SignInController::confirmSignUp(const QString& code) {
    if (!_busy)
        _submit(_confirmSignUp(utf8(_email), utf8(code.trimmed())));
}

void SignInController::resendCode() {
    if (!_busy)
        _submit(_resendCode(utf8(_email)));
}

void SignInController::resetPassword(const QString& email) {
    if (!_busy && _checkForm(email, nullptr, false))
        _submit(_resetPassword(utf8(_email)));
}

// The stored address is checked again, and the new password must pass the rules.
void SignInController::confirmResetPassword(const QString& code, const QString& newPassword) {
    if (!_busy && _checkForm(_email, &newPassword, true))
        _submit(_confirmResetPassword(utf8(_email), utf8(code.trimmed()), utf8(newPassword)));
}

// Dispatches on the current step; steps without a form ignore the submission.
void SignInController::submit(const QString& email, const QString& code, const QString& password) {
    switch (_step) {
    case Step::SignIn:
        signIn(email, password);
        break;
    case Step::SignUp:
        signUp(email, password);
        break;
    case Step::ConfirmSignUp:
        confirmSignUp(code);
        break;
    case Step::ForgotPassword:
        resetPassword(email);
        break;
    case Step::ConfirmResetPassword:
        confirmResetPassword(code, password);
        break;
    case Step::Checking:
    case Step::Onboarding:
    case Step::SignedIn:
        break;
    }
}

QString SignInController::formTitle() const { return QString::fromUtf8(formTexts(_step).title); }

QString SignInController::submitText() const { return QString::fromUtf8(formTexts(_step).submit); }

QString SignInController::passwordName() const {
    return _step == Step::ConfirmResetPassword ? QStringLiteral("New password") : QStringLiteral("Password");
}

// Goes through _goTo, so the onboarding hook also runs.
void SignInController::signedOut() { _goTo(Step::Onboarding); }

// Only the first problem is reported, in this order: missing or '@'-less address, empty password,
// rule violation. A null password skips both password checks. The error is always set, so a
// passing form clears an old message.
bool SignInController::_checkForm(const QString& email, const QString* password, bool checkRules) {
    _setEmail(email.trimmed());
    QString problem;
    if (_email.isEmpty() || !_email.contains('@'))
        problem = QStringLiteral("Enter your e-mail address.");
    else if (password && password->isEmpty())
        problem = QStringLiteral("Enter your password.");
    else if (password && checkRules)
        problem = QString::fromStdString(_rules.violation(utf8(*password)).value_or(""));
    _setError(problem);
    return problem.isEmpty();
}

// Busy is set before the request starts, so a second tap is ignored by the slots' busy checks.
void SignInController::_submit(QCoro::Task<> request) {
    _setBusy(true);
    startDetached(_run(std::move(request)), "A sign-in step");
}

// On success failure stays empty, so _setError clears any error; if the controller is gone by
// then, nothing is touched.
QCoro::Task<> SignInController::_run(QCoro::Task<> request) {
    QPointer<SignInController> self(this);
    QString failure;
    try {
        co_await request;
    } catch (const std::exception& caught) {
        log("Sign-in step failed: " + describeFailure(caught));
        failure = signInFailureText(caught);
    }
    if (!self)
        co_return;
    self->_setError(failure);
    self->_setBusy(false);
}

// Only an unconfirmed account is handled here; every other failure propagates to _run and becomes
// errorText.
QCoro::Task<> SignInController::_signIn(std::string email, std::string password) {
    QPointer<SignInController> self(this);
    const auto identity = _identity;
    bool unconfirmed = false;
    try {
        co_await identity->signIn(email, password);
    } catch (const IdentityException& failure) {
        if (failure.type() != "UserNotConfirmedException")
            throw;
        unconfirmed = true;
    }
    if (unconfirmed) {
        // An account whose code never arrived: send one again and ask for it.
        // The backend sends one code a minute, so right after signing up the
        // code already sent is the one to enter.
        bool codeJustSent = false;
        // A LimitExceededException counts as a code having been sent recently, which only changes
        // the message; any other failure propagates.
        try {
            co_await identity->resendSignUpCode(email);
        } catch (const IdentityException& failure) {
            if (failure.type() != "LimitExceededException")
                throw;
            codeJustSent = true;
        }
        const QString address = QString::fromStdString(email);
        if (self)
            self->_goTo(Step::ConfirmSignUp,
                        codeJustSent ? "Your account is not confirmed yet. Enter the code we sent to " + address + "."
                                     : "Your account is not confirmed yet. We sent a new code to " + address + ".");
        co_return;
    }
    if (self)
        self->_goTo(Step::SignedIn);
}

QCoro::Task<> SignInController::_signUp(std::string email, std::string password) {
    QPointer<SignInController> self(this);
    const auto identity = _identity;
    // The service reports whether the account is already confirmed; if it is, the user is signed
    // in straight away with the same password.
    const bool confirmed = co_await identity->signUp(email, password);
    if (!confirmed) {
        if (self)
            self->_goTo(Step::ConfirmSignUp, "We sent a confirmation code to " + QString::fromStdString(email) + ".");
        co_return;
    }
    co_await identity->signIn(email, password);
    if (self)
        self->_goTo(Step::SignedIn);
}

// The password is not kept, so after confirming, the user is sent back to sign in rather than
// signed in.
QCoro::Task<> SignInController::_confirmSignUp(std::string email, std::string code) {
    QPointer<SignInController> self(this);
    const auto identity = _identity;
    co_await identity->confirmSignUp(email, code);
    if (self)
        self->_goTo(Step::SignIn, QStringLiteral("Your account is confirmed. Sign in with your password."));
}

// Stays on the current step and only replaces the info text.
QCoro::Task<> SignInController::_resendCode(std::string email) {
    QPointer<SignInController> self(this);
    const auto identity = _identity;
    co_await identity->resendSignUpCode(email);
    if (self)
        self->_setInfo("We sent a new code to " + QString::fromStdString(email) + ".");
}

QCoro::Task<> SignInController::_resetPassword(std::string email) {
    QPointer<SignInController> self(this);
    const auto identity = _identity;
    co_await identity->resetPassword(email);
    // The message is the same whether or not the address has an account.
    if (self)
        self->_goTo(Step::ConfirmResetPassword, "If " + QString::fromStdString(email) +
                                                    " has an account, a code to reset its password is on its way.");
}

QCoro::Task<> SignInController::_confirmResetPassword(std::string email, std::string code, std::string newPassword) {
    QPointer<SignInController> self(this);
    const auto identity = _identity;
    // The service takes the new password before the code.
    co_await identity->confirmResetPassword(email, newPassword, code);
    if (self)
        self->_goTo(Step::SignIn, QStringLiteral("Your password is changed. Sign in with the new one."));
}

// The error is cleared and the info replaced even when the step is unchanged, so repeating a step
// still refreshes its messages. Logging, stepChanged and the onboarding hook happen only on an
// actual change.
void SignInController::_goTo(Step step, const QString& info) {
    _setError({});
    _setInfo(info);
    if (step == _step)
        return;
    _step = step;
    log(std::string("Sign-in step: ") + QMetaEnum::fromType<Step>().valueToKey(int(step)));
    emit stepChanged();
    if (step == Step::Onboarding && _onOnboarding)
        _onOnboarding();
}

void SignInController::_setBusy(bool busy) { setAndNotify(this, _busy, busy, &SignInController::busyChanged); }

void SignInController::_setError(const QString& text) {
    setAndNotify(this, _errorText, text, &SignInController::errorTextChanged);
}

void SignInController::_setInfo(const QString& text) {
    setAndNotify(this, _infoText, text, &SignInController::infoTextChanged);
}

void SignInController::_setEmail(const QString& email) {
    setAndNotify(this, _email, email, &SignInController::emailChanged);
}

} // namespace orvalo
