/*
 * Declares the reader that a record's fromJson builds around its JSON object to get typed fields.
 * The templates decode nested records by calling Record::fromJson through decodeNested.
 * decodeNested catches a TypeError and rethrows it with the key path in front, so an error at any
 * depth names its full path. The object is held by reference, so the Json passed in must outlive
 * the reader.
 */
#pragma once

#include "Json.h"
#include "Support/Exception.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvalo {

/// Reads the fields of one decoded JSON object for a record's fromJson.
/// Every violation throws TypeError whose message starts with the key path,
/// e.g. "questions[2].answers[0].learningLang: expected an array of strings, got string".
class JsonFields {
public:
    /// Throws TypeError when `value` is not an object.
    explicit JsonFields(const Json& value);

    std::string requiredString(const char* key) const;
    std::optional<std::string> optionalString(const char* key) const;
    /// A JSON number, truncated toward zero.
    std::int64_t requiredInteger(const char* key) const;
    std::optional<std::int64_t> optionalInteger(const char* key) const;
    bool requiredBool(const char* key) const;
    std::optional<bool> optionalBool(const char* key) const;
    std::vector<std::string> requiredStringList(const char* key) const;

    template <class Record> std::shared_ptr<Record> requiredRecord(const char* key) const {
        return decodeNested<Record>(key, required(key, "an object"));
    }

    // A missing or null key gives nullptr without calling fromJson.
    template <class Record> std::shared_ptr<Record> optionalRecord(const char* key) const {
        const Json* value = optional(key);
        return value ? decodeNested<Record>(key, *value) : nullptr;
    }

    // requiredArray throws when the key is missing or is not an array. Each element's path then
    // carries its index, such as "questions[2]", ahead of any deeper key.
    template <class Record> std::vector<std::shared_ptr<Record>> requiredList(const char* key) const {
        const Json& array = requiredArray(key);
        std::vector<std::shared_ptr<Record>> records;
        records.reserve(array.size());
        for (std::size_t i = 0; i < array.size(); ++i)
            records.push_back(decodeNested<Record>(key + ("[" + std::to_string(i) + "]"), array[i]));
        return records;
    }

    // Entries keep the JSON object's key order, and each nested path joins with a dot, so key
    // "items" and member "a1" give "items.a1".
    template <class Record>
    OrderedMap<std::shared_ptr<Record>> requiredMap(const char* key) const {
        const Json& object = required(key, "an object");
        if (!object.is_object())
            throw mistyped(key, "an object", object);
        OrderedMap<std::shared_ptr<Record>> records;
        for (const auto& [name, value] : object.items())
            records[name] = decodeNested<Record>(key + ("." + name), value);
        return records;
    }

private:
    const Json& required(const char* key, const char* expected) const;
    const Json* optional(const char* key) const;
    const Json& requiredArray(const char* key) const;
    static TypeError mistyped(const std::string& key, const char* expected, const Json& got);
    static TypeError nestedFailure(const std::string& path, const TypeError& failure);
    static std::int64_t truncatedInteger(const std::string& key, const Json& value);

    // Only TypeError is rewrapped with the path; any other exception from fromJson passes through
    // unchanged.
    template <class Record>
    static std::shared_ptr<Record> decodeNested(const std::string& path, const Json& value) {
        try {
            return Record::fromJson(value);
        } catch (const TypeError& failure) {
            throw nestedFailure(path, failure);
        }
    }

    const Json& _object;
};

} // namespace orvalo
