#pragma once

#include "Shell/CognitoIdentityClient.h"
#include "crudl/RestClient.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"

#include <QCoro/QCoroTimer>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real orvalo-server for client tests; ORVALO_SERVER_PATH names its binary.
namespace orvalo::test {

/// The real orvalo-server binary on a free loopback port with a fresh SQLite database.
class RunningServer {
public:
    explicit RunningServer(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        _port = probe.serverPort();
        probe.close();
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.setProcessEnvironment(environment);
        start();
    }
    ~RunningServer() { stop(); }

    /// Starts the server again after stop(), on the same port and data.
    void start() {
        _process.start(ORVALO_SERVER_PATH, {"--data-dir", _data.path(), "--listen",
                                            QString("127.0.0.1:%1").arg(_port), "--auto-confirm"});
        _process.waitForStarted();
    }
    /// The server goes away as an unreachable one does; its data stays.
    void stop() {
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
            runTask(QCoro::sleepFor(std::chrono::milliseconds(100)));
        }
        return false;
    }

    QByteArray output() { return _process.readAll(); }

    /// Runs one of the server's commands (e.g. "user set-quota …") on this server's database; its output.
    QByteArray runCommand(const QStringList& command) const {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(ORVALO_SERVER_PATH, QStringList{"--data-dir", _data.path()} + command);
        process.waitForFinished(30000);
        return process.readAll();
    }

private:
    QTemporaryDir _data;
    quint16 _port = 0;
    QProcess _process;
};

class SystemTime : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

/// A signed-up, signed-in account on `server` and the REST client acting for it.
struct SignedInClient {
    SignedInClient(RunningServer& server, QNetworkAccessManager& network, const std::string& email) {
        IdentitySettings settings{"eu-west-1", "eu-west-1_orvalo", "orvalodesktop",
                                  "eu-west-1:00000000-0000-0000-0000-000000000000", server.url("/"),
                                  server.url("/")};
        identity = std::make_shared<CognitoIdentityClient>(settings, network, std::make_shared<MemorySecretStore>(),
                                                           clock);
        EXPECT_TRUE(runTask(identity->signUp(email, "Secret#123")));
        runTask(identity->signIn(email, "Secret#123"));
        client = std::make_shared<RestClient>(server.url("/ov-main"), "eu-west-1", identity, network);
    }

    SystemTime clock;
    std::shared_ptr<CognitoIdentityClient> identity;
    std::shared_ptr<RestClient> client;
};

} // namespace orvalo::test
