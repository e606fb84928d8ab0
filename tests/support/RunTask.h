#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

namespace orvalo::test {

namespace detail {

template <class T> struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;
};

template <> struct TaskOutcome<void> {
    std::exception_ptr failure;
    bool done = false;
};

template <class T> QCoro::Task<> awaitInto(QCoro::Task<T> task, TaskOutcome<T>* outcome, QEventLoop* loop) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            outcome->value.emplace(co_await task);
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
    loop->quit();
}

} // namespace detail

/// Runs a task to its end in a nested event loop and returns its result or
/// rethrows its failure (QCoro::waitFor never returns when a task throws).
template <class T> T runTask(QCoro::Task<T> task) {
    QEventLoop loop;
    detail::TaskOutcome<T> outcome;
    detail::awaitInto(std::move(task), &outcome, &loop);
    if (!outcome.done)
        loop.exec();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

} // namespace orvalo::test
