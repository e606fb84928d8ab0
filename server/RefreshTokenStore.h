#pragma once

#include "Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvalo {

/// Refresh tokens, kept only as SHA-256 hashes so a copy of the database
/// cannot be used to sign in. Revoking an account's tokens is UserStore's
/// (together with its token epoch, in one transaction).
class RefreshTokenStore {
public:
    explicit RefreshTokenStore(Database& database) : _database(database) {}

    void store(const std::string& tokenHash, const std::string& userId, std::int64_t expiresAt);
    /// The owner of an unexpired token.
    std::optional<std::string> ownerOf(const std::string& tokenHash, std::int64_t now);
    /// Deletes the tokens expired at `now`; gives how many.
    std::size_t purgeExpired(std::int64_t now);

private:
    Database& _database;
};

} // namespace orvalo
