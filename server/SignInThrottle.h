#pragma once

#include "ServerClock.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvalo {

/// Counts failed sign-ins and code guesses per account and per client address
/// over a sliding window, and refuses further attempts once either limit is
/// reached. Unknown accounts are counted like known ones.
class SignInThrottle {
public:
    enum class Verdict { Allowed, AccountLocked, AddressLocked };

    struct Limits {
        int failuresPerAccount = 5;
        int failuresPerAddress = 50;
        std::chrono::seconds window{15 * 60};
    };

    SignInThrottle(const ServerClock& clock, Limits limits);

    Verdict check(const std::string& account, const std::string& address);
    void recordFailure(const std::string& account, const std::string& address);
    /// A correct sign-in clears the account's count (not the address's).
    void recordSuccess(const std::string& account);

private:
    using Failures = std::unordered_map<std::string, std::deque<std::chrono::system_clock::time_point>>;
    int _recentCount(Failures& failures, const std::string& key);

    const ServerClock& _clock;
    Limits _limits;
    std::mutex _mutex;
    Failures _byAccount;
    Failures _byAddress;
};

} // namespace orvalo
