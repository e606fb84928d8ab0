#pragma once

#include "IdentityService.h"

namespace orvalo {

/// Stands for the identity service when the configuration could not be read:
/// nobody is signed in, and every request fails with the reason, so the
/// sign-in screens say why instead of failing silently.
class UnconfiguredIdentity : public IdentityService {
public:
    explicit UnconfiguredIdentity(std::string reason);

    QCoro::Task<bool> isSignedIn() override;
    QCoro::Task<AuthUser> currentUser() override;
    std::string signedInAccount() const override { return {}; }
    QCoro::Task<> signIn(std::string email, std::string password) override;
    QCoro::Task<bool> signUp(std::string email, std::string password) override;
    QCoro::Task<> confirmSignUp(std::string email, std::string code) override;
    QCoro::Task<> resendSignUpCode(std::string email) override;
    QCoro::Task<> resetPassword(std::string email) override;
    QCoro::Task<> confirmResetPassword(std::string email, std::string newPassword, std::string code) override;
    QCoro::Task<SignOutResult> signOut() override;
    QCoro::Task<> changePassword(std::string oldPassword, std::string newPassword) override;
    QCoro::Task<> deleteUser() override;
    QCoro::Task<SignatureV4Credentials> credentials() override;

private:
    [[noreturn]] void _fail() const;

    std::string _reason;
};

} // namespace orvalo
