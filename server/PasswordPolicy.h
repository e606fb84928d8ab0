#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvalo {

/// At least 8 characters with lower case, upper case, digits and symbols.
class PasswordPolicy {
public:
    static constexpr std::size_t kMinLength = 8;
    /// Passwords are hashed, but a bound keeps hashing cost predictable.
    static constexpr std::size_t kMaxLength = 256;

    /// What the password lacks, as the identity service words it; nothing when it conforms.
    static std::optional<std::string> violation(std::string_view password);
};

} // namespace orvalo
