/*
 * Authenticates API requests signed with Signature Version 4 against temporary credentials issued
 * by this server. authenticate checks, in order: the header, the credential scope, the required
 * signed headers, the date window, the session token and its expiry, the body hash, a signature
 * recomputed with a cached signing key, and the user's token epoch. Any failure throws Refusal
 * with the reason. Signing keys are kept in a RecentCache per access key and date.
 */
#include "RequestAuthenticator.h"

#include "Support/digest_utils.h"
#include "crypto_utils.h"
#include "time_format.h"

#include <algorithm>

namespace orvalo {

RequestAuthenticator::RequestAuthenticator(const std::string& region, const TemporaryCredentials& credentials,
                                           UserStore& users, const ServerClock& clock)
    : _signer(region, kService), _credentials(credentials), _users(users), _clock(clock) {}

UserRecord RequestAuthenticator::authenticate(const ApiRequest& request) {
    const SignatureV4Request& http = request.http;
    if (!http.hasHeader("authorization"))
        throw Refusal("no authorization header");
    SignatureV4Authorization authorization;
    try {
        authorization = SignatureV4Authorization::parse(http.headerValue("authorization"));
    } catch (const std::exception& malformed) {
        throw Refusal(std::string("malformed authorization: ") + malformed.what());
    }
    // The credential scope must name this server's region and service.
    if (authorization.region != _signer.region() || authorization.service != _signer.service())
        throw Refusal("credential scope names region " + authorization.region + " and service " +
                      authorization.service);
    const auto isSigned = [&](const char* name) {
        return std::find(authorization.signedHeaders.begin(), authorization.signedHeaders.end(), name) !=
               authorization.signedHeaders.end();
    };
    // Each of the three must be both signed and present; signing x-amz-security-token ties the
    // session token to the signature.
    for (const char* required : {"host", "x-amz-date", "x-amz-security-token"}) {
        if (!isSigned(required) || !http.hasHeader(required))
            throw Refusal(std::string("header not present and signed: ") + required);
    }
    const std::string amzDate = http.headerValue("x-amz-date");
    const auto signedAt = time_format::parseAmzDate(amzDate);
    // The first 8 characters of x-amz-date are its date; they must equal the scope's date, because
    // the signing key is derived from that date.
    if (!signedAt || amzDate.substr(0, 8) != authorization.date)
        throw Refusal("malformed x-amz-date or date not matching the credential scope");
    // Positive when signed in the past: a request signed 30 s ahead gives -30, and both signs are
    // held to the window.
    const auto skew = std::chrono::duration_cast<std::chrono::seconds>(_clock.now() - *signedAt).count();
    if (skew > kWindowSeconds || skew < -kWindowSeconds)
        throw Refusal("signed " + std::to_string(skew) + " s from now, outside the window");
    const auto session = _credentials.sessionOf(http.headerValue("x-amz-security-token"));
    // The token must decode to a session issued here, and for the same access key the signature
    // names.
    if (!session || session->accessKeyId != authorization.accessKeyId)
        throw Refusal("session token not issued here or not for access key " + authorization.accessKeyId);
    if (session->expiresAt <= _clock.nowSeconds())
        throw Refusal("credentials of access key " + authorization.accessKeyId + " expired");
    // The body hash is checked only when the client sends one; the signature check follows either
    // way.
    if (http.hasHeader("x-amz-content-sha256") &&
        http.headerValue("x-amz-content-sha256") != digest_utils::sha256Hex(http.body))
        throw Refusal("x-amz-content-sha256 does not match the body");
    const std::string expected = _signer.signatureWithKey(
        http, authorization.signedHeaders, _signingKey(authorization.accessKeyId, authorization.date), amzDate);
    // Compared in constant time.
    if (!crypto_utils::constantTimeEquals(expected, authorization.signature))
        throw Refusal("signature mismatch for access key " + authorization.accessKeyId);
    const auto user = _users.findById(session->userId);
    // A changed token epoch means the account's credentials were revoked after this session was
    // issued.
    if (!user || user->tokenEpoch != session->tokenEpoch)
        throw Refusal("credentials of access key " + authorization.accessKeyId + " revoked");
    return *user;
}

std::string RequestAuthenticator::_signingKey(const std::string& accessKeyId, const std::string& date) {
    const std::string name = accessKeyId + "/" + date;
    // find returns its own copy, so moving it out leaves the cached key in place.
    if (auto kept = _signingKeys.find(name))
        return std::move(*kept);
    // The key depends only on the secret and the date, so one entry serves every request of that
    // access key on that day.
    std::string key = _signer.signingKey(_credentials.secretKeyOf(accessKeyId), date);
    _signingKeys.put(name, key);
    return key;
}

} // namespace orvalo
