/*
 * Removes expired refresh tokens and stale throttle records, either once on the caller's thread
 * through runOnce or in rounds on a background thread between start and stop. The loop and stop
 * share _mutex, _stopping and the condition variable, so stop wakes a waiting thread at once
 * instead of after the interval.
 */
#include "Housekeeping.h"

#include "ServerLog.h"
#include "Support/Exception.h"

namespace orvalo {

Housekeeping::Housekeeping(RefreshTokenStore& refreshTokens, SignInThrottle& throttle,
                           CodeMailThrottle& codeMailThrottle, const ServerClock& clock,
                           std::chrono::seconds interval)
    : _refreshTokens(refreshTokens), _throttle(throttle), _codeMailThrottle(codeMailThrottle), _clock(clock),
      _interval(interval) {}

Housekeeping::~Housekeeping() {
    stop();
}

Housekeeping::Purged Housekeeping::runOnce() {
    Purged purged;
    try {
        // The three purges run in this order; if one throws, the later ones are skipped for this
        // round and the counts already set are still returned.
        purged.refreshTokens = _refreshTokens.purgeExpired(_clock.nowSeconds());
        purged.signInFailures = _throttle.purgeStale();
        purged.codeMailRequests = _codeMailThrottle.purgeStale();
        // A round that purged nothing writes no log line.
        if (purged.refreshTokens + purged.signInFailures + purged.codeMailRequests > 0)
            server_log::info(
                "event=housekeeping refresh_tokens_purged=" + std::to_string(purged.refreshTokens) +
                " sign_in_failures_purged=" + std::to_string(purged.signInFailures) +
                " code_mail_requests_purged=" + std::to_string(purged.codeMailRequests));
    } catch (const std::exception& failure) {
        server_log::warning("event=housekeeping_failed reason=\"" + describeFailure(failure) +
                            "\"");
    }
    return purged;
}

void Housekeeping::start() {
    _stopping = false;
    _thread = std::thread([this] {
        std::unique_lock lock(_mutex);
        while (!_stopping) {
            lock.unlock();
            runOnce();
            lock.lock();
            // The predicate ends the wait early once stop has set _stopping, and also covers a
            // stop that came while runOnce ran with the lock released.
            _stopRequested.wait_for(lock, _interval, [this] { return _stopping; });
        }
    });
}

void Housekeeping::stop() {
    {
        const std::scoped_lock lock(_mutex);
        _stopping = true;
    }
    _stopRequested.notify_all();
    if (_thread.joinable())
        _thread.join();
}

} // namespace orvalo
