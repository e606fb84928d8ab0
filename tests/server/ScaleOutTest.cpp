#include "support/FakeChatModel.h"
#include "support/GenerateRequests.h"
#include "support/KeptAliveCalls.h"
#include "support/ServerClient.h"
#include "support/ServerProcess.h"
#include "support/TestBackend.h"

#include "Support/digest_utils.h"
#include "crypto_utils.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <thread>

using namespace orvalo;
using namespace orvalo::test;

// Several instances and a worker on one PostgreSQL database, as the README
// describes the deployment: what each client was told is stored survives an
// instance killed under load, and every job runs once.
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLearners = 4;
// The default quota is 10 generations per account.
constexpr int kJobsPerLearner = 8;
constexpr const char* kJobTopic = "Scale-out job ";
constexpr const char* kModel = "test-model";
// Both instances serve, then one while the other is down, then both again.
constexpr std::chrono::seconds kBeforeKill{20};
constexpr std::chrono::seconds kDown{5};
constexpr std::chrono::seconds kAfterRestart{20};
constexpr Clock::duration kLoad = kBeforeKill + kDown + kAfterRestart;

// Phases of the run, as indexes into the learners' tallies.
constexpr int kBothServing = 0;
constexpr int kOneDown = 1;
constexpr int kBothAgain = 2;
constexpr int kPhases = 3;

struct JobRow {
    std::string status;
    int attempts = 0;
};

// Two serving instances and one generation worker process on one fresh
// PostgreSQL schema, sharing the signing key and the model settings as one
// environment file would give them; the instances leave the jobs to the worker.
class Deployment {
public:
    explicit Deployment(const std::string& modelUrl)
        : _backend(TestBackend::Kind::Postgres),
          _environment{"ORVALO_SERVER_KEY=" + digest_utils::toHex(crypto_utils::randomBytes(32)),
                       "ORVALO_LLM_URL=" + modelUrl, std::string("ORVALO_LLM_MODEL=") + kModel,
                       "ORVALO_LLM_TIMEOUT_SECONDS=30", "PATH=/usr/bin:/bin"} {
        // All three at once on the fresh database: they migrate it one at a time.
        std::vector<std::string> worker = _common("worker");
        worker.push_back("worker");
        _worker = std::make_unique<ServerProcess>(worker, _environment, _dataDir("worker") / "1.log");
        _start(0);
        _start(1);
        _worker->waitForLogLine("event=worker_started");
        for (int index = 0; index < 2; ++index)
            _ports[index] = _instances[index]->waitUntilListening();
    }

    std::uint16_t port(int index) const { return _ports[index]; }
    void kill(int index) { _instances[index]->stop(SIGKILL); }
    /// Starts a killed instance again on its port, as its service manager would.
    void restart(int index) {
        _start(index);
        _instances[index]->waitUntilListening();
    }

    /// Started jobs by id, read from the shared database.
    std::map<std::string, JobRow> startedJobs() const {
        soci::session session(soci::postgresql, _backend.databaseUrl());
        const soci::rowset<soci::row> rows =
            (session.prepare << "SELECT id, status, attempts FROM generation_jobs WHERE status <> 'Prepared'");
        std::map<std::string, JobRow> jobs;
        for (const soci::row& row : rows)
            jobs[row.get<std::string>(0)] = {row.get<std::string>(1), row.get<int>(2)};
        return jobs;
    }
    bool waitUntilNoJobIsProcessing(std::chrono::seconds timeout) const {
        for (const auto deadline = Clock::now() + timeout; Clock::now() < deadline;) {
            const auto jobs = startedJobs();
            if (std::none_of(jobs.begin(), jobs.end(), [](const auto& job) { return job.second.status == "Processing"; }))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

private:
    std::filesystem::path _dataDir(const std::string& name) const {
        const std::filesystem::path dir = _backend.dataDir() / name;
        std::filesystem::create_directories(dir);
        return dir;
    }
    std::vector<std::string> _common(const std::string& name) const {
        return {"--database", _backend.databaseUrl(), "--data-dir", _dataDir(name).string()};
    }
    void _start(int index) {
        const std::string name = index == 0 ? "a" : "b";
        std::vector<std::string> arguments = _common(name);
        arguments.insert(arguments.end(), {"--listen", "127.0.0.1:" + std::to_string(_ports[index]),
                                           "--generation-workers", "0", "--auto-confirm", "--instance-id", name});
        const int start = ++_starts[index];
        _instances[index] =
            std::make_unique<ServerProcess>(arguments, _environment, _dataDir(name) / (std::to_string(start) + ".log"));
    }

    TestBackend _backend;
    std::vector<std::string> _environment;
    std::unique_ptr<ServerProcess> _worker;
    std::array<std::unique_ptr<ServerProcess>, 2> _instances;
    std::array<std::uint16_t, 2> _ports{0, 0};
    std::array<int, 2> _starts{0, 0};
};

struct StartedJob {
    std::string id;
    std::string topic;
};

// One learner's app, its requests sent to the instances in turn as a
// round-robin proxy would, and what it was told.
class Learner {
public:
    Learner(int number, const std::array<ServerClient, 2>& instances, const std::atomic<int>& phase)
        : _number(number), _instances(instances), _phase(phase) {
        user = instances[number % 2].signedInUser("learner" + std::to_string(number) + "@example.com");
        Json lesson = Json::parse(FakeChatModel::lessonText("es", "en", 1, 1));
        lesson["title"] = "Update 0";
        // Through the other instance than the sign-in: the credentials hold on both.
        const HttpResult created = instances[(number + 1) % 2].signedCall(user, {"POST", "/lesson", lesson.dump()});
        if (created.status != 200)
            throw std::runtime_error("POST /lesson: " + std::to_string(created.status) + " " + created.body);
        _lesson = created.json();
        lessonId = _lesson["id"];
        _lessonVersion = _lesson["version"].get<std::int64_t>();
    }

    void run(const std::atomic<bool>& stopping) {
        const auto started = Clock::now();
        for (int step = 1; !stopping; ++step) {
            const ServerClient& instance = _instances[step % 2];
            _saveProgress(instance, step);
            _updateLesson(instance, step);
            if (jobsSent < kJobsPerLearner && Clock::now() - started >= jobsSent * kLoad / kJobsPerLearner)
                _startJob(instance);
        }
    }

    TestUser user;
    std::string lessonId;
    std::set<std::string> progressAcknowledged;
    int lastUpdateAcknowledged = 0;
    int lastUpdateSent = 0;
    int updatesUnanswered = 0;
    int updateConflicts = 0;
    /// Start requests sent, spread over the run.
    int jobsSent = 0;
    std::vector<StartedJob> jobsAcknowledged;
    int unanswered = 0;
    /// Any answer but 200 (and 409 to an update), with its body.
    std::vector<std::string> refusals;
    /// Answers of 200 by phase and instance.
    std::array<std::array<int, 2>, kPhases> acknowledged{};

private:
    // The answer, or nothing when the connection failed or was lost before it.
    std::optional<HttpResult> _call(const ServerClient& instance, const ServerClient::Call& call) {
        const int phase = _phase;
        try {
            HttpResult result = instance.signedCall(user, call);
            if (result.status == 200)
                ++acknowledged[phase][&instance == &_instances[0] ? 0 : 1];
            else if (result.status != 409)
                refusals.push_back(call.method + " " + call.path + ": " + std::to_string(result.status) + " " +
                                   result.body);
            return result;
        } catch (const std::runtime_error&) {
            ++unanswered;
            return std::nullopt;
        }
    }

    void _saveProgress(const ServerClient& instance, int step) {
        const std::string id = "progress-" + std::to_string(step);
        const auto saved = _call(instance, progressSave(id));
        if (saved && saved->status == 200)
            progressAcknowledged.insert(id);
    }

    // The version is read again after an update whose fate is unknown.
    void _updateLesson(const ServerClient& instance, int step) {
        if (!_lessonVersion) {
            const auto listed = _call(instance, {"GET", "/lesson"});
            if (!listed || listed->status != 200)
                return;
            const Json lessons = listed->json()["items"];
            for (const Json& lesson : lessons)
                if (lesson["id"] == lessonId)
                    _lessonVersion = lesson["version"].get<std::int64_t>();
            if (!_lessonVersion) {
                refusals.push_back("GET /lesson: the lesson is missing");
                return;
            }
        }
        Json lesson = _lesson;
        lesson["title"] = "Update " + std::to_string(step);
        lesson["version"] = *_lessonVersion;
        lastUpdateSent = step;
        const auto updated = _call(instance, {"PUT", "/lesson", lesson.dump()});
        if (!updated || updated->status != 200)
            _lessonVersion.reset();
        if (!updated)
            ++updatesUnanswered;
        else if (updated->status == 409)
            ++updateConflicts;
        else if (updated->status == 200) {
            lastUpdateAcknowledged = step;
            _lessonVersion = updated->json()["version"].get<std::int64_t>();
        }
    }

    void _startJob(const ServerClient& instance) {
        const auto prepared =
            _call(instance, {"POST", "/generate/prepare", Json{{"filesToUpload", Json::array()}}.dump()});
        if (!prepared || prepared->status != 200)
            return;
        const std::string id = prepared->json()["generateId"];
        const std::string topic = kJobTopic + std::to_string(_number) + "-" + std::to_string(++jobsSent);
        const auto started = _call(instance, {"POST", "/generate/start", generateRequest(id, topic).dump()});
        if (started && started->status == 200)
            jobsAcknowledged.push_back({id, topic});
    }

    int _number;
    const std::array<ServerClient, 2>& _instances;
    const std::atomic<int>& _phase;
    Json _lesson;
    std::optional<std::int64_t> _lessonVersion;
};

int updateNumberOf(const Json& lesson) { return std::stoi(lesson["title"].get<std::string>().substr(7)); }

} // namespace

// Four learners save progress, update a lesson and start generation jobs
// through two instances in turn for 45 s; the second instance is killed with
// SIGKILL 20 s in and started again 5 s later. Read afterwards through the
// first: every acknowledged save and update is there, and every job started
// ran once on the worker process (one request to the model, one attempt).
TEST(ScaleOut, AcknowledgedWritesAndJobsSurviveAnInstanceKilledUnderLoad) {
    FakeChatModel model([](const Json&, int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return FakeChatModel::completion(FakeChatModel::lessonText("es", "en", 3, 2));
    });
    Deployment deployment(model.baseUrl());
    const SystemServerClock clock;
    const std::array<ServerClient, 2> instances{ServerClient(deployment.port(0), clock),
                                                ServerClient(deployment.port(1), clock)};
    std::atomic<int> phase{kBothServing};
    std::vector<std::unique_ptr<Learner>> learners;
    for (int number = 0; number < kLearners; ++number)
        learners.push_back(std::make_unique<Learner>(number, instances, phase));

    std::atomic<bool> stopping{false};
    std::vector<std::thread> threads;
    for (const auto& learner : learners)
        threads.emplace_back([&learner, &stopping] { learner->run(stopping); });
    std::this_thread::sleep_for(kBeforeKill);
    phase = kOneDown;
    deployment.kill(1);
    std::this_thread::sleep_for(kDown);
    deployment.restart(1);
    phase = kBothAgain;
    std::this_thread::sleep_for(kAfterRestart);
    stopping = true;
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(deployment.waitUntilNoJobIsProcessing(std::chrono::seconds(60)));

    const ServerClient& survivor = instances[0];
    const std::map<std::string, JobRow> jobs = deployment.startedJobs();
    const std::map<std::string, int> requestsPerTopic = model.requestsPerTopic(kJobTopic);
    std::array<std::array<int, 2>, kPhases> acknowledged{};
    int writesAcknowledged = 0;
    int unanswered = 0;
    int jobsAcknowledged = 0;
    for (const auto& learner : learners) {
        SCOPED_TRACE(learner->user.email);
        EXPECT_EQ(learner->refusals, std::vector<std::string>{});
        EXPECT_EQ(learner->jobsSent, kJobsPerLearner);
        EXPECT_LE(learner->updateConflicts, learner->updatesUnanswered)
            << "a conflict follows only an update applied without an answer";

        const Json progress = survivor.signedCall(learner->user, progressRead()).json()["items"];
        std::set<std::string> stored;
        for (const Json& record : progress)
            stored.insert(record["lessonId"].get<std::string>());
        int missing = 0;
        for (const std::string& id : learner->progressAcknowledged)
            missing += stored.count(id) == 0 ? 1 : 0;
        EXPECT_EQ(missing, 0) << "of " << learner->progressAcknowledged.size() << " acknowledged saves";

        int generated = 0;
        int own = 0;
        const Json lessons = survivor.signedCall(learner->user, {"GET", "/lesson"}).json()["items"];
        for (const Json& lesson : lessons) {
            if (lesson["id"] != learner->lessonId) {
                ++generated;
                continue;
            }
            ++own;
            // The last acknowledged update, or one sent after it whose answer was lost.
            EXPECT_GE(updateNumberOf(lesson), learner->lastUpdateAcknowledged);
            EXPECT_LE(updateNumberOf(lesson), learner->lastUpdateSent);
        }
        EXPECT_EQ(own, 1);
        int completed = 0;
        for (const StartedJob& job : learner->jobsAcknowledged) {
            ASSERT_EQ(jobs.count(job.id), 1u) << job.topic;
            EXPECT_EQ(jobs.at(job.id).status, "Completed") << job.topic;
            EXPECT_EQ(requestsPerTopic.count(job.topic) ? requestsPerTopic.at(job.topic) : 0, 1) << job.topic;
            completed += jobs.at(job.id).status == "Completed" ? 1 : 0;
        }
        // Also those whose start was stored but not answered.
        EXPECT_GE(generated, completed);

        for (int p = 0; p < kPhases; ++p)
            for (int i = 0; i < 2; ++i)
                acknowledged[p][i] += learner->acknowledged[p][i];
        writesAcknowledged += static_cast<int>(learner->progressAcknowledged.size()) + learner->lastUpdateAcknowledged;
        unanswered += learner->unanswered;
        jobsAcknowledged += static_cast<int>(learner->jobsAcknowledged.size());
    }
    for (const auto& [id, job] : jobs) {
        EXPECT_EQ(job.status, "Completed") << id;
        EXPECT_EQ(job.attempts, 1) << id;
    }
    for (const auto& [topic, requests] : requestsPerTopic)
        EXPECT_EQ(requests, 1) << "'" << topic << "'";
    EXPECT_EQ(requestsPerTopic.size(), jobs.size()) << "one request to the model per job";

    EXPECT_GT(acknowledged[kBothServing][1], 0) << "the second instance served before its kill";
    EXPECT_GT(acknowledged[kOneDown][0], 0) << "the first instance served while the second was down";
    EXPECT_GT(acknowledged[kBothAgain][1], 0) << "the second instance served after its restart";
    EXPECT_GT(unanswered, 0) << "the kill came under load";
    std::cout << "scale-out: " << writesAcknowledged << " writes acknowledged; answers of 200 from the instances "
              << acknowledged[kBothServing][0] << "/" << acknowledged[kBothServing][1] << " before the kill, "
              << acknowledged[kOneDown][0] << "/" << acknowledged[kOneDown][1] << " while one was down, "
              << acknowledged[kBothAgain][0] << "/" << acknowledged[kBothAgain][1] << " after its restart; "
              << unanswered << " calls unanswered; " << jobsAcknowledged << " jobs acknowledged, " << jobs.size()
              << " started, " << model.calls() << " model requests\n";
}
