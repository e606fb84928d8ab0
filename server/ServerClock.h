#pragma once

#include <chrono>
#include <cstdint>

namespace orvalo {

/// The server's source of the current time, so expiry can be tested.
class ServerClock {
public:
    virtual ~ServerClock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;

    std::int64_t nowSeconds() const {
        return std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
    }
    std::int64_t nowMilliseconds() const { return millisecondsOf(now()); }
    /// The time `duration` before now, in milliseconds: where a sliding window starts.
    std::int64_t millisecondsAgo(std::chrono::milliseconds duration) const {
        return nowMilliseconds() - duration.count();
    }

    static std::int64_t millisecondsOf(std::chrono::system_clock::time_point time) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    }
};

class SystemServerClock : public ServerClock {
public:
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::now();
    }
};

} // namespace orvalo
