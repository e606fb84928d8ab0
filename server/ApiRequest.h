#pragma once

#include "Signing/SignatureV4.h"

#include <optional>
#include <string>
#include <vector>

namespace orvalo {

/// One HTTP request as the handlers see it, free of the HTTP library's types.
struct ApiRequest {
    /// Method, raw path and query, headers and body, as Signature V4 reads them.
    SignatureV4Request http;
    std::string remoteAddress;

    /// A decoded query parameter; nothing when absent or the query is malformed.
    std::optional<std::string> queryValue(const char* name) const;
    /// The query's parameter names, decoded; nothing when the query does not
    /// parse: a name or value with a character outside A-Z a-z 0-9 - . _ ~ ! * ' ( )
    /// not percent-encoded (so ':' must be %3A, as the app's client sends it).
    std::optional<std::vector<std::string>> queryNames() const;
};

} // namespace orvalo
