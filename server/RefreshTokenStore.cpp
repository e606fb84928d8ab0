/*
 * SQL access to refresh-token hashes: store inserts one, ownerOf finds the user of an unexpired
 * one, and purgeExpired deletes expired ones.
 */
#include "RefreshTokenStore.h"

namespace orvalo {

void RefreshTokenStore::store(const std::string& tokenHash, const std::string& userId, std::int64_t expiresAt) {
    // Copied to long long for binding.
    const long long expires = expiresAt;
    _database.write([&](soci::session& session) {
        session << "INSERT INTO refresh_tokens (token_hash, user_id, expires_at) VALUES (:hash, :user, :expires)",
            soci::use(tokenHash), soci::use(userId), soci::use(expires);
    });
}

std::optional<std::string> RefreshTokenStore::ownerOf(const std::string& tokenHash, std::int64_t now) {
    const long long current = now;
    // A token whose expires_at equals now is already refused here, and purgeExpired deletes it,
    // since it uses <=.
    return _database.read([&](soci::session& session) -> std::optional<std::string> {
        std::string userId;
        session << "SELECT user_id FROM refresh_tokens WHERE token_hash = :hash AND expires_at > :now",
            soci::use(tokenHash), soci::use(current), soci::into(userId);
        // A missing or expired hash gives nothing.
        if (!session.got_data())
            return std::nullopt;
        return userId;
    });
}

std::size_t RefreshTokenStore::purgeExpired(std::int64_t now) {
    return _database.purge("DELETE FROM refresh_tokens WHERE expires_at <= :now", now);
}

} // namespace orvalo
