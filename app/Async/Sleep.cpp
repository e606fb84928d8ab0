/*
 * Supplies the Sleep used outside tests, backed by QCoro's event-loop timer.
 */
#include "Sleep.h"

#include <QCoro/QCoroTimer>

namespace orvalo {

Sleep eventLoopSleep() {
    return [](std::chrono::milliseconds duration) { return QCoro::sleepFor(duration); };
}

} // namespace orvalo
