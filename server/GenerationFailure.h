#pragma once

#include "Support/Exception.h"

namespace orvalo {

/// Why a generation job failed, in words for the lesson's author (the
/// message becomes the job's errorMessage).
class GenerationFailure : public Exception {
public:
    enum class Kind {
        /// The reply was not a usable lesson; asking again may help.
        UnusableReply,
        /// The generator turned down what was sent (an HTTP 4xx about the
        /// request itself), which may be the author's picture or wishes.
        Refused,
        /// The generator could not be reached, timed out, failed, or this
        /// server's settings for it are wrong: nothing the author asked for.
        Unavailable,
        /// The worker is stopping; the job goes back to the queue.
        Interrupted,
    };

    GenerationFailure(Kind kind, const std::string& message) : Exception(message), _kind(kind) {}
    Kind kind() const { return _kind; }
    /// The server's own fault: the job does not use one of the author's generations.
    bool isTheServersOwn() const { return _kind == Kind::Unavailable; }

private:
    Kind _kind;
};

} // namespace orvalo
