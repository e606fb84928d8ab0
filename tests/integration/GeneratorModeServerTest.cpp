/*
 * Drives the lesson generator's two controllers, the status screen and the form it opens, against
 * a real orvalo-server, wired as the app wires them but with fakes for dialogs and the picture
 * picker. ServerWithTeacher starts the server, optionally pointing it at a local chat-completion
 * server, and signs in an author. GeneratorScreens builds the status controller, whose generate
 * action opens a form and waits until that form closes. Tests call controller methods and then
 * poll with eventually, because the work runs in coroutines and queued signals. They cover a
 * successful generation followed by editing, a picture the server refuses, a zero quota, and a
 * server with no model.
 */
#include "Async/ChangeNotifier.h"
#include "LessonEditor/LessonGeneratorStatusWidgetController.h"
#include "LessonEditor/LessonGeneratorWidgetController.h"
#include "crudl/HttpFileUploader.h"
#include "crudl/LessonGeneratorRestRepo.h"
#include "ServerProcess.h"
#include "support/GeneratorFakes.h"
#include "support/StandInLessonModel.h"
#include "support/TeacherFakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// Checks up to 1000 times with 10 ms sleeps (about 10 s) and returns one final check, so a
// condition met during the last sleep still counts.
bool eventually(const std::function<bool()>& condition) {
    for (int step = 0; step < 1000 && !condition(); ++step)
        runTask(QCoro::sleepFor(10ms));
    return condition();
}

/// The generator's two screens for es/en against the real server, wired as the
/// app wires them; the status screen's 20 s wait is cut to 50 ms.
struct GeneratorScreens {
    QNetworkAccessManager& network;
    std::shared_ptr<RestClient> client;
    std::shared_ptr<FakeScreenDialogs> dialogs = std::make_shared<FakeScreenDialogs>();
    std::shared_ptr<FakePicturePicker> picker = std::make_shared<FakePicturePicker>();
    std::shared_ptr<PictureUploadReport> pictureUploads = std::make_shared<PictureUploadReport>();
    // Every wait the status screen asked for, kept so a test can check that each was 20 s.
    std::vector<std::chrono::milliseconds> statusWaits;
    /// Where the navigator would show the screens; the dialogs open over it.
    QQuickItem view;
    std::unique_ptr<LessonGeneratorStatusWidgetController> status;
    std::unique_ptr<LessonGeneratorWidgetController> form;
    // Notified when the form closes; the generate action awaits it.
    ChangeNotifier formClosed;
    LessonPtr editedLesson;
    bool upgradeOpened = false;

    GeneratorScreens(QNetworkAccessManager& network, std::shared_ptr<RestClient> restClient)
        : network(network), client(std::move(restClient)) {
        // Records the requested wait but sleeps only 50 ms, so polling the job does not slow the
        // test.
        Sleep shortWait = [this](std::chrono::milliseconds asked) {
            statusWaits.push_back(asked);
            return QCoro::sleepFor(50ms);
        };
        // The first action keeps the lesson that editLesson hands over. The second opens the form
        // and resumes only once the form is gone. The third records that the upgrade was offered.
        LessonGeneratorStatusWidgetController::Actions actions{
            [this](LessonPtr lesson) { editedLesson = std::move(lesson); },
            [this]() -> QCoro::Task<> {
                form = openForm();
                // Re-checked on each notify; the form is reset just before notify, so the wait
                // ends on the close notification.
                std::function<bool()> closed = [this] { return !form; };
                co_await formClosed.waitUntil(std::move(closed));
            },
            [this] { upgradeOpened = true; }};
        status = std::make_unique<LessonGeneratorStatusWidgetController>(
            LessonGeneratorStatusWidgetController::Services{std::make_shared<LessonGeneratorRestRepo>(client), dialogs,
                                                            std::make_shared<SystemTime>(), shortWait, pictureUploads},
            std::move(actions));
        status->show(&view);
    }

    // The form shares pictureUploads with the status screen, so an upload failure seen by the form
    // can reach the status screen's picture line, as the refused-picture test expects.
    std::unique_ptr<LessonGeneratorWidgetController> openForm() {
        LessonGeneratorWidgetController::Services services{std::make_shared<LessonGeneratorRestRepo>(client),
                                                           std::make_shared<HttpFileUploader>(network), picker,
                                                           dialogs, eventLoopSleep(), pictureUploads};
        auto made = std::make_unique<LessonGeneratorWidgetController>("es", "en", std::move(services));
        // The app's screen stack destroys the form later, not inside its own call.
        QObject::connect(made.get(), &ScreenController::closeRequested, &formClosed, [this] {
            form.reset();
            formClosed.notify();
        }, Qt::QueuedConnection);
        made->show(&view);
        return made;
    }
    // Loaded means not fetching and holding a status, so the quota and status lines are
    // meaningful.
    bool loaded() const { return !status->loading() && status->hasStatus(); }
};

struct ServerWithTeacher {
    QNetworkAccessManager network;
    TestHttpServer chatModel;
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<SignedInClient> teacher;

    // ORVALO_LLM_URL is removed first so an inherited value cannot give the no-model case a model.
    explicit ServerWithTeacher(bool withModel) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("ORVALO_LLM_URL");
        if (withModel) {
            serveStandInLessons(chatModel);
            environment.insert("ORVALO_LLM_URL", chatModel.url("/v1").toString());
            environment.insert("ORVALO_LLM_MODEL", "test-model");
        }
        server = std::make_unique<RunningServer>(environment);
        EXPECT_TRUE(server->waitUntilHealthy(network)) << server->output().toStdString();
        teacher = std::make_unique<SignedInClient>(*server, network, "author@example.com");
    }
};

} // namespace

// The author adds a picture, generates, watches the job run and end, and opens the lesson.
TEST(GeneratorAgainstServer, GeneratesALessonFromAPictureAndOpensItForEditing) {
    ServerWithTeacher backend(true);
    GeneratorScreens screens(backend.network, backend.teacher->client);
    // The first fetch must finish before the quota of 10 can be read.
    ASSERT_TRUE(eventually([&] { return screens.loaded(); }));
    EXPECT_EQ(screens.status->quotaLine(), "Remaining lesson generate actions quota: 10");
    ASSERT_TRUE(screens.status->canGenerate());

    screens.status->generateNewLesson();
    ASSERT_TRUE(eventually([&] { return screens.form != nullptr; }));
    screens.picker->answers.push_back(QString(ORVALO_SOURCE_DIR) + "/tests/fixtures/images/picture.png");
    // The picker's answer is queued before _selectImage runs, so the form picks that picture.
    runTask(screens.form->_selectImage());
    screens.form->slideNumQuestions(3);
    screens.form->slideNumAnswers(1);
    screens.form->generate();

    // Generating closes the form, and the last dialog reports that generation is in progress.
    ASSERT_TRUE(eventually([&] { return screens.form == nullptr; })) << backend.server->output().toStdString();
    EXPECT_EQ(screens.dialogs->shown.back(),
              "error Lesson generation in progress: Lesson generation in progress. It may take a few minutes to complete.");
    // The status screen keeps polling until the job completes; the quota then reads 9.
    ASSERT_TRUE(eventually([&] { return screens.loaded() && screens.status->completed(); }))
        << screens.status->statusLine().toStdString() << backend.server->output().toStdString();
    EXPECT_EQ(screens.status->quotaLine(), "Remaining lesson generate actions quota: 9");
    for (const auto wait : screens.statusWaits)
        EXPECT_EQ(wait, 20s);

    screens.status->editLesson();
    // Gives queued event-loop work a moment so editedLesson is set before it is checked.
    QTest::qWait(5);
    ASSERT_TRUE(screens.editedLesson);
    EXPECT_EQ(screens.editedLesson->title, "En el mercado") << "the picture reached the model";
    EXPECT_TRUE(screens.editedLesson->id.has_value()) << "the editor gets the stored lesson";
}

// The form checks only a picture's first bytes; the server refuses what is not a whole picture.
TEST(GeneratorAgainstServer, APictureTheServerRefusesIsSaidOnTheStatusScreen) {
    ServerWithTeacher backend(true);
    GeneratorScreens screens(backend.network, backend.teacher->client);
    ASSERT_TRUE(eventually([&] { return screens.loaded(); }));
    QTemporaryDir folder;
    const QString picture = folder.filePath("broken.png");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Eight header bytes followed by 100 filler bytes pass the form's first-bytes check but not
    // the server's, which answers 415.
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x'));
    file.close();

    screens.status->generateNewLesson();
    ASSERT_TRUE(eventually([&] { return screens.form != nullptr; }));
    screens.picker->answers.push_back(picture);
    runTask(screens.form->_selectImage());
    screens.form->generate();
    ASSERT_TRUE(eventually([&] { return screens.form == nullptr; })) << backend.server->output().toStdString();
    ASSERT_TRUE(eventually([&] { return !screens.status->pictureLine().isEmpty(); }));
    EXPECT_EQ(screens.status->pictureLine(),
              "The picture could not be sent, so this job cannot use it. Reason: The upload address answered 415: Only "
              "PNG or JPEG pictures up to 4000000 bytes are accepted.");
}

TEST(GeneratorAgainstServer, WithoutGenerationsLeftTheAuthorIsOfferedTheUpgrade) {
    ServerWithTeacher backend(true);
    // Uses the server's own user command to set generations to 0 before the screens load, so the
    // first fetch already shows the empty quota.
    const QByteArray changed =
        backend.server->runCommand({"user", "set-quota", "author@example.com", "--lessons", "20", "--generations", "0"});
    ASSERT_TRUE(changed.contains("generations=0")) << changed.toStdString();
    GeneratorScreens screens(backend.network, backend.teacher->client);
    ASSERT_TRUE(eventually([&] { return screens.loaded(); }));
    EXPECT_EQ(screens.status->quotaLine(), "Remaining lesson generate actions quota: 0");
    EXPECT_FALSE(screens.status->canGenerate());
    screens.status->upgradeAccount();
    EXPECT_TRUE(screens.upgradeOpened);
}

TEST(GeneratorAgainstServer, AServerWithoutAModelSaysWhyTheJobFailed) {
    // With no model configured, the job is expected to fail with a reason rather than hang.
    ServerWithTeacher backend(false);
    GeneratorScreens screens(backend.network, backend.teacher->client);
    ASSERT_TRUE(eventually([&] { return screens.loaded(); }));
    screens.status->generateNewLesson();
    ASSERT_TRUE(eventually([&] { return screens.form != nullptr; }));
    screens.form->setTopic("Shopping for fruit");
    screens.form->generate();
    ASSERT_TRUE(eventually([&] { return screens.form == nullptr; }));
    // Until the fetch after the form's closing answers, the screen still shows the status before the job.
    ASSERT_TRUE(eventually([&] {
        // Excluding "None" makes the check wait for the fetch that follows the form, not the
        // status loaded before the job.
        return screens.loaded() && !screens.status->processing() &&
               screens.status->statusLine() != "Generating lesson status: None";
    }));
    EXPECT_EQ(screens.status->statusLine(), "Generating lesson status: Failed");
    // Two detail lines are expected, and the second gives the server's reason.
    ASSERT_EQ(screens.status->detailLines().size(), 2);
    EXPECT_EQ(screens.status->detailLines()[1], "Reason: Lesson generation is not configured on this server.");
}
