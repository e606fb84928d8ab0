#pragma once

#include "Review/PracticeEvent.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace orvalo {

/// The signed-in learner's practice events on the backend.
class PracticeRepo {
public:
    /// The most events one append takes.
    static constexpr std::size_t kMaxBatchEvents = 200;

    virtual ~PracticeRepo() = default;

    /// Stores at most kMaxBatchEvents `events`; an event the backend already has under its id is kept once.
    virtual QCoro::Task<> append(std::vector<PracticeEvent> events) = 0;
    /// Every event practised at `since` or later, of every language pair, in time order.
    virtual QCoro::Task<std::vector<PracticeEvent>> list(PracticeMoment since) = 0;
};

} // namespace orvalo
