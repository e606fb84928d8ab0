/*
 * Tests LocalServer, which starts a server program as a child process on a private data folder and
 * stops it when the object is destroyed. Helpers probe processes with signal 0, read permission
 * bits with stat, do a blocking GET in a local event loop, and set environment variables for one
 * scope. One test runs the real built server. Another runs throwaway shell scripts in its place;
 * each script writes its pid to a file, so the test can check that a failed start leaves no
 * process running.
 */
#include "Shell/LocalServer.h"
#include "Support/Exception.h"
#include "support/RunTask.h"
#include "support/TestHttpServer.h"

#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <fstream>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// Identity settings with empty endpoint URLs, handed to every start.
const IdentitySettings kIdentity{"eu-west-1", "eu-west-1_orvalo", "orvalodesktop",
                                 "eu-west-1:00000000-0000-0000-0000-000000000000", {}, {}};

// Signal 0 sends nothing and only checks; any error other than ESRCH, such as EPERM, still counts
// as the process existing.
bool processExists(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// Returns the permission and special bits (mask 07777), or 0 when stat fails, so a missing path
// reads as 0.
unsigned modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Blocks in a local event loop until the reply finishes; a reply with no HTTP status, as when
// nothing listens, reads as 0.
int statusOfGet(QNetworkAccessManager& network, const QUrl& url) {
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

/// Sets environment variables for one scope.
class ScopedVariables {
public:
    // The destructor unsets each name instead of restoring an earlier value.
    explicit ScopedVariables(std::vector<std::pair<const char*, QByteArray>> variables)
        : _variables(std::move(variables)) {
        for (const auto& [name, value] : _variables)
            qputenv(name, value);
    }
    ~ScopedVariables() {
        for (const auto& [name, value] : _variables)
            qunsetenv(name);
    }

private:
    std::vector<std::pair<const char*, QByteArray>> _variables;
};

} // namespace

TEST(LocalServer, StartsTheRealServerOnItsOwnDataAndStopsItByItsProcess) {
    QTemporaryDir home;
    const QString dataDir = home.path() + "/data/local-server";
    QNetworkAccessManager network;
    std::unique_ptr<LocalServer> server;
    {
        // The server's own settings in the user's environment must not move its database or key.
        const ScopedVariables serverSettings({{"ORVALO_DATABASE_URL", (home.path() + "/elsewhere.db").toUtf8()},
                                              {"ORVALO_SERVER_KEY", QByteArray(64, 'a')}});
        // Started inside the scope so the variables are present during start; they are removed
        // once it returns.
        server = runTask(LocalServer::start({ORVALO_SERVER_PATH, dataDir}, kIdentity, network));
    }
    EXPECT_EQ(server->address().scheme(), "http");
    EXPECT_EQ(server->address().host(), "127.0.0.1");
    EXPECT_GT(server->address().port(), 0);
    EXPECT_EQ(server->address().path(), "/");
    const qint64 processId = server->processId();
    ASSERT_TRUE(server->isRunning());
    ASSERT_TRUE(processExists(processId));
    const QUrl health = server->address().resolved(QUrl("healthz"));
    EXPECT_EQ(statusOfGet(network, health), 200);

    // The folder must be owner-only (0700) and the key and database owner read-write (0600);
    // elsewhere.db being absent shows the environment did not redirect the database.
    EXPECT_EQ(modeOf(dataDir), 0700u);
    EXPECT_EQ(modeOf(dataDir + "/server.key"), 0600u);
    EXPECT_EQ(modeOf(dataDir + "/orvalo.db"), 0600u);
    EXPECT_FALSE(QFile::exists(home.path() + "/elsewhere.db"));

    server.reset(); // as when the app ends
    // Destroying the object must end the child process, after which the health URL gets no HTTP
    // status.
    EXPECT_FALSE(processExists(processId));
    EXPECT_EQ(statusOfGet(network, health), 0) << "nothing answers any more";
}

// Whatever goes wrong, the user learns why, and nothing that was started is left running.
TEST(LocalServer, SaysWhyItDidNotStartAndLeavesNothingRunning) {
    QTemporaryDir folder;
    TestHttpServer otherProgram;
    otherProgram.replyWith({200, R"({"status":"ok","database":"ok","instance":"someone-else"})"});
    const QString otherAuthority = otherProgram.url().authority();
    const QString plainFile = folder.path() + "/plain-file";
    std::ofstream(plainFile.toStdString()).close();

    struct Case {
        const char* name;
        QString standIn; ///< a shell script standing in for orvalo-server; empty: none
        QString dataDir;
        std::chrono::milliseconds readyWithin;
        std::string message;
    };
    const std::vector<Case> cases{
        {"exits at once", R"(echo "orvalo-server: cannot open the database" >&2; exit 1)", "", 30s,
         "orvalo-server ended (exit code 1: orvalo-server: cannot open the database)"},
        {"another program answers at the port it names",
         "echo \"2026-01-05T10:00:00.000Z INFO event=listening address=" + otherAuthority +
             " database=orvalo.db\"; exec sleep 600",
         "", 30s, "Another program answers at " + otherAuthority.toStdString() + ", not the server Orvalo started"},
        {"never ready", "exec sleep 600", "", 1s, "orvalo-server was not ready within 1 s"},
        {"data folder cannot be made", "exit 0", plainFile + "/data", 30s,
         "Cannot make the owner-only folder " + plainFile.toStdString() + "/data"},
    };
    for (const Case& test : cases) {
        const QString pidFile = folder.path() + "/" + test.name + ".pid";
        const QString program = folder.path() + "/" + test.name + ".sh";
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\necho $$ > '" + pidFile + "'\n" + test.standIn + "\n").toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // An empty dataDir in a case means a folder named after the case.
        const QString dataDir = test.dataDir.isEmpty() ? folder.path() + "/" + test.name : test.dataDir;
        QNetworkAccessManager network;
        try {
            runTask(LocalServer::start({program, dataDir, test.readyWithin}, kIdentity, network));
            ADD_FAILURE() << test.name << ": started";
        } catch (const Exception& failure) {
            EXPECT_EQ(failure.message(), "Orvalo's own server did not start: " + test.message) << test.name;
        }
        QFile pid(pidFile);
        // When no pid file exists, as when the data folder cannot be made and the script never
        // runs, there is nothing to check.
        if (pid.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(processExists(pid.readAll().trimmed().toLongLong())) << test.name;
        }
    }
}

TEST(LocalServer, TheProgramBesideTheAppIsTheOneStarted) {
    // Test programs are built beside orvalo-server, as orvalo_team is.
    EXPECT_EQ(LocalServer::installedProgram(), ORVALO_SERVER_PATH);
}

TEST(LocalServer, AMissingProgramIsNamed) {
    QTemporaryDir folder;
    QNetworkAccessManager network;
    try {
        runTask(LocalServer::start({folder.path() + "/orvalo-server", folder.path() + "/data"}, kIdentity, network));
        ADD_FAILURE() << "started";
    } catch (const Exception& failure) {
        // rfind at position 0 checks only the prefix, since the rest of the message comes from the
        // process error text.
        EXPECT_EQ(failure.message().rfind("Orvalo's own server did not start: orvalo-server could not be started: ", 0),
                  0u)
            << failure.message();
    }
}
