#pragma once

#include <string>

namespace orvalo {

/// The block a client address is limited as: an IPv6 address's /64, since one
/// subscriber is given a whole /64 and can pick any address in it (written
/// "2001:db8:1:2::/64"); an IPv4 address, or text that is no address, as it is.
std::string addressBlockOf(const std::string& address);

} // namespace orvalo
