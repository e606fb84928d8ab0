#include "UserStore.h"

#include "email_address.h"

namespace orvalo {
namespace {

constexpr const char* kColumns = "id, email, password_hash, confirmed, code_hash, code_purpose,"
                                 " code_expires_at, lesson_quota, generation_quota, token_epoch, created_at";

UserRecord fromRow(const soci::row& row) {
    UserRecord user;
    user.id = row.get<std::string>(0);
    user.email = row.get<std::string>(1);
    user.passwordHash = row.get<std::string>(2);
    user.confirmed = row.get<int>(3) != 0;
    if (row.get_indicator(4) == soci::i_ok)
        user.codeHash = row.get<std::string>(4);
    if (row.get_indicator(5) == soci::i_ok)
        user.codePurpose = row.get<std::string>(5);
    user.codeExpiresAt = row.get<long long>(6);
    user.lessonQuota = row.get<long long>(7);
    user.generationQuota = row.get<long long>(8);
    user.tokenEpoch = row.get<long long>(9);
    user.createdAt = row.get<std::string>(10);
    return user;
}

} // namespace

bool UserStore::create(const UserRecord& user) {
    return _database.write([&](soci::session& session) {
        const int confirmed = user.confirmed ? 1 : 0;
        const long long codeExpiresAt = user.codeExpiresAt;
        const long long lessonQuota = user.lessonQuota;
        const long long generationQuota = user.generationQuota;
        const long long tokenEpoch = user.tokenEpoch;
        const std::string codeHash = user.codeHash.value_or("");
        const std::string codePurpose = user.codePurpose.value_or("");
        soci::indicator codeIndicator = user.codeHash ? soci::i_ok : soci::i_null;
        soci::indicator purposeIndicator = user.codePurpose ? soci::i_ok : soci::i_null;
        // The unique index decides between concurrent sign-ups with one address.
        soci::statement insert =
            (session.prepare
                 << "INSERT INTO users (" << kColumns
                 << ") VALUES (:id, :email, :hash, :confirmed, :code, :purpose, :expires,"
                    " :lessons, :generations, :epoch, :created) ON CONFLICT (email) DO NOTHING",
             soci::use(user.id), soci::use(user.email), soci::use(user.passwordHash),
             soci::use(confirmed), soci::use(codeHash, codeIndicator),
             soci::use(codePurpose, purposeIndicator), soci::use(codeExpiresAt),
             soci::use(lessonQuota), soci::use(generationQuota), soci::use(tokenEpoch),
             soci::use(user.createdAt));
        insert.execute(true);
        return insert.get_affected_rows() > 0;
    });
}

std::optional<UserRecord> UserStore::findByEmail(const std::string& email) {
    return _findBy("email", email_address::lowerCased(email));
}

std::optional<UserRecord> UserStore::findById(const std::string& id) { return _findBy("id", id); }

std::optional<UserRecord> UserStore::_findBy(const char* column, const std::string& value) {
    const std::string sql = std::string("SELECT ") + kColumns + " FROM users WHERE " + column + " = :value";
    return _database.readPrepared([&](PreparedStatements& statements) {
        std::optional<UserRecord> user;
        statements.select(sql, {value}, [&](const soci::row& row) { user = fromRow(row); });
        return user;
    });
}

std::vector<UserRecord> UserStore::list() {
    return _database.read([&](soci::session& session) {
        std::vector<UserRecord> users;
        const soci::rowset<soci::row> rows =
            (session.prepare << "SELECT " << kColumns << " FROM users ORDER BY email");
        for (const auto& row : rows)
            users.push_back(fromRow(row));
        return users;
    });
}

void UserStore::setConfirmed(const std::string& id) {
    _database.write([&](soci::session& session) {
        session << "UPDATE users SET confirmed = 1, code_hash = NULL, code_purpose = NULL WHERE id = :id",
            soci::use(id);
    });
}

void UserStore::setCode(const std::string& id, const std::string& codeHash, const std::string& purpose,
                        std::int64_t expiresAt) {
    const long long expires = expiresAt;
    _database.write([&](soci::session& session) {
        session << "UPDATE users SET code_hash = :hash, code_purpose = :purpose, code_expires_at = :expires"
                   " WHERE id = :id",
            soci::use(codeHash), soci::use(purpose), soci::use(expires), soci::use(id);
    });
}

void UserStore::setPassword(const std::string& id, const std::string& passwordHash) {
    _database.write([&](soci::session& session) { _setPasswordIn(session, id, passwordHash); });
}

void UserStore::resetPassword(const std::string& id, const std::string& passwordHash) {
    _database.write([&](soci::session& session) {
        _setPasswordIn(session, id, passwordHash);
        _revokeTokensIn(session, id);
    });
}

void UserStore::_setPasswordIn(soci::session& session, const std::string& id, const std::string& passwordHash) {
    session << "UPDATE users SET password_hash = :hash, code_hash = NULL, code_purpose = NULL WHERE id = :id",
        soci::use(passwordHash), soci::use(id);
}

void UserStore::revokeTokens(const std::string& id) {
    _database.write([&](soci::session& session) { _revokeTokensIn(session, id); });
}

void UserStore::_revokeTokensIn(soci::session& session, const std::string& id) {
    session << "UPDATE users SET token_epoch = token_epoch + 1 WHERE id = :id", soci::use(id);
    session << "DELETE FROM refresh_tokens WHERE user_id = :user", soci::use(id);
}

void UserStore::remove(const std::string& id) {
    // Every owned row is named, so nothing stays behind where foreign keys are not enforced.
    static const char* const kDeletions[] = {
        "DELETE FROM generation_uploads WHERE job_id IN (SELECT id FROM generation_jobs WHERE owner = :id)",
        "DELETE FROM generation_jobs WHERE owner = :id",
        "DELETE FROM progress WHERE owner = :id",
        "DELETE FROM lessons WHERE owner = :id",
        "DELETE FROM refresh_tokens WHERE user_id = :id",
        "DELETE FROM users WHERE id = :id",
    };
    _database.write([&](soci::session& session) {
        for (const char* deletion : kDeletions)
            session << deletion, soci::use(id);
    });
}

bool UserStore::setQuota(const std::string& email, std::int64_t lessons, std::int64_t generations) {
    const long long lessonQuota = lessons;
    const long long generationQuota = generations;
    const std::string address = email_address::lowerCased(email);
    return _database.write([&](soci::session& session) {
        soci::statement update =
            (session.prepare
                 << "UPDATE users SET lesson_quota = :lessons, generation_quota = :generations"
                    " WHERE email = :email",
             soci::use(lessonQuota), soci::use(generationQuota), soci::use(address));
        update.execute(true);
        return update.get_affected_rows() > 0;
    });
}

} // namespace orvalo
