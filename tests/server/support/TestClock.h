#pragma once

#include "ServerClock.h"

#include <atomic>

namespace orvalo::test {

/// The real time, moved forward by the test when expiry is under test.
class TestClock : public ServerClock {
public:
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::now() + std::chrono::seconds(_offsetSeconds.load());
    }
    void advance(std::chrono::seconds by) { _offsetSeconds += by.count(); }

private:
    std::atomic<long long> _offsetSeconds{0};
};

} // namespace orvalo::test
