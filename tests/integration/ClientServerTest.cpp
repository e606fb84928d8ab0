/*
 * Runs the desktop client's networking classes against a real orvalo-server process. The first
 * test signs a learner in and takes a lesson through create, update, list and delete with
 * LessonCrud. It also saves and lists a progress record, then signs out and expects signed calls
 * to fail. The second test drives the generate exchange by hand: a raw prepare call, a plain PUT
 * of a picture to the returned upload URL, a start call, then polling status while a local
 * TestHttpServer answers the server's chat-completion request. Each step is awaited through
 * runTask before the next begins.
 */
#include "Shell/CognitoIdentityClient.h"
#include "Shell/IdentityException.h"
#include "LessonModel/GenerateLessonPrepareResponse.h"
#include "LessonModel/GenerateLessonRequest.h"
#include "LessonModel/GenerateLessonStatus.h"
#include "LessonModel/JsonText.h"
#include "crudl/LessonCrud.h"
#include "crudl/ProgressRestRepo.h"
#include "crudl/RestErrors.h"
#include "platform/DirectoryAssetBundle.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"
#include "support/StandInLessonModel.h"
#include "support/TestHttpServer.h"
#include "ServerProcess.h"

#include <QCoro/QCoroTimer>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// The string_view points into the QByteArray's data, so it stays valid only while body lives,
// which covers the parse.
Json jsonOf(const QByteArray& body) { return parseJsonText(std::string_view(body.constData(), body.size())); }

RestBody jsonBody(const Json& json) { return {QByteArray::fromStdString(json.dump()), "application/json"}; }

} // namespace

// The desktop client and orvalo-server speak the same protocols: sign-up and
// sign-in, credentials, signed lesson and progress calls, sign-out.
TEST(ClientAgainstServer, SignsInAndWorksWithLessonsAndProgress) {
    QNetworkAccessManager network;
    RunningServer server;
    // No client call is made until the server answers its health check; on failure its captured
    // output is printed.
    ASSERT_TRUE(server.waitUntilHealthy(network)) << server.output().toStdString();

    SignedInClient learner(server, network, "learner@example.com");
    const auto& identity = learner.identity;
    const auto& client = learner.client;
    const AuthUser user = runTask(identity->currentUser());
    EXPECT_EQ(user.signInDetails.loginId, "learner@example.com");
    // The account the progress outbox is kept under: the server's user, read from the identity token.
    EXPECT_FALSE(user.userId.empty());
    // The account string ends in "/" followed by the server's user id taken from the identity
    // token.
    EXPECT_TRUE(identity->signedInAccount().ends_with("/" + user.userId)) << identity->signedInAccount();

    // The repository reads the shipped lessons from the source tree's assets, which is why the
    // listing below holds more than the one created lesson.
    LessonCrud lessons(client, std::make_shared<BuildAppVersion>(),
                       std::make_shared<DirectoryAssetBundle>(QString(ORVALO_SOURCE_DIR)));
    auto lesson = std::make_shared<Lesson>();
    lesson->title = "Mój dom";
    lesson->description = "My home";
    lesson->learningLang = "pl";
    lesson->knownLang = "en";
    // A new lesson gets an id and version 1, and each update raises the version by one, so 2 here.
    const auto created = runTask(lessons.createItem(lesson));
    ASSERT_TRUE(created->id.has_value());
    EXPECT_EQ(created->version, 1);
    created->title = "Mój dom i ogród";
    EXPECT_EQ(runTask(lessons.updateItem(created))->version, 2);

    const auto listed = runTask(lessons.getItems());
    // The backend's own lesson is listed first, so front() is the renamed one.
    ASSERT_GT(listed->items.size(), 1u); // the backend's lesson, then the shipped ones
    EXPECT_EQ(listed->items.front()->title, "Mój dom i ogród");
    EXPECT_TRUE(listed->canCreateItems);

    ProgressRestRepo progress(client);
    auto record = std::make_shared<LessonProgressStatus>();
    record->lessonId = *created->id;
    // The saved record comes back at version 1 with the signed-in user as owner.
    const auto saved = runTask(progress.save(record));
    EXPECT_EQ(saved->version, 1);
    EXPECT_EQ(saved->owner, user.userId);
    ASSERT_EQ(runTask(progress.list())->items.size(), 1u);

    runTask(lessons.deleteItem(*created->id));
    // After deletion the first item is a shipped lesson, which has no id.
    EXPECT_EQ(runTask(lessons.getItems())->items.front()->id, std::nullopt);

    // After sign-out the account string is empty, and a signed progress call is expected to throw
    // RestOperationException.
    EXPECT_TRUE(runTask(identity->signOut()).completed);
    EXPECT_EQ(identity->signedInAccount(), "");
    EXPECT_THROW(runTask(progress.list()), RestOperationException);
}

// The teacher's generate exchange: prepare, a plain PUT of the picture to the
// address handed out, start, then status until the server's worker, asking a
// chat-completions endpoint, has stored the lesson.
TEST(ClientAgainstServer, GeneratesALessonFromAPicture) {
    TestHttpServer chatModel;
    serveStandInLessons(chatModel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the server's generation worker at the local chat server under /v1.
    environment.insert("ORVALO_LLM_URL", chatModel.url("/v1").toString());
    environment.insert("ORVALO_LLM_MODEL", "test-model");
    QNetworkAccessManager network;
    RunningServer server(environment);
    ASSERT_TRUE(server.waitUntilHealthy(network)) << server.output().toStdString();
    SignedInClient teacher(server, network, "teacher@example.com");

    const Json prepareBody{{"filesToUpload", Json::array({"market.png"})}};
    // Prepare is given one file name, so exactly one upload URL is expected.
    const RestResponse prepareReply = runTask(teacher.client->send("POST", "/generate/prepare", {}, jsonBody(prepareBody)));
    const auto prepared = GenerateLessonPrepareResponse::fromJson(jsonOf(prepareReply.body));
    ASSERT_EQ(prepared->uploadUrls.size(), 1u);

    QFile picture(QString(ORVALO_SOURCE_DIR) + "/tests/fixtures/images/picture.png");
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    QNetworkRequest uploadRequest{QUrl(QString::fromStdString(prepared->uploadUrls[0]))};
    uploadRequest.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    // The upload goes straight through the network manager, not the signing RestClient, and the
    // local event loop runs until the reply finishes.
    std::unique_ptr<QNetworkReply> uploaded(network.put(uploadRequest, picture.readAll()));
    QEventLoop loop;
    QObject::connect(uploaded.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(uploaded->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    GenerateLessonRequest request;
    request.generateId = prepared->generateId;
    request.learningLang = "es";
    request.knownLang = "en";
    request.topic = "Use lesson topic, vocabulary and grammar from the image.";
    request.numQuestions = 3;
    request.numAnswers = 1;
    // The start call carries the generateId from prepare, which ties the job to the uploaded
    // picture.
    runTask(teacher.client->send("POST", "/generate/start", {}, jsonBody(request.toJson())));

    std::shared_ptr<GenerateLessonStatus> status;
    // Polls at most 100 times, 100 ms apart (about 10 s), and stops at the first status other than
    // "Processing".
    for (int poll = 0; poll < 100; ++poll) {
        const RestResponse reply = runTask(teacher.client->send("GET", "/generate/status"));
        status = GenerateLessonStatus::fromJson(jsonOf(reply.body));
        if (status->status != "Processing")
            break;
        runTask(QCoro::sleepFor(100ms));
    }
    ASSERT_EQ(status->status, "Completed") << status->errorMessage.value_or("") << server.output().toStdString();
    ASSERT_TRUE(status->lesson);
    EXPECT_EQ(status->lesson->title, "En el mercado");
    // One generation takes the quota from 10 to 9, and the chat server must have seen exactly one
    // request.
    EXPECT_EQ(status->remainingGenerateActions, 9);
    EXPECT_EQ(chatModel.requests.size(), 1u);
}
