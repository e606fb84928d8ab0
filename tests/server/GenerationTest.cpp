/*
 * Drives the lesson-generation endpoints of a test server on every backend. A job is prepared, its
 * pictures are uploaded to the returned addresses, it is started, a worker step runs it against a
 * scripted fake chat model, and its status is read back. The Generation fixture keeps the model,
 * its script and the settings that config() turns into the server's generation settings. Tests
 * compare the resulting status, error text and remaining generation count. Some claim or fail jobs
 * directly on the job store to reach lease, refund and race cases.
 */
#include "support/BackendTest.h"
#include "support/FakeChatModel.h"
#include "support/GenerateRequests.h"
#include "support/ImageFixtures.h"

#include "LessonModel/GenerateLessonPrepareResponse.h"
#include "LessonModel/GenerateLessonStatus.h"
#include "UploadedImage.h"

#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Passed to the server through config() and checked again on the model's side, as the bearer token
// and as the request's model name.
constexpr const char* kApiKey = "sk-test-key";
constexpr const char* kModel = "test-model";

// A loopback port nothing listens on: bound, read and closed again.
int closedPort() {
    // sin_port stays 0, so bind lets the system pick a free loopback port. getsockname then reads
    // which port it was, and close leaves nothing listening there.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    // The port comes back in network byte order.
    return ntohs(address.sin_port);
}

// What the fake model answers, chosen per test.
ApiResponse goodLesson(const Json&, int) { return FakeChatModel::completion(FakeChatModel::lessonText("es", "en", 3, 2)); }

// The harness is built from config(), so each field below takes effect only if it is set before
// the harness exists.
class Generation : public BackendTest {
protected:
    // Each test sets the script before the first harness() call.
    FakeChatModel model{[this](const Json& request, int call) { return script(request, call); }};
    // The model's handler reads this member on every call, so assigning a new script between
    // requests changes the next answer. By default it answers with a 3-question, 2-answer es-en
    // lesson.
    FakeChatModel::Script script = goodLesson;
    // Becomes the timeout in GenerationSettings; the slow-model test lowers it to 1 s.
    std::chrono::seconds requestTimeout{10};
    // When false, config.generation keeps its default value, which the tests expect the server to
    // report as generation not available.
    bool configured = true;

    ServerHarness::Config config() const override {
        ServerHarness::Config config;
        if (configured)
            config.generation = GenerationSettings{model.baseUrl(), kModel, kApiKey, requestTimeout};
        return config;
    }

    // Sends the file names as filesToUpload. The reply carries generateId and, as the tests read
    // it, one upload address per name.
    HttpResult prepare(const TestUser& user, const Json& files) {
        return harness().signedCall(user, {"POST", "/generate/prepare", Json{{"filesToUpload", files}}.dump()});
    }
    // Expects 200 and returns only the job id. The default empty list prepares a job that needs no
    // upload.
    std::string prepared(const TestUser& user, const Json& files = Json::array()) {
        const HttpResult reply = prepare(user, files);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return GenerateLessonPrepareResponse::fromJson(reply.json())->generateId;
    }
    HttpResult start(const TestUser& user, const Json& request) {
        return harness().signedCall(user, {"POST", "/generate/start", request.dump()});
    }
    std::shared_ptr<GenerateLessonStatus> status(const TestUser& user) {
        const HttpResult reply = harness().signedCall(user, {"GET", "/generate/status"});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return GenerateLessonStatus::fromJson(reply.json());
    }
    // Upload addresses come back absolute. The rfind(origin, 0) check confirms each one starts
    // with this harness's origin, and only the rest (path and query) is sent, since send takes a
    // path.
    HttpResult upload(const std::string& url, const std::string& bytes) {
        const std::string origin = "http://" + harness().http().host();
        EXPECT_EQ(url.rfind(origin, 0), 0u) << url;
        return harness().http().send("PUT", url.substr(origin.size()), {{"Content-Type", "image/png"}}, bytes);
    }
    // Prepares a job without pictures, starts it and runs it.
    std::shared_ptr<GenerateLessonStatus> generated(const TestUser& user) {
        // EXPECT_TRUE turns a worker step that took no job into a test failure, rather than a
        // status that silently stays Processing.
        const HttpResult started = start(user, generateRequest(prepared(user)));
        EXPECT_EQ(started.status, 200) << started.body;
        EXPECT_TRUE(harness().worker().runOnce());
        return status(user);
    }
};
ORVALO_ON_EVERY_BACKEND(Generation);

} // namespace

TEST_P(Generation, APictureJobIsPreparedUploadedStartedAndCompleted) {
    const TestUser user = harness().signedInUser("gen-a@example.com");
    const HttpResult reply = prepare(user, Json::array({"market.png"}));
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto prepared = GenerateLessonPrepareResponse::fromJson(reply.json());
    ASSERT_EQ(prepared->uploadUrls.size(), 1u);
    const std::string png = imageFixture("picture.png");
    const HttpResult uploaded = upload(prepared->uploadUrls[0], png);
    EXPECT_EQ(uploaded.status, 200) << uploaded.body;

    const HttpResult started = start(user, generateRequest(prepared->generateId));
    ASSERT_EQ(started.status, 200) << started.body;
    // Started but not yet run by any worker step.
    EXPECT_EQ(status(user)->status, "Processing");
    ASSERT_TRUE(harness().worker().runOnce());

    const auto done = status(user);
    EXPECT_EQ(done->status, "Completed");
    EXPECT_EQ(done->topic, "Buying fruit at a market");
    EXPECT_EQ(done->learningLang, "es");
    // One of the 10 generations is used; the failure tests below expect 10 when nothing was
    // charged.
    EXPECT_EQ(done->remainingGenerateActions, 9);
    EXPECT_TRUE(done->canCreateLesson);
    EXPECT_TRUE(done->generationAvailable);
    ASSERT_TRUE(done->lesson);
    ASSERT_TRUE(done->lesson->id);
    EXPECT_EQ(done->lesson->questions.size(), 3u);
    // Stored as the author's own lesson.
    const Json lessons = harness().signedCall(user, {"GET", "/lesson"}).json();
    ASSERT_EQ(lessons["items"].size(), 1u);
    EXPECT_EQ(lessons["items"][0]["id"], *done->lesson->id);

    // The model was asked with the key, the model name and the picture itself.
    ASSERT_EQ(model.calls(), 1);
    EXPECT_EQ(model.authorizations()[0], std::string("Bearer ") + kApiKey);
    const Json request = model.requests()[0];
    EXPECT_EQ(request["model"], kModel);
    // messages[1] carries the author's part. With a picture its content is an array, and element 1
    // holds the image as a data URL.
    const Json& content = request["messages"][1]["content"];
    ASSERT_TRUE(content.is_array());
    const std::string dataUrl = content[1]["image_url"]["url"];
    EXPECT_EQ(dataUrl.rfind("data:image/png;base64,", 0), 0u);
    // Base64 turns every 3 bytes into 4 characters, so a URL carrying the whole file must be
    // longer than the raw PNG.
    EXPECT_GT(dataUrl.size(), png.size());
    const std::string prompt = FakeChatModel::userText(request);
    EXPECT_NE(prompt.find("Buying fruit at a market"), std::string::npos);
    EXPECT_NE(prompt.find("exactly 3 questions"), std::string::npos);
}

TEST_P(Generation, WithoutPicturesThereAreNoUploadAddressesAndTheTextIsPlain) {
    const TestUser user = harness().signedInUser("gen-b@example.com");
    const HttpResult reply = prepare(user, Json::array());
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json()["uploadUrls"], Json::array());
    EXPECT_EQ(generated(user)->status, "Completed");
    // Without a picture, the author's content is a plain string instead of an array.
    EXPECT_TRUE(model.requests()[0]["messages"][1]["content"].is_string());
}

TEST_P(Generation, EachReplyOfTheModelEndsInTheRightStatus) {
    // calls is the number of requests the model gets for one job: an unusable reply is asked once
    // more, an HTTP 500 is not. messagePart is a piece of the expected error text, or null when a
    // lesson is expected.
    struct Case {
        const char* name;
        FakeChatModel::Script script;
        const char* status;
        int calls;
        const char* messagePart;
    };
    const std::string good = FakeChatModel::lessonText("es", "en", 3, 2);
    const std::vector<Case> cases{
        {"good", goodLesson, "Completed", 1, nullptr},
        {"fenced in prose", [&](const Json&, int) { return FakeChatModel::completion("Here it is:\n```json\n" + good + "\n```"); },
         "Completed", 1, nullptr},
        {"malformed once",
         [&, asked = std::make_shared<int>(0)](const Json&, int) {
             // asked sits behind a shared_ptr, so every copy of this script, in the table and in
             // the fixture's member, counts the same calls. The first call gets cut-off JSON and
             // later calls get the good lesson.
             return FakeChatModel::completion(++*asked == 1 ? "{\"title\": 3" : good);
         },
         "Completed", 2, nullptr},
        {"malformed twice", [](const Json&, int) { return FakeChatModel::completion("I cannot help with that."); },
         "Failed", 2, "The generated lesson could not be used"},
        {"wrong language", [](const Json&, int) { return FakeChatModel::completion(FakeChatModel::lessonText("de", "en", 3, 2)); },
         "Failed", 2, "instead of es-en"},
        {"too few answers", [](const Json&, int) { return FakeChatModel::completion(FakeChatModel::lessonText("es", "en", 3, 1)); },
         "Failed", 2, "1 answers instead of 2"},
        {"not a completion", [](const Json&, int) { return ApiResponse::json(200, Json{{"error", "none"}}); },
         "Failed", 2, "not a chat completion"},
        {"server error", [](const Json&, int) { return ApiResponse::message(500, "overloaded"); },
         "Failed", 1, "failed (HTTP 500)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = c.script;
        const int before = model.calls();
        // A new user per case, named from the running call count and the case's index, so each
        // case starts with its own job status and quota.
        const TestUser user = harness().signedInUser(std::string("gen-") + std::to_string(before) + "-" +
                                                     std::to_string(&c - cases.data()) + "@example.com");
        const auto result = generated(user);
        EXPECT_EQ(result->status, c.status);
        // Measured as a difference, because the model's call count keeps growing across cases.
        EXPECT_EQ(model.calls() - before, c.calls);
        if (c.messagePart) {
            ASSERT_TRUE(result->errorMessage);
            EXPECT_NE(result->errorMessage->find(c.messagePart), std::string::npos) << *result->errorMessage;
            EXPECT_FALSE(result->lesson);
        } else {
            EXPECT_TRUE(result->lesson);
        }
    }
}

TEST_P(Generation, ASlowModelFailsTheJobWithATimeout) {
    // The script below sleeps 2.5 s, longer than this 1 s timeout, so the worker's request to the
    // model times out.
    requestTimeout = std::chrono::seconds(1);
    script = [](const Json&, int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        return goodLesson({}, 0);
    };
    const TestUser user = harness().signedInUser("gen-slow@example.com");
    const auto result = generated(user);
    EXPECT_EQ(result->status, "Failed");
    ASSERT_TRUE(result->errorMessage);
    EXPECT_NE(result->errorMessage->find("did not answer in time"), std::string::npos) << *result->errorMessage;
    EXPECT_EQ(result->remainingGenerateActions, 10) << "the model's fault, not the author's";
}

TEST_P(Generation, TheStatusSaysWhetherTheServerCanGenerate) {
    for (const bool withModel : {true, false}) {
        SCOPED_TRACE(withModel ? "configured" : "not configured");
        configured = withModel;
        // A server of its own per pass, because config() is read only when a harness is built and
        // configured changes between passes.
        ServerHarness server(GetParam(), config());
        const TestUser user = server.signedInUser("gen-can@example.com");
        const HttpResult reply = server.signedCall(user, {"GET", "/generate/status"});
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.json()["generationAvailable"], withModel) << reply.body;
        EXPECT_EQ(reply.json()["status"], "None");
    }
}

TEST_P(Generation, WithoutAConfiguredModelAStartedJobFailsSayingSoAndCostsNothing) {
    configured = false;
    const TestUser user = harness().signedInUser("gen-off@example.com");
    const auto result = generated(user);
    EXPECT_EQ(result->status, "Failed");
    EXPECT_EQ(result->errorMessage, "Lesson generation is not configured on this server.");
    EXPECT_EQ(result->remainingGenerateActions, 10);
    EXPECT_FALSE(result->generationAvailable);
    // The model is never called when nothing is configured.
    EXPECT_EQ(model.calls(), 0);
}

TEST_P(Generation, OnlyJobsThatEndedForTheAuthorsRequestUseAGeneration) {
    struct Case {
        const char* name;
        FakeChatModel::Script script;
        const char* status;
        std::int64_t remaining;
    };
    // Builds a script that answers every request with the given HTTP status.
    const auto answering = [](long code) {
        return [code](const Json&, int) { return ApiResponse::message(code, "no"); };
    };
    // remaining 9 means the job used a generation, and 10 means it was given back. Failures on the
    // model's side (5xx, 429, or the server's own key or model name refused) refund it. A request
    // the model refuses (400) or an unusable lesson is charged.
    const std::vector<Case> cases{
        {"completed", goodLesson, "Completed", 9},
        {"model failing", answering(500), "Failed", 10},
        {"model overloaded", answering(503), "Failed", 10},
        {"model rate-limited", answering(429), "Failed", 10},
        {"server's key refused", answering(401), "Failed", 10},
        {"server's model name unknown", answering(404), "Failed", 10},
        {"request refused by the model", answering(400), "Failed", 9},
        {"no usable lesson", [](const Json&, int) { return FakeChatModel::completion("I cannot help with that."); },
         "Failed", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = c.script;
        const TestUser user =
            harness().signedInUser("gen-spent-" + std::to_string(&c - cases.data()) + "@example.com");
        const auto result = generated(user);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->remainingGenerateActions, c.remaining);
    }
}

TEST_P(Generation, AnUnreachableModelCostsNothing) {
    const TestUser user = harness().signedInUser("gen-away@example.com");
    ASSERT_EQ(start(user, generateRequest(prepared(user))).status, 200);
    // A second worker on the same job store and clock. Its settings differ only in the API
    // address, which points at a port with no listener, so the connection fails.
    GenerationSettings away = config().generation;
    away.apiBaseUrl = "http://127.0.0.1:" + std::to_string(closedPort()) + "/v1";
    GenerationWorker worker(harness().server().generationJobs(), away, harness().clock(),
                            ServerHarness::generationTiming());
    // This worker, not the harness's, takes the started job.
    ASSERT_TRUE(worker.runOnce());
    const auto result = status(user);
    EXPECT_EQ(result->status, "Failed");
    EXPECT_EQ(result->errorMessage,
              "Lesson generation failed: the lesson generator could not be reached. Please try again later.");
    EXPECT_EQ(result->remainingGenerateActions, 10);
}

TEST_P(Generation, AGenerationGivenBackIsTakenOnceByConcurrentStarts) {
    constexpr int kRacers = 6;
    const TestUser user = harness().signedInUser("gen-race@example.com");
    // The last argument is the generation count the tests then read back as
    // remainingGenerateActions: one here.
    ASSERT_TRUE(harness().server().users().setQuota("gen-race@example.com", 100, 1));
    // Prepared while the one generation is free; prepared jobs cost nothing.
    const std::string failing = prepared(user);
    std::vector<std::string> waiting;
    // Twelve more prepared jobs, six for each race, so no racer reuses a job id.
    for (int i = 0; i < 2 * kRacers; ++i)
        waiting.push_back(prepared(user));
    // This start takes the only generation, leaving none for the racers until it is given back.
    ASSERT_EQ(start(user, generateRequest(failing)).status, 200);
    GenerationJobStore& jobs = harness().server().generationJobs();
    // The test claims the job itself, so it can fail it at a moment of its choosing while the
    // racers run.
    const auto claimed = jobs.claim(harness().clock().nowMilliseconds(), 60, 0);
    ASSERT_TRUE(claimed);

    // Starts kRacers jobs from waiting[from] on their own threads, runs alongside on this thread
    // in the meantime, and counts the 200 replies. Any reply other than 200 or 403 fails the test.
    const auto race = [&](std::size_t from, const std::function<void()>& alongside) {
        std::vector<std::future<long>> racers;
        for (std::size_t i = from; i < from + kRacers; ++i)
            racers.push_back(std::async(std::launch::async, [&, i] {
                return start(user, generateRequest(waiting[i])).status;
            }));
        alongside();
        int started = 0;
        for (auto& racer : racers) {
            const long code = racer.get();
            EXPECT_TRUE(code == 200 || code == 403) << code;
            started += code == 200 ? 1 : 0;
        }
        return started;
    };
    // The server's own failure gives the generation back while starts race for it.
    const int startedWhileFailing = race(0, [&] {
        // A failure with cause Server is expected to refund the generation the failing job used.
        EXPECT_EQ(jobs.fail(*claimed, GenerationWorker::kNotConfigured, GenerationJobStore::FailureCause::Server,
                            "2026-12-17T07:03:02.207Z"),
                  GenerationJobStore::FinishOutcome::Done);
    });
    // At most one racer may win the refunded generation.
    EXPECT_LE(startedWhileFailing, 1);
    EXPECT_EQ(status(user)->remainingGenerateActions, 1 - startedWhileFailing);
    // A second race after the refund has settled. If no earlier racer won, exactly one wins now (0
    // + 1); otherwise none does (1 + 0). Either way, nothing remains.
    const int startedAfter = race(kRacers, [] {});
    EXPECT_EQ(startedWhileFailing + startedAfter, 1);
    EXPECT_EQ(status(user)->remainingGenerateActions, 0);
}

TEST_P(Generation, StartChecksTheRequest) {
    const TestUser user = harness().signedInUser("gen-check@example.com");
    const TestUser other = harness().signedInUser("gen-other@example.com");
    const std::string id = prepared(user);
    struct Case {
        Json request;
        long status;
        const char* messagePart;
    };
    // Valid requests with one field changed each.
    Json unknownLanguage = generateRequest(id);
    unknownLanguage["learningLang"] = "fr";
    Json sameLanguages = generateRequest(id);
    sameLanguages["knownLang"] = "es";
    // Each bad request pairs a status with a piece of the message it must contain. The last one
    // has no job id or other required fields at all.
    const std::vector<Case> cases{
        {generateRequest(id, "Food"), 400, "topic must have at least 5 characters"},
        {generateRequest(id, "Café"), 400, "topic must have at least 5 characters"}, // five bytes, four units
        {generateRequest(id, "Fruit", 2, 2), 400, "numQuestions must be from 3 to 10"},
        {generateRequest(id, "Fruit", 11, 2), 400, "numQuestions"},
        {generateRequest(id, "Fruit", 3, 0), 400, "numAnswers must be from 1 to 5"},
        {generateRequest(id, "Fruit", 3, 6), 400, "numAnswers"},
        {unknownLanguage, 400, "unknown learningLang 'fr'"},
        {sameLanguages, 400, "must differ"},
        {generateRequest("no-such-job"), 404, "No prepared generation"},
        {Json{{"topic", "Fruit"}}, 400, "Invalid generate request"},
    };
    for (const Case& c : cases) {
        const HttpResult reply = start(user, c.request);
        SCOPED_TRACE(c.request.dump());
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_NE(reply.json()["message"].get<std::string>().find(c.messagePart), std::string::npos) << reply.body;
    }
    EXPECT_EQ(start(other, generateRequest(id)).status, 404) << "another user's job";
    // Nothing above used a generation.
    EXPECT_EQ(status(user)->remainingGenerateActions, 10);
    EXPECT_EQ(status(user)->status, "None");

    // Three pictographs are six UTF-16 units: long enough. Starting twice uses one generation.
    const HttpResult started = start(user, generateRequest(id, "🍎🍐🍌"));
    EXPECT_EQ(started.status, 200) << started.body;
    // A second start of the same job is refused with 409 and costs nothing more, since remaining
    // stays at 9 below.
    EXPECT_EQ(start(user, generateRequest(id)).status, 409);
    const auto queued = status(user);
    EXPECT_EQ(queued->status, "Processing");
    EXPECT_EQ(queued->remainingGenerateActions, 9);
}

TEST_P(Generation, TheGenerationQuotaIsUsedOncePerStartedJob) {
    const TestUser user = harness().signedInUser("gen-quota@example.com");
    // Two generations for this user.
    ASSERT_TRUE(harness().server().users().setQuota("gen-quota@example.com", 100, 2));
    const std::string first = prepared(user);
    const std::string second = prepared(user); // prepared, never started: costs nothing
    EXPECT_EQ(status(user)->remainingGenerateActions, 2);
    ASSERT_EQ(start(user, generateRequest(first)).status, 200);
    ASSERT_EQ(start(user, generateRequest(second)).status, 200);
    EXPECT_EQ(status(user)->remainingGenerateActions, 0);
    // With no generations left, even prepare is refused.
    const HttpResult refused = prepare(user, Json::array());
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json()["message"], "No lesson generations are left on this account.");
    // Finished jobs still count: the generations were used.
    ASSERT_TRUE(harness().worker().runOnce());
    ASSERT_TRUE(harness().worker().runOnce());
    EXPECT_EQ(status(user)->remainingGenerateActions, 0);
}

TEST_P(Generation, AFullLessonQuotaStopsGenerationAtStartAndAtTheEnd) {
    const TestUser user = harness().signedInUser("gen-full@example.com");
    // A lesson quota of 1 with 10 generations.
    ASSERT_TRUE(harness().server().users().setQuota("gen-full@example.com", 1, 10));
    const std::string id = prepared(user);
    ASSERT_EQ(start(user, generateRequest(id)).status, 200);
    // The author fills the quota by hand while the job waits.
    const Json lesson = Json::parse(FakeChatModel::lessonText("es", "en", 3, 1));
    ASSERT_EQ(harness().signedCall(user, {"POST", "/lesson", lesson.dump()}).status, 200);
    // The lesson quota is already full when the worker would store the lesson, so the job fails
    // instead of adding a second lesson.
    ASSERT_TRUE(harness().worker().runOnce());
    const auto result = status(user);
    EXPECT_EQ(result->status, "Failed");
    EXPECT_EQ(result->errorMessage, "Your lesson quota is used up: delete a lesson, then generate again.");
    EXPECT_FALSE(result->canCreateLesson);
    EXPECT_EQ(harness().signedCall(user, {"GET", "/lesson"}).json()["items"].size(), 1u);
    // A new start is refused too while the lesson quota is full.
    const HttpResult refused = start(user, generateRequest(prepared(user)));
    EXPECT_EQ(refused.status, 403);
}

TEST_P(Generation, ADeletedGeneratedLessonIsReportedAsNone) {
    const TestUser user = harness().signedInUser("gen-del@example.com");
    const auto done = generated(user);
    ASSERT_TRUE(done->lesson);
    // The id goes in the query string, the fourth field of the call.
    ASSERT_EQ(harness().signedCall(user, {"DELETE", "/lesson", "", "id=" + *done->lesson->id}).status, 200);
    const auto after = status(user);
    EXPECT_EQ(after->status, "Completed");
    EXPECT_FALSE(after->lesson);
    // The raw reply carries lesson as JSON null.
    EXPECT_EQ(harness().signedCall(user, {"GET", "/generate/status"}).json()["lesson"], nullptr);
}

TEST_P(Generation, UploadsAreRefusedUnlessAFreshTokenBringsAPicture) {
    const TestUser user = harness().signedInUser("gen-up@example.com");
    const auto addresses = [&] {
        const HttpResult reply = prepare(user, Json::array({"p.png"}));
        return GenerateLessonPrepareResponse::fromJson(reply.json())->uploadUrls.at(0);
    };
    const std::string png = imageFixture("picture.png");
    struct Case {
        const char* name;
        std::string bytes;
        long status;
    };
    const std::string url = addresses();
    const std::vector<Case> refusals{
        {"gif", std::string("GIF89a\x01\x00\x01\x00", 10), 415},
        {"text named .png", "not a picture", 415},
        {"truncated png", png.substr(0, png.size() - 1), 415},
        {"over the limit", std::string(UploadedImage::kMaxBytes + 1, 'x'), 413},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(upload(url, c.bytes).status, c.status);
    }
    // The refusals left the token unused.
    EXPECT_EQ(upload(url, imageFixture("picture.jpg")).status, 200);
    EXPECT_EQ(upload(url, png).status, 403) << "reused";
    const std::string origin = "http://" + harness().http().host();
    // A token the server never issued is refused, and a request with no token at all is a bad
    // request.
    EXPECT_EQ(harness().http().send("PUT", "/ov-main/generate/upload?token=forged", {}, png).status, 403);
    EXPECT_EQ(harness().http().send("PUT", "/ov-main/generate/upload", {}, png).status, 400);

    const std::string late = addresses();
    // 15 × 60 + 1 = 901 s after issue, the token must no longer be accepted.
    harness().clock().advance(std::chrono::seconds(15 * 60 + 1));
    EXPECT_EQ(upload(late, png).status, 403) << "expired";
}

TEST_P(Generation, AJobStartedBeforeItsPictureArrivedWaitsForIt) {
    const TestUser user = harness().signedInUser("gen-wait@example.com");
    const auto prepared = GenerateLessonPrepareResponse::fromJson(prepare(user, Json::array({"p.jpg"})).json());
    ASSERT_EQ(start(user, generateRequest(prepared->generateId)).status, 200);
    // With the picture missing, the step returns false and the job stays queued.
    EXPECT_FALSE(harness().worker().runOnce()) << "waits for the picture";
    ASSERT_EQ(upload(prepared->uploadUrls.at(0), imageFixture("picture.jpg")).status, 200);
    ASSERT_TRUE(harness().worker().runOnce());
    EXPECT_EQ(status(user)->status, "Completed");
    const Json content = model.requests().at(0)["messages"][1]["content"];
    // The data URL carries the JPEG type of the uploaded bytes.
    EXPECT_EQ(content[1]["image_url"]["url"].get<std::string>().rfind("data:image/jpeg;base64,", 0), 0u);

    // A picture that never comes: the job gives up after the wait.
    const auto second = GenerateLessonPrepareResponse::fromJson(prepare(user, Json::array({"p.jpg"})).json());
    ASSERT_EQ(start(user, generateRequest(second->generateId)).status, 200);
    EXPECT_FALSE(harness().worker().runOnce());
    // One second past the harness's picture wait, converted to whole seconds for advance.
    harness().clock().advance(std::chrono::duration_cast<std::chrono::seconds>(
        ServerHarness::generationTiming().pictureWait + std::chrono::seconds(1)));
    ASSERT_TRUE(harness().worker().runOnce());
    const auto result = status(user);
    EXPECT_EQ(result->status, "Failed");
    EXPECT_EQ(result->errorMessage, "The picture for this lesson did not arrive. Please try again.");
    EXPECT_EQ(upload(second->uploadUrls.at(0), imageFixture("picture.jpg")).status, 403) << "job is over";
}

TEST_P(Generation, AJobWhoseWorkerDiedIsTakenAgainAfterItsLeaseAndGivenUpAfterThreeTries) {
    const TestUser user = harness().signedInUser("gen-lease@example.com");
    ASSERT_EQ(start(user, generateRequest(prepared(user))).status, 200);
    GenerationJobStore& jobs = harness().server().generationJobs();
    const auto nowMs = [&] { return harness().clock().nowMilliseconds(); };
    // The lease length the harness's worker uses, so each claim below expires after one advance.
    const std::int64_t lease = harness().worker().leaseSeconds();
    // Three workers take the job in turn and die holding it.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Each claim after an expired lease counts as a new try, so attempts runs 1, 2, 3.
        const auto claimed = jobs.claim(nowMs(), lease, 0);
        ASSERT_TRUE(claimed) << attempt;
        EXPECT_EQ(claimed->attempts, attempt);
        // A second claim while the lease still runs finds nothing.
        EXPECT_FALSE(jobs.claim(nowMs(), lease, 0)) << "never two holders at once";
        EXPECT_EQ(status(user)->status, "Processing");
        harness().clock().advance(std::chrono::seconds(lease));
    }
    // This fourth take finds three tries used and fails the job without calling the model.
    ASSERT_TRUE(harness().worker().runOnce());
    const auto result = status(user);
    EXPECT_EQ(result->status, "Failed");
    EXPECT_EQ(result->errorMessage, "Lesson generation was interrupted too often. Please try again.");
    EXPECT_EQ(model.calls(), 0);
}

TEST_P(Generation, TheServersOwnWorkerRunsTheWholeExchange) {
    // A server of its own with a worker thread, as orvalo-server runs by default.
    ServerHarness::Config threaded = config();
    // One worker thread inside the server, so this test never calls runOnce.
    threaded.generationWorkers = 1;
    ServerHarness server(GetParam(), threaded);
    const TestUser user = server.signedInUser("gen-e2e@example.com");
    const HttpResult prepareReply =
        server.signedCall(user, {"POST", "/generate/prepare", Json{{"filesToUpload", Json::array({"x.png"})}}.dump()});
    const auto prepared = GenerateLessonPrepareResponse::fromJson(prepareReply.json());
    const std::string origin = "http://" + server.http().host();
    // Started before the upload, as the app may do.
    ASSERT_EQ(server.signedCall(user, {"POST", "/generate/start", generateRequest(prepared->generateId).dump()}).status,
              200);
    // The upload comes after the start, so the worker must wait for the picture.
    ASSERT_EQ(server.http()
                  .send("PUT", prepared->uploadUrls.at(0).substr(origin.size()), {{"Content-Type", "image/png"}},
                        imageFixture("picture.png"))
                  .status,
              200);
    std::shared_ptr<GenerateLessonStatus> result;
    // Up to 200 polls 50 ms apart, about 10 s, until the job leaves Processing.
    for (int poll = 0; poll < 200; ++poll) {
        result = GenerateLessonStatus::fromJson(server.signedCall(user, {"GET", "/generate/status"}).json());
        if (result->status != "Processing")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(result->status, "Completed");
    ASSERT_TRUE(result->lesson);
    EXPECT_EQ(result->lesson->title, "Generated");
}

TEST_P(Generation, AStoppedWorkerGivesItsJobBackAtOnce) {
    // Shared with the model's handler, which runs the hung request on the
    // server's thread; the test ends only once that request has been answered.
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    const auto released = std::make_shared<std::atomic<bool>>(false);
    const auto firstAnswered = std::make_shared<std::atomic<bool>>(false);
    script = [answered, released, firstAnswered](const Json& request, int call) {
        // The first request hangs until the test lets it go.
        for (int waited = 0; call == 1 && !*released && waited < 300; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        *answered = call == 1 || *answered;
        ApiResponse reply = goodLesson(request, call);
        if (call == 1)
            *firstAnswered = true;
        return reply;
    };
    const TestUser user = harness().signedInUser("gen-stop@example.com");
    ASSERT_EQ(start(user, generateRequest(prepared(user))).status, 200);
    GenerationWorker stopping(harness().server().generationJobs(), config().generation, harness().clock(),
                              ServerHarness::generationTiming());
    stopping.start();
    // The first request has reached the model before stop() is called.
    ASSERT_TRUE(model.waitForCalls(1, std::chrono::seconds(30)));
    // stop() is expected to return without waiting for the hung request.
    stopping.stop();
    EXPECT_FALSE(*answered) << "stop() waited for the model";
    *released = true;

    EXPECT_EQ(status(user)->status, "Processing");
    // Back in the queue without waiting for a lease, and not counted as a try.
    const auto retaken = harness().server().generationJobs().claim(harness().clock().nowMilliseconds(), 60, 0);
    ASSERT_TRUE(retaken);
    EXPECT_EQ(retaken->attempts, 1);
    // Waits up to 100 × 50 ms, 5 s in all, for the released handler to return.
    for (int waited = 0; waited < 100 && !*firstAnswered; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(*firstAnswered) << "the hung request was let go";
}
