#pragma once

#include "ApiRequest.h"
#include "RecentCache.h"
#include "ServerClock.h"
#include "TemporaryCredentials.h"
#include "UserStore.h"

#include <stdexcept>

namespace orvalo {

/// Accepts an API request only with a valid Signature V4 (service
/// execute-api, our region) made with temporary credentials this server
/// issued and that are neither expired nor revoked; the signer is the user.
/// The session token and the date must be signed, the date within 15 minutes
/// of now either way, and the body must hash to what was signed.
///
/// The signing keys of recent credentials are kept (a key is a function of the
/// access key id and the day, so it never goes stale); expiry and revocation
/// are checked afresh on every request.
class RequestAuthenticator {
public:
    static constexpr std::int64_t kWindowSeconds = 15 * 60;
    static constexpr const char* kService = "execute-api";
    static constexpr std::size_t kSigningKeysKept = 4096;

    /// A refused request: `what()` is the reason for the log, never a secret.
    class Refusal : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    RequestAuthenticator(const std::string& region, const TemporaryCredentials& credentials, UserStore& users,
                         const ServerClock& clock);

    /// The signing user's account; throws Refusal.
    UserRecord authenticate(const ApiRequest& request);

private:
    std::string _signingKey(const std::string& accessKeyId, const std::string& date);

    SignatureV4 _signer;
    RecentCache<std::string> _signingKeys{kSigningKeysKept};
    const TemporaryCredentials& _credentials;
    UserStore& _users;
    const ServerClock& _clock;
};

} // namespace orvalo
