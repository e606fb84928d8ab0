#pragma once

#include "Database.h"
#include "UserRecord.h"

#include <optional>
#include <vector>

namespace orvalo {

/// The accounts table. E-mail addresses are looked up without regard to case.
class UserStore {
public:
    explicit UserStore(Database& database) : _database(database) {}

    /// False when the e-mail address is taken.
    bool create(const UserRecord& user);
    std::optional<UserRecord> findByEmail(const std::string& email);
    std::optional<UserRecord> findById(const std::string& id);
    std::vector<UserRecord> list();

    void setConfirmed(const std::string& id);
    void setCode(const std::string& id, const std::string& codeHash, const std::string& purpose,
                 std::int64_t expiresAt);
    /// Sets the password and clears any pending code; tokens already issued stay valid.
    void setPassword(const std::string& id, const std::string& passwordHash);
    /// Sets the password, clears any pending code and voids every token and
    /// credential issued so far, all in one transaction: none without the others.
    void resetPassword(const std::string& id, const std::string& passwordHash);
    /// Voids every token and credential issued so far (raises the token epoch
    /// and deletes the refresh tokens) in one transaction.
    void revokeTokens(const std::string& id);
    /// Removes the account with its lessons, progress, generation jobs and
    /// refresh tokens, in one transaction.
    void remove(const std::string& id);
    /// False when no account has that address.
    bool setQuota(const std::string& email, std::int64_t lessons, std::int64_t generations);

private:
    std::optional<UserRecord> _findBy(const char* column, const std::string& value);
    static void _setPasswordIn(soci::session& session, const std::string& id, const std::string& passwordHash);
    static void _revokeTokensIn(soci::session& session, const std::string& id);

    Database& _database;
};

} // namespace orvalo
