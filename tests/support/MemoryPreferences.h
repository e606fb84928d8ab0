/*
 * Holds preferences in two public maps, strings and numbers, that tests can fill or read directly;
 * failWrites makes each setter and remove throw before any map changes.
 */
#pragma once

#include "Support/Exception.h"
#include "platform/Preferences.h"

#include <map>

namespace orvalo::test {

/// Preferences in memory; `failWrites` makes every write fail as a full disk would.
class MemoryPreferences : public Preferences {
public:
    std::map<std::string, std::string> strings;
    std::map<std::string, double> numbers;
    bool failWrites = false;

    std::optional<std::string> getString(const std::string& key) const override {
        return strings.contains(key) ? std::optional(strings.at(key)) : std::nullopt;
    }
    std::optional<double> getDouble(const std::string& key) const override {
        // A key held as a string makes a number read throw, so tests can see how callers handle a
        // wrongly typed value; this check comes before the numbers lookup.
        if (strings.contains(key))
            throw TypeError(key + ": expected a number");
        return numbers.contains(key) ? std::optional(numbers.at(key)) : std::nullopt;
    }
    void setString(const std::string& key, const std::string& value) override {
        if (failWrites)
            throw Exception("disk full");
        strings[key] = value;
    }
    void setDouble(const std::string& key, double value) override {
        if (failWrites)
            throw Exception("disk full");
        // Dropping the string entry keeps a later getDouble on this key from throwing TypeError;
        // setString does not touch numbers.
        strings.erase(key);
        numbers[key] = value;
    }
    void remove(const std::string& key) override {
        if (failWrites)
            throw Exception("disk full");
        strings.erase(key);
        numbers.erase(key);
    }
};

} // namespace orvalo::test
