/*
 * Parses the raw query again on each call, using RESTinio's JavaScript-compatible rules. Any
 * exception from parsing becomes an empty optional instead of reaching the handler.
 */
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
        // The value is a view into the parsed parameters, so it is copied before they go out of
        // scope.
        const auto value = parameters[name];
        return std::string(value.data(), value.size());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::string>> ApiRequest::queryNames() const {
    try {
        const auto parameters = parsedQuery(http.query);
        std::vector<std::string> names;
        // The tag, if there is one, is appended after all the named parameters.
        for (const auto& [name, value] : parameters)
            names.emplace_back(name.data(), name.size());
        // "?name" alone: a name without a value.
        if (const auto tag = parameters.tag())
            names.emplace_back(tag->data(), tag->size());
        return names;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace orvalo
