#pragma once

#include "AppConfiguration.h"
#include "CognitoJsonClient.h"
#include "IdentityService.h"
#include "Async/SharedRun.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"

#include <QDateTime>

namespace orvalo {

/// The identity service over the user-pool and identity-pool JSON protocols,
/// against the endpoints of the configuration (the hosted service or our
/// orvalo-server). Tokens and credentials live in memory; only the refresh
/// token is kept, in the secret store. Nothing secret is ever logged.
class CognitoIdentityClient : public IdentityService {
public:
    CognitoIdentityClient(IdentitySettings settings, QNetworkAccessManager& network,
                          std::shared_ptr<SecretStore> secrets, const Clock& clock,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30));

    QCoro::Task<bool> isSignedIn() override;
    QCoro::Task<AuthUser> currentUser() override;
    /// From the session's identity token, whose subject is the user's id.
    std::string signedInAccount() const override;
    QCoro::Task<> signIn(std::string email, std::string password) override;
    QCoro::Task<bool> signUp(std::string email, std::string password) override;
    QCoro::Task<> confirmSignUp(std::string email, std::string code) override;
    QCoro::Task<> resendSignUpCode(std::string email) override;
    QCoro::Task<> resetPassword(std::string email) override;
    QCoro::Task<> confirmResetPassword(std::string email, std::string newPassword,
                                       std::string code) override;
    QCoro::Task<SignOutResult> signOut() override;
    QCoro::Task<> changePassword(std::string oldPassword, std::string newPassword) override;
    QCoro::Task<> deleteUser() override;
    /// Credentials of the signed-in identity, fetched again shortly before they expire.
    QCoro::Task<SignatureV4Credentials> credentials() override;

private:
    struct Session {
        std::string accessToken;
        std::string idToken;
        std::string refreshToken;
        QDateTime expiresAt;
    };

    QCoro::Task<Json> _userPool(const char* operation, Json body);
    QCoro::Task<Json> _identityPool(const char* operation, Json body);
    QCoro::Task<> _startSession(Json authenticationResult, std::string refreshToken);
    /// Valid tokens, refreshed when close to expiry; throws NotAuthorizedException when signed out.
    QCoro::Task<Session> _validSession();
    /// Forgets the stored sign-in only when the service refuses the refresh token.
    QCoro::Task<Session> _refreshSession();
    QCoro::Task<SignatureV4Credentials> _fetchCredentials(std::string idToken);
    QCoro::Task<> _forgetSession();
    bool _isFresh(const QDateTime& expiresAt) const;

    IdentitySettings _settings;
    CognitoJsonClient _json;
    std::shared_ptr<SecretStore> _secrets;
    const Clock& _clock;
    std::optional<Session> _session;
    std::string _identityId;
    std::optional<SignatureV4Credentials> _credentials;
    QDateTime _credentialsExpireAt;
    SharedRun<Session> _refreshes;
    SharedRun<SignatureV4Credentials> _credentialFetches;
};

} // namespace orvalo
