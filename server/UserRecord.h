#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvalo {

/// One account of the user pool as stored. `id` is the account's permanent
/// subject (a UUID); the e-mail address is its user name.
struct UserRecord {
    std::string id;
    std::string email;
    std::string passwordHash;
    bool confirmed = false;
    /// The digest of the pending confirmation or reset code
    /// (UserPoolService::codeDigest), and what it is for ("signup" or "reset").
    std::optional<std::string> codeHash;
    std::optional<std::string> codePurpose;
    std::int64_t codeExpiresAt = 0;
    std::int64_t lessonQuota = 0;
    std::int64_t generationQuota = 0;
    /// Raised by a global sign-out; tokens and credentials of older epochs are void.
    std::int64_t tokenEpoch = 0;
    std::string createdAt;
};

} // namespace orvalo
