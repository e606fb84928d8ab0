#pragma once

#include "Signing/SignatureV4.h"

#include <optional>
#include <string>

namespace orvalo {

/// One HTTP request as the handlers see it, free of the HTTP library's types.
struct ApiRequest {
    /// Method, raw path and query, headers and body, as Signature V4 reads them.
    SignatureV4Request http;
    std::string remoteAddress;

    /// A decoded query parameter; nothing when absent or the query is malformed.
    std::optional<std::string> queryValue(const char* name) const;
    /// Whether the query parses: every character outside A-Z a-z 0-9 - . _ ~ ! * ' ( )
    /// of a name or value percent-encoded (so ':' as %3A), as the app's client sends it.
    bool hasWellFormedQuery() const;
};

} // namespace orvalo
