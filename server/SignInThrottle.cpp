#include "SignInThrottle.h"

namespace orvalo {

SignInThrottle::SignInThrottle(Database& database, const ServerClock& clock, Limits limits)
    : _database(database), _clock(clock), _limits(limits) {}

long long SignInThrottle::_windowStartMs() const {
    return _clock.nowMilliseconds() -
           std::chrono::duration_cast<std::chrono::milliseconds>(_limits.window).count();
}

SignInThrottle::Verdict SignInThrottle::check(const std::string& account, const std::string& address) {
    const long long since = _windowStartMs();
    long long byAccount = 0;
    long long fromAddress = 0;
    long long byAccountFromAddress = 0;
    _database.read([&](soci::session& session) {
        session << "SELECT"
                   " COALESCE(SUM(CASE WHEN account = :a1 AND account_cleared = 0 THEN 1 ELSE 0 "
                   "END), 0),"
                   " COALESCE(SUM(CASE WHEN address = :b1 THEN 1 ELSE 0 END), 0),"
                   " COALESCE(SUM(CASE WHEN account = :a2 AND address = :b2 AND account_cleared = 0"
                   " THEN 1 ELSE 0 END), 0)"
                   " FROM sign_in_failures WHERE (account = :a3 OR address = :b3) AND failed_at_ms "
                   "> :since",
            soci::use(account), soci::use(address), soci::use(account), soci::use(address),
            soci::use(account), soci::use(address), soci::use(since), soci::into(byAccount),
            soci::into(fromAddress), soci::into(byAccountFromAddress);
    });
    if (byAccount >= _limits.failuresPerAccount)
        return Verdict::AccountLocked;
    if (fromAddress >= _limits.failuresPerAddress &&
        byAccountFromAddress >= _limits.failuresPerAccountFromBusyAddress)
        return Verdict::AddressLocked;
    return Verdict::Allowed;
}

void SignInThrottle::recordFailure(const std::string& account, const std::string& address) {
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
    const long long since = _windowStartMs();
    return _database.write([&](soci::session& session) {
        soci::statement purge =
            (session.prepare << "DELETE FROM sign_in_failures WHERE failed_at_ms <= :since",
             soci::use(since));
        purge.execute(true);
        return static_cast<std::size_t>(purge.get_affected_rows());
    });
}

} // namespace orvalo
