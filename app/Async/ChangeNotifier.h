#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>

namespace orvalo {

/// Lets coroutines wait for a condition on the event loop without polling:
/// whoever changes what the condition reads calls notify().
class ChangeNotifier : public QObject {
    Q_OBJECT

public:
    void notify() { emit changed(); }

    /// Waits until `condition` holds, at most `timeout` (negative: no limit), and
    /// gives whether it holds. The condition is checked at once and after every
    /// notify(). The notifier must outlive the wait.
    QCoro::Task<bool> waitUntil(std::function<bool()> condition,
                                std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

signals:
    void changed();
};

} // namespace orvalo
