/*
 * Runs generation jobs on one background thread: each pass drops stale Prepared jobs, claims one
 * ready job, generates its lesson and records completion or failure in the GenerationJobStore. The
 * loop polls at pollInterval, goes straight to the next pass after doing work, and wake or stop
 * cut the wait short. start must come before wake is useful; stop, also run by the destructor,
 * sets the stop flag and joins the thread.
 */
#include "GenerationWorker.h"

#include "GenerationFailure.h"
#include "LessonGenerator.h"
#include "ServerLog.h"
#include "time_format.h"

namespace orvalo {
namespace {

// Prepared jobs nobody started within this time are dropped with their pictures.
constexpr std::int64_t kPreparedLifetimeMs = 60 * 60 * 1000;

} // namespace

GenerationWorker::GenerationWorker(GenerationJobStore& jobs, GenerationSettings settings, const ServerClock& clock,
                                   Timing timing)
    : _jobs(jobs), _settings(std::move(settings)), _clock(clock), _timing(timing) {}

GenerationWorker::~GenerationWorker() { stop(); }

// Twice the request timeout plus a minute: with the default 120 s the lease is 300 s, so a live
// worker normally finishes before another may reclaim the job.
std::int64_t GenerationWorker::leaseSeconds() const { return 2 * _settings.requestTimeout.count() + 60; }

// Returns true when a job was run, which makes _loop try again without waiting.
bool GenerationWorker::runOnce() {
    const std::int64_t nowMs = _clock.nowMilliseconds();
    _jobs.purgePrepared(nowMs - kPreparedLifetimeMs);
    const auto job = _jobs.claim(nowMs, leaseSeconds(), _timing.pictureWait.count());
    if (!job)
        return false;
    server_log::info("event=generation_started job=" + job->id +
                     " attempt=" + std::to_string(job->attempts));
    _run(*job);
    return true;
}

void GenerationWorker::_run(const GenerationJobStore::ClaimedJob& job) {
    using Cause = GenerationJobStore::FailureCause;
    std::string failure;
    // Unless the server is to blame the generation stays used: a worker that
    // died three times may have died of the job's own picture or text.
    Cause cause = Cause::Request;
    // claim has already counted this try, so with maxAttempts 3 the fourth claim gets attempts 4
    // and fails here without calling the generator.
    if (job.attempts > _timing.maxAttempts) {
        failure = "Lesson generation was interrupted too often. Please try again.";
    } else if (!_settings.configured()) {
        failure = kNotConfigured;
        cause = Cause::Server;
    } else if (job.pictureMissing) {
        failure = "The picture for this lesson did not arrive. Please try again.";
    }
    if (failure.empty()) {
        try {
            // The client is handed the stop flag; a stop while generating surfaces as an
            // Interrupted GenerationFailure, caught below.
            const ChatCompletionsClient client(_settings, _stopping);
            LessonPtr lesson = LessonGenerator(client).generate(job.request, job.picture);
            const auto outcome = _jobs.complete(job, *lesson, time_format::isoUtc(_clock.now()));
            server_log::info("event=generation_finished job=" + job.id + " outcome=" +
                             (outcome == GenerationJobStore::FinishOutcome::Done ? "completed"
                              : outcome == GenerationJobStore::FinishOutcome::LessonQuotaReached
                                  ? "lesson_quota_reached"
                                  : "superseded"));
            return;
        } catch (const GenerationFailure& generationFailure) {
            if (generationFailure.kind() == GenerationFailure::Kind::Interrupted) {
                // Given back uncounted so the next worker can run it; no failure is recorded and
                // no quota is touched.
                _jobs.release(job);
                server_log::info("event=generation_interrupted job=" + job.id);
                return;
            }
            failure = generationFailure.message();
            // Only Unavailable counts as the server's own and gives the generation back;
            // UnusableReply and Refused keep it used.
            cause = generationFailure.isTheServersOwn() ? Cause::Server : Cause::Request;
        }
    }
    // Reached by the early checks and by generator failures; a Superseded outcome only adds a flag
    // to the log.
    const auto outcome = _jobs.fail(job, failure, cause, time_format::isoUtc(_clock.now()));
    server_log::warning(
        "event=generation_failed job=" + job.id + " reason=\"" + failure + "\"" +
        " quota_used=" + (cause == Cause::Request ? "true" : "false") +
        (outcome == GenerationJobStore::FinishOutcome::Superseded ? " superseded=true" : ""));
}

void GenerationWorker::start() {
    // Reset before the thread exists, so a worker stopped earlier can be started again.
    _stopping = false;
    _thread = std::thread([this] { _loop(); });
}

void GenerationWorker::stop() {
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        // Set under the mutex so the waiting predicate cannot miss it between its check and its
        // wait.
        _stopping = true;
    }
    _wakeUp.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void GenerationWorker::wake() {
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        // Kept as a flag so a wake that comes while a job runs still skips the next wait.
        _woken = true;
    }
    _wakeUp.notify_all();
}

void GenerationWorker::_loop() {
    while (true) {
        bool worked = false;
        try {
            worked = runOnce();
        } catch (const std::exception& failure) {
            // Storage trouble: logged, and tried again at the next poll.
            server_log::error("event=generation_worker_error reason=\"" + describeFailure(failure) +
                              "\"");
        }
        std::unique_lock<std::mutex> lock(_mutex);
        // The predicate returns at once when stop or wake came earlier, and the wait ends after
        // pollInterval otherwise.
        if (!worked)
            _wakeUp.wait_for(lock, _timing.pollInterval, [this] { return _stopping || _woken; });
        // Cleared after every pass, so one wake skips at most one wait.
        _woken = false;
        if (_stopping)
            return;
    }
}

} // namespace orvalo
