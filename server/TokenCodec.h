#pragma once

#include "LessonModel/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvalo {

/// Compact JWS tokens (header.claims.signature, HS256) signed with one key.
class TokenCodec {
public:
    explicit TokenCodec(std::string key);

    std::string encode(const Json& claims) const;
    /// The claims of a well-formed token whose signature is valid; nothing
    /// otherwise. Expiry and audience are the caller's to check.
    std::optional<Json> decode(std::string_view token) const;

private:
    std::string _key;
};

} // namespace orvalo
