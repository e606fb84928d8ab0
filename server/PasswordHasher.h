#pragma once

#include <string>
#include <string_view>

namespace orvalo {

/// Argon2id password hashes (libsodium), at OWASP's minimum cost or above:
/// 2 passes over 19 MiB, one lane.
class PasswordHasher {
public:
    std::string hash(std::string_view password) const;
    bool verify(std::string_view hash, std::string_view password) const;
    /// Spends the time of one verification, so that unknown accounts answer as
    /// slowly as known ones.
    void verifyNothing(std::string_view password) const;

    static constexpr unsigned long long kOpsLimit = 2;
    static constexpr std::size_t kMemLimitBytes = 19u * 1024u * 1024u;
};

} // namespace orvalo
