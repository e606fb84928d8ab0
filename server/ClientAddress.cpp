/*
 * Works out a request's client address from the connection peer and the X-Forwarded-For header.
 * The header is believed only when the peer is one of the configured trusted proxies, and it is
 * then read from the right, past any further trusted proxies.
 */
#include "ClientAddress.h"

#include <algorithm>

namespace orvalo {
namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

bool ClientAddress::_trusted(const std::string& address) const {
    return std::find(_trustedProxies.begin(), _trustedProxies.end(), address) !=
           _trustedProxies.end();
}

std::string ClientAddress::of(const std::string& peer, const std::string& forwardedFor) const {
    if (!_trusted(peer))
        return peer;
    std::size_t end = forwardedFor.size();
    while (end > 0) {
        const std::size_t comma = forwardedFor.rfind(',', end - 1);
        const std::size_t start = comma == std::string::npos ? 0 : comma + 1;
        const std::string address = trimmed(forwardedFor.substr(start, end - start));
        if (!address.empty() && !_trusted(address))
            return address;
        if (comma == std::string::npos)
            break;
        end = comma;
    }
    return peer;
}

} // namespace orvalo
