#pragma once

#include <algorithm>
#include <cctype>
#include <string>

/// E-mail addresses as accounts are named by them.
namespace orvalo::email_address {

/// Addresses are compared without regard to case: accounts are stored under
/// the lower-cased address, and every look-up lower-cases what it is given.
inline std::string lowerCased(std::string email) {
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return email;
}

} // namespace orvalo::email_address
