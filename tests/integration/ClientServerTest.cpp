#include "Shell/CognitoIdentityClient.h"
#include "Shell/IdentityException.h"
#include "crudl/LessonCrud.h"
#include "crudl/ProgressRestRepo.h"
#include "crudl/RestErrors.h"
#include "platform/DirectoryAssetBundle.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"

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

/// The real orvalo-server binary on a free loopback port with a fresh SQLite database.
class RunningServer {
public:
    RunningServer() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        _port = probe.serverPort();
        probe.close();
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start(ORVALO_SERVER_PATH, {"--data-dir", _data.path(), "--listen",
                                            QString("127.0.0.1:%1").arg(_port), "--auto-confirm"});
        _process.waitForStarted();
    }
    ~RunningServer() {
        _process.terminate();
        _process.waitForFinished(5000);
    }

    QUrl url(const QString& path) const { return QUrl(QString("http://127.0.0.1:%1%2").arg(_port).arg(path)); }

    bool waitUntilHealthy(QNetworkAccessManager& network) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url("/healthz"))));
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            if (reply->error() == QNetworkReply::NoError)
                return true;
            runTask(QCoro::sleepFor(100ms));
        }
        return false;
    }

    QByteArray output() { return _process.readAll(); }

private:
    QTemporaryDir _data;
    quint16 _port = 0;
    QProcess _process;
};

class SystemTime : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

// The desktop client and orvalo-server speak the same protocols: sign-up and
// sign-in, credentials, signed lesson and progress calls, sign-out.
TEST(ClientAgainstServer, SignsInAndWorksWithLessonsAndProgress) {
    QNetworkAccessManager network;
    RunningServer server;
    ASSERT_TRUE(server.waitUntilHealthy(network)) << server.output().toStdString();

    const SystemTime clock;
    IdentitySettings settings{"eu-west-1", "eu-west-1_orvalo", "orvalodesktop",
                              "eu-west-1:00000000-0000-0000-0000-000000000000", server.url("/"), server.url("/")};
    auto identity = std::make_shared<CognitoIdentityClient>(settings, network, std::make_shared<MemorySecretStore>(),
                                                            clock);
    EXPECT_TRUE(runTask(identity->signUp("learner@example.com", "Secret#123")));
    runTask(identity->signIn("learner@example.com", "Secret#123"));
    EXPECT_EQ(runTask(identity->currentUser()).signInDetails.loginId, "learner@example.com");

    auto client = std::make_shared<RestClient>(server.url("/ov-main"), "eu-west-1", identity, network);
    LessonCrud lessons(client, std::make_shared<BuildAppVersion>(),
                       std::make_shared<DirectoryAssetBundle>(QString(ORVALO_SOURCE_DIR)));
    auto lesson = std::make_shared<Lesson>();
    lesson->title = "Mój dom";
    lesson->description = "My home";
    lesson->learningLang = "pl";
    lesson->knownLang = "en";
    const auto created = runTask(lessons.createItem(lesson));
    ASSERT_TRUE(created->id.has_value());
    EXPECT_EQ(created->version, 1);
    created->title = "Mój dom i ogród";
    EXPECT_EQ(runTask(lessons.updateItem(created))->version, 2);

    const auto listed = runTask(lessons.getItems());
    ASSERT_GT(listed->items.size(), 1u); // the backend's lesson, then the shipped ones
    EXPECT_EQ(listed->items.front()->title, "Mój dom i ogród");
    EXPECT_TRUE(listed->canCreateItems);

    ProgressRestRepo progress(client);
    auto record = std::make_shared<LessonProgressStatus>();
    record->lessonId = *created->id;
    const auto saved = runTask(progress.save(record));
    EXPECT_EQ(saved->version, 1);
    EXPECT_TRUE(saved->owner.has_value());
    ASSERT_EQ(runTask(progress.list())->items.size(), 1u);

    runTask(lessons.deleteItem(*created->id));
    EXPECT_EQ(runTask(lessons.getItems())->items.front()->id, std::nullopt);

    EXPECT_TRUE(runTask(identity->signOut()).completed);
    EXPECT_THROW(runTask(progress.list()), RestOperationException);
}
