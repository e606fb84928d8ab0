/*
 * Tests SignInController against a FakeIdentityService, step by step through its sign-in, sign-up,
 * confirmation and password-reset forms. Each test builds a Flow, uses at() to reach a starting
 * step through the controller's own actions, calls one action, and waits with settle() until
 * busy() drops before checking the step, the error and info texts and the fake's calls. The fake's
 * calls list records each request as its name, plus the trimmed address where one is sent, and
 * starts with "isSignedIn" from start(). An entry in its failures map, keyed by method name, makes
 * that request fail. Checks made without settle() expect input errors to appear at once, with no
 * request made.
 */
#include "Shell/SignInController.h"
#include "support/FakeIdentityService.h"
#include "support/RunTask.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::FakeIdentityService;
using orvalo::test::runTask;
using Step = SignInController::Step;

namespace {

// Members are initialised in declaration order, so identity and onboardings exist before the
// controller that takes them is built.
struct Flow {
    std::shared_ptr<FakeIdentityService> identity = std::make_shared<FakeIdentityService>();
    int onboardings = 0;
    // The callback only counts how often the controller asks for the onboarding.
    SignInController controller{identity, PasswordRules{}, [this] { ++onboardings; }};

    /// Waits for the request started by the last action to end.
    void settle() { ASSERT_TRUE(QTest::qWaitFor([this] { return !controller.busy(); })); }

    // For SignedIn or Onboarding it only runs start(), so which of the two is reached depends on
    // the fake's signedIn flag. Every other step passes through SignIn, and a step with no show
    // call here, such as ConfirmSignUp, stays at SignIn.
    void at(Step step) {
        runTask(controller.start());
        if (step == Step::SignedIn || step == Step::Onboarding)
            return;
        controller.showSignIn();
        if (step == Step::SignUp)
            controller.showSignUp();
        if (step == Step::ForgotPassword)
            controller.showForgotPassword();
    }
};

} // namespace

// A stored sign-in moves the controller from Checking to SignedIn with exactly one stepChanged and
// no onboarding.
TEST(SignInController, AStoredSignInGoesStraightToTheScreens) {
    Flow flow;
    flow.identity->signedIn = true;
    QSignalSpy steps(&flow.controller, &SignInController::stepChanged);
    EXPECT_EQ(flow.controller.step(), Step::Checking);
    runTask(flow.controller.start());
    EXPECT_EQ(flow.controller.step(), Step::SignedIn);
    EXPECT_EQ(steps.count(), 1);
    EXPECT_EQ(flow.onboardings, 0);
}

TEST(SignInController, WithoutAValidSignInTheOnboardingComesFirst) {
    // Both a plain signed-out service and an unreachable one lead to Onboarding, and the failed
    // check leaves no error on the sign-in form that follows.
    for (const bool serviceDown : {false, true}) {
        Flow flow;
        if (serviceDown)
            flow.identity->failures["isSignedIn"] = FakeIdentityService::unreachable();
        runTask(flow.controller.start());
        EXPECT_EQ(flow.controller.step(), Step::Onboarding);
        EXPECT_EQ(flow.onboardings, 1);
        flow.controller.showSignIn();
        EXPECT_EQ(flow.controller.step(), Step::SignIn);
        EXPECT_EQ(flow.controller.errorText(), "");
    }
}

// Each case keeps the user at SignIn with one error message and the trimmed address still filled
// in.
TEST(SignInController, SignInFailuresShowTheServicesMessageAndKeepTheForm) {
    struct Case {
        const char* name;
        QString email;
        QString password;
        std::function<void()> failure;
        QString error;
        // Whether the signIn request reached the service, as opposed to being stopped by the
        // controller's own input checks.
        bool sent;
    };
    const Case cases[] = {
        {"wrong password", "ada@example.com", "Wrong#123", nullptr, "Incorrect username or password.", true},
        {"unknown account", "bob@example.com", "Secret#123", nullptr, "Incorrect username or password.", true},
        {"service unreachable", "ada@example.com", "Secret#123", FakeIdentityService::unreachable(),
         "No connection to the sign-in service (InitiateAuth): Connection refused", true},
        {"server error", "ada@example.com", "Secret#123",
         FakeIdentityService::refusal("InternalErrorException", "An internal error occurred."),
         "An internal error occurred.", true},
        {"very long password", "ada@example.com", QString(10000, 'x'),
         FakeIdentityService::refusal("InvalidParameterException", "Value at 'password' failed to satisfy constraint"),
         "Value at 'password' failed to satisfy constraint", true},
        {"no address", "  ", "Secret#123", nullptr, "Enter your e-mail address.", false},
        {"no password", "ada@example.com", "", nullptr, "Enter your password.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow flow;
        flow.at(Step::SignIn);
        // With no failure set, the fake's own account data decides the outcome, as in the
        // wrong-password and unknown-account cases.
        if (c.failure)
            flow.identity->failures["signIn"] = c.failure;
        QSignalSpy errors(&flow.controller, &SignInController::errorTextChanged);
        flow.controller.signIn(c.email, c.password);
        flow.settle();
        EXPECT_EQ(flow.controller.errorText(), c.error);
        // Exactly one errorTextChanged emission, so the message is not cleared and set again in a
        // way that emits twice.
        EXPECT_EQ(errors.count(), 1);
        EXPECT_EQ(flow.controller.step(), Step::SignIn);
        // Trimming turns the blank address "  " into "", so that case expects an empty email().
        EXPECT_EQ(flow.controller.email(), c.email.trimmed());
        // When nothing is sent, the last call is still the "isSignedIn" from start(), so the
        // comparison is false and matches sent == false.
        EXPECT_EQ(flow.identity->calls.back() == "signIn " + c.email.trimmed().toStdString(), c.sent);
    }
}

TEST(SignInController, SignsInWithATrimmedAddress) {
    Flow flow;
    flow.at(Step::SignIn);
    QSignalSpy busy(&flow.controller, &SignInController::busyChanged);
    flow.controller.signIn("  ada@example.com \t", "Secret#123");
    // busy() is already true before settle(), so the request is in progress when the second signIn
    // arrives.
    EXPECT_TRUE(flow.controller.busy());
    flow.controller.signIn("ada@example.com", "Secret#123"); // ignored while the first runs
    flow.settle();
    EXPECT_EQ(flow.controller.step(), Step::SignedIn);
    EXPECT_EQ(flow.identity->calls, (std::vector<std::string>{"isSignedIn", "signIn ada@example.com"}));
    // busy changes twice: true when the request starts, false when it ends.
    EXPECT_EQ(busy.count(), 2);
}

TEST(SignInController, CreatesAnAccountConfirmedByCode) {
    Flow flow;
    flow.at(Step::SignUp);
    EXPECT_EQ(flow.controller.passwordRules(),
              "At least 8 characters, with a lower-case letter, an upper-case letter, a digit and a symbol.");
    // "weakpass" has no upper-case letter, so the local check rejects it before any request; only
    // "isSignedIn" is in calls.
    flow.controller.signUp("new@example.com", "weakpass");
    EXPECT_EQ(flow.controller.errorText(), "The password needs an upper-case letter.");
    EXPECT_EQ(flow.identity->calls.size(), 1u) << "a weak password is not sent";

    flow.controller.signUp("new@example.com", "Strong#123");
    flow.settle();
    EXPECT_EQ(flow.controller.step(), Step::ConfirmSignUp);
    EXPECT_EQ(flow.controller.infoText(), "We sent a confirmation code to new@example.com.");

    // The fake rejects "000000", and the controller stays on the confirmation form.
    flow.controller.confirmSignUp("000000");
    flow.settle();
    EXPECT_EQ(flow.controller.errorText(), "Invalid verification code provided, please try again.");
    EXPECT_EQ(flow.controller.step(), Step::ConfirmSignUp);
    // A resent code replaces the info text and clears the earlier error.
    flow.controller.resendCode();
    flow.settle();
    EXPECT_EQ(flow.controller.infoText(), "We sent a new code to new@example.com.");
    EXPECT_EQ(flow.controller.errorText(), "");

    // The code is given with surrounding spaces; confirmation still succeeds and leads back to
    // SignIn.
    flow.controller.confirmSignUp(" 123456 ");
    flow.settle();
    EXPECT_EQ(flow.controller.step(), Step::SignIn);
    EXPECT_EQ(flow.controller.infoText(), "Your account is confirmed. Sign in with your password.");
    // The controller keeps the address after confirmation, so email() can fill the sign-in form.
    flow.controller.signIn(flow.controller.email(), "Strong#123");
    flow.settle();
    EXPECT_EQ(flow.controller.step(), Step::SignedIn);
}

TEST(SignInController, AnAutoConfirmedAccountIsSignedInAtOnce) {
    Flow flow;
    // With autoConfirm, the sign-up needs no code; the controller signs in straight away with the
    // same address.
    flow.identity->autoConfirm = true;
    flow.at(Step::SignUp);
    flow.controller.signUp("new@example.com", "Strong#123");
    flow.settle();
    EXPECT_EQ(flow.controller.step(), Step::SignedIn);
    EXPECT_EQ(flow.identity->calls.back(), "signIn new@example.com");
}

TEST(SignInController, SigningUpATakenAddressSaysSo) {
    Flow flow;
    flow.at(Step::SignUp);
    // The failure is set after at(), and only a signUp request uses it.
    flow.identity->failures["signUp"] =
        FakeIdentityService::refusal("UsernameExistsException", "An account with the given email already exists.");
    flow.controller.signUp("ada@example.com", "Strong#123");
    flow.settle();
    EXPECT_EQ(flow.controller.errorText(), "An account with the given email already exists.");
    EXPECT_EQ(flow.controller.step(), Step::SignUp);
}

TEST(SignInController, AnUnconfirmedAccountGetsANewCode) {
    Flow flow;
    // The account exists but is unconfirmed, so signIn leads to the confirmation form instead of
    // SignedIn.
    flow.identity->confirmed = false;
    flow.at(Step::SignIn);
    flow.controller.signIn("ada@example.com", "Secret#123");
    flow.settle();
    EXPECT_EQ(flow.controller.step(), Step::ConfirmSignUp);
    EXPECT_EQ(flow.controller.infoText(), "Your account is not confirmed yet. We sent a new code to ada@example.com.");
    // The controller itself asks for a new code after the refused sign-in.
    EXPECT_EQ(flow.identity->calls.back(), "resendSignUpCode ada@example.com");
}

// Signing in right after signing up: the backend refuses a second code within
// the minute, and the one it sent is still good.
TEST(SignInController, AnUnconfirmedAccountWhoseCodeWasJustSentIsAskedForThatCode) {
    // A LimitExceededException on the resend is not shown as an error; the user is asked for the
    // code already sent.
    Flow flow;
    flow.identity->confirmed = false;
    flow.identity->failures["resendSignUpCode"] =
        FakeIdentityService::refusal("LimitExceededException", "Attempt limit exceeded, please try after some time.");
    flow.at(Step::SignIn);
    flow.controller.signIn("ada@example.com", "Secret#123");
    flow.settle();
    EXPECT_EQ(flow.controller.step(), Step::ConfirmSignUp);
    EXPECT_EQ(flow.controller.errorText(), "");
    EXPECT_EQ(flow.controller.infoText(), "Your account is not confirmed yet. Enter the code we sent to ada@example.com.");
}

TEST(SignInController, AnUnconfirmedAccountWhoseNewCodeFailsSaysWhy) {
    // Any other resend refusal keeps the user at SignIn and shows the service's message.
    Flow flow;
    flow.identity->confirmed = false;
    flow.identity->failures["resendSignUpCode"] =
        FakeIdentityService::refusal("CodeDeliveryFailureException", "The code could not be sent.");
    flow.at(Step::SignIn);
    flow.controller.signIn("ada@example.com", "Secret#123");
    flow.settle();
    EXPECT_EQ(flow.controller.step(), Step::SignIn);
    EXPECT_EQ(flow.controller.errorText(), "The code could not be sent.");
}

TEST(SignInController, ResetsAForgottenPasswordWithACode) {
    Flow flow;
    flow.at(Step::ForgotPassword);
    // The address is trimmed before use, as the info text shows.
    flow.controller.resetPassword(" ada@example.com ");
    flow.settle();
    EXPECT_EQ(flow.controller.step(), Step::ConfirmResetPassword);
    EXPECT_EQ(flow.controller.infoText(),
              "If ada@example.com has an account, a code to reset its password is on its way.");

    // The fake rejects "111111", and the service's message is shown.
    flow.controller.confirmResetPassword("111111", "Newer#456");
    flow.settle();
    EXPECT_EQ(flow.controller.errorText(), "Invalid code provided, please request a code again.");
    // "short" fails the local length rule, so the error is there without waiting for a request.
    flow.controller.confirmResetPassword("654321", "short");
    EXPECT_EQ(flow.controller.errorText(), "The password needs at least 8 characters.");
    flow.controller.confirmResetPassword("654321", "Newer#456");
    flow.settle();
    EXPECT_EQ(flow.controller.step(), Step::SignIn);
    // The fake now holds the new password, so the change reached the service.
    EXPECT_EQ(flow.identity->password, "Newer#456");
}

// Each form through its main button, as the wrapper shows it: the title, the
// button, the password field's name, and what the button sends.
TEST(SignInController, EachFormNamesItselfAndItsButtonSendsWhatTheFormShows) {
    // One expected form: its step, title, button text, password field label and the call its
    // button makes.
    struct Form {
        Step at;
        const char* title;
        const char* button;
        const char* passwordName;
        const char* sent;
    };
    const Form newAccount[] = {
        {Step::SignUp, "Create account", "Create account", "Password", "signUp new@example.com"},
        {Step::ConfirmSignUp, "Confirm your account", "Confirm", "Password", "confirmSignUp new@example.com"},
        {Step::SignIn, "Sign in", "Sign in", "Password", "signIn new@example.com"},
    };
    const Form forgotten[] = {
        {Step::ForgotPassword, "Reset your password", "Send code", "Password", "resetPassword ada@example.com"},
        {Step::ConfirmResetPassword, "Reset your password", "Change password", "New password",
         "confirmResetPassword ada@example.com"},
    };
    // Sends the same email, code and password through submit() at every form, so each form must
    // pick only the fields it needs. It returns the step reached after the last form.
    const auto walk = [](Step start, const auto& steps, const QString& email, const QString& code,
                         const QString& password) {
        Flow flow;
        flow.at(start);
        for (const Form& step : steps) {
            SCOPED_TRACE(step.title);
            EXPECT_EQ(flow.controller.step(), step.at);
            EXPECT_EQ(flow.controller.formTitle(), step.title);
            EXPECT_EQ(flow.controller.submitText(), step.button);
            EXPECT_EQ(flow.controller.passwordName(), step.passwordName);
            flow.controller.submit(email, code, password);
            flow.settle();
            // Each submit must produce the call named after that form's action, with the trimmed
            // address.
            EXPECT_EQ(flow.identity->calls.back(), step.sent);
        }
        return flow.controller.step();
    };
    // The new-account walk ends signed in because its last form is the sign-in.
    EXPECT_EQ(walk(Step::SignUp, newAccount, "new@example.com", "123456", "Strong#123"), Step::SignedIn);
    // The reset walk ends at the sign-in form, where the user still has to sign in.
    EXPECT_EQ(walk(Step::ForgotPassword, forgotten, "ada@example.com", "654321", "Newer#456"), Step::SignIn);

    // Onboarding shows no form, so its title is empty and submit() makes no request.
    Flow outside;
    outside.at(Step::Onboarding);
    EXPECT_EQ(outside.controller.formTitle(), "");
    const auto callsBefore = outside.identity->calls.size();
    outside.controller.submit("ada@example.com", "", "Secret#123");
    EXPECT_EQ(outside.identity->calls.size(), callsBefore) << "no form, nothing sent";
}

// Signing out of a stored sign-in returns to Onboarding and calls the onboarding callback once.
TEST(SignInController, ASignOutStartsAgainWithTheOnboarding) {
    Flow flow;
    flow.identity->signedIn = true;
    runTask(flow.controller.start());
    flow.controller.signedOut();
    EXPECT_EQ(flow.controller.step(), Step::Onboarding);
    EXPECT_EQ(flow.onboardings, 1);
}
