#pragma once

#include "ServerClock.h"
#include "Database.h"

#include <string>

namespace orvalo {

/// Counts failed sign-ins and code guesses in the database, so that every
/// server on one database counts them together, over a sliding window:
/// - an account with `failuresPerAccount` recent failures is locked;
/// - an address with `failuresPerAddress` recent failures (a classroom behind
///   one NAT, or an attacker) is busy: from it, an account that already failed
///   `failuresPerAccountFromBusyAddress` times is refused. Accounts without
///   such failures still sign in from there, so one guesser does not lock out
///   the others, while guessing from there is cut to a few tries per account.
/// Unknown accounts are counted like known ones.
class SignInThrottle {
public:
    enum class Verdict { Allowed, AccountLocked, AddressLocked };

    struct Limits {
        int failuresPerAccount = 5;
        int failuresPerAddress = 50;
        int failuresPerAccountFromBusyAddress = 2;
        std::chrono::seconds window{15 * 60};
    };

    SignInThrottle(Database& database, const ServerClock& clock, Limits limits);

    Verdict check(const std::string& account, const std::string& address);
    void recordFailure(const std::string& account, const std::string& address);
    /// A correct sign-in clears the account's count (not the address's).
    void recordSuccess(const std::string& account);
    /// Deletes failures older than the window; gives how many.
    std::size_t purgeStale();

private:
    long long _windowStartMs() const;

    Database& _database;
    const ServerClock& _clock;
    Limits _limits;
};

} // namespace orvalo
