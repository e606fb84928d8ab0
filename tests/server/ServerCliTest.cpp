#include "ServerCli.h"
#include "support/ServerHarness.h"
#include "Support/Exception.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace orvalo;
using namespace orvalo::test;

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun runCli(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    ServerCli cli(out, err);
    const int status = cli.run(arguments);
    return {status, out.str(), err.str()};
}

} // namespace

TEST(ServerCli, HelpNamesEveryOptionAndCommand) {
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"--listen", "--database", "--data-dir", "--app-version", "--region", "--user-pool-id",
                             "--client-id", "--identity-pool-id", "--auto-confirm", "--instance-id", "user list",
                             "user set-quota", "ORVALO_SMTP_URL", "ORVALO_SERVER_KEY"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

TEST(ServerCli, VersionExitsWithZero) {
    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "orvalo-server " ORVALO_VERSION "\n");
}

TEST(ServerCli, FailuresNameTheFolderOrAddressAtFault) {
    TestBackend backend(TestBackend::Kind::Sqlite);
    // A folder below a plain file cannot be created, not even by root.
    const auto plainFile = backend.dataDir() / "plain-file";
    std::ofstream(plainFile).close();
    const std::string unusable = (plainFile / "data").string();
    const CliRun list = runCli({"--data-dir", unusable, "user", "list"});
    EXPECT_EQ(list.status, 1);
    // An admin command creates nothing: it names the database it did not find.
    EXPECT_EQ(list.err, "orvalo-server: no database at " + unusable +
                            "/orvalo.db (give the --data-dir or --database the server runs with)\n");

    TestClock clock;
    ServerOptions options;
    options.listenPort = 0;
    options.dataDir = backend.dataDir();
    OrvaloServer first(options, OrvaloServer::Dependencies{nullptr, clock});
    first.start();
    options.listenPort = first.port();
    OrvaloServer second(options, OrvaloServer::Dependencies{nullptr, clock});
    try {
        second.start();
        ADD_FAILURE() << "a second server listens on the same port";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.message().rfind("Cannot listen on 127.0.0.1:" + std::to_string(first.port()) + ": ", 0), 0u)
            << failure.message();
    }
}

// What a program that starts its own server on port 0 relies on: the log line
// naming the port chosen, and /healthz naming the instance it was given.
TEST(ServerCli, OnPortZeroTheListeningLineNamesThePortAndHealthTheInstance) {
    TestBackend backend(TestBackend::Kind::Sqlite);
    TestClock clock;
    ServerOptions options;
    options.listenPort = 0;
    options.dataDir = backend.dataDir();
    options.instanceId = "started-by-this-test";
    ::testing::internal::CaptureStdout();
    OrvaloServer server(options, OrvaloServer::Dependencies{nullptr, clock});
    server.start();
    const std::string logged = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(server.port(), 0);
    EXPECT_NE(logged.find(" INFO event=listening address=127.0.0.1:" + std::to_string(server.port()) + " "),
              std::string::npos)
        << logged;
    const Json health = HttpClient(server.port()).send("GET", "/healthz", {}, "").json();
    EXPECT_EQ(health["status"], "ok");
    EXPECT_EQ(health["instance"], "started-by-this-test");

    options.instanceId.clear();
    OrvaloServer unnamed(options, OrvaloServer::Dependencies{nullptr, clock});
    unnamed.start();
    EXPECT_FALSE(HttpClient(unnamed.port()).send("GET", "/healthz", {}, "").json().contains("instance"));
}

TEST(ServerCli, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> bad{
        {"--listen", "nowhere"},
        {"serve-please"},
        {"user"},
        {"user", "delete", "a@b.c"},
        {"user", "set-quota", "a@b.c", "--lessons", "-1", "--generations", "2"},
        {"user", "set-quota", "a@b.c", "--lessons", "1"},
        {"--database", "mysql://root:pw@db/orvalo"},
        {"--listen", "::1:8787"}};
    for (const auto& arguments : bad) {
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
        EXPECT_NE(run.err.find("Usage:"), std::string::npos);
    }
}

TEST(ServerCli, ListsAccountsAndSetsQuotas) {
    TestBackend backend(TestBackend::Kind::Sqlite);
    const std::string dataDir = backend.dataDir().string();
    {
        TestClock clock;
        ServerOptions options;
        options.listenPort = 0;
        options.dataDir = backend.dataDir();
        options.identity.autoConfirm = true;
        OrvaloServer server(options, OrvaloServer::Dependencies{nullptr, clock});
        server.start();
        HttpClient http(server.port());
        const auto signUp = http.send("POST", "/",
                                      {{"Content-Type", "application/x-amz-json-1.1"},
                                       {"X-Amz-Target", "AWSCognitoIdentityProviderService.SignUp"}},
                                      Json{{"ClientId", "orvalodesktop"},
                                           {"Username", "pa@example.com"},
                                           {"Password", ServerHarness::kPassword}}
                                          .dump());
        ASSERT_EQ(signUp.status, 200) << signUp.body;
    }
    const CliRun set = runCli({"--data-dir", dataDir, "user", "set-quota", "PA@Example.com",
                               "--lessons", "7", "--generations", "3"});
    EXPECT_EQ(set.status, 0) << set.err;
    const CliRun list = runCli({"--data-dir", dataDir, "user", "list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("pa@example.com confirmed=yes lessons=7 generations=3"), std::string::npos) << list.out;
    const CliRun unknown = runCli({"--data-dir", dataDir, "user", "set-quota", "nobody@example.com", "--lessons", "1",
                                   "--generations", "1"});
    EXPECT_EQ(unknown.status, 1);
}

TEST(ServerCli, UserCommandsRefuseAFolderWithoutADatabase) {
    TestBackend backend(TestBackend::Kind::Sqlite);
    const std::string dataDir = (backend.dataDir() / "typo").string();
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"user", "list"},
          std::vector<std::string>{"user", "set-quota", "a@b.c", "--lessons", "1", "--generations",
                                   "1"}}) {
        std::vector<std::string> arguments{"--data-dir", dataDir};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("no database at"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir));
}

TEST(ServerCli, AnUnknownDatabaseKindIsRefusedWithoutShowingItsPassword) {
    const CliRun run = runCli({"--database", "mysql://root:hunter2@db/orvalo"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("mysql://"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("hunter2"), std::string::npos) << run.err;
}
