/*
 * Answers every identity request without contacting anything. isSignedIn yields false and signOut
 * completes with a result built from true and an empty value. Every other request in this file
 * throws an Exception carrying the one stored reason, which then reaches whoever awaits the task.
 */
#include "UnconfiguredIdentity.h"

#include "Support/Exception.h"

namespace orvalo {

// The prefix is added once here, so each thrown message reads "Sign-in is not available: "
// followed by the reason passed in.
UnconfiguredIdentity::UnconfiguredIdentity(std::string reason)
    : _reason("Sign-in is not available: " + std::move(reason)) {}

void UnconfiguredIdentity::_fail() const { throw Exception(_reason); }

QCoro::Task<bool> UnconfiguredIdentity::isSignedIn() { co_return false; }

QCoro::Task<AuthUser> UnconfiguredIdentity::currentUser() {
    // _fail never returns; the co_return below only makes this function a coroutine, so the
    // exception is reported through the returned task.
    _fail();
    co_return AuthUser{};
}

QCoro::Task<> UnconfiguredIdentity::signIn(std::string, std::string) {
    _fail();
    co_return;
}

QCoro::Task<bool> UnconfiguredIdentity::signUp(std::string, std::string) {
    _fail();
    co_return false;
}

QCoro::Task<> UnconfiguredIdentity::confirmSignUp(std::string, std::string) {
    _fail();
    co_return;
}

QCoro::Task<> UnconfiguredIdentity::resendSignUpCode(std::string) {
    _fail();
    co_return;
}

QCoro::Task<> UnconfiguredIdentity::resetPassword(std::string) {
    _fail();
    co_return;
}

QCoro::Task<> UnconfiguredIdentity::confirmResetPassword(std::string, std::string, std::string) {
    _fail();
    co_return;
}

QCoro::Task<SignOutResult> UnconfiguredIdentity::signOut() { co_return SignOutResult{true, {}}; }

QCoro::Task<> UnconfiguredIdentity::changePassword(std::string, std::string) {
    _fail();
    co_return;
}

QCoro::Task<> UnconfiguredIdentity::deleteUser() {
    _fail();
    co_return;
}

QCoro::Task<SignatureV4Credentials> UnconfiguredIdentity::credentials() {
    _fail();
    co_return SignatureV4Credentials{};
}

} // namespace orvalo
