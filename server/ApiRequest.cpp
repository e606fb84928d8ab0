#include "ApiRequest.h"

#include <restinio/uri_helpers.hpp>

namespace orvalo {

std::optional<std::string> ApiRequest::queryValue(const char* name) const {
    try {
        const auto parameters =
            restinio::parse_query<restinio::parse_query_traits::javascript_compatible>(http.query);
        if (!parameters.has(name))
            return std::nullopt;
        const auto value = parameters[name];
        return std::string(value.data(), value.size());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace orvalo
