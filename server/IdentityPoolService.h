#pragma once

#include "IdentitySettings.h"
#include "LessonModel/Json.h"
#include "ServerKeys.h"
#include "TemporaryCredentials.h"
#include "TokenService.h"

namespace orvalo {

/// The identity pool operations GetId and GetCredentialsForIdentity for
/// accounts of our user pool. Each account has one identity id, derived from
/// its subject, so nothing is stored. Guest identities are not offered.
class IdentityPoolService {
public:
    IdentityPoolService(const IdentitySettings& settings, const ServerKeys& keys, TokenService& tokens,
                        const TemporaryCredentials& credentials);

    bool handles(const std::string& operation) const;
    Json run(const std::string& operation, const Json& request);

private:
    Json _getId(const Json& request);
    Json _getCredentialsForIdentity(const Json& request);
    /// The account whose id token the request's Logins carry.
    UserRecord _signedInUser(const Json& request);
    std::string _identityIdOf(const UserRecord& user) const;

    const IdentitySettings& _settings;
    std::string _identityKey;
    TokenService& _tokens;
    const TemporaryCredentials& _credentials;
};

} // namespace orvalo
