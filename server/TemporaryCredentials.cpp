#include "TemporaryCredentials.h"

#include "Support/digest_utils.h"
#include "crypto_utils.h"

namespace orvalo {
namespace {

// Access key ids look like the real service's temporary ones: "ASIA" and 16
// characters of A-Z and 2-7.
std::string newAccessKeyId() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string id = "ASIA";
    for (const char byte : crypto_utils::randomBytes(16))
        id += kAlphabet[static_cast<unsigned char>(byte) % 32];
    return id;
}

} // namespace

TemporaryCredentials::TemporaryCredentials(const ServerKeys& keys, const ServerClock& clock)
    : _secretKeyKey(keys.derive("temporary secret keys")), _sessionCodec(keys.derive("session tokens")),
      _clock(clock) {}

SignatureV4Credentials TemporaryCredentials::issue(const UserRecord& user, std::int64_t& expiresAt) const {
    expiresAt = _clock.nowSeconds() + kLifetimeSeconds;
    SignatureV4Credentials credentials;
    credentials.accessKeyId = newAccessKeyId();
    credentials.secretAccessKey = secretKeyOf(credentials.accessKeyId);
    credentials.sessionToken = _sessionCodec.encode(Json{{"akid", credentials.accessKeyId},
                                                         {"sub", user.id},
                                                         {"epoch", user.tokenEpoch},
                                                         {"exp", expiresAt}});
    return credentials;
}

std::optional<TemporaryCredentials::Session>
TemporaryCredentials::sessionOf(const std::string& sessionToken) const {
    const auto claims = _sessionCodec.decode(sessionToken);
    if (!claims)
        return std::nullopt;
    try {
        return Session{claims->at("akid").get<std::string>(), claims->at("sub").get<std::string>(),
                       claims->at("epoch").get<std::int64_t>(), claims->at("exp").get<std::int64_t>()};
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::string TemporaryCredentials::secretKeyOf(const std::string& accessKeyId) const {
    return crypto_utils::base64UrlEncode(digest_utils::hmacSha256(_secretKeyKey, accessKeyId)).substr(0, 40);
}

} // namespace orvalo
