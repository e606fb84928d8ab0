#include "Exception.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace orvalo {

Exception::Exception(const std::string& message) : std::runtime_error(message) {
    _frameCount = backtrace(_frames.data(), kMaxFrames);
}

std::string Exception::toString() const { return "Exception: " + message(); }

std::string Exception::stackTrace() const {
    std::unique_ptr<char*, decltype(&std::free)> symbols(
        backtrace_symbols(_frames.data(), _frameCount), &std::free);
    std::string trace;
    for (int i = 0; i < _frameCount; ++i) {
        if (!trace.empty())
            trace += " | ";
        trace += "#" + std::to_string(i) + " " + (symbols ? symbols.get()[i] : "?");
    }
    return trace;
}

std::string TypeError::toString() const { return "TypeError: " + message(); }

std::string describeFailure(const std::exception& failure) {
    if (const auto* ours = dynamic_cast<const Exception*>(&failure))
        return ours->toString();
    return failure.what();
}

std::string stackTraceOf(const std::exception& failure) {
    if (const auto* ours = dynamic_cast<const Exception*>(&failure))
        return ours->stackTrace();
    return "(no stack trace)";
}

} // namespace orvalo
