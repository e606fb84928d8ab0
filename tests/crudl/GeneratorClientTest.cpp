/*
 * Runs LessonGeneratorRestRepo and HttpFileUploader against a local TestHttpServer. It checks the
 * method, path, signature and body of each request, and how replies of the wrong shape or status
 * turn into failures. Backend ties together a server, a network manager and a generator whose
 * RestClient points at the server's "/ov-main" path with a 500 ms timeout. failureOf turns a
 * failing task into its describeFailure text.
 */
#include "crudl/HttpFileUploader.h"
#include "crudl/LessonGeneratorRestRepo.h"
#include "crudl/RestErrors.h"
#include "support/FixedCredentials.h"
#include "support/RunTask.h"
#include "support/TestHttpServer.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Members are built in declaration order, so the server exists and has a URL before the
// generator's client is made from it.
struct Backend {
    TestHttpServer server;
    QNetworkAccessManager network;
    LessonGeneratorRestRepo generator{std::make_shared<RestClient>(
        server.url("/ov-main"), "eu-west-1", std::make_shared<FixedCredentials>(), network,
        std::chrono::milliseconds(500))};
};

// Returns "no failure" when the task completes, so a missing failure shows up in the compared
// text.
template <class T> std::string failureOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const std::exception& failure) {
        return describeFailure(failure);
    }
    return "no failure";
}

} // namespace

TEST(LessonGeneratorRestRepo, SendsTheThreeCallsSignedAndReadsTheirReplies) {
    Backend backend;
    // Replies are chosen by the end of the path, so the status call, anything not prepare or
    // start, gets the last reply.
    backend.server.setHandler([](const TestHttpServer::Request& request) -> TestHttpServer::Reply {
        if (request.path().endsWith("/prepare"))
            return {200, R"({"generateId":"g1","uploadUrls":["http://127.0.0.1:1/up?token=a"]})"};
        if (request.path().endsWith("/start"))
            return {200, R"({"generateId":"g1","status":"Processing"})"};
        return {200, R"({"status":"Processing","statusUpdatedAt":"2026-12-16T10:00:00Z","remainingGenerateActions":9,)"
                     R"("canCreateLesson":true,"topic":"Food"})"};
    });
    GenerateLessonPrepareRequest prepare;
    prepare.filesToUpload = {"market.png"};
    // Each call awaits its reply before the next is sent, so the server sees them in the order
    // prepare, start, status.
    const auto prepared = runTask(backend.generator.prepare(prepare));
    EXPECT_EQ(prepared->generateId, "g1");
    EXPECT_EQ(prepared->uploadUrls, std::vector<std::string>{"http://127.0.0.1:1/up?token=a"});
    GenerateLessonRequest request;
    request.generateId = "g1";
    request.topic = "Food and drink";
    runTask(backend.generator.start(request));
    EXPECT_EQ(runTask(backend.generator.status())->topic, "Food");

    const auto& requests = backend.server.requests;
    ASSERT_EQ(requests.size(), 3u);
    const std::vector<std::pair<QByteArray, QByteArray>> expected{
        {"POST", "/ov-main/generate/prepare"}, {"POST", "/ov-main/generate/start"}, {"GET", "/ov-main/generate/status"}};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].first);
        EXPECT_EQ(requests[i].target, expected[i].second);
        // Each request, the GET included, carries an AWS4-HMAC-SHA256 authorization header.
        EXPECT_EQ(requests[i].headers.at("authorization").rfind("AWS4-HMAC-SHA256 ", 0), 0u);
    }
    // Bodies are compared as parsed JSON, so key order and spacing in the sent text do not matter.
    EXPECT_EQ(Json::parse(requests[0].body.toStdString()), prepare.toJson());
    EXPECT_EQ(Json::parse(requests[1].body.toStdString()), request.toJson());
}

TEST(LessonGeneratorRestRepo, RepliesOfTheWrongShapeFailWithTheReason) {
    struct Case {
        const char* name;
        QByteArray prepareReply;
        std::string failureStart;
    };
    // A reply is refused when a field is missing or of the wrong type, which gives a TypeError,
    // and also when it is not JSON at all.
    const std::vector<Case> cases{
        {"no generateId", R"({"uploadUrls":[]})", "TypeError: "},
        {"uploadUrls not an array", R"({"generateId":"g","uploadUrls":"http://x"})", "TypeError: "},
        {"not JSON", "<html>", "Exception: Invalid JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Backend backend;
        backend.server.replyWith({200, c.prepareReply});
        // prepare({}) sends a default request; only the handling of the reply is under test here.
        const std::string failure = failureOf(backend.generator.prepare({}));
        EXPECT_EQ(failure.rfind(c.failureStart, 0), 0u) << failure;
    }
    Backend refused;
    // A non-2xx status surfaces as RestHttpStatusException carrying the code, not as a failure to
    // decode the message body.
    refused.server.replyWith({403, R"({"message":"No generations left."})"});
    try {
        runTask(refused.generator.status());
        ADD_FAILURE() << "a refused call must fail";
    } catch (const RestHttpStatusException& failure) {
        EXPECT_EQ(failure.statusCode(), 403);
    }
}

TEST(HttpFileUploader, PutsTheBytesUnsignedWithTheirTypeAndGivesAnyReply) {
    TestHttpServer storage;
    storage.setHandler([](const TestHttpServer::Request& request) -> TestHttpServer::Reply {
        // The query string decides the status, so one server can stand for both an accepted and an
        // expired upload URL.
        return request.query() == "token=good" ? TestHttpServer::Reply{200, "{}"} : TestHttpServer::Reply{403, "expired"};
    });
    QNetworkAccessManager network;
    HttpFileUploader uploader(network);
    const QByteArray picture("\x89PNG\r\n\x1a\nbytes", 13);

    const auto accepted = runTask(uploader.put(storage.url("/ov-main/generate/upload?token=good"), picture, "image/png"));
    // put hands back the status and body for any reply, 403 included, instead of throwing.
    EXPECT_EQ(accepted.statusCode, 200);
    const auto refused = runTask(uploader.put(storage.url("/ov-main/generate/upload?token=old"), picture, "image/png"));
    EXPECT_EQ(refused.statusCode, 403);
    EXPECT_EQ(refused.body, "expired");

    ASSERT_EQ(storage.requests.size(), 2u);
    const auto& sent = storage.requests[0];
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.body, picture);
    EXPECT_EQ(sent.headers.at("content-type"), "image/png");
    // The upload URL is used as given, without the signing the REST calls get.
    EXPECT_EQ(sent.headers.count("authorization"), 0u);

    // Nothing is expected to listen on port 1 here, so the call fails before any reply, and the
    // failure text names the method and URL.
    const std::string failure = failureOf(uploader.put(QUrl("http://127.0.0.1:1/upload"), picture, "image/png"));
    EXPECT_NE(failure.find("PUT http://127.0.0.1:1/upload failed"), std::string::npos) << failure;
}
