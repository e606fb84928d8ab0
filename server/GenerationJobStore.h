#pragma once

#include "ChatCompletionsClient.h"
#include "Database.h"
#include "LessonModel/GenerateLessonRequest.h"
#include "LessonModel/GenerateLessonStatus.h"
#include "LessonStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvalo {

/// Lesson generation jobs and their pictures. A job is "Prepared" (its upload
/// addresses are open), then "Processing" once started (which uses one of the
/// owner's generations), then "Completed" with a stored lesson or "Failed". A
/// job that failed for the server's own reasons gives its generation back.
/// A worker holds a Processing job under a lease; a job whose lease has run
/// out (its worker died) is taken again by the next worker.
class GenerationJobStore {
public:
    static constexpr const char* kLessonQuotaUsedUp =
        "Your lesson quota is used up: delete a lesson, then generate again.";
    static constexpr const char* kNoGenerationsLeft = "No lesson generations are left on this account.";

    enum class StartOutcome { Started, NotFound, AlreadyStarted, NoGenerationsLeft, LessonQuotaReached };
    enum class FinishOutcome { Done, LessonQuotaReached, Superseded };
    /// Whose doing a failure is: the author's request keeps its generation
    /// used; the server's own (generation not configured, the model
    /// unreachable or failing) gives it back.
    enum class FailureCause { Request, Server };

    struct UploadSlot {
        std::string fileName;
        std::string tokenHash;
    };

    /// A job taken by a worker, with what it needs to run.
    struct ClaimedJob {
        std::string id;
        std::string owner;
        std::string claimToken;
        int attempts = 0;
        GenerateLessonRequest request;
        std::optional<PictureInput> picture;
        /// An upload address was handed out but nothing arrived in time.
        bool pictureMissing = false;
    };

    GenerationJobStore(Database& database, LessonStore& lessons) : _database(database), _lessons(lessons) {}

    /// A new Prepared job with one upload slot per file, open until
    /// `uploadExpiresAt` (seconds). Nothing when no generations are left.
    std::optional<std::string> prepare(const std::string& owner, const std::vector<UploadSlot>& slots,
                                       std::int64_t nowMs, std::int64_t uploadExpiresAt, const std::string& now);
    /// Stores a picture in the open slot of `tokenHash`, closing it. False when
    /// the slot is unknown, used or expired, or its job is already running.
    bool storeUpload(const std::string& tokenHash, const std::string& contentType, const std::string& base64,
                     std::int64_t nowSeconds);
    /// Queues the owner's Prepared job `request.generateId` with `request`.
    StartOutcome start(const std::string& owner, const GenerateLessonRequest& request, std::int64_t nowMs,
                       const std::string& now);
    /// The owner's latest started job (status "None" when there is none) with the quotas.
    std::shared_ptr<GenerateLessonStatus> latestStatus(const std::string& owner);
    /// Generations the owner may still start.
    std::int64_t remainingGenerations(const std::string& owner);

    /// Takes the oldest ready Processing job for `leaseSeconds`. A job waits for
    /// its pictures until `pictureWaitMs` after its start.
    std::optional<ClaimedJob> claim(std::int64_t nowMs, std::int64_t leaseSeconds, std::int64_t pictureWaitMs);
    /// Stores the lesson as the owner's and completes the job.
    FinishOutcome complete(const ClaimedJob& job, Lesson& lesson, const std::string& now);
    FinishOutcome fail(const ClaimedJob& job, const std::string& errorMessage, FailureCause cause,
                       const std::string& now);
    /// Gives a job back to the queue at once, its claim not counted as a try.
    void release(const ClaimedJob& job);
    /// Drops Prepared jobs never started since `olderThanMs`.
    void purgePrepared(std::int64_t olderThanMs);

private:
    std::optional<PictureInput> _picture(soci::session& session, const std::string& jobId, bool& missing);
    bool _ownsClaim(soci::session& session, const ClaimedJob& job);
    void _finish(soci::session& session, const ClaimedJob& job, const std::string& status,
                 const std::optional<std::string>& lessonId, const std::optional<std::string>& errorMessage,
                 bool countsAgainstQuota, const std::string& now);

    Database& _database;
    LessonStore& _lessons;
};

} // namespace orvalo
