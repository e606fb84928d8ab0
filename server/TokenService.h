#pragma once

#include "ServerClock.h"
#include "IdentitySettings.h"
#include "LessonModel/Json.h"
#include "RefreshTokenStore.h"
#include "ServerKeys.h"
#include "TokenCodec.h"
#include "UserStore.h"

namespace orvalo {

/// Issues and checks the user pool's tokens: signed id and access tokens
/// (1 hour) and opaque refresh tokens (30 days, stored hashed). A global
/// sign-out raises the account's token epoch, which voids all of them.
class TokenService {
public:
    static constexpr std::int64_t kAccessSeconds = 3600;
    static constexpr std::int64_t kRefreshSeconds = 30 * 24 * 3600;

    TokenService(const IdentitySettings& settings, const ServerKeys& keys, UserStore& users,
                 RefreshTokenStore& refreshTokens, const ServerClock& clock);

    /// The `AuthenticationResult` object of a sign-in.
    Json authenticationResult(const UserRecord& user, bool withRefreshToken);

    /// The account of a valid, unexpired, unrevoked token; nothing otherwise.
    std::optional<UserRecord> userOfAccessToken(const std::string& token);
    std::optional<UserRecord> userOfIdToken(const std::string& token);
    std::optional<UserRecord> userOfRefreshToken(const std::string& token);

    /// Voids every token of the account.
    void revokeAll(const UserRecord& user);

private:
    std::optional<UserRecord> _userOf(const std::string& token, const char* tokenUse);

    const IdentitySettings& _settings;
    TokenCodec _codec;
    UserStore& _users;
    RefreshTokenStore& _refreshTokens;
    const ServerClock& _clock;
};

} // namespace orvalo
