/*
 * Implements the typed readers over one JSON object. Each public reader finds its key through
 * required or optional, checks the JSON type and converts the value. On a type error it throws a
 * TypeError built by mistyped, whose message starts with the key. Optional readers treat a missing
 * key and an explicit null alike. Integers pass through truncatedInteger, which accepts integer
 * and floating values but rejects any outside the signed 64-bit range.
 */
#include "JsonFields.h"

#include <cmath>
#include <limits>

namespace orvalo {

// Checking the type here lets every reader assume that _object is an object before calling find.
JsonFields::JsonFields(const Json& value) : _object(value) {
    if (!value.is_object())
        throw TypeError(std::string("expected an object, got ") + value.type_name());
}

// For key "title" and expected "a string", the message is "title: missing, expected a string".
const Json& JsonFields::required(const char* key, const char* expected) const {
    const auto found = _object.find(key);
    if (found == _object.end())
        throw TypeError(std::string(key) + ": missing, expected " + expected);
    return *found;
}

// A null value counts as missing, so the optional readers give nullopt or nullptr in both cases.
const Json* JsonFields::optional(const char* key) const {
    const auto found = _object.find(key);
    return found == _object.end() || found->is_null() ? nullptr : &*found;
}

const Json& JsonFields::requiredArray(const char* key) const {
    const Json& value = required(key, "an array");
    if (!value.is_array())
        throw mistyped(key, "an array", value);
    return value;
}

TypeError JsonFields::mistyped(const std::string& key, const char* expected, const Json& got) {
    return TypeError(key + ": expected " + expected + ", got " + got.type_name());
}

// Joins a key path to a nested record's error. A message beginning with "expected " comes from a
// nested constructor and gets ": ", as in "lesson: expected an object, got array". Any other
// message starts with an inner key and gets ".", as in "lesson.title: missing, expected a string".
TypeError JsonFields::nestedFailure(const std::string& path, const TypeError& failure) {
    const std::string inner = failure.message();
    const bool innerStartsWithKey = inner.rfind("expected ", 0) != 0;
    return TypeError(path + (innerStartsWithKey ? "." : ": ") + inner);
}

std::int64_t JsonFields::truncatedInteger(const std::string& key, const Json& value) {
    if (value.is_number_integer() || value.is_number_unsigned()) {
        // Unsigned values above INT64_MAX are rejected before the signed conversion, because a
        // signed 64-bit integer cannot hold them.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw TypeError(key + ": number out of range");
        return value.get<std::int64_t>();
    }
    if (!value.is_number())
        throw mistyped(key, "a number", value);
    // Floating values are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2.
    const double truncated = std::trunc(value.get<double>());
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
        throw TypeError(key + ": number out of range");
    return static_cast<std::int64_t>(truncated);
}

std::string JsonFields::requiredString(const char* key) const {
    const Json& value = required(key, "a string");
    if (!value.is_string())
        throw mistyped(key, "a string", value);
    return value.get<std::string>();
}

std::optional<std::string> JsonFields::optionalString(const char* key) const {
    const Json* value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw mistyped(key, "a string or null", *value);
    return value->get<std::string>();
}

std::int64_t JsonFields::requiredInteger(const char* key) const {
    // A boolean or string value reaches truncatedInteger and fails its is_number test, so the
    // message reads "expected a number".
    return truncatedInteger(key, required(key, "a number"));
}

std::optional<std::int64_t> JsonFields::optionalInteger(const char* key) const {
    const Json* value = optional(key);
    if (!value)
        return std::nullopt;
    return truncatedInteger(key, *value);
}

bool JsonFields::requiredBool(const char* key) const {
    const Json& value = required(key, "a boolean");
    if (!value.is_boolean())
        throw mistyped(key, "a boolean", value);
    return value.get<bool>();
}

std::optional<bool> JsonFields::optionalBool(const char* key) const {
    const Json* value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw mistyped(key, "a boolean or null", *value);
    return value->get<bool>();
}

// An empty array gives an empty list. A bad element is named by its index, as in "learningLang[1]:
// expected a string, got number".
std::vector<std::string> JsonFields::requiredStringList(const char* key) const {
    const Json& array = required(key, "an array of strings");
    if (!array.is_array())
        throw mistyped(key, "an array of strings", array);
    std::vector<std::string> texts;
    texts.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (!array[i].is_string())
            throw mistyped(key + ("[" + std::to_string(i) + "]"), "a string", array[i]);
        texts.push_back(array[i].get<std::string>());
    }
    return texts;
}

} // namespace orvalo
