/*
 * Merges the backend's listing with the events this computer has not sent, keeping one copy of
 * each id in time order. The outbox is the unsent record. A send takes up to
 * PracticeRepo::kMaxBatchEvents events at a time and removes them from the outbox only after the
 * backend accepts them. Refresh sends first, then lists from the latest moment listed so far. Each
 * coroutine holds shared_from_this(), so the object outlives its awaits.
 */
#include "PracticeHistory.h"

#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <algorithm>

namespace orvalo {
namespace {

// Orders events by moment alone; equal moments keep their relative order in the stable sort and
// the merge.
bool earlier(const PracticeEvent& a, const PracticeEvent& b) { return a.moment < b.moment; }

} // namespace

PracticeHistory::PracticeHistory(std::shared_ptr<PracticeRepo> backend, std::shared_ptr<PracticeOutbox> unsent)
    : _backend(std::move(backend)), _unsent(std::move(unsent)) {
    std::vector<PracticeEvent> kept;
    // The outbox map is ordered by event id, not by time; _merge puts these events in time order.
    for (const auto& [eventId, event] : _unsent->events())
        kept.push_back(event);
    _merge(std::move(kept));
}

void PracticeHistory::record(PracticeEvent event) {
    log("Practice: " + toString(event.way) + " in lesson " + event.lessonId);
    try {
        // PracticeOutbox::keep lists the event before writing its file, so a failed write still
        // leaves it queued for sending.
        _unsent->keep(event);
    } catch (const std::exception& failure) {
        // Still listed in the outbox: it goes with the next send of this run.
        log("Practice could not be kept on this computer: " + describeFailure(failure));
    }
    _merge({std::move(event)});
    // Detached so recording never waits on the network; the shared pointer passed in keeps this
    // object alive until the send ends.
    startDetached(sendUnsent(), "Sending practice", shared_from_this());
}

void PracticeHistory::_merge(std::vector<PracticeEvent> events) {
    // Events before oldEnd are already sorted by time; only the new tail needs ordering.
    const auto oldEnd = static_cast<std::ptrdiff_t>(_events.size());
    for (PracticeEvent& event : events) {
        // An id already known is dropped, so events both listed and kept locally appear once.
        if (_knownIds.insert(event.eventId).second)
            _events.push_back(std::move(event));
    }
    std::stable_sort(_events.begin() + oldEnd, _events.end(), earlier);
    // Example: [t1, t3] plus the new [t2] becomes [t1, t3, t2] and then [t1, t2, t3].
    std::inplace_merge(_events.begin(), _events.begin() + oldEnd, _events.end(), earlier);
}

QCoro::Task<> PracticeHistory::sendUnsent() {
    // A running send already loops until the outbox is empty, so it will take these events too.
    if (_sending)
        co_return;
    const auto self = shared_from_this();
    _sending = true;
    std::exception_ptr failure;
    try {
        co_await _sendBatches();
    } catch (...) {
        failure = std::current_exception();
    }
    // Reset before rethrowing, so a failed send does not block later ones.
    _sending = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> PracticeHistory::_sendBatches() {
    // Events recorded while a batch is on its way go with the next one.
    while (!_unsent->empty()) {
        std::vector<PracticeEvent> batch;
        // Takes the first kMaxBatchEvents in id order. Example: 450 unsent events go as batches of
        // 200, 200 and 50.
        for (const auto& [eventId, event] : _unsent->events()) {
            if (batch.size() == PracticeRepo::kMaxBatchEvents)
                break;
            batch.push_back(event);
        }
        auto appending = _backend->append(batch);
        // If append throws, the loop ends before removing anything, and the whole batch stays
        // unsent.
        co_await appending;
        // Events recorded during the await are not in this batch and stay for the next turn of the
        // loop.
        for (const PracticeEvent& event : batch)
            _unsent->remove(event.eventId);
    }
}

QCoro::Task<> PracticeHistory::refresh() {
    const auto self = shared_from_this();
    co_await sendUnsent();
    // On the first refresh _listedUpTo is empty, so a default-constructed PracticeMoment is sent.
    // Listing includes `since` itself, so the latest event comes back again and _merge drops it by
    // id.
    auto listing = _backend->list(_listedUpTo.value_or(PracticeMoment{}));
    std::vector<PracticeEvent> listed = co_await listing;
    if (!listed.empty()) {
        const auto latest = std::max_element(listed.begin(), listed.end(), earlier);
        // Never moves backward: the larger of the previous mark and this listing's latest moment
        // is kept.
        _listedUpTo = std::max(_listedUpTo.value_or(latest->moment), latest->moment);
    }
    _merge(std::move(listed));
}

} // namespace orvalo
