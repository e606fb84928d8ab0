#pragma once

#include "Database.h"
#include "ServerClock.h"

#include <string>

namespace orvalo {

/// Counts failed sign-ins and code guesses in the database, so that every
/// server on one database counts them together, over a sliding window:
/// - an account with `failuresPerAccount` recent failures is locked for
///   `firstAccountLock` after its latest failure, twice as long for each
///   failure beyond, up to `longestAccountLock` (and at most the window): a
///   few typing mistakes cost a minute, while guessing slows down ever more;
/// - an address with `failuresPerAddress` recent failures (a classroom behind
///   one NAT, or an attacker) is busy: from it, an account that already failed
///   `failuresPerAccountFromBusyAddress` times is refused. Accounts without
///   such failures still sign in from there, so one guesser does not lock out
///   the others, while guessing from there is cut to a few tries per account;
/// - an address with `failuresToLockAddress` recent failures is refused for
///   every account, so that one password tried on many accounts (spraying)
///   stops there.
/// Unknown accounts are counted like known ones; addresses by their block
/// (addressBlockOf), so an IPv6 /64 cannot spread its guesses over addresses.
class SignInThrottle {
public:
    enum class Verdict { Allowed, AccountLocked, AddressLocked };

    struct Limits {
        int failuresPerAccount = 5;
        int failuresPerAddress = 20;
        int failuresPerAccountFromBusyAddress = 2;
        std::chrono::seconds window{60 * 60};
        int failuresToLockAddress = 50;
        std::chrono::seconds firstAccountLock{60};
        std::chrono::seconds longestAccountLock{15 * 60};
    };

    SignInThrottle(Database& database, const ServerClock& clock, Limits limits);

    Verdict check(const std::string& account, const std::string& address);
    void recordFailure(const std::string& account, const std::string& address);
    /// A correct sign-in clears the account's count (not the address's).
    void recordSuccess(const std::string& account);
    /// Deletes failures older than the window; gives how many.
    std::size_t purgeStale();

private:
    /// How long an account with `failures` recent failures stays locked after the latest.
    long long _accountLockMs(long long failures) const;

    Database& _database;
    const ServerClock& _clock;
    Limits _limits;
};

} // namespace orvalo
