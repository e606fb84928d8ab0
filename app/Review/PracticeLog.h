#pragma once

#include "PracticeEvent.h"

#include <span>

namespace orvalo {

/// The signed-in learner's practice history as this computer knows it: what the
/// backend has listed and what is still waiting to be sent.
class PracticeLog {
public:
    virtual ~PracticeLog() = default;

    /// Keeps the event of a finished question; it reaches the backend later.
    virtual void record(PracticeEvent event) = 0;
    /// Every event known, in time order.
    virtual std::span<const PracticeEvent> events() const = 0;
};

} // namespace orvalo
