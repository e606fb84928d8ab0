/*
 * Decides from rows in code_mail_requests whether one more code mail may go to a recipient on
 * behalf of a client address, and records the request when it may. admit counts and inserts inside
 * one write transaction behind one advisory lock. purgeStale drops the rows the window no longer
 * reaches, and toString gives each verdict its log name.
 */
#include "CodeMailThrottle.h"

#include "AddressBlock.h"

namespace orvalo {
namespace {

// Admissions run one at a time across servers: counts read concurrently on
// PostgreSQL would let simultaneous requests all pass.
constexpr long long kAdmissionLockKey = 0x4f72766d61696c; // "Orvmail"

} // namespace

CodeMailThrottle::CodeMailThrottle(Database& database, const ServerClock& clock, Limits limits)
    : _database(database), _clock(clock), _limits(limits) {}

CodeMailThrottle::Verdict CodeMailThrottle::admit(const std::string& recipient,
                                                  const std::string& clientAddress) {
    const std::string address = addressBlockOf(clientAddress);
    const long long now = _clock.nowMilliseconds();
    const long long since = _clock.millisecondsAgo(_limits.window);
    return _database.write([&](soci::session& session) {
        // The lock is taken before the counting SELECT. A second server therefore waits here until
        // this transaction has committed its INSERT, and its own count then includes that INSERT.
        _database.lockUntilCommit(session, kAdmissionLockKey);
        long long toRecipient = 0;
        long long fromAddress = 0;
        long long latestToRecipient = 0;
        // One scan covers the rows inside the window that match the recipient or the address.
        // COALESCE turns an empty scan into zeros, so a first request reads 0, 0, 0.
        session << "SELECT"
                   " COALESCE(SUM(CASE WHEN recipient = :r1 THEN 1 ELSE 0 END), 0),"
                   " COALESCE(SUM(CASE WHEN address = :a1 THEN 1 ELSE 0 END), 0),"
                   " COALESCE(MAX(CASE WHEN recipient = :r2 THEN requested_at_ms END), 0)"
                   " FROM code_mail_requests WHERE (recipient = :r3 OR address = :a2) AND "
                   "requested_at_ms > :since",
            soci::use(recipient), soci::use(address), soci::use(recipient), soci::use(recipient),
            soci::use(address), soci::use(since), soci::into(toRecipient), soci::into(fromAddress),
            soci::into(latestToRecipient);
        Verdict verdict = Verdict::Allowed;
        // The interval is checked first. With the defaults, a request 30 s after the last mail to
        // that recipient is TooSoonForRecipient even when the address is also at its limit. Only
        // allowed requests are inserted, so refusals use up no quota.
        if (toRecipient > 0 &&
            now - latestToRecipient < std::chrono::milliseconds(_limits.recipientInterval).count())
            verdict = Verdict::TooSoonForRecipient;
        else if (toRecipient >= _limits.mailsPerRecipient)
            verdict = Verdict::RecipientLimited;
        else if (fromAddress >= _limits.mailsPerAddress)
            verdict = Verdict::AddressLimited;
        else
            session << "INSERT INTO code_mail_requests (recipient, address, requested_at_ms)"
                       " VALUES (:recipient, :address, :now)",
                soci::use(recipient), soci::use(address), soci::use(now);
        return verdict;
    });
}

std::size_t CodeMailThrottle::purgeStale() {
    return _database.purge("DELETE FROM code_mail_requests WHERE requested_at_ms <= :since",
                           _clock.millisecondsAgo(_limits.window));
}

const char* CodeMailThrottle::toString(Verdict verdict) {
    switch (verdict) {
    case Verdict::Allowed:
        return "allowed";
    case Verdict::TooSoonForRecipient:
        return "too_soon_for_recipient";
    case Verdict::RecipientLimited:
        return "recipient_limited";
    case Verdict::AddressLimited:
        return "address_limited";
    }
    return "?";
}

} // namespace orvalo
