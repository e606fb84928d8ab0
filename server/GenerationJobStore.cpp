/*
 * Keeps generation jobs and their upload slots in the database, each public method running as one
 * read or write transaction. prepare opens a Prepared job with its slots, storeUpload fills them,
 * start turns the job to Processing, and claim hands a ready job to a worker under a lease and a
 * fresh claim token. complete, fail and release only act when that token is still the job's own,
 * so a worker whose lease was taken over cannot overwrite the newer claim. Writers lock the
 * owner's users row first through usageOf, so quota counts and job changes for one owner happen
 * one at a time.
 */
#include "GenerationJobStore.h"

#include "LessonModel/JsonText.h"
#include "crypto_utils.h"

namespace orvalo {
namespace {

// Named strings: SOCI binds by reference and runs the statement after temporaries are gone.
const std::string kPrepared = "Prepared";
const std::string kProcessing = "Processing";
const std::string kCompleted = "Completed";
const std::string kFailed = "Failed";

/// What the owner has used of both quotas; read with the owner's row locked
/// (on PostgreSQL) so that concurrent starts cannot both take the last one.
struct Usage {
    // Counts only jobs past Prepared whose counts_against_quota is 1; _finish stores 0 for a
    // server-caused failure, which is how that generation is given back.
    long long generationQuota = 0;
    long long generationsUsed = 0;
    long long lessonQuota = 0;
    long long lessons = 0;

    // Clamped at zero, so a quota lowered below use reads as none left: quota 5 with 7 used gives
    // max(0, -2) = 0.
    long long remainingGenerations() const { return std::max(0LL, generationQuota - generationsUsed); }
    // Strictly less: with a lesson quota of 10, a tenth lesson already blocks another.
    bool canCreateLesson() const { return lessons < lessonQuota; }
};

// `forUpdate` is appended only to the users query, so that row is the lock taken; reads pass ""
// and take none. Both counts are read after the lock, so they reflect every writer that locked the
// same row before.
Usage usageOf(soci::session& session, const std::string& owner, const char* forUpdate) {
    Usage usage;
    session << std::string("SELECT generation_quota, lesson_quota FROM users WHERE id = :owner") + forUpdate,
        soci::use(owner), soci::into(usage.generationQuota), soci::into(usage.lessonQuota);
    session << "SELECT COUNT(*) FROM generation_jobs WHERE owner = :owner AND status <> 'Prepared'"
               " AND counts_against_quota = 1",
        soci::use(owner), soci::into(usage.generationsUsed);
    // Counts all of the owner's lessons, however they were made.
    session << "SELECT COUNT(*) FROM lessons WHERE owner = :owner", soci::use(owner), soci::into(usage.lessons);
    return usage;
}

// Keeps SQL NULL apart from an empty string: NULL gives nullopt, "" gives "".
std::optional<std::string> optionalText(const soci::row& row, std::size_t column) {
    if (row.get_indicator(column) == soci::i_null)
        return std::nullopt;
    return row.get<std::string>(column);
}

} // namespace

// Checks quota and inserts in one write transaction, so the job and all its slots appear together
// or not at all. Slot positions follow the order of `slots`, which _picture reads back by. With no
// slots the job has no uploads, and claim treats it as ready as soon as it is started.
std::optional<std::string> GenerationJobStore::prepare(const std::string& owner, const std::vector<UploadSlot>& slots,
                                                       std::int64_t nowMs, std::int64_t uploadExpiresAt,
                                                       const std::string& now) {
    return _database.write([&](soci::session& session) -> std::optional<std::string> {
        if (usageOf(session, owner, _database.forUpdate()).remainingGenerations() == 0)
            return std::nullopt;
        // The new job's id is also what the caller later sends back as request.generateId to
        // start.
        const std::string id = crypto_utils::randomUuid();
        const long long created = nowMs;
        // Lease 0 and started_at_ms 0 are placeholders; start sets the start time, and a lease of
        // 0 is already expired once the job is Processing.
        session << "INSERT INTO generation_jobs (id, owner, status, attempts, lease_expires_at, created_at_ms,"
                   " started_at_ms, status_updated_at) VALUES (:id, :owner, :status, 0, 0, :created, 0, :now)",
            soci::use(id), soci::use(owner), soci::use(kPrepared), soci::use(created), soci::use(now);
        // In seconds, unlike the millisecond job times; storeUpload compares it with seconds.
        const long long expires = uploadExpiresAt;
        for (std::size_t position = 0; position < slots.size(); ++position) {
            const int index = static_cast<int>(position);
            session << "INSERT INTO generation_uploads (token_hash, job_id, position, file_name, expires_at)"
                       " VALUES (:hash, :job, :position, :name, :expires)",
                soci::use(slots[position].tokenHash), soci::use(id), soci::use(index),
                soci::use(slots[position].fileName), soci::use(expires);
        }
        return id;
    });
}

// One conditional UPDATE does every check, so a slot can be filled once only: content_base64 IS
// NULL closes it after the first upload. attempts = 0 refuses uploads once any worker has claimed
// the job, even if it was later released and the token has not expired.
bool GenerationJobStore::storeUpload(const std::string& tokenHash, const std::string& contentType,
                                     const std::string& base64, std::int64_t nowSeconds) {
    const long long now = nowSeconds;
    return _database.write([&](soci::session& session) {
        soci::statement store =
            (session.prepare << "UPDATE generation_uploads SET content_type = :type, content_base64 = :content"
                                " WHERE token_hash = :hash AND content_base64 IS NULL AND expires_at > :now"
                                " AND job_id IN (SELECT id FROM generation_jobs"
                                " WHERE attempts = 0 AND status IN ('Prepared', 'Processing'))",
             soci::use(contentType), soci::use(base64), soci::use(tokenHash), soci::use(now));
        store.execute(true);
        // True only when exactly one row changed; an unknown, used or expired token, or a claimed
        // job, changes none.
        return store.get_affected_rows() == 1;
    });
}

// Locks the owner's row, then the job's row. The existence and status checks come before the quota
// checks, so starting a job twice reports AlreadyStarted even when no generations are left.
GenerationJobStore::StartOutcome GenerationJobStore::start(const std::string& owner,
                                                           const GenerateLessonRequest& request, std::int64_t nowMs,
                                                           const std::string& now) {
    return _database.write([&](soci::session& session) {
        const Usage usage = usageOf(session, owner, _database.forUpdate());
        std::string status;
        session << std::string("SELECT status FROM generation_jobs WHERE id = :id AND owner = :owner") +
                       _database.forUpdate(),
            soci::use(request.generateId), soci::use(owner), soci::into(status);
        if (!session.got_data())
            return StartOutcome::NotFound;
        if (status != kPrepared)
            return StartOutcome::AlreadyStarted;
        // Checked again although prepare checked: other jobs may have been started since this one
        // was prepared.
        if (usage.remainingGenerations() == 0)
            return StartOutcome::NoGenerationsLeft;
        // The lesson quota is checked here to refuse early, and again by LessonStore::createIn
        // when the lesson is stored in complete.
        if (!usage.canCreateLesson())
            return StartOutcome::LessonQuotaReached;
        // Stored as JSON text; claim parses it back into the ClaimedJob's request.
        const std::string body = request.toJson().dump();
        // The start time drives claim's queue order and picture wait, and latestStatus's choice of
        // the newest job.
        const long long started = nowMs;
        session << "UPDATE generation_jobs SET status = :status, request = :request, learning_lang = :learning,"
                   " known_lang = :known, topic = :topic, started_at_ms = :started, status_updated_at = :now"
                   " WHERE id = :id",
            soci::use(kProcessing), soci::use(body), soci::use(request.learningLang),
            soci::use(request.knownLang), soci::use(request.topic), soci::use(started), soci::use(now),
            soci::use(request.generateId);
        return StartOutcome::Started;
    });
}

// Reads without locks and falls back to status "None" with the quotas when no job of the owner has
// been started.
std::shared_ptr<GenerateLessonStatus> GenerationJobStore::latestStatus(const std::string& owner) {
    return _database.read([&](soci::session& session) {
        const Usage usage = usageOf(session, owner, "");
        auto status = std::make_shared<GenerateLessonStatus>();
        status->status = "None";
        status->remainingGenerateActions = usage.remainingGenerations();
        status->canCreateLesson = usage.canCreateLesson();
        // The id tie-break makes the pick stable when two jobs started in the same millisecond.
        // The join also requires the lesson's owner to match, and a lesson no longer stored leaves
        // body NULL, so no lesson is attached.
        const soci::rowset<soci::row> rows =
            (session.prepare << "SELECT j.status, j.status_updated_at, j.learning_lang, j.known_lang, j.topic,"
                                " j.error_message, l.body FROM generation_jobs j"
                                " LEFT JOIN lessons l ON l.id = j.lesson_id AND l.owner = j.owner"
                                " WHERE j.owner = :owner AND j.status <> 'Prepared'"
                                " ORDER BY j.started_at_ms DESC, j.id DESC LIMIT 1",
             soci::use(owner));
        // LIMIT 1 means this runs at most once; with no row the "None" defaults above stay.
        for (const soci::row& row : rows) {
            status->status = row.get<std::string>(0);
            status->statusUpdatedAt = row.get<std::string>(1);
            status->learningLang = optionalText(row, 2);
            status->knownLang = optionalText(row, 3);
            status->topic = optionalText(row, 4);
            status->errorMessage = optionalText(row, 5);
            if (const auto lesson = optionalText(row, 6))
                status->lesson = Lesson::fromJson(parseJsonObjectText(*lesson));
        }
        return status;
    });
}

std::int64_t GenerationJobStore::remainingGenerations(const std::string& owner) {
    return _database.read([&](soci::session& session) { return usageOf(session, owner, "").remainingGenerations(); });
}

// A job is ready when it is Processing, its lease has run out (0 for one never claimed), and
// either no slot is still empty or the picture wait is over. Example: nowMs 1,000,000 and
// pictureWaitMs 30,000 give waitedSince 970,000, so a job started at 980,000 with an empty slot
// waits, while one started at 960,000 is taken.
std::optional<GenerationJobStore::ClaimedJob> GenerationJobStore::claim(std::int64_t nowMs, std::int64_t leaseSeconds,
                                                                        std::int64_t pictureWaitMs) {
    // Leases are kept in seconds, start times in milliseconds; both are derived from the one
    // `nowMs`.
    const long long nowSeconds = nowMs / 1000;
    const long long waitedSince = nowMs - pictureWaitMs;
    return _database.write([&](soci::session& session) -> std::optional<ClaimedJob> {
        // SKIP LOCKED: workers on one PostgreSQL database pass over a job another
        // is claiming instead of waiting for it; the lease then keeps it theirs.
        std::string id;
        session << std::string("SELECT id FROM generation_jobs j WHERE status = 'Processing'"
                               " AND lease_expires_at <= :now AND (started_at_ms <= :waited OR NOT EXISTS"
                               " (SELECT 1 FROM generation_uploads u"
                               " WHERE u.job_id = j.id AND u.content_base64 IS NULL))"
                               " ORDER BY started_at_ms, id LIMIT 1") +
                       (_database.isPostgres() ? " FOR UPDATE SKIP LOCKED" : ""),
            soci::use(nowSeconds), soci::use(waitedSince), soci::into(id);
        if (!session.got_data())
            return std::nullopt;
        ClaimedJob job;
        job.id = id;
        // A new token on every claim means a worker whose lease expired and was reclaimed no
        // longer matches in _ownsClaim.
        job.claimToken = crypto_utils::randomUuid();
        // Example: now 1000 s with a 300 s lease gives lease_expires_at 1300; until then claim
        // skips the job.
        const long long leaseEnd = nowSeconds + leaseSeconds;
        session << "UPDATE generation_jobs SET attempts = attempts + 1, claim_token = :token,"
                   " lease_expires_at = :lease WHERE id = :id",
            soci::use(job.claimToken), soci::use(leaseEnd), soci::use(id);
        std::string request;
        // Read after the update so `attempts` includes this claim: the first claim reports 1.
        session << "SELECT owner, attempts, request FROM generation_jobs WHERE id = :id", soci::use(id),
            soci::into(job.owner), soci::into(job.attempts), soci::into(request);
        job.request = *GenerateLessonRequest::fromJson(parseJsonObjectText(request));
        // Also sets job.pictureMissing when some slot was never filled.
        job.picture = _picture(session, id, job.pictureMissing);
        return job;
    });
}

// Returns only the first filled slot by position; any empty slot sets `missing`, even when another
// slot holds a picture. `missing` is only ever set to true here, never cleared.
std::optional<PictureInput> GenerationJobStore::_picture(soci::session& session, const std::string& jobId,
                                                         bool& missing) {
    const soci::rowset<soci::row> rows =
        (session.prepare << "SELECT content_type, content_base64 FROM generation_uploads"
                            " WHERE job_id = :job ORDER BY position",
         soci::use(jobId));
    std::optional<PictureInput> picture;
    for (const soci::row& row : rows) {
        const auto content = optionalText(row, 1);
        if (!content) {
            missing = true;
            continue;
        }
        if (!picture)
            picture = PictureInput{row.get<std::string>(0), *content};
    }
    return picture;
}

// Locks the job row and checks that it is still Processing and still carries this claim's token.
// release stores a NULL token, which never matches, so a released claim cannot finish the job.
bool GenerationJobStore::_ownsClaim(soci::session& session, const ClaimedJob& job) {
    std::string status;
    std::string claimToken;
    soci::indicator tokenIndicator = soci::i_null;
    session << std::string("SELECT status, claim_token FROM generation_jobs WHERE id = :id") + _database.forUpdate(),
        soci::use(job.id), soci::into(status), soci::into(claimToken, tokenIndicator);
    return session.got_data() && status == kProcessing && tokenIndicator == soci::i_ok &&
           claimToken == job.claimToken;
}

// The lesson and error are bound with NULL indicators when absent; the "" values behind them are
// then not stored. Lease 0 clears the hold, and all the job's upload rows are deleted whatever the
// outcome.
void GenerationJobStore::_finish(soci::session& session, const ClaimedJob& job, const std::string& status,
                                 const std::optional<std::string>& lessonId,
                                 const std::optional<std::string>& errorMessage, bool countsAgainstQuota,
                                 const std::string& now) {
    soci::indicator lessonIndicator = lessonId ? soci::i_ok : soci::i_null;
    soci::indicator errorIndicator = errorMessage ? soci::i_ok : soci::i_null;
    const std::string lessonValue = lessonId.value_or("");
    const std::string errorValue = errorMessage.value_or("");
    const int counts = countsAgainstQuota ? 1 : 0;
    session << "UPDATE generation_jobs SET status = :status, lesson_id = :lesson, error_message = :error,"
               " counts_against_quota = :counts, status_updated_at = :now, lease_expires_at = 0 WHERE id = :id",
        soci::use(status), soci::use(lessonValue, lessonIndicator), soci::use(errorValue, errorIndicator),
        soci::use(counts), soci::use(now), soci::use(job.id);
    // The pictures have served their purpose.
    session << "DELETE FROM generation_uploads WHERE job_id = :id", soci::use(job.id);
}

// Fails the job instead of storing when the lesson quota was reached meanwhile; that failure still
// counts against the generation quota.
GenerationJobStore::FinishOutcome GenerationJobStore::complete(const ClaimedJob& job, Lesson& lesson,
                                                               const std::string& now) {
    return _database.write([&](soci::session& session) {
        // The owner's row first, as every other writer of jobs and lessons locks it.
        const Usage usage = usageOf(session, job.owner, _database.forUpdate());
        if (!_ownsClaim(session, job))
            return FinishOutcome::Superseded;
        // usage.lessonQuota comes from the row locked above, so no concurrent writer for this
        // owner can add a lesson between this check and the insert.
        if (_lessons.createIn(session, job.owner, lesson, usage.lessonQuota, now) ==
            LessonStore::Outcome::QuotaReached) {
            _finish(session, job, kFailed, std::nullopt, std::string(kLessonQuotaUsedUp), true, now);
            return FinishOutcome::LessonQuotaReached;
        }
        _finish(session, job, kCompleted, lesson.id, std::nullopt, true, now);
        return FinishOutcome::Done;
    });
}

// Only a Request cause keeps the generation used; a Server cause stores counts_against_quota 0,
// which usageOf then no longer counts.
GenerationJobStore::FinishOutcome GenerationJobStore::fail(const ClaimedJob& job, const std::string& errorMessage,
                                                           FailureCause cause, const std::string& now) {
    return _database.write([&](soci::session& session) {
        // The owner's row first: a generation given back is seen by the next
        // start only after this commits, never half-way.
        usageOf(session, job.owner, _database.forUpdate());
        if (!_ownsClaim(session, job))
            return FinishOutcome::Superseded;
        _finish(session, job, kFailed, std::nullopt, errorMessage, cause == FailureCause::Request, now);
        return FinishOutcome::Done;
    });
}

// Matches on the claim token, so a release after the job was reclaimed or finished changes
// nothing. Undoing claim's attempts increment keeps the try uncounted, and lease 0 makes the job
// claimable at once.
void GenerationJobStore::release(const ClaimedJob& job) {
    _database.write([&](soci::session& session) {
        session << "UPDATE generation_jobs SET lease_expires_at = 0, attempts = attempts - 1, claim_token = NULL"
                   " WHERE id = :id AND claim_token = :token AND status = 'Processing'",
            soci::use(job.id), soci::use(job.claimToken);
    });
}

// Compared with created_at_ms, so started jobs, whatever their age, are never touched.
void GenerationJobStore::purgePrepared(std::int64_t olderThanMs) {
    const long long before = olderThanMs;
    _database.write([&](soci::session& session) {
        session << "DELETE FROM generation_jobs WHERE status = 'Prepared' AND created_at_ms < :before",
            soci::use(before);
    });
}

} // namespace orvalo
