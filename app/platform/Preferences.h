#pragma once

#include <optional>
#include <string>

namespace orvalo {

/// The user's choices that outlive a run, by key.
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual std::optional<std::string> getString(const std::string& key) const = 0;
    /// Throws orvalo::TypeError when the key holds something that is not a number.
    virtual std::optional<double> getDouble(const std::string& key) const = 0;
    /// Throws orvalo::Exception when the value cannot be stored.
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void setDouble(const std::string& key, double value) = 0;
    /// Forgets the key; throws orvalo::Exception when that cannot be stored.
    virtual void remove(const std::string& key) = 0;
};

} // namespace orvalo
