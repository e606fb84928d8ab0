/*
 * Builds and checks compact HS256 tokens under one key. encode signs a fixed header segment and
 * the base64url claims with HMAC-SHA-256. decode accepts a token only when its first segment
 * equals that same header and the signature over everything before the last dot matches, compared
 * in constant time, and it returns the parsed claims object or nothing.
 */
#include "TokenCodec.h"

#include "LessonModel/JsonText.h"
#include "Support/digest_utils.h"
#include "crypto_utils.h"

namespace orvalo {
namespace {

// Built once on first use; decode refuses any other header text, so changing it voids every token
// already issued.
const std::string& encodedHeader() {
    static const std::string header =
        crypto_utils::base64UrlEncode(R"({"alg":"HS256","typ":"JWT","kid":"orvalo-1"})");
    return header;
}

} // namespace

TokenCodec::TokenCodec(std::string key) : _key(std::move(key)) {}

std::string TokenCodec::encode(const Json& claims) const {
    const std::string signedPart = encodedHeader() + "." + crypto_utils::base64UrlEncode(claims.dump());
    return signedPart + "." + crypto_utils::base64UrlEncode(digest_utils::hmacSha256(_key, signedPart));
}

std::optional<Json> TokenCodec::decode(std::string_view token) const {
    const std::size_t lastDot = token.rfind('.');
    if (lastDot == std::string_view::npos || token.substr(0, token.find('.') + 1) != encodedHeader() + ".")
        return std::nullopt;
    const std::string_view signedPart = token.substr(0, lastDot);
    const auto signature = crypto_utils::base64UrlDecode(token.substr(lastDot + 1));
    if (!signature || !crypto_utils::constantTimeEquals(*signature, digest_utils::hmacSha256(_key, signedPart)))
        return std::nullopt;
    const auto claims = crypto_utils::base64UrlDecode(signedPart.substr(encodedHeader().size() + 1));
    if (!claims)
        return std::nullopt;
    try {
        return parseJsonObjectText(*claims);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace orvalo
