/*
 * Exceptions that record the call stack at the point they are built, and helpers that format any
 * std::exception for dialogs and logs. The constructor stores up to kMaxFrames return addresses,
 * and stackTrace turns them into text only when asked. The free functions use a dynamic_cast to
 * tell the app's own exceptions from others: ours have a kind prefix and a trace, while others
 * give only what().
 */
#include "Exception.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <execinfo.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orvalo {

Exception::Exception(const std::string& message) : std::runtime_error(message) {
#ifdef _WIN32
    _frameCount = ::CaptureStackBackTrace(0, kMaxFrames, _frames.data(), nullptr);
#else
    _frameCount = backtrace(_frames.data(), kMaxFrames);
#endif
}

std::string Exception::toString() const { return "Exception: " + message(); }

std::string Exception::stackTrace() const {
#ifdef _WIN32
    // Windows programs built here carry no symbol table: addresses only.
    const auto frameName = [this](int i) {
        char address[32];
        std::snprintf(address, sizeof address, "%p", _frames[i]);
        return std::string(address);
    };
#else
    // backtrace_symbols returns one malloc'd block that holds every string, so a single free
    // releases it. If it fails, the pointer is null and each frame prints as "?".
    std::unique_ptr<char*, decltype(&std::free)> symbols(
        backtrace_symbols(_frames.data(), _frameCount), &std::free);
    const auto frameName = [&symbols](int i) { return std::string(symbols ? symbols.get()[i] : "?"); };
#endif
    std::string trace;
    for (int i = 0; i < _frameCount; ++i) {
        if (!trace.empty())
            trace += " | ";
        // Three frames read "#0 x | #1 y | #2 z". With no frames captured, the result is empty.
        trace += "#" + std::to_string(i) + " " + frameName(i);
    }
    return trace;
}

std::string TypeError::toString() const { return "TypeError: " + message(); }

std::string describeFailure(const std::exception& failure) {
    if (const auto* ours = dynamic_cast<const Exception*>(&failure))
        return ours->toString();
    return failure.what();
}

std::string failureMessage(const std::exception& failure) {
    if (const auto* ours = dynamic_cast<const Exception*>(&failure))
        return ours->message();
    return failure.what();
}

std::string stackTraceOf(const std::exception& failure) {
    if (const auto* ours = dynamic_cast<const Exception*>(&failure))
        return ours->stackTrace();
    return "(no stack trace)";
}

} // namespace orvalo
