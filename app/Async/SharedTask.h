#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvalo {

/// One run of an operation that any number of callers await together. The
/// first `await` starts it; every `await` while it runs waits for that same run
/// and gets its result or its failure. Once the run has ended the next `await`
/// starts a new one.
template <class T> class SharedTask {
public:
    /// `start` is called only when no run is under way. The result is copied to
    /// every caller; a failure is rethrown to every caller.
    QCoro::Task<T> await(const std::function<QCoro::Task<T>()>& start) {
        if (!_running || _running->isFinished())
            _running = _startAsFuture(start());
        // A copy, so that the wait never touches this object again.
        QFuture<T> running = *_running;
        co_return co_await running;
    }

private:
    static QFuture<T> _startAsFuture(QCoro::Task<T> task) {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        QFuture<T> future = promise->future();
        _fulfil(std::move(task), std::move(promise));
        return future;
    }

    static QCoro::Task<> _fulfil(QCoro::Task<T> task, std::shared_ptr<QPromise<T>> promise) {
        try {
            promise->addResult(co_await std::move(task));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    }

    std::optional<QFuture<T>> _running;
};

} // namespace orvalo
