#pragma once

#include "AppConfiguration.h"
#include "IdentityService.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orvalo {

/// The sign-in wrapper's logic (SignInWrapper.qml): which step shows, what
/// the user is told, and the identity service calls behind each form. The
/// routes show once `step` is SignedIn. A failure shows the service's message
/// in `errorText` and leaves the step, and so what the user typed, as it was.
class SignInController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main view")
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    /// A request runs; the forms wait.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// Why the last request failed; empty when it did not.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    /// What the user should know at this step, e.g. where the code went.
    Q_PROPERTY(QString infoText READ infoText NOTIFY infoTextChanged)
    /// The address the user works with, carried from form to form.
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(QString passwordRules READ passwordRules CONSTANT)
    /// The form's title, e.g. "Create account"; empty outside the forms.
    Q_PROPERTY(QString formTitle READ formTitle NOTIFY stepChanged)
    /// What the form's main button does, e.g. "Send code".
    Q_PROPERTY(QString submitText READ submitText NOTIFY stepChanged)
    /// The password field's name: "New password" when resetting it.
    Q_PROPERTY(QString passwordName READ passwordName NOTIFY stepChanged)

public:
    enum class Step {
        Checking,             ///< looking for a stored sign-in
        Onboarding,           ///< the app's own first page
        SignIn,               ///< e-mail and password
        SignUp,               ///< a new account
        ConfirmSignUp,        ///< the code sent to a new account
        ForgotPassword,       ///< asks for a reset code
        ConfirmResetPassword, ///< the code and a new password
        SignedIn,             ///< the routes show
    };
    Q_ENUM(Step)

    /// Started each time the onboarding step is entered (the main view's hook).
    using OnboardingHook = std::function<void()>;

    SignInController(std::shared_ptr<IdentityService> identity, PasswordRules rules, OnboardingHook onOnboarding,
                     QObject* parent = nullptr);

    Step step() const { return _step; }
    bool busy() const { return _busy; }
    QString errorText() const { return _errorText; }
    QString infoText() const { return _infoText; }
    QString email() const { return _email; }
    QString passwordRules() const { return QString::fromStdString(_rules.description()); }
    QString formTitle() const;
    QString submitText() const;
    QString passwordName() const;

    /// Looks for a stored sign-in: SignedIn when it is still valid, Onboarding otherwise.
    QCoro::Task<> start();

    Q_INVOKABLE void showSignIn();
    Q_INVOKABLE void showSignUp();
    Q_INVOKABLE void showForgotPassword();
    Q_INVOKABLE void signIn(const QString& email, const QString& password);
    Q_INVOKABLE void signUp(const QString& email, const QString& password);
    Q_INVOKABLE void confirmSignUp(const QString& code);
    Q_INVOKABLE void resendCode();
    Q_INVOKABLE void resetPassword(const QString& email);
    Q_INVOKABLE void confirmResetPassword(const QString& code, const QString& newPassword);
    /// The form's main button (or Enter in a field): the step's request with
    /// the fields it shows; the others are ignored.
    Q_INVOKABLE void submit(const QString& email, const QString& code, const QString& password);
    /// The user signed out or deleted the account: the flow starts again.
    void signedOut();

signals:
    void stepChanged();
    void busyChanged();
    void errorTextChanged();
    void infoTextChanged();
    void emailChanged();

private:
    /// Starts `request` unless another one runs; its failure becomes errorText.
    void _submit(QCoro::Task<> request);
    QCoro::Task<> _run(QCoro::Task<> request);
    /// Checks a typed address and password before anything is sent; false after showing why.
    bool _checkForm(const QString& email, const QString* password, bool checkRules);
    QCoro::Task<> _signIn(std::string email, std::string password);
    QCoro::Task<> _signUp(std::string email, std::string password);
    QCoro::Task<> _confirmSignUp(std::string email, std::string code);
    QCoro::Task<> _resendCode(std::string email);
    QCoro::Task<> _resetPassword(std::string email);
    QCoro::Task<> _confirmResetPassword(std::string email, std::string code, std::string newPassword);
    void _goTo(Step step, const QString& info = {});
    void _setBusy(bool busy);
    void _setError(const QString& text);
    void _setInfo(const QString& text);
    void _setEmail(const QString& email);

    std::shared_ptr<IdentityService> _identity;
    PasswordRules _rules;
    OnboardingHook _onOnboarding;
    Step _step = Step::Checking;
    bool _busy = false;
    QString _errorText;
    QString _infoText;
    QString _email;
};

/// The text the user sees for a failed identity request.
QString signInFailureText(const std::exception& failure);

} // namespace orvalo
