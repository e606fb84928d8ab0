#pragma once

#include "ChangeNotifier.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvalo {

/// One run of an operation for every caller that asks while it runs: the first
/// caller starts it, the others wait for its outcome (its value or its failure)
/// instead of starting their own, e.g. one token refresh for all the requests
/// that find the token expired. Must outlive the callers' waits.
template <typename T>
class SharedRun {
public:
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> start) {
        if (const std::shared_ptr<Outcome> running = _running) {
            // Named: GCC 12 destroys temporaries inside a co_await expression twice.
            std::function<bool()> ended = [running] { return running->ended; };
            co_await _ended.waitUntil(std::move(ended));
            co_return running->result();
        }
        const auto own = std::make_shared<Outcome>();
        _running = own;
        try {
            own->value = co_await start();
        } catch (...) {
            own->failure = std::current_exception();
        }
        own->ended = true;
        _running.reset();
        _ended.notify();
        co_return own->result();
    }

private:
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr failure;
        bool ended = false;

        T result() const {
            if (failure)
                std::rethrow_exception(failure);
            return *value;
        }
    };

    std::shared_ptr<Outcome> _running;
    ChangeNotifier _ended;
};

} // namespace orvalo
