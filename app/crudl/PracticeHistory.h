#pragma once

#include "PracticeOutbox.h"
#include "PracticeRepo.h"
#include "Review/PracticeLog.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace orvalo {

/// The signed-in account's practice history: what the backend has listed and
/// what this computer has not sent yet, in time order, each event once (by
/// its id). A recorded event waits in the account's outbox until the backend
/// has acknowledged it, across restarts. Held by a shared pointer: its sends
/// keep it alive until they end.
class PracticeHistory : public PracticeLog, public std::enable_shared_from_this<PracticeHistory> {
public:
    /// Starts with the events `unsent` kept from earlier runs.
    PracticeHistory(std::shared_ptr<PracticeRepo> backend, std::shared_ptr<PracticeOutbox> unsent);

    /// Keeps the event in the outbox and the history, then starts sending the
    /// unsent events; a failure is logged and they go with the next send.
    void record(PracticeEvent event) override;
    std::span<const PracticeEvent> events() const override { return _events; }

    /// Sends the unsent events, then adds what the backend has from the last
    /// listed event on. Throws the backend's failure; what was unsent stays.
    QCoro::Task<> refresh();
    /// Sends the unsent events in batches, each leaving the outbox once the
    /// backend has it. While a send runs, a second call leaves the events to it.
    /// Throws the backend's failure; what was not sent stays.
    QCoro::Task<> sendUnsent();

private:
    /// Adds the events not known yet, keeping the time order.
    void _merge(std::vector<PracticeEvent> events);
    QCoro::Task<> _sendBatches();

    std::shared_ptr<PracticeRepo> _backend;
    std::shared_ptr<PracticeOutbox> _unsent;
    std::vector<PracticeEvent> _events;
    std::unordered_set<std::string> _knownIds;
    /// The moment of the latest event the backend listed; the next listing starts there.
    std::optional<PracticeMoment> _listedUpTo;
    bool _sending = false;
};

} // namespace orvalo
