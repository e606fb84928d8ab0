/*
 * Integration tests for lesson generation workers on PostgreSQL. In the first test, two workers,
 * each with its own connections and stores, split a queue of jobs so that each job reaches the
 * fake chat model once. In the second, a worker process is killed mid-request, and its job is
 * taken up again only after its lease runs out. Jobs are queued through the HTTP API of a
 * ServerHarness, workers are driven by runOnce, and the harness clock is advanced to pass the
 * lease.
 */
#include "support/FakeChatModel.h"
#include "support/GenerateRequests.h"
#include "support/ServerHarness.h"
#include "support/ServerProcess.h"

#include "LessonModel/GenerateLessonStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using namespace orvalo;
using namespace orvalo::test;

// Workers sharing one queue matter on PostgreSQL, where they may be separate processes.
namespace {

constexpr const char* kModel = "test-model";

// Queues one generation job: /generate/prepare with no files to upload yields the id, and
// /generate/start with a request for the topic starts it. Distinct topics let the fake model count
// requests per job.
std::string startedJob(ServerHarness& harness, const TestUser& user, const std::string& topic) {
    const HttpResult prepared =
        harness.signedCall(user, {"POST", "/generate/prepare", Json{{"filesToUpload", Json::array()}}.dump()});
    const std::string id = prepared.json()["generateId"];
    const HttpResult started = harness.signedCall(user, {"POST", "/generate/start", generateRequest(id, topic).dump()});
    EXPECT_EQ(started.status, 200) << started.body;
    return id;
}

// The delay keeps a worker busy with its job for a while before the lesson comes back.
ApiResponse lessonAfter(std::chrono::milliseconds delay) {
    std::this_thread::sleep_for(delay);
    return FakeChatModel::completion(FakeChatModel::lessonText("es", "en", 3, 2));
}

// A worker as a separate process would have it: its own connections and store.
struct SeparateWorker {
    // Members are built in declaration order, each from the one before, so that order must be
    // kept.
    SeparateWorker(const std::string& databaseUrl, const GenerationSettings& settings, const ServerClock& clock)
        : database(databaseUrl, 2), lessons(database), jobs(database, lessons), worker(jobs, settings, clock) {}

    Database database;
    LessonStore lessons;
    GenerationJobStore jobs;
    GenerationWorker worker;
};

} // namespace

TEST(GenerationWorkers, TwoWorkersOnPostgresNeverTakeTheSameJob) {
    // Each job takes 30 ms at the model, so both threads are taking jobs over the same stretch of
    // time.
    FakeChatModel model([](const Json&, int) { return lessonAfter(std::chrono::milliseconds(30)); });
    ServerHarness::Config config;
    config.generation = GenerationSettings{model.baseUrl(), kModel, "", std::chrono::seconds(10)};
    ServerHarness harness(TestBackend::Kind::Postgres, config);
    const TestUser user = harness.signedInUser("workers@example.com");
    constexpr int kJobs = 8;
    for (int job = 0; job < kJobs; ++job)
        startedJob(harness, user, "Topic number " + std::to_string(job));

    SeparateWorker first(harness.backend().databaseUrl(), config.generation, harness.clock());
    SeparateWorker second(harness.backend().databaseUrl(), config.generation, harness.clock());
    std::atomic<int> taken[2] = {0, 0};
    // A worker takes jobs until runOnce reports nothing taken, counting each one it took.
    const auto drain = [&](GenerationWorker& worker, std::atomic<int>& count) {
        while (worker.runOnce())
            ++count;
    };
    std::thread a(drain, std::ref(first.worker), std::ref(taken[0]));
    std::thread b(drain, std::ref(second.worker), std::ref(taken[1]));
    a.join();
    b.join();

    // Together the workers took exactly the eight jobs, each topic reached the model once, and the
    // user ends with eight lessons. A job taken twice would show as two requests for its topic.
    EXPECT_EQ(taken[0] + taken[1], kJobs);
    const std::map<std::string, int> requestsPerTopic = model.requestsPerTopic("Topic number ");
    EXPECT_EQ(requestsPerTopic.size(), std::size_t(kJobs));
    for (const auto& [topic, requests] : requestsPerTopic)
        EXPECT_EQ(requests, 1) << topic;
    EXPECT_EQ(harness.signedCall(user, {"GET", "/lesson"}).json()["items"].size(), std::size_t(kJobs));
}

TEST(GenerationWorkers, AJobOfAKilledWorkerProcessIsTakenUpAgain) {
    std::atomic<bool> released{false};
    // Call 1 waits up to 300 × 100 ms = 30 s, or until released, so the worker process is stuck
    // mid-request when it is killed.
    FakeChatModel model([&](const Json&, int call) {
        // The first request hangs like a model that thinks for minutes.
        for (int waited = 0; call == 1 && !released && waited < 300; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return lessonAfter(std::chrono::milliseconds(0));
    });
    ServerHarness::Config config;
    config.generation = GenerationSettings{model.baseUrl(), kModel, "", std::chrono::seconds(10)};
    ServerHarness harness(TestBackend::Kind::Postgres, config);
    const TestUser user = harness.signedInUser("killed@example.com");
    startedJob(harness, user, "Asking for directions");

    const std::filesystem::path dataDir = harness.backend().dataDir();
    // A real worker process on the same database and data directory; its model timeout of 30 s is
    // the figure the lease below is built from.
    ServerProcess worker({"--data-dir", dataDir.string(), "--database", harness.backend().databaseUrl(), "worker"},
                         {"ORVALO_LLM_URL=" + model.baseUrl(), std::string("ORVALO_LLM_MODEL=") + kModel,
                          "ORVALO_LLM_TIMEOUT_SECONDS=30", "PATH=/usr/bin:/bin"},
                         dataDir / "worker.log");
    const bool asked = model.waitForCalls(1, std::chrono::seconds(30));
    // SIGKILL gives the worker no chance to give up its job, leaving the lease in place. Releasing
    // the fake model before the assertion keeps the hung call from waiting out its 30 s even if
    // the assertion fails.
    worker.stop(SIGKILL);
    released = true;
    ASSERT_TRUE(asked) << "the worker process never asked the model";

    const auto statusOf = [&] {
        return GenerateLessonStatus::fromJson(harness.signedCall(user, {"GET", "/generate/status"}).json());
    };
    EXPECT_EQ(statusOf()->status, "Processing");
    EXPECT_FALSE(harness.worker().runOnce()) << "the dead worker's lease still holds";
    // Its lease: two requests of 30 s and a minute to spare.
    harness.clock().advance(std::chrono::seconds(2 * 30 + 60 + 1));
    // 121 s is one second past that lease, so the harness's own worker may now take the job.
    ASSERT_TRUE(harness.worker().runOnce());
    const auto result = statusOf();
    EXPECT_EQ(result->status, "Completed");
    EXPECT_TRUE(result->lesson);
    // Two model calls: the one the killed process left hanging and the retry.
    EXPECT_EQ(model.calls(), 2);
}
