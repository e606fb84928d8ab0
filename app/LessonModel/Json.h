#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace orvalo {

/// JSON value that keeps the insertion order of object keys.
using Json = nlohmann::ordered_json;

/// Map from text keys that keeps insertion order, as progress records need.
template <class Value> using OrderedMap = nlohmann::ordered_map<std::string, Value>;

template <class Value> Json optionalToJson(const std::optional<Value>& value) {
    return value ? Json(*value) : Json(nullptr);
}

/// JSON array of the records' toJson(), in order.
template <class Records> Json recordsToJson(const Records& records) {
    Json array = Json::array();
    for (const auto& record : records)
        array.push_back(record->toJson());
    return array;
}

/// JSON object of the map's records' toJson(), keys in map order.
template <class Map> Json recordMapToJson(const Map& records) {
    Json object = Json::object();
    for (const auto& [key, record] : records)
        object[key] = record->toJson();
    return object;
}

} // namespace orvalo
