/*
 * Stands in for the identity service with a single account held in public fields that tests set
 * and inspect. Each operation first goes through _call, which records it, yields one turn of the
 * Qt event loop and then throws any failure scripted for that operation name, before the operation
 * reads or changes the account fields. signUp replaces the account, so a later signIn must use the
 * new email and password.
 */
#pragma once

#include "Shell/IdentityException.h"
#include "Shell/IdentityService.h"
#include "crudl/RestErrors.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvalo::test {

/// An identity service in memory with one account "ada@example.com" /
/// "Secret#123". `failures` makes the named operation throw; every call is
/// recorded in `calls` as "operation email" (never a password).
class FakeIdentityService : public IdentityService {
public:
    std::string email = "ada@example.com";
    std::string password = "Secret#123";
    bool confirmed = true;
    bool signedIn = false;
    // Once set, signIn refuses even the right password until signUp clears it.
    bool deleted = false;
    /// SignUp answers "confirmed" (as a server that confirms on its own).
    bool autoConfirm = false;
    // Keyed by the operation names _call receives, such as "signIn" or "credentials"; the function
    // runs after the call is recorded, so a failed call still shows in calls.
    std::map<std::string, std::function<void()>> failures;
    std::vector<std::string> calls;

    // Captures copies, so the thrown IdentityException carries the given type and message however
    // often the function runs.
    static std::function<void()> refusal(std::string type, std::string message) {
        return [type, message] { throw IdentityException(type, message); };
    }
    static std::function<void()> unreachable() {
        return [] { throw RestNoConnectionException("No connection to the sign-in service (InitiateAuth): Connection refused"); };
    }

    QCoro::Task<bool> isSignedIn() override {
        co_await _call("isSignedIn", "");
        co_return signedIn;
    }
    QCoro::Task<AuthUser> currentUser() override {
        co_await _call("currentUser", "");
        if (!signedIn)
            throw IdentityException("NotAuthorizedException", "Not signed in.");
        co_return AuthUser{"sub-1", "sub-1", {"USER_PASSWORD_AUTH", email}};
    }
    std::string signedInAccount() const override { return signedIn ? "fake-pool/sub-1" : ""; }
    QCoro::Task<> signIn(std::string typedEmail, std::string typedPassword) override {
        co_await _call("signIn", typedEmail);
        // Wrong credentials and deletion are checked before confirmation, so an unconfirmed
        // account with a wrong password gets NotAuthorizedException rather than
        // UserNotConfirmedException.
        if (typedEmail != email || typedPassword != password || deleted)
            throw IdentityException("NotAuthorizedException", "Incorrect username or password.");
        if (!confirmed)
            throw IdentityException("UserNotConfirmedException", "User is not confirmed.");
        signedIn = true;
    }
    QCoro::Task<bool> signUp(std::string typedEmail, std::string typedPassword) override {
        co_await _call("signUp", typedEmail);
        email = typedEmail;
        password = typedPassword;
        deleted = false;
        // With autoConfirm false the new account stays unconfirmed until confirmSignUp gets
        // "123456"; that code is accepted for any email.
        confirmed = autoConfirm;
        co_return autoConfirm;
    }
    QCoro::Task<> confirmSignUp(std::string typedEmail, std::string code) override {
        co_await _call("confirmSignUp", typedEmail);
        if (code != "123456")
            throw IdentityException("CodeMismatchException", "Invalid verification code provided, please try again.");
        confirmed = true;
    }
    QCoro::Task<> resendSignUpCode(std::string typedEmail) override { co_await _call("resendSignUpCode", typedEmail); }
    QCoro::Task<> resetPassword(std::string typedEmail) override { co_await _call("resetPassword", typedEmail); }
    QCoro::Task<> confirmResetPassword(std::string typedEmail, std::string newPassword, std::string code) override {
        co_await _call("confirmResetPassword", typedEmail);
        if (code != "654321")
            throw IdentityException("ExpiredCodeException", "Invalid code provided, please request a code again.");
        password = newPassword;
    }
    QCoro::Task<SignOutResult> signOut() override {
        co_await _call("signOut", "");
        signedIn = false;
        co_return SignOutResult{true, {}};
    }
    QCoro::Task<> changePassword(std::string oldPassword, std::string newPassword) override {
        co_await _call("changePassword", "");
        // Compares with the current password, so after confirmResetPassword or an earlier change
        // the old one is refused.
        if (oldPassword != password)
            throw IdentityException("NotAuthorizedException", "Incorrect username or password.");
        password = newPassword;
    }
    QCoro::Task<> deleteUser() override {
        co_await _call("deleteUser", "");
        deleted = true;
        signedIn = false;
    }
    QCoro::Task<SignatureV4Credentials> credentials() override {
        co_await _call("credentials", "");
        co_return SignatureV4Credentials{"ASIA", "secret", "session"};
    }

private:
    // Answers on a later turn of the event loop, as a network service does.
    QCoro::Task<> _call(const std::string& operation, const std::string& who) {
        calls.push_back(who.empty() ? operation : operation + " " + who);
        QTimer timer;
        timer.setSingleShot(true);
        // A zero-interval single shot fires on the next event-loop pass, so the coroutine needs a
        // running Qt event loop to resume; the timer lives in the coroutine frame until then.
        timer.start(0);
        co_await timer;
        if (const auto failure = failures.find(operation); failure != failures.end())
            failure->second();
    }
};

} // namespace orvalo::test
