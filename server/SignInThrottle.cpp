#include "SignInThrottle.h"

namespace orvalo {

SignInThrottle::SignInThrottle(const ServerClock& clock, Limits limits) : _clock(clock), _limits(limits) {}

SignInThrottle::Verdict SignInThrottle::check(const std::string& account, const std::string& address) {
    const std::scoped_lock lock(_mutex);
    if (_recentCount(_byAddress, address) >= _limits.failuresPerAddress)
        return Verdict::AddressLocked;
    if (_recentCount(_byAccount, account) >= _limits.failuresPerAccount)
        return Verdict::AccountLocked;
    return Verdict::Allowed;
}

void SignInThrottle::recordFailure(const std::string& account, const std::string& address) {
    const std::scoped_lock lock(_mutex);
    const auto now = _clock.now();
    _byAccount[account].push_back(now);
    _byAddress[address].push_back(now);
}

void SignInThrottle::recordSuccess(const std::string& account) {
    const std::scoped_lock lock(_mutex);
    _byAccount.erase(account);
}

int SignInThrottle::_recentCount(Failures& failures, const std::string& key) {
    const auto found = failures.find(key);
    if (found == failures.end())
        return 0;
    auto& times = found->second;
    const auto oldest = _clock.now() - _limits.window;
    while (!times.empty() && times.front() < oldest)
        times.pop_front();
    if (times.empty()) {
        failures.erase(found); // keeps memory bounded by recent failures
        return 0;
    }
    return static_cast<int>(times.size());
}

} // namespace orvalo
