#include "ApiRequest.h"

#include <restinio/uri_helpers.hpp>

namespace orvalo {
namespace {

auto parsedQuery(const std::string& query) {
    return restinio::parse_query<restinio::parse_query_traits::javascript_compatible>(query);
}

} // namespace

std::optional<std::string> ApiRequest::queryValue(const char* name) const {
    try {
        const auto parameters = parsedQuery(http.query);
        if (!parameters.has(name))
            return std::nullopt;
        const auto value = parameters[name];
        return std::string(value.data(), value.size());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool ApiRequest::hasWellFormedQuery() const {
    try {
        parsedQuery(http.query);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace orvalo
