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
        /// The generator could not be reached, refused or timed out.
        Unavailable,
        /// The worker is stopping; the job goes back to the queue.
        Interrupted,
    };

    GenerationFailure(Kind kind, const std::string& message) : Exception(message), _kind(kind) {}
    Kind kind() const { return _kind; }

private:
    Kind _kind;
};

} // namespace orvalo
