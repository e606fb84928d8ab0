/*
 * Issues and checks the user pool's tokens on top of TokenCodec, UserStore and RefreshTokenStore.
 * authenticationResult signs an access token and an id token that both carry the account's current
 * tokenEpoch. It can also store the SHA-256 hex of a fresh random refresh token with its expiry,
 * and it hands the raw value only to the caller. Checking a signed token decodes it, matches
 * token_use and issuer, refuses it once exp is reached, then loads the account and requires an
 * unchanged epoch. Refresh tokens are looked up by their hash, with expiry judged by the store.
 */
#include "TokenService.h"

#include "Support/digest_utils.h"
#include "crypto_utils.h"

namespace orvalo {

// The signing key is derived under its own label, so token signatures do not share a key with the
// verification codes derived from the same ServerKeys.
TokenService::TokenService(const IdentitySettings& settings, const ServerKeys& keys, UserStore& users,
                           RefreshTokenStore& refreshTokens, const ServerClock& clock)
    : _settings(settings), _codec(keys.derive("user pool tokens")), _users(users),
      _refreshTokens(refreshTokens), _clock(clock) {}

Json TokenService::authenticationResult(const UserRecord& user, bool withRefreshToken) {
    const std::int64_t now = _clock.nowSeconds();
    // One jti, shared as origin_jti, ties the access and id token of one sign-in together; each
    // token also gets its own jti.
    const std::string jti = crypto_utils::randomUuid();
    const Json access{{"sub", user.id},
                      {"iss", _settings.issuer()},
                      {"client_id", _settings.clientId},
                      {"origin_jti", jti},
                      {"token_use", "access"},
                      {"scope", "aws.cognito.signin.user.admin"},
                      {"auth_time", now},
                      {"exp", now + kAccessSeconds},
                      {"iat", now},
                      {"jti", crypto_utils::randomUuid()},
                      {"username", user.id},
                      {"orvalo:epoch", user.tokenEpoch}};
    const Json id{{"sub", user.id},
                  {"email_verified", user.confirmed},
                  {"iss", _settings.issuer()},
                  {"cognito:username", user.id},
                  {"origin_jti", jti},
                  {"aud", _settings.clientId},
                  {"token_use", "id"},
                  {"auth_time", now},
                  {"exp", now + kAccessSeconds},
                  {"iat", now},
                  {"jti", crypto_utils::randomUuid()},
                  {"email", user.email},
                  {"orvalo:epoch", user.tokenEpoch}};
    Json result{{"AccessToken", _codec.encode(access)},
                {"ExpiresIn", kAccessSeconds},
                {"IdToken", _codec.encode(id)},
                {"TokenType", "Bearer"}};
    if (withRefreshToken) {
        // Only the SHA-256 hex of these 32 random bytes is stored, so a copy of the store does not
        // hold usable refresh tokens.
        const std::string refresh = crypto_utils::base64UrlEncode(crypto_utils::randomBytes(32));
        _refreshTokens.store(digest_utils::sha256Hex(refresh), user.id, now + kRefreshSeconds);
        result["RefreshToken"] = refresh;
    }
    return result;
}

std::optional<UserRecord> TokenService::userOfAccessToken(const std::string& token) {
    return _userOf(token, "access");
}

std::optional<UserRecord> TokenService::userOfIdToken(const std::string& token) { return _userOf(token, "id"); }

std::optional<UserRecord> TokenService::userOfRefreshToken(const std::string& token) {
    // The raw token is hashed the same way as at issue and looked up with the current time.
    const auto owner = _refreshTokens.ownerOf(digest_utils::sha256Hex(token), _clock.nowSeconds());
    return owner ? _users.findById(*owner) : std::nullopt;
}

void TokenService::revokeAll(const UserRecord& user) {
    _users.revokeTokens(user.id);
}

std::optional<UserRecord> TokenService::_userOf(const std::string& token, const char* tokenUse) {
    const auto claims = _codec.decode(token);
    if (!claims || claims->value("token_use", "") != tokenUse || claims->value("iss", "") != _settings.issuer())
        return std::nullopt;
    const auto expires = claims->find("exp");
    const auto epoch = claims->find("orvalo:epoch");
    const auto subject = claims->find("sub");
    if (expires == claims->end() || !expires->is_number_integer() || epoch == claims->end() ||
        !epoch->is_number_integer() || subject == claims->end() || !subject->is_string())
        return std::nullopt;
    // A token is refused in its exp second: with exp = 1000 and now = 1000 it is already expired.
    if (expires->get<std::int64_t>() <= _clock.nowSeconds())
        return std::nullopt;
    auto user = _users.findById(subject->get<std::string>());
    // A token signed before the account's tokenEpoch changed no longer matches and is refused,
    // even though its signature and expiry check out.
    if (!user || user->tokenEpoch != epoch->get<std::int64_t>())
        return std::nullopt;
    return user;
}

} // namespace orvalo
