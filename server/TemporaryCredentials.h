#pragma once

#include "ServerClock.h"
#include "ServerKeys.h"
#include "Signing/SignatureV4.h"
#include "TokenCodec.h"
#include "UserRecord.h"

#include <optional>

namespace orvalo {

/// Issues the identity pool's temporary credentials (1 hour) and recognises
/// them again. Nothing is stored: the secret key is derived from the access
/// key id with a server key, and the session token is a signed statement of
/// the access key id, the account, its token epoch and the expiry.
class TemporaryCredentials {
public:
    static constexpr std::int64_t kLifetimeSeconds = 3600;

    struct Session {
        std::string accessKeyId;
        std::string userId;
        std::int64_t tokenEpoch = 0;
        std::int64_t expiresAt = 0;
    };

    TemporaryCredentials(const ServerKeys& keys, const ServerClock& clock);

    /// New credentials for the account; `expiresAt` receives their expiry (seconds since 1970).
    SignatureV4Credentials issue(const UserRecord& user, std::int64_t& expiresAt) const;
    /// The session a token this server issued states; nothing for any other text.
    /// Expiry is the caller's to check.
    std::optional<Session> sessionOf(const std::string& sessionToken) const;
    std::string secretKeyOf(const std::string& accessKeyId) const;

private:
    std::string _secretKeyKey;
    TokenCodec _sessionCodec;
    const ServerClock& _clock;
};

} // namespace orvalo
