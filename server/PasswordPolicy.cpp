/*
 * Checks a password against length and character-class rules and returns the first rule it breaks.
 */
#include "PasswordPolicy.h"

#include <algorithm>
#include <cctype>

namespace orvalo {

std::optional<std::string> PasswordPolicy::violation(std::string_view password) {
    const auto has = [&](auto predicate) {
        return std::any_of(password.begin(), password.end(),
                           [&](char c) { return predicate(static_cast<unsigned char>(c)); });
    };
    const std::string prefix = "Password did not conform with policy: ";
    // Lengths count bytes, so a multi-byte UTF-8 character counts several times toward 8 and 256.
    if (password.size() < kMinLength)
        return prefix + "Password not long enough";
    if (password.size() > kMaxLength)
        return prefix + "Password is too long";
    if (!has([](unsigned char c) { return std::islower(c) != 0; }))
        return prefix + "Password must have lowercase characters";
    if (!has([](unsigned char c) { return std::isupper(c) != 0; }))
        return prefix + "Password must have uppercase characters";
    if (!has([](unsigned char c) { return std::isdigit(c) != 0; }))
        return prefix + "Password must have numeric characters";
    // Any byte of 0x80 or above counts as a symbol, and so does a space. "Abcdefg1" is refused
    // here, while "Abcdefg1 " passes.
    if (!has([](unsigned char c) { return c >= 0x80 || (std::ispunct(c) != 0) || c == ' '; }))
        return prefix + "Password must have symbol characters";
    return std::nullopt;
}

} // namespace orvalo
