/*
 * Tests ModelDownload against a local HTTP test server. The download fetches a tar.bz2 model
 * archive into a partial file, resumes it with a Range request, checks the archive and installs
 * the model's three files into the model folder, reporting progress stages. The fixture gives each
 * test a temporary root, a server, an archive built from the tiny model's members, and the
 * progress reports collected from the callback. Failure cases check that nothing reaches the model
 * folder, that no .install-* staging folder remains, and that the message names the address or the
 * reason.
 */
#include "OvASR/ModelDownload.h"
#include "OvASR/ModelLocations.h"
#include "ModelFixture.h"
#include "support/ModelArchiveFixture.h"
#include "support/RunTask.h"
#include "support/ScopedEnv.h"
#include "support/TestHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using testing::HasSubstr;

namespace {

using Server = TestHttpServer;

class ModelDownloadTest : public testing::Test {
protected:
    QTemporaryDir root;
    QString modelFolder = root.filePath("models/sherpa-onnx-whisper-base");
    Server server;
    QByteArray archive = makeTarBz2(tinyModelMembers());
    std::vector<ModelDownloadProgress> reports;

    // Each call makes a new download for the same folder, with its reports going to the fixture's
    // shared list.
    std::shared_ptr<ModelDownload> download(const QUrl& source) {
        return std::make_shared<ModelDownload>(source, modelFolder,
                                               [this](const ModelDownloadProgress& progress) { reports.push_back(progress); });
    }
    QUrl archiveUrl() const { return server.url("/sherpa-onnx-whisper-base.tar.bz2"); }

    void expectTinyModelInstalled() {
        for (const QString& name : ModelLocations::fileNames())
            EXPECT_EQ(readAll(QDir(modelFolder).filePath(name)), readAll(QDir(tinyModelDir()).filePath(name))) << name.toStdString();
        // Exactly three files: anything else left in the folder must be gone.
        EXPECT_EQ(QDir(modelFolder).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 3) << "only the model's files";
    }
    // Nothing of a failed try is where the recogniser looks, and no staging folder is left.
    void expectNothingInstalled() {
        EXPECT_FALSE(QFileInfo::exists(modelFolder));
        EXPECT_TRUE(QDir(root.filePath("models")).entryList({".install-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
    }
    // Gives the failure's message, or "no failure" so that a HasSubstr check on it fails visibly
    // when run does not throw.
    std::string failureOf(const std::shared_ptr<ModelDownload>& running) {
        try {
            runTask(running->run());
        } catch (const std::exception& failure) {
            return failure.what();
        }
        return "no failure";
    }
};

} // namespace

TEST_F(ModelDownloadTest, AWholeDownloadInstallsTheThreeFilesAndReportsEveryStage) {
    serveWithRanges(server, archive);
    const auto running = download(archiveUrl());
    runTask(running->run());

    expectTinyModelInstalled();
    EXPECT_FALSE(QFileInfo::exists(running->partialFile())) << "the archive is gone once installed";
    ASSERT_FALSE(reports.empty());
    using Stage = ModelDownloadProgress::Stage;
    // The last Downloading report must count the whole archive as both done and total; the final
    // two reports must be Checking, then Installing.
    const auto downloading = std::find_if(reports.rbegin(), reports.rend(),
                                          [](const auto& p) { return p.stage == Stage::Downloading; });
    ASSERT_NE(downloading, reports.rend());
    EXPECT_EQ(downloading->bytesDone, archive.size());
    EXPECT_EQ(downloading->bytesTotal, archive.size());
    EXPECT_EQ(reports[reports.size() - 2].stage, Stage::Checking);
    EXPECT_EQ(reports.back().stage, Stage::Installing);
    // With no partial file in place, the single request carries no Range header.
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].headers.count("range"), 0u);
}

TEST_F(ModelDownloadTest, ATransferCutInTheMiddleIsResumedWhereItStopped) {
    const qsizetype cut = archive.size() / 2;
    // The server sends the first half of the archive and then ends the reply, so the partial file
    // keeps exactly cut bytes.
    server.replyWith(Server::Reply::cutShort(archive, cut));
    const auto first = download(archiveUrl());
    EXPECT_THAT(failureOf(first), HasSubstr(archiveUrl().toDisplayString().toStdString()));
    EXPECT_EQ(QFileInfo(first->partialFile()).size(), cut);
    expectNothingInstalled();

    serveWithRanges(server, archive);
    runTask(download(archiveUrl())->run());
    expectTinyModelInstalled();
    // (Qt may send the cut request twice on its own: what counts is how the next try asks.)
    EXPECT_EQ(server.requests.back().headers.at("range"), "bytes=" + std::to_string(cut) + "-");
}

TEST_F(ModelDownloadTest, AServerThatIgnoresTheRangeSendsItAllAgainAndThePartIsReplaced) {
    const auto first = download(archiveUrl());
    QDir().mkpath(QFileInfo(first->partialFile()).path());
    // The server answers 200 with the whole archive despite the Range asking from byte 1000; the
    // 1000 stale bytes must not stay in front of it.
    writeAll(first->partialFile(), QByteArray(1000, 'x')); // a part no server would continue
    server.replyWith(Server::Reply(200, archive));
    runTask(first->run());
    expectTinyModelInstalled();
    EXPECT_EQ(server.requests[0].headers.at("range"), "bytes=1000-");
}

TEST_F(ModelDownloadTest, APartThatTheServerRefusesToContinueStartsAfresh) {
    const auto first = download(archiveUrl());
    QDir().mkpath(QFileInfo(first->partialFile()).path());
    // The partial is longer than the archive, so the first request asks to continue past the end.
    // The second request asks again without a Range.
    writeAll(first->partialFile(), archive + "more than the archive");
    serveWithRanges(server, archive);
    runTask(first->run());
    expectTinyModelInstalled();
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[1].headers.count("range"), 0u);
}

TEST_F(ModelDownloadTest, ArchivesThatAreNotTheModelAreRefusedWithTheReasonAndNothingIsInstalled) {
    const QString encoder = QStringLiteral("sherpa-onnx-whisper-base/base-encoder.int8.onnx");
    const QString tokens = QStringLiteral("sherpa-onnx-whisper-base/base-tokens.txt");
    const QByteArray encoderBytes = readAll(QDir(tinyModelDir()).filePath(kEncoderName));
    struct Case {
        const char* name;
        QByteArray served;
        const char* reason;
    };
    // Each damaged archive is refused with its own reason. In the last case the members sit at the
    // top level or outside through ../, so the archive counts as lacking the model's folder.
    const std::vector<Case> cases = {
        {"truncated", archive.left(archive.size() / 2), "damaged or incomplete"},
        {"not an archive", QByteArray(4096, 'z'), "damaged or incomplete"},
        {"no token table", makeTarBz2(withMember(tinyModelMembers(), tokens, QByteArray())),
         "does not hold sherpa-onnx-whisper-base/base-tokens.txt"},
        {"empty encoder", makeTarBz2(withMember(tinyModelMembers(), encoder, QByteArray(""))),
         "base-encoder.int8.onnx is empty"},
        {"encoder of another model",
         makeTarBz2(withMember(tinyModelMembers(), encoder, QByteArray(encoderBytes).replace("n_text_ctx", "n_text_cty"))),
         "the metadata \"n_text_ctx\""},
        {"token table of another form", makeTarBz2(withMember(tinyModelMembers(), tokens, "a b c\n")),
         "not a token table"},
        {"files outside the model's folder",
         makeTarBz2({{"base-encoder.int8.onnx", encoderBytes}, {"../base-tokens.txt", "YQ== 0\n"}}),
         "does not hold sherpa-onnx-whisper-base/base-encoder.int8.onnx"},
    };
    for (const Case& c : cases) {
        reports.clear();
        server.replyWith(Server::Reply(200, c.served));
        const auto running = download(archiveUrl());
        EXPECT_THAT(failureOf(running), HasSubstr(c.reason)) << c.name;
        expectNothingInstalled();
        // A damaged archive's partial file is deleted, so the next try starts from the beginning.
        EXPECT_FALSE(QFileInfo::exists(running->partialFile())) << c.name << ": a damaged archive is never resumed";
        // The ../ member must not have been written next to the models folder.
        EXPECT_FALSE(QFileInfo::exists(root.filePath("base-tokens.txt"))) << c.name;
    }
}

TEST_F(ModelDownloadTest, TheArchivesSha256MustMatchWhenOneIsGiven) {
    serveWithRanges(server, archive);
    const QString actual = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
    {
        // Sixty-four zeros never match. The message must give the actual hash and the variable to
        // change.
        const ScopedEnv expected("ORVALO_MODEL_SHA256", QString(64, '0'));
        EXPECT_THAT(failureOf(download(archiveUrl())),
                    testing::AllOf(HasSubstr("SHA-256 is " + actual.toStdString()), HasSubstr("ORVALO_MODEL_SHA256")));
        expectNothingInstalled();
    }
    // The upper-case hex is accepted, so the comparison ignores case.
    const ScopedEnv expected("ORVALO_MODEL_SHA256", actual.toUpper());
    runTask(download(archiveUrl())->run());
    expectTinyModelInstalled();
}

TEST_F(ModelDownloadTest, AnInstalledModelIsReplacedAsAWhole) {
    // The old encoder and the stray file must both be gone; expectTinyModelInstalled counts
    // exactly three files.
    QDir().mkpath(modelFolder);
    writeAll(QDir(modelFolder).filePath("base-encoder.int8.onnx"), "old");
    writeAll(QDir(modelFolder).filePath("left-over.txt"), "old");
    serveWithRanges(server, archive);
    runTask(download(archiveUrl())->run());
    expectTinyModelInstalled();
}

TEST_F(ModelDownloadTest, CancellingStopsTheTransferKeepsThePartAndInstallsNothing) {
    const qsizetype cut = archive.size() / 3;
    // The first bytes, then nothing more on an open connection.
    server.replyWith(Server::Reply::cutShort(archive, cut, true));
    const auto running = download(archiveUrl());
    bool cancelled = false;
    // A non-capturing lambda taking its arguments by value keeps the shared_ptr and the pointer in
    // the coroutine frame, so they outlive the temporary lambda. The task starts at once and is
    // not awaited, and a cancellation sets the flag.
    [](std::shared_ptr<ModelDownload> running, bool* cancelled) -> QCoro::Task<> {
        try {
            auto downloading = running->run();
            co_await downloading;
        } catch (const ModelDownloadCancelled&) {
            *cancelled = true;
        }
    }(running, &cancelled);
    // Waits until all sent bytes are in the partial file, so the cancel comes mid-transfer with a
    // known size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(running->partialFile()).size() == cut; }, 5000));
    running->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled; }, 5000));
    expectNothingInstalled();

    serveWithRanges(server, archive);
    runTask(download(archiveUrl())->run());
    expectTinyModelInstalled();
    // The next try resumes from exactly the bytes kept at the cancel.
    EXPECT_EQ(server.requests.back().headers.at("range"), "bytes=" + std::to_string(cut) + "-");
}

TEST_F(ModelDownloadTest, FailuresNameTheAddressAndTheError) {
    // Port 0 picks a free port; closing the server leaves an address where connections are
    // refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/model.tar.bz2").arg(closed.serverPort()));
    closed.close();
    server.replyWith(Server::Reply(404, "no such file"));
    struct Case {
        const char* name;
        QUrl source;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {"not found", archiveUrl(), {archiveUrl().toDisplayString().toStdString(), "HTTP 404"}},
        {"no server", nobody, {nobody.toDisplayString().toStdString(), "refused"}},
        {"plain HTTP to another machine", QUrl("http://192.0.2.1/model.tar.bz2"),
         {"http://192.0.2.1/model.tar.bz2", "only https:// addresses are trusted"}},
    };
    for (const Case& c : cases) {
        const std::string failure = failureOf(download(c.source));
        for (const std::string& part : c.named)
            EXPECT_THAT(failure, HasSubstr(part)) << c.name;
        expectNothingInstalled();
    }
}
