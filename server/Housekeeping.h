#pragma once

#include "CodeMailThrottle.h"
#include "ServerClock.h"
#include "RefreshTokenStore.h"
#include "SignInThrottle.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvalo {

/// Deletes what no request will ask for again: expired refresh tokens, and
/// sign-in failures and code mail requests older than their throttle's window. Runs once at start and
/// then every `interval` on its own thread, until stopped.
class Housekeeping {
public:
    struct Purged {
        std::size_t refreshTokens = 0;
        std::size_t signInFailures = 0;
        std::size_t codeMailRequests = 0;
    };

    Housekeeping(RefreshTokenStore& refreshTokens, SignInThrottle& throttle, CodeMailThrottle& codeMailThrottle,
                 const ServerClock& clock, std::chrono::seconds interval);
    ~Housekeeping();

    /// One round now, on the caller's thread; a failure is logged, not thrown.
    Purged runOnce();
    void start();
    void stop();

private:
    RefreshTokenStore& _refreshTokens;
    SignInThrottle& _throttle;
    CodeMailThrottle& _codeMailThrottle;
    const ServerClock& _clock;
    std::chrono::seconds _interval;
    std::mutex _mutex;
    std::condition_variable _stopRequested;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace orvalo
