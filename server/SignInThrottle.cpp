#include "SignInThrottle.h"

#include "AddressBlock.h"

#include <algorithm>

namespace orvalo {

SignInThrottle::SignInThrottle(Database& database, const ServerClock& clock, Limits limits)
    : _database(database), _clock(clock), _limits(limits) {}

long long SignInThrottle::_accountLockMs(long long failures) const {
    const long long longest = std::chrono::milliseconds(_limits.longestAccountLock).count();
    long long lock = std::chrono::milliseconds(_limits.firstAccountLock).count();
    for (long long beyond = failures - _limits.failuresPerAccount; beyond > 0 && lock < longest;
         --beyond)
        lock *= 2;
    return std::min(lock, longest);
}

SignInThrottle::Verdict SignInThrottle::check(const std::string& account,
                                              const std::string& clientAddress) {
    const std::string address = addressBlockOf(clientAddress);
    const long long now = _clock.nowMilliseconds();
    const long long since = _clock.millisecondsAgo(_limits.window);
    long long byAccount = 0;
    long long latestByAccount = 0;
    long long fromAddress = 0;
    long long byAccountFromAddress = 0;
    _database.read([&](soci::session& session) {
        session << "SELECT"
                   " COALESCE(SUM(CASE WHEN account = :a1 AND account_cleared = 0 THEN 1 ELSE 0 "
                   "END), 0),"
                   " COALESCE(MAX(CASE WHEN account = :a2 AND account_cleared = 0 THEN "
                   "failed_at_ms END), 0),"
                   " COALESCE(SUM(CASE WHEN address = :b1 THEN 1 ELSE 0 END), 0),"
                   " COALESCE(SUM(CASE WHEN account = :a3 AND address = :b2 AND account_cleared = 0"
                   " THEN 1 ELSE 0 END), 0)"
                   " FROM sign_in_failures WHERE (account = :a4 OR address = :b3) AND failed_at_ms "
                   "> :since",
            soci::use(account), soci::use(account), soci::use(address), soci::use(account),
            soci::use(address), soci::use(account), soci::use(address), soci::use(since),
            soci::into(byAccount), soci::into(latestByAccount), soci::into(fromAddress),
            soci::into(byAccountFromAddress);
    });
    if (byAccount >= _limits.failuresPerAccount &&
        now < latestByAccount + _accountLockMs(byAccount))
        return Verdict::AccountLocked;
    if (fromAddress >= _limits.failuresToLockAddress)
        return Verdict::AddressLocked;
    if (fromAddress >= _limits.failuresPerAddress &&
        byAccountFromAddress >= _limits.failuresPerAccountFromBusyAddress)
        return Verdict::AddressLocked;
    return Verdict::Allowed;
}

void SignInThrottle::recordFailure(const std::string& account, const std::string& clientAddress) {
    const std::string address = addressBlockOf(clientAddress);
    const long long now = _clock.nowMilliseconds();
    _database.write([&](soci::session& session) {
        session << "INSERT INTO sign_in_failures (account, address, failed_at_ms, account_cleared)"
                   " VALUES (:account, :address, :now, 0)",
            soci::use(account), soci::use(address), soci::use(now);
    });
}

void SignInThrottle::recordSuccess(const std::string& account) {
    _database.write([&](soci::session& session) {
        session << "UPDATE sign_in_failures SET account_cleared = 1 WHERE account = :account AND "
                   "account_cleared = 0",
            soci::use(account);
    });
}

std::size_t SignInThrottle::purgeStale() {
    return _database.purge("DELETE FROM sign_in_failures WHERE failed_at_ms <= :since",
                           _clock.millisecondsAgo(_limits.window));
}

} // namespace orvalo
