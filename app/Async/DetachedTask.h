#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace orvalo {

/// Runs a task nobody awaits. Its failure is logged as `what` + " failed: " +
/// the failure's text; `keepAlive` keeps the task's owner alive until it ends.
void startDetached(QCoro::Task<> task, std::string what, std::shared_ptr<const void> keepAlive = {});

} // namespace orvalo
