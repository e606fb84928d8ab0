#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvalo {

// Helpers for the diagnostic text forms of records in log lines.

inline std::string textOrNull(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(value.value()) : "null";
}

inline std::string textOrNull(const std::optional<std::string>& value) {
    return value.value_or("null");
}

/// indent + key + ": " + value's text form, per entry, joined by `separator`.
template <class Map>
std::string joinedEntries(const Map& entries, const std::string& indent,
                          const std::string& separator) {
    std::string joined;
    bool first = true;
    for (const auto& [key, value] : entries) {
        if (!first)
            joined += separator;
        first = false;
        joined += indent + key + ": " + value->toString();
    }
    return joined;
}

} // namespace orvalo
