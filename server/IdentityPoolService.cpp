/*
 * Implements GetId and GetCredentialsForIdentity. Both authenticate the caller by the one id token
 * in Logins under the user pool's login key. GetId returns an identity id computed from the
 * account id with an HMAC key derived from the server keys. GetCredentialsForIdentity recomputes
 * that id to check the one sent before issuing temporary credentials. Since identity ids are
 * computed rather than stored, an account gets the same id for as long as the derived key stays
 * the same.
 */
#include "IdentityPoolService.h"

#include "Support/digest_utils.h"
#include "CognitoError.h"
#include "CognitoRequest.h"
#include "ServerLog.h"
#include "crypto_utils.h"

namespace orvalo {

IdentityPoolService::IdentityPoolService(const IdentitySettings& settings, const ServerKeys& keys,
                                         TokenService& tokens, const TemporaryCredentials& credentials)
    : _settings(settings), _identityKey(keys.derive("identity ids")), _tokens(tokens), _credentials(credentials) {}

bool IdentityPoolService::handles(const std::string& operation) const {
    return operation == "GetId" || operation == "GetCredentialsForIdentity";
}

Json IdentityPoolService::run(const std::string& operation, const Json& request) {
    if (operation == "GetId")
        return _getId(request);
    if (operation == "GetCredentialsForIdentity")
        return _getCredentialsForIdentity(request);
    throw CognitoError("UnknownOperationException", "Unknown operation " + operation);
}

UserRecord IdentityPoolService::_signedInUser(const Json& request) {
    const Json& logins = CognitoRequest(request).object("Logins");
    if (logins.empty())
        throw CognitoError("NotAuthorizedException", "Unauthenticated access is not supported for this identity pool.");
    const auto token = logins.find(_settings.loginKey());
    // Logins must hold exactly one string entry, under loginKey; a second provider, or a token
    // under another key, is refused as an issuer mismatch.
    if (logins.size() != 1 || token == logins.end() || !token->is_string())
        throw CognitoError("NotAuthorizedException", "Invalid login token. Issuer doesn't match providerName");
    // An empty result means the token service did not accept the token.
    const auto user = _tokens.userOfIdToken(token->get<std::string>());
    if (!user)
        throw CognitoError("NotAuthorizedException", "Invalid login token. Token is expired or not valid.");
    return *user;
}

std::string IdentityPoolService::_identityIdOf(const UserRecord& user) const {
    // The id is the region, a colon, and the HMAC-SHA256 of the user id formatted as a UUID, so it
    // has the same shape as the configured pool id.
    return _settings.region + ":" + crypto_utils::formatUuid(digest_utils::hmacSha256(_identityKey, user.id));
}

Json IdentityPoolService::_getId(const Json& request) {
    // The pool id is checked before the login, so an unknown pool is reported even when the token
    // is also bad.
    const std::string poolId = CognitoRequest(request).text("IdentityPoolId", 128);
    if (poolId != _settings.identityPoolId)
        throw CognitoError("ResourceNotFoundException", "IdentityPool '" + poolId + "' not found.");
    return Json{{"IdentityId", _identityIdOf(_signedInUser(request))}};
}

Json IdentityPoolService::_getCredentialsForIdentity(const Json& request) {
    const std::string identityId = CognitoRequest(request).text("IdentityId", 128);
    const UserRecord user = _signedInUser(request);
    // Comparing against the id recomputed from the token's account proves the identity belongs to
    // that account.
    if (identityId != _identityIdOf(user))
        throw CognitoError("NotAuthorizedException",
                           "Logins don't match. Please include at least one valid login for this identity or "
                           "identity pool.");
    // issue fills expiresAt, which is returned as Expiration; only the access key id is logged,
    // never the secret or the session token.
    std::int64_t expiresAt = 0;
    const SignatureV4Credentials credentials = _credentials.issue(user, expiresAt);
    server_log::info("event=credentials_issued user=" + user.id +
                     " access_key_id=" + credentials.accessKeyId);
    return Json{{"IdentityId", identityId},
                {"Credentials",
                 Json{{"AccessKeyId", credentials.accessKeyId},
                      {"SecretKey", credentials.secretAccessKey},
                      {"SessionToken", credentials.sessionToken},
                      {"Expiration", expiresAt}}}};
}

} // namespace orvalo
