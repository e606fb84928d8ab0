/*
 * Backs ChangeNotifier's wait by rechecking the condition each time changed fires or the remaining
 * deadline time runs out.
 */
#include "ChangeNotifier.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>

namespace orvalo {

QCoro::Task<bool> ChangeNotifier::waitUntil(std::function<bool()> condition, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout.count());
    while (!condition()) {
        if (deadline.hasExpired())
            co_return false;
        // With no limit, remainingTime() is -1, and qCoro takes that as no timeout.
        co_await qCoro(this, &ChangeNotifier::changed, std::chrono::milliseconds(deadline.remainingTime()));
    }
    co_return true;
}

} // namespace orvalo
