/*
 * Reduces an IPv6 address to its /64 by zeroing the last eight bytes, so 2001:db8:1:2:aa:bb:cc:dd
 * becomes 2001:db8:1:2::/64. IPv4 text and unparsable text are returned unchanged.
 */
#include "AddressBlock.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>

namespace orvalo {

std::string addressBlockOf(const std::string& address) {
    std::array<unsigned char, 16> bytes{};
    if (inet_pton(AF_INET6, address.c_str(), bytes.data()) != 1)
        return address;
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    std::array<char, INET6_ADDRSTRLEN> text{};
    inet_ntop(AF_INET6, bytes.data(), text.data(), text.size());
    return std::string(text.data()) + "/64";
}

} // namespace orvalo
