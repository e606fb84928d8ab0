#pragma once

#include "Database.h"
#include "ServerClock.h"

#include <chrono>
#include <string>

namespace orvalo {

/// Limits the mailing of codes (sign-up, resend, password reset) in the
/// database, so that every server on one database counts together, over a
/// sliding window:
/// - a recipient is sent a code at most once per `recipientInterval`, so a
///   pending code is not replaced faster than its owner can type it;
/// - a recipient at most `mailsPerRecipient` codes per window, against mail bombing;
/// - one client address asks for at most `mailsPerAddress` per window, so
///   that it cannot fill the mail queue for everyone; an IPv6 /64 is one
///   address (addressBlockOf).
/// A request counts whether or not an account gets the mail, so that the
/// answers do not tell which addresses have accounts.
class CodeMailThrottle {
public:
    enum class Verdict { Allowed, TooSoonForRecipient, RecipientLimited, AddressLimited };

    struct Limits {
        std::chrono::seconds recipientInterval{60};
        int mailsPerRecipient = 5;
        int mailsPerAddress = 20;
        /// Longer than `recipientInterval`.
        std::chrono::seconds window{60 * 60};
    };

    CodeMailThrottle(Database& database, const ServerClock& clock, Limits limits);

    /// Counts the request if it is allowed. Checking and counting are one
    /// step for all servers on the database: concurrent requests cannot all
    /// slip under a limit.
    Verdict admit(const std::string& recipient, const std::string& address);
    /// Deletes requests older than the window; gives how many.
    std::size_t purgeStale();

    static const char* toString(Verdict verdict);

private:
    Database& _database;
    const ServerClock& _clock;
    Limits _limits;
};

} // namespace orvalo
