#pragma once

#include <string>
#include <vector>

namespace orvalo {

/// The address a request really comes from. Behind a reverse proxy every
/// request comes from the proxy, which names the client in X-Forwarded-For;
/// that header is believed only from the proxies the operator trusts, since
/// anyone else can write it.
class ClientAddress {
public:
    explicit ClientAddress(std::vector<std::string> trustedProxies)
        : _trustedProxies(std::move(trustedProxies)) {}

    /// `peer` itself unless it is a trusted proxy; then the right-most address
    /// of `forwardedFor` that is not a trusted proxy (each proxy appends the
    /// address it was reached from), or `peer` when the header names none.
    std::string of(const std::string& peer, const std::string& forwardedFor) const;

private:
    bool _trusted(const std::string& address) const;

    std::vector<std::string> _trustedProxies;
};

} // namespace orvalo
