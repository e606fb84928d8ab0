/*
 * Tests the model download dialog shown over a QuickScreen, and its controller on its own. The
 * fixture points XDG_DATA_HOME at a temporary folder and the model URL variable at a local
 * TestHttpServer, so no download reaches the network and nothing lands in the real data folder.
 * open() starts the dialog coroutine, which stores its result in installed. Each test clicks
 * buttons, then waits for installed to be set. The controller test calls download, cancel and
 * decline directly and watches stages, progress and the finished signal.
 */
#include "MouthAndEars/ModelDownloadDialog.h"
#include "MouthAndEars/ModelDownloadDialogController.h"
#include "OvASR/ModelLocations.h"
#include "support/ModelArchiveFixture.h"
#include "support/QuickScreen.h"
#include "support/ScopedEnv.h"
#include "support/TestHttpServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using testing::HasSubstr;
using Stage = ModelDownloadDialogController::Stage;

namespace {

// The dialog as the screens open it, over a stand-in of the publisher's server
// and a data folder of its own.
class ModelDownloadDialogTest : public testing::Test {
protected:
    // Members are built in declaration order. data must precede dataHome, which reads data.path(),
    // and server must precede source, which reads server.url().
    QTemporaryDir data;
    ScopedEnv dataHome{"XDG_DATA_HOME", data.path()};
    TestHttpServer server;
    ScopedEnv source{"ORVALO_MODEL_URL", server.url("/sherpa-onnx-whisper-base.tar.bz2").toString()};
    QuickScreen screen;
    // Stays empty while the dialog is open. It becomes true when a model was installed and false
    // otherwise.
    std::optional<bool> installed;

    void open() {
        // The coroutine is called at once and not awaited. It keeps running on the event loop and
        // writes installed through the fixture pointer when the dialog ends.
        [](ModelDownloadDialogTest* test, QQuickItem* place) -> QCoro::Task<> {
            auto showing = showModelDownloadDialog(place);
            test->installed = co_await showing;
        }(this, screen.place.get());
    }
    // Waits until the item exists, is visible and is fully opaque, so clicks land after the
    // opening animation. If the wait times out, it records a failure naming the item.
    QQuickItem* button(const char* name) {
        QQuickItem* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            found = screen.item(name);
            return found && found->isVisible() && found->opacity() == 1.0;
        })) << name;
        return found;
    }
    // Assumes the named item exists.
    QString textOf(const char* name) { return screen.item(name)->property("text").toString(); }
};

} // namespace

TEST_F(ModelDownloadDialogTest, SaysWhatItOffersAndInstallsTheModelOnDownload) {
    // The server answers with a small valid archive, so the install can finish within the 10 s
    // wait.
    serveWithRanges(server, makeTarBz2(tinyModelMembers()));
    open();
    QQuickItem* download = button("downloadButton");
    ASSERT_NE(download, nullptr);
    const QString offer = textOf("offerText");
    EXPECT_THAT(offer.toStdString(), HasSubstr("Whisper base"));
    EXPECT_THAT(offer.toStdString(), HasSubstr("200 MB"));
    EXPECT_THAT(offer.toStdString(), HasSubstr(server.url("/sherpa-onnx-whisper-base.tar.bz2").toString().toStdString()));
    EXPECT_THAT(offer.toStdString(), HasSubstr(ModelLocations::userModelFolder().toStdString()));

    screen.click(download);
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed.has_value(); }, 10000));
    EXPECT_TRUE(*installed);
    EXPECT_TRUE(ModelLocations::isComplete(ModelLocations::userModelFolder()));
}

TEST_F(ModelDownloadDialogTest, AFailureSaysWhyAndHowToInstallByHandAndCloseDeclines) {
    // Every request gets a 404, so the download fails and the dialog switches to its failure view.
    server.replyWith(TestHttpServer::Reply(404, "gone"));
    open();
    screen.click(button("downloadButton"));
    QQuickItem* close = button("notNowButton");
    ASSERT_NE(close, nullptr);
    EXPECT_THAT(textOf("failureText").toStdString(), HasSubstr("HTTP 404"));
    // The manual-install text must name each of these steps.
    for (const char* step : {"scripts/fetch-model.sh", "ORVALO_MODEL_DIR", "--download-model", "sherpa-onnx-whisper-base.tar.bz2"})
        EXPECT_THAT(textOf("manualStepsText").toStdString(), HasSubstr(step));
    EXPECT_EQ(textOf("downloadButton"), "Try again");
    EXPECT_EQ(textOf("notNowButton"), "Close");

    screen.click(close);
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed.has_value(); }));
    EXPECT_FALSE(*installed);
    // A failed download leaves no model folder behind.
    EXPECT_FALSE(QFileInfo::exists(ModelLocations::userModelFolder()));
}

TEST_F(ModelDownloadDialogTest, TheScreenClosingUnderItEndsItWithoutAModel) {
    open();
    ASSERT_NE(button("downloadButton"), nullptr);
    // Destroys the place under the open dialog. The dialog must then end on its own and report no
    // model.
    screen.place.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed.has_value(); }));
    EXPECT_FALSE(*installed);
}

TEST(ModelDownloadDialogController, CancelGoesBackToTheOfferAndShowsProgressMeanwhile) {
    QTemporaryDir data;
    TestHttpServer server;
    const QByteArray archive = makeTarBz2(tinyModelMembers());
    // The server sends only the first half of the archive, so progress passes 0.4 while the
    // transfer is still underway when cancel comes.
    server.replyWith(TestHttpServer::Reply::cutShort(archive, archive.size() / 2, true));
    const QUrl source = server.url("/model.tar.bz2");
    const QString folder = data.filePath("models/sherpa-onnx-whisper-base");
    // The factory builds a new ModelDownload for each download() and hands it the controller's
    // progress handler.
    ModelDownloadDialogController controller(source, folder, [&](ModelDownload::ProgressHandler onProgress) {
        return std::make_shared<ModelDownload>(source, folder, std::move(onProgress));
    });
    QSignalSpy stages(&controller, &ModelDownloadDialogController::stageChanged);
    QSignalSpy finished(&controller, &ModelDownloadDialogController::finished);
    EXPECT_EQ(controller.stage(), Stage::Offer);

    controller.download();
    EXPECT_EQ(controller.stage(), Stage::Downloading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.fraction() > 0.4; }, 5000))
        << controller.progressText().toStdString();
    // The total is shown in MB with one decimal, from archive.size() / 1e6: 1,234,567 bytes reads
    // "of 1.2 MB".
    EXPECT_THAT(controller.progressText().toStdString(),
                HasSubstr(QStringLiteral("of %1 MB").arg(archive.size() / 1e6, 0, 'f', 1).toStdString()));

    controller.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.stage() == Stage::Offer; }, 5000));
    // Exactly two changes: Offer to Downloading, then back to Offer.
    EXPECT_EQ(stages.count(), 2);
    EXPECT_EQ(finished.count(), 0) << "cancelling the transfer does not close the dialog";

    controller.decline();
    ASSERT_EQ(finished.count(), 1);
    // The first argument of finished is false, meaning no model was installed.
    EXPECT_FALSE(finished[0][0].toBool());
}
