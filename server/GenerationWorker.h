#pragma once

#include "ServerClock.h"
#include "GenerationJobStore.h"
#include "GenerationSettings.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvalo {

/// Runs generation jobs one at a time: takes the next ready job, asks the
/// chat model for its lesson and records the outcome. Several workers (threads
/// or processes on one PostgreSQL database) may serve the same queue.
class GenerationWorker {
public:
    struct Timing {
        /// How often an idle worker looks for jobs.
        std::chrono::milliseconds pollInterval{2000};
        /// How long a started job waits for its picture to arrive.
        std::chrono::milliseconds pictureWait{120'000};
        /// Claims beyond this many (workers that died holding the job) fail it.
        int maxAttempts = 3;
    };

    static constexpr const char* kNotConfigured = "Lesson generation is not configured on this server.";

    GenerationWorker(GenerationJobStore& jobs, GenerationSettings settings, const ServerClock& clock, Timing timing);
    GenerationWorker(GenerationJobStore& jobs, GenerationSettings settings, const ServerClock& clock)
        : GenerationWorker(jobs, std::move(settings), clock, Timing{}) {}
    ~GenerationWorker();

    /// Takes and runs one ready job; false when there was none.
    bool runOnce();

    /// Runs jobs on a thread of its own until stop().
    void start();
    /// Abandons a request under way (its job goes back to the queue) and ends the thread.
    void stop();
    /// Looks for a job now instead of at the next poll.
    void wake();

    /// How long a claim lasts: both requests of a job with time to spare, so
    /// a live worker never loses its job to another.
    std::int64_t leaseSeconds() const;

private:
    void _run(const GenerationJobStore::ClaimedJob& job);
    void _loop();

    GenerationJobStore& _jobs;
    GenerationSettings _settings;
    const ServerClock& _clock;
    Timing _timing;
    std::mutex _mutex;
    std::condition_variable _wakeUp;
    std::atomic<bool> _stopping{false};
    bool _woken = false;
    std::thread _thread;
};

} // namespace orvalo
