#pragma once

#include "crudl/CredentialsProvider.h"

#include <string>

namespace orvalo {

struct SignInDetails {
    std::string authFlowType; ///< "USER_PASSWORD_AUTH" for e-mail and password
    std::string loginId;      ///< the e-mail address signed in with
};

struct AuthUser {
    std::string userId;
    std::string username;
    SignInDetails signInDetails;
};

/// A sign-out that failed is an outcome to show, not an error.
struct SignOutResult {
    bool completed = false;
    std::string message;
};

/// Sign-in and the signed-in user's identity, as the shell uses them. Failures
/// are IdentityException (with the service's error type) or Rest*Exception for
/// an unreachable service; their text is meant for the user.
class IdentityService : public CredentialsProvider {
public:
    /// False when no sign-in is stored or the service refused it; any other
    /// failure (a busy or unreachable service) is thrown and the sign-in kept.
    virtual QCoro::Task<bool> isSignedIn() = 0;
    virtual QCoro::Task<AuthUser> currentUser() = 0;
    /// The signed-in account without asking the service: its user pool and its
    /// user's subject, the same at every sign-in. Empty when nobody is signed in.
    /// Keeps each account's data on this computer apart from the others'.
    virtual std::string signedInAccount() const = 0;
    virtual QCoro::Task<> signIn(std::string email, std::string password) = 0;
    /// Returns whether the account is confirmed already (no code needed).
    virtual QCoro::Task<bool> signUp(std::string email, std::string password) = 0;
    virtual QCoro::Task<> confirmSignUp(std::string email, std::string code) = 0;
    virtual QCoro::Task<> resendSignUpCode(std::string email) = 0;
    virtual QCoro::Task<> resetPassword(std::string email) = 0;
    virtual QCoro::Task<> confirmResetPassword(std::string email, std::string newPassword,
                                               std::string code) = 0;
    virtual QCoro::Task<SignOutResult> signOut() = 0;
    /// Changes the signed-in user's password; the session goes on.
    virtual QCoro::Task<> changePassword(std::string oldPassword, std::string newPassword) = 0;
    /// Deletes the signed-in user's account and everything the backend keeps
    /// for it, then forgets the session as a sign-out does.
    virtual QCoro::Task<> deleteUser() = 0;
};

} // namespace orvalo
