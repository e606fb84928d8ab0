#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace orvalo {

/// Waits a while on the event loop. Screens take it as a service so tests see
/// the waits asked for and decide when they end.
using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

/// QCoro's timer.
Sleep eventLoopSleep();

} // namespace orvalo
