#include "Schema.h"

#include "ServerLog.h"

#include <vector>

namespace orvalo {
namespace {

// Each step is a list of statements; append new steps, never edit old ones.
const std::vector<std::vector<const char*>>& steps() {
    static const std::vector<std::vector<const char*>> all{
        {
            "CREATE TABLE users ("
            " id TEXT PRIMARY KEY,"
            " email TEXT NOT NULL UNIQUE,"
            " password_hash TEXT NOT NULL,"
            " confirmed INTEGER NOT NULL,"
            " code_hash TEXT,"
            " code_purpose TEXT,"
            " code_expires_at BIGINT NOT NULL,"
            " lesson_quota BIGINT NOT NULL,"
            " generation_quota BIGINT NOT NULL,"
            " token_epoch BIGINT NOT NULL,"
            " created_at TEXT NOT NULL)",
            "CREATE TABLE refresh_tokens ("
            " token_hash TEXT PRIMARY KEY,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " expires_at BIGINT NOT NULL)",
            "CREATE INDEX refresh_tokens_user ON refresh_tokens(user_id)",
            "CREATE TABLE lessons ("
            " id TEXT PRIMARY KEY,"
            " owner TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " version BIGINT NOT NULL,"
            " body TEXT NOT NULL,"
            " created_at TEXT NOT NULL,"
            " updated_at TEXT NOT NULL)",
            "CREATE INDEX lessons_owner ON lessons(owner, created_at)",
            "CREATE TABLE progress ("
            " owner TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " lesson_id TEXT NOT NULL,"
            " version BIGINT NOT NULL,"
            " body TEXT NOT NULL,"
            " created_at TEXT NOT NULL,"
            " updated_at TEXT NOT NULL,"
            " PRIMARY KEY (owner, lesson_id))",
        },
        {
            // status: Prepared (uploads open, not started), Processing, Completed, Failed.
            // A Processing job whose lease has run out is taken up again.
            "CREATE TABLE generation_jobs ("
            " id TEXT PRIMARY KEY,"
            " owner TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " status TEXT NOT NULL,"
            " request TEXT,"
            " learning_lang TEXT,"
            " known_lang TEXT,"
            " topic TEXT,"
            " lesson_id TEXT,"
            " error_message TEXT,"
            " attempts INTEGER NOT NULL,"
            " claim_token TEXT,"
            " lease_expires_at BIGINT NOT NULL,"
            " created_at_ms BIGINT NOT NULL,"
            " started_at_ms BIGINT NOT NULL,"
            " status_updated_at TEXT NOT NULL)",
            "CREATE INDEX generation_jobs_owner ON generation_jobs(owner, started_at_ms)",
            "CREATE INDEX generation_jobs_queue ON generation_jobs(status, lease_expires_at)",
            "CREATE TABLE generation_uploads ("
            " token_hash TEXT PRIMARY KEY,"
            " job_id TEXT NOT NULL REFERENCES generation_jobs(id) ON DELETE CASCADE,"
            " position INTEGER NOT NULL,"
            " file_name TEXT NOT NULL,"
            " expires_at BIGINT NOT NULL,"
            " content_type TEXT,"
            " content_base64 TEXT)",
            "CREATE INDEX generation_uploads_job ON generation_uploads(job_id, position)",
        },
        {
            // Failed sign-ins and code guesses, shared by every server on the
            // database; account_cleared: a later success cleared the account's count.
            "CREATE TABLE sign_in_failures ("
            " account TEXT NOT NULL,"
            " address TEXT NOT NULL,"
            " failed_at_ms BIGINT NOT NULL,"
            " account_cleared INTEGER NOT NULL)",
            "CREATE INDEX sign_in_failures_account ON sign_in_failures(account, failed_at_ms)",
            "CREATE INDEX sign_in_failures_address ON sign_in_failures(address, failed_at_ms)",
            "CREATE INDEX sign_in_failures_time ON sign_in_failures(failed_at_ms)",
            "CREATE INDEX refresh_tokens_expiry ON refresh_tokens(expires_at)",
        },
        {
            // The lists come in the order of these indexes, unsorted: sorting
            // copied every row's body.
            "CREATE INDEX lessons_owner_order ON lessons(owner, created_at, id)",
            "DROP INDEX lessons_owner",
            "CREATE INDEX progress_owner_order ON progress(owner, created_at, lesson_id)",
        },
        {
            // 0: the job failed for the server's own reasons and gave its generation back.
            "ALTER TABLE generation_jobs ADD COLUMN counts_against_quota INTEGER NOT NULL DEFAULT 1",
        },
        {
            // Requests for a mailed code (sign-up, resend, reset), counted per
            // recipient and per client address by every server on the database.
            "CREATE TABLE code_mail_requests ("
            " recipient TEXT NOT NULL,"
            " address TEXT NOT NULL,"
            " requested_at_ms BIGINT NOT NULL)",
            "CREATE INDEX code_mail_requests_recipient ON code_mail_requests(recipient, requested_at_ms)",
            "CREATE INDEX code_mail_requests_address ON code_mail_requests(address, requested_at_ms)",
            "CREATE INDEX code_mail_requests_time ON code_mail_requests(requested_at_ms)",
        },
        {
            // Practice events, listed in each user's time order (ties by id),
            // for all pairs or one. practice_event_counts keeps each user's
            // number of events, so an append need not count them to keep the bound.
            "CREATE TABLE practice_events ("
            " owner TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " event_id TEXT NOT NULL,"
            " practised_at_ms BIGINT NOT NULL,"
            " learning_lang TEXT NOT NULL,"
            " known_lang TEXT NOT NULL,"
            " body TEXT NOT NULL,"
            " PRIMARY KEY (owner, event_id))",
            "CREATE INDEX practice_events_owner_time ON practice_events(owner, practised_at_ms, event_id)",
            "CREATE INDEX practice_events_owner_pair_time"
            " ON practice_events(owner, learning_lang, known_lang, practised_at_ms, event_id)",
            "CREATE TABLE practice_event_counts ("
            " owner TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,"
            " stored BIGINT NOT NULL)",
        },
    };
    return all;
}

// Servers starting together on one PostgreSQL database migrate one at a time,
// the version table's creation included: a table lock cannot be taken on a
// table that may not exist yet, an advisory lock can. One key for the whole database.
constexpr long long kMigrationLockKey = 0x4f7276616c6f; // "Orvalo"

void takeMigrationLock(const Database& database, soci::session& session) {
    database.lockUntilCommit(session, kMigrationLockKey);
}

} // namespace

int Schema::latestVersion() { return static_cast<int>(steps().size()); }

void Schema::migrate(Database& database) {
    database.write([&](soci::session& session) {
        takeMigrationLock(database, session);
        session << "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";
    });
    while (true) {
        const bool applied = database.write([&](soci::session& session) {
            int current = 0;
            soci::indicator indicator = soci::i_null;
            takeMigrationLock(database, session);
            session << "SELECT MAX(version) FROM schema_version", soci::into(current, indicator);
            if (indicator == soci::i_null)
                current = 0;
            if (current >= latestVersion())
                return false;
            for (const char* statement : steps()[static_cast<std::size_t>(current)])
                session << statement;
            session << "INSERT INTO schema_version (version) VALUES (:v)", soci::use(current + 1);
            server_log::info("event=schema_migrated version=" + std::to_string(current + 1));
            return true;
        });
        if (!applied)
            return;
    }
}

} // namespace orvalo
