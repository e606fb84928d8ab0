/*
 * Runs the REST layer against a local TestHttpServer. It covers CrudlRestRepository for lessons,
 * the version check behind its update hint, RestClient's connection and timeout failures,
 * LessonCrud's merging of backend and shipped lessons, and ProgressRestRepo. Backend builds one
 * RestClient on the server's "/ov-main" path with fixed credentials and a 500 ms timeout.
 * FixedVersion pins the installed version that every hint case is measured against. failureAndLog
 * captures stdout around a call and returns the failure text next to what was logged, so tests can
 * tell failures that are logged from those only raised.
 */
#include "crudl/LessonCrud.h"
#include "crudl/ProgressRestRepo.h"
#include "crudl/RestErrors.h"
#include "crudl/version_utils.h"
#include "support/FixedCredentials.h"
#include "support/RunTask.h"
#include "support/TestHttpServer.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Pins the installed version to 0.5.14, so the update hint depends only on the ov-version header a
// test sends.
class FixedVersion : public AppVersion {
public:
    std::string installedVersion() const override { return "0.5.14"; }
};

/// Assets with one shipped lesson.
class OneShippedLesson : public AssetBundle {
public:
    // One catalogue path; readText returns the same lesson text for any path and ignores the
    // limit.
    QCoro::Task<std::vector<std::string>> catalogue() const override {
        co_return std::vector<std::string>{"assets/lessons/en-pl/shipped.json"};
    }
    QCoro::Task<std::string> readText(std::string, std::size_t) const override {
        co_return std::string(R"({"title":"Shipped","description":"d","learningLang":"en","knownLang":"pl","questions":[]})");
    }
};

constexpr const char* kStoredLesson =
    R"({"id":"L1","version":2,"title":"Stored","description":"d","learningLang":"en","knownLang":"pl","questions":[]})";

struct Backend {
    TestHttpServer server;
    QNetworkAccessManager network;
    // The client is shared, so repositories made by lessons() and the LessonCrud and
    // ProgressRestRepo built in tests all send through the same server and credentials.
    std::shared_ptr<RestClient> client = std::make_shared<RestClient>(
        server.url("/ov-main"), "eu-west-1", std::make_shared<FixedCredentials>(), network,
        std::chrono::milliseconds(500));

    // "lesson" is the collection path, so calls go to "/ov-main/lesson".
    CrudlRestRepository<Lesson, LessonGetResponse> lessons() {
        return {client, "lesson", std::make_shared<FixedVersion>()};
    }
};

// Capture starts before the call and is collected after it whether or not a std::exception was
// thrown, since the catch swallows it.
template <class Call> std::pair<std::string, std::string> failureAndLog(Call call) {
    testing::internal::CaptureStdout();
    std::string failure = "no failure";
    try {
        call();
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    return {failure, testing::internal::GetCapturedStdout()};
}

} // namespace

TEST(VersionUtils, ComparesThreeNumericParts) {
    const std::vector<std::tuple<std::optional<std::string>, std::string, bool>> cases{
        {"0.6.0", "0.5.14", true},    {"0.5.14", "0.5.14", false}, {"0.5.13", "0.5.14", false},
        {"0.10.0", "0.9.9", true},    {"1.2.3", "1.3.0", false},   {"0.5.14.7", "0.5.14", false},
        {"0.5.15.0", "0.5.14", true}, {std::nullopt, "0.5.14", false}, {"1.0", "0.5.14", false},
        {"x.6.0", "0.5.14", false},   {"0.6.0", "bad", false},     {"0.6.0-beta", "0.5.14", false},
    };
    for (const auto& [server, installed, newer] : cases)
        EXPECT_EQ(version_utils::isNewerVersion(server, installed), newer) << server.value_or("none");
}

TEST(CrudlRestRepository, FormsSignedRequestsAndReadsTheReplies) {
    Backend backend;
    // Replies by method: GET gets a list holding the stored lesson, DELETE a small confirmation,
    // and POST and PUT the stored lesson itself.
    backend.server.setHandler([](const TestHttpServer::Request& request) -> TestHttpServer::Reply {
        if (request.method == "GET")
            return {200, QByteArray("{\"items\":[") + kStoredLesson + "],\"canCreateItems\":true}"};
        if (request.method == "DELETE")
            return {200, "{\"deleted\":true}"};
        return {200, kStoredLesson};
    });
    auto repository = backend.lessons();
    const auto listed = runTask(repository.getItems());
    ASSERT_EQ(listed->items.size(), 1u);
    EXPECT_EQ(listed->items[0]->version, 2);
    EXPECT_TRUE(listed->canCreateItems);

    auto lesson = std::make_shared<Lesson>();
    lesson->title = "Nowa";
    // create and update return what the backend replied, not the lesson sent, so the id becomes
    // "L1" and the title "Stored" rather than "Nowa".
    EXPECT_EQ(runTask(repository.createItem(lesson))->id, "L1");
    EXPECT_EQ(runTask(repository.updateItem(lesson))->title, "Stored");
    testing::internal::CaptureStdout();
    // The id has a space, an ampersand, an asterisk and a non-ASCII letter, so the expected target
    // shows each one percent-encoded, with é as its two UTF-8 bytes.
    runTask(repository.deleteItem("abc & d*é"));
    // A successful DELETE logs a line and then the reply body.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DELETE call succeeded\n{\"deleted\":true}\n");

    const auto& requests = backend.server.requests;
    ASSERT_EQ(requests.size(), 4u);
    const std::vector<std::pair<QByteArray, QByteArray>> expected{
        {"GET", "/ov-main/lesson"}, {"POST", "/ov-main/lesson"}, {"PUT", "/ov-main/lesson"},
        {"DELETE", "/ov-main/lesson?id=abc%20%26%20d%2A%C3%A9"}};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].first);
        EXPECT_EQ(requests[i].target, expected[i].second);
        // Every request carries the session token and an authorization scoped to eu-west-1 and
        // execute-api, built from FixedCredentials.
        EXPECT_EQ(requests[i].headers.at("x-amz-security-token"), "test-session-token");
        EXPECT_EQ(requests[i].headers.at("authorization").rfind(
                      "AWS4-HMAC-SHA256 Credential=ASIATESTKEY/", 0), 0u);
        EXPECT_NE(requests[i].headers.at("authorization").find("/eu-west-1/execute-api/aws4_request"),
                  std::string::npos);
    }
    // The lesson travels as JSON text under a text/plain type.
    EXPECT_EQ(requests[1].headers.at("content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(Json::parse(requests[1].body.toStdString()), lesson->toJson());
    EXPECT_TRUE(requests[0].body.isEmpty());
    EXPECT_TRUE(requests[3].body.isEmpty());
}

// The body is HTML, so decoding fails; the hint is put in front of that failure only when the
// ov-version header names a version newer than 0.5.14.
TEST(CrudlRestRepository, UnreadableReplyBecomesTheUpdateHintOnlyForANewerServer) {
    struct Case {
        std::optional<QByteArray> serverVersion;
        bool hint;
    };
    for (const auto& testCase : std::vector<Case>{{"0.6.0", true}, {"0.5.14", false}, {"0.5.13", false},
                                                  {std::nullopt, false}}) {
        Backend backend;
        TestHttpServer::Reply reply{200, "<html>maintenance</html>"};
        if (testCase.serverVersion)
            reply.headers.emplace_back("ov-version", *testCase.serverVersion);
        backend.server.replyWith(reply);
        auto repository = backend.lessons();
        const auto [failure, logged] = failureAndLog([&] { runTask(repository.getItems()); });
        const std::string parseFailure = "Exception: Invalid JSON: ";
        if (testCase.hint)
            EXPECT_EQ(failure.rfind("Exception: Consider updating app to new version 0.6.0.\n" + parseFailure, 0), 0u)
                << failure;
        else
            EXPECT_EQ(failure.rfind(parseFailure, 0), 0u) << failure;
        // Decoding failures are raised but not logged.
        EXPECT_EQ(logged, "");
    }
}

// A failing status is logged once and raised as RestHttpStatusException with its code and body,
// and even a far newer ov-version adds no hint.
TEST(CrudlRestRepository, FailingStatusIsLoggedAndRaisedWithoutHint) {
    for (const int status : {404, 500}) {
        Backend backend;
        backend.server.replyWith({status, "{\"message\":\"nope\"}", {{"ov-version", "9.0.0"}}});
        auto repository = backend.lessons();
        testing::internal::CaptureStdout();
        try {
            runTask(repository.getItems());
            ADD_FAILURE() << "no failure for " << status;
        } catch (const RestHttpStatusException& failure) {
            EXPECT_EQ(failure.statusCode(), status);
            EXPECT_EQ(failure.body(), "{\"message\":\"nope\"}");
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "GET call failed: Exception: HTTP status " + std::to_string(status) +
                      ": {\"message\":\"nope\"}\n");
    }
}

// The expected outcomes show a listing still completing or failing normally after its repository,
// holding the last reference to the client, is destroyed.
TEST(CrudlRestRepository, ARequestUnderWayOutlivesItsRepositoryAndClient) {
    struct Case {
        int status;
        const char* outcome;
    };
    for (const auto& [status, outcome] : std::vector<Case>{{200, "1 lesson"}, {500, "failed"}}) {
        SCOPED_TRACE(status);
        Backend backend;
        backend.server.replyWith({status, QByteArray("{\"items\":[") + kStoredLesson + "],\"canCreateItems\":true}"});
        // The repository holds the only reference to its client.
        auto repository = std::make_unique<CrudlRestRepository<Lesson, LessonGetResponse>>(
            std::make_shared<RestClient>(backend.server.url("/ov-main"), "eu-west-1",
                                         std::make_shared<FixedCredentials>(), backend.network),
            "lesson", std::make_shared<FixedVersion>());
        auto listing = repository->getItems();
        // The task was made before this reset and is only awaited afterwards.
        repository.reset();
        std::string result;
        testing::internal::CaptureStdout();
        try {
            result = std::to_string(runTask(std::move(listing))->items.size()) + " lesson";
        } catch (const RestHttpStatusException&) {
            result = "failed";
        }
        // Captured only to keep the failure log of the 500 case out of the test output.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, outcome);
    }
}

TEST(RestClient, UnreachableAndSilentBackendsFailClearly) {
    QNetworkAccessManager network;
    {
        // Listening on port 0 lets the system pick a free port; closing it right away leaves that
        // port with nothing behind it, so connecting is refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        RestClient client(QUrl(QString("http://127.0.0.1:%1/ov-main").arg(port)), "eu-west-1",
                          std::make_shared<FixedCredentials>(), network);
        // A refused connection raises RestNoConnectionException, which tells it apart from an HTTP
        // failure.
        EXPECT_THROW(runTask(client.send("GET", "/lesson")), RestNoConnectionException);
    }
    Backend silent;
    // This server is set up not to answer, so the client's 500 ms timeout fires, shown in the
    // message as 0.5 s along with the method and URL.
    silent.server.replyWith({200, {}, {}, false});
    const auto [failure, logged] = failureAndLog([&] { runTask(silent.client->send("GET", "/lesson")); });
    EXPECT_EQ(failure.rfind("Exception: The backend did not answer within 0.5 s (GET http://127.0.0.1:", 0), 0u)
        << failure;
}

TEST(LessonCrud, AppendsShippedLessonsAfterTheBackendOnes) {
    Backend backend;
    // canCreateItems comes from the backend, and shipped lessons go after the backend ones; with
    // no backend items the shipped one is alone.
    backend.server.replyWith({200, "{\"items\":[],\"canCreateItems\":false}"});
    LessonCrud crud(backend.client, std::make_shared<FixedVersion>(), std::make_shared<OneShippedLesson>());
    auto listed = runTask(crud.getItems());
    ASSERT_EQ(listed->items.size(), 1u);
    EXPECT_EQ(listed->items[0]->title, "Shipped");
    EXPECT_FALSE(listed->canCreateItems);

    backend.server.replyWith({200, QByteArray("{\"items\":[") + kStoredLesson + "],\"canCreateItems\":true}"});
    listed = runTask(crud.getItems());
    ASSERT_EQ(listed->items.size(), 2u);
    EXPECT_EQ(listed->items[0]->title, "Stored");
    EXPECT_EQ(listed->items[1]->title, "Shipped");
}

TEST(ProgressRestRepo, SavesListsAndLogsClientFailures) {
    Backend backend;
    // list and save go to "/progress/list" and "/progress/save" under the client's base path.
    ProgressRestRepo progress(backend.client);
    backend.server.replyWith({200, "{\"items\":[]}"});
    EXPECT_TRUE(runTask(progress.list())->items.empty());
    EXPECT_EQ(backend.server.requests.back().target, "/ov-main/progress/list");

    backend.server.replyWith({200, R"({"lessonId":"L1","questions":{},"owner":"u","version":3})"});
    auto status = std::make_shared<LessonProgressStatus>();
    status->lessonId = "L1";
    EXPECT_EQ(runTask(progress.save(status))->version, 3);
    EXPECT_EQ(backend.server.requests.back().target, "/ov-main/progress/save");
    // A save sends the status JSON exactly as toJson dumps it, under a text/plain type.
    EXPECT_EQ(backend.server.requests.back().headers.at("content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(backend.server.requests.back().body.toStdString(), status->toJson().dump());

    backend.server.replyWith({400, "bad record"});
    const auto [saveFailure, saveLog] = failureAndLog([&] { runTask(progress.save(status)); });
    // Failure lines differ by call: save names its method and path, while list logs only the
    // method.
    EXPECT_EQ(saveLog, "POST /progress/save call failed: Exception: HTTP status 400: bad record\n");
    const auto [listFailure, listLog] = failureAndLog([&] { runTask(progress.list()); });
    EXPECT_EQ(listLog, "GET call failed: Exception: HTTP status 400: bad record\n");

    backend.server.replyWith({200, "[]"});
    const auto [shapeFailure, shapeLog] = failureAndLog([&] { runTask(progress.list()); });
    // A reply of the wrong JSON shape is raised without a log line, unlike a failing status.
    EXPECT_EQ(shapeFailure, "Exception: Expected a JSON object, got array");
    EXPECT_EQ(shapeLog, "");
}
