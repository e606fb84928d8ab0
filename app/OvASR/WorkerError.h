#pragma once

#include "Support/Exception.h"

namespace orvalo {

/// A failure reported by (or about) the recogniser worker. The message is the
/// failure's text form as the worker rendered it, so it is shown unchanged.
class WorkerError : public Exception {
public:
    explicit WorkerError(const std::string& text, std::string stack = {});

    std::string toString() const override { return message(); }
    /// Always empty for failures inside the worker.
    const std::string& stack() const { return _stack; }

private:
    std::string _stack;
};

} // namespace orvalo
