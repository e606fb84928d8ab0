/*
 * Runs an unawaited task inside a wrapper that logs any std::exception it throws instead of
 * letting it escape, holding keepAlive until the wrapper ends.
 */
#include "DetachedTask.h"

#include "Support/Exception.h"
#include "Support/Log.h"

namespace orvalo {
namespace {

QCoro::Task<> runLogged(QCoro::Task<> task, std::string what,
                        [[maybe_unused]] std::shared_ptr<const void> keepAlive) {
    try {
        co_await task;
    } catch (const std::exception& failure) {
        log(what + " failed: " + describeFailure(failure));
    }
}

} // namespace

void startDetached(QCoro::Task<> task, std::string what, std::shared_ptr<const void> keepAlive) {
    runLogged(std::move(task), std::move(what), std::move(keepAlive));
}

} // namespace orvalo
