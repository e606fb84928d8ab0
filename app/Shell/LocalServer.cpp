/*
 * Launches orvalo-server as a child process on a loopback port it chooses itself, then waits until
 * the process that answers proves it is the one just started. start picks the program and data
 * folder (given or default), passes the identity settings and a random instance id on the command
 * line, reads the port from the server's output, then polls /healthz until it answers 200 and
 * echoes that id. One deadline from Launch::readyWithin covers both waits, and each Exception on
 * the way is rethrown with one prefix.
 */
#include "LocalServer.h"

#include "LessonModel/JsonText.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "platform/folder_utils.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>

namespace orvalo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProgramName = "orvalo-server";

// What the server writes once it listens, with the port it chose:
// "2026-01-05T10:00:00.000Z INFO event=listening address=127.0.0.1:41234 database=…".
const QRegularExpression kListening(QStringLiteral(R"(\bevent=listening address=127\.0\.0\.1:(\d{1,5}) )"));

// The app's environment without the server's own settings, so that none of them
// moves the local server's database or key elsewhere. The lesson generator's
// settings (ORVALO_LLM_*) stay: they are the user's choice of generator.
QProcessEnvironment serverEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a copy, so removing entries inside the loop does not disturb the iteration.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QStringLiteral("ORVALO_")) && !name.startsWith(QStringLiteral("ORVALO_LLM_")))
            environment.remove(name);
    }
    return environment;
}

// Only the server given this id echoes it from /healthz.
QString randomInstanceId() {
    QString id;
    // Four random 32-bit values, each written in hex and padded to 8 digits, give a 32-character
    // id.
    for (int part = 0; part < 4; ++part)
        id += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    return id;
}

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
    // remainingTime gives -1 for a deadline that never expires; the clamp turns that into zero.
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

// The instance a /healthz answer names; empty when the body says none.
std::string instanceOf(const QByteArray& body) {
    try {
        // A parse failure, a missing key or a value that is not a string all give an empty result,
        // which never equals a 32-character id and so counts as another program.
        const Json health = parseJsonObjectText(std::string_view(body.constData(), body.size()));
        const auto instance = health.find("instance");
        return instance != health.end() && instance->is_string() ? instance->get<std::string>() : std::string();
    } catch (const Exception&) {
        return {};
    }
}

} // namespace

QString LocalServer::installedProgram() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    // First the program next to the app, then the one at the build-time relative directory;
    // cleanPath collapses any ".." in that path.
    const QStringList candidates{
        programDir.filePath(QString::fromLatin1(kProgramName)),
        QDir::cleanPath(programDir.filePath(QStringLiteral(ORVALO_SERVER_DIR_FROM_PROGRAM "/") +
                                            QString::fromLatin1(kProgramName)))};
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return candidate;
    }
    throw Exception("orvalo-server is not installed: it is neither at " + candidates[0].toStdString() +
                    " nor at " + candidates[1].toStdString());
}

QString LocalServer::userDataDir() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // writableLocation returns an empty string when the system has no such location.
    if (data.isEmpty())
        throw Exception("This system names no data folder for Orvalo");
    return data + QStringLiteral("/orvalo/local-server");
}

QCoro::Task<std::unique_ptr<LocalServer>> LocalServer::start(Launch launch, IdentitySettings identity,
                                                             QNetworkAccessManager& network) {
    // Made before the try; if a step throws, the unique_ptr destroys the half-started server as
    // the exception leaves the coroutine.
    std::unique_ptr<LocalServer> server(new LocalServer());
    try {
        // Empty Launch fields mean the installed program and the user's data folder, so a caller
        // can override either one alone.
        const QString program = launch.program.isEmpty() ? installedProgram() : launch.program;
        const QString dataDir = launch.dataDir.isEmpty() ? userDataDir() : launch.dataDir;
        folder_utils::makeOwnerOnlyFolder(dataDir);
        const QString instanceId = randomInstanceId();
        // Started before the process, so the time spent waiting for the listening line is taken
        // off the health-check wait.
        const QDeadlineTimer deadline(launch.readyWithin.count());
        log("Starting the local server " + program.toStdString() + " with its data in " + dataDir.toStdString());
        // Port 0 lets the system pick a free port, which the server then reports in its listening
        // line.
        server->_process.start(
            program,
            {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data-dir"), dataDir,
             QStringLiteral("--database"), dataDir + QStringLiteral("/orvalo.db"), QStringLiteral("--auto-confirm"),
             QStringLiteral("--instance-id"), instanceId, QStringLiteral("--region"),
             QString::fromStdString(identity.region), QStringLiteral("--user-pool-id"),
             QString::fromStdString(identity.userPoolId), QStringLiteral("--client-id"),
             QString::fromStdString(identity.userPoolClientId), QStringLiteral("--identity-pool-id"),
             QString::fromStdString(identity.identityPoolId)},
            serverEnvironment());
        // Named tasks: GCC 12 mis-destroys temporaries inside co_await expressions.
        auto listening = server->_process.lineMatching(kListening, launch.readyWithin);
        const QRegularExpressionMatch line = co_await listening;
        server->_address = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(line.captured(1)));
        // Gets only what is left of the shared deadline, which may be zero.
        auto answering = server->_waitUntilAnswering(instanceId, network, remaining(deadline));
        co_await answering;
    } catch (const Exception& failure) {
        // Every Exception from the steps above, those of installedProgram and of both waits
        // included, gets the same prefix; other exception types pass through unchanged.
        throw Exception("Orvalo's own server did not start: " + failure.message());
    }
    log("The local server answers at " + server->_address.toString().toStdString() + " (process " +
        std::to_string(server->processId()) + ")");
    co_return server;
}

QCoro::Task<> LocalServer::_waitUntilAnswering(QString instanceId, QNetworkAccessManager& network,
                                               std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout.count());
    const std::string authority = _address.authority().toStdString();
    QNetworkRequest request(_address.resolved(QUrl(QStringLiteral("healthz"))));
    while (true) {
        // Checked on every round, so a server that has ended stops the wait at once instead of at
        // the deadline.
        if (!_process.isRunning())
            throw Exception("orvalo-server ended (" + _process.endDescription() + ")");
        // Each request gets only the time left, but at least 1 ms, because a transfer timeout of 0
        // would turn the timeout off.
        request.setTransferTimeout(static_cast<int>(std::max(remaining(deadline), 1ms).count()));
        const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
            network.get(request), [](QNetworkReply* finished) { finished->deleteLater(); });
        co_await reply.get();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means nothing answered yet, for example a refused connection while the server
        // starts, and the request is tried again; any HTTP answer, even one that is not 200, has
        // its id checked.
        if (status != 0) {
            // Whatever answers at the port the server named must be that server.
            if (instanceOf(reply->readAll()) != instanceId.toStdString())
                throw Exception("Another program answers at " + authority + ", not the server Orvalo started");
            // A matching id with another status is polled again until it turns 200 or the deadline
            // passes.
            if (status == 200)
                co_return;
        }
        // Checked after the attempt, so at least one request is made even with no time left.
        if (deadline.hasExpired())
            throw Exception("orvalo-server did not answer at " + authority + " (" +
                            reply->errorString().toStdString() + ")");
        // A refused connection can fail at once, so this pause keeps the loop from sending
        // requests back to back.
        co_await QCoro::sleepFor(100ms);
    }
}

} // namespace orvalo
