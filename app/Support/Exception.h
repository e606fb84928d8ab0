#pragma once

#include <array>
#include <stdexcept>
#include <string>

namespace orvalo {

/// Base of every failure the app raises. `toString()` is the text screens show
/// in error dialogs; `stackTrace()` is where it was raised, for log lines.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);

    std::string message() const { return what(); }
    virtual std::string toString() const;
    /// One line: the return addresses (with symbols where known) at construction.
    std::string stackTrace() const;

private:
    static constexpr int kMaxFrames = 16;
    std::array<void*, kMaxFrames> _frames{};
    int _frameCount = 0;
};

/// A decoded value is missing or has the wrong type; the message names the key.
class TypeError : public Exception {
public:
    using Exception::Exception;
    std::string toString() const override;
};

/// The failure text of any exception, as error dialogs and log lines show it.
std::string describeFailure(const std::exception& failure);

/// The failure's message without its kind ("Exception: ", "TypeError: "), for a
/// failure told in a screen's own words: a notice, a form's error line.
std::string failureMessage(const std::exception& failure);

/// The stack trace of an exception of ours, or a placeholder for others.
std::string stackTraceOf(const std::exception& failure);

} // namespace orvalo
