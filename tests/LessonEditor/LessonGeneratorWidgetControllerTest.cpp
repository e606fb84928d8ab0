/*
 * Drives the lesson-generator form controller through fakes for the generator service, uploader,
 * picture picker, dialogs and sleep, and checks what each step records. A submit runs validation,
 * a confirmation dialog, a prepare call that returns a job id and upload addresses, the uploads, a
 * one-second wait, then the start call, an in-progress dialog and a close request. The Form
 * fixture owns every fake and hands the controller shared pointers, so tests can change replies
 * between steps and read calls, dialogs and the upload report afterwards. ManualSleep holds each
 * wait until endAll, so tests can look at the state between prepare and start.
 */
#include "LessonEditor/GeneratorPicture.h"
#include "LessonEditor/LessonGeneratorWidgetController.h"
#include "crudl/RestErrors.h"
#include "support/GeneratorFakes.h"
#include "support/RunTask.h"
#include "support/TeacherFakes.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

// Dialogs are recorded as kind, title, a colon and text; these two are the confirmation asked
// before anything is sent and the notice shown once the job has started.
const std::string kConfirm = "confirm Are you sure you want to start generating?: Are you sure you want to start "
                             "generating? It may take several minutes to generate a lesson, please be patient.";
const std::string kInProgress = "error Lesson generation in progress: Lesson generation in progress. It may take a "
                                "few minutes to complete.";

/// A form for es/en over fakes; pictures are files made in a folder of its own.
struct Form {
    // Records each requested wait and keeps it pending until endAll, so a submit stops short of
    // the start call.
    ManualSleep sleep;
    std::shared_ptr<FakeGeneratorRepo> generator = std::make_shared<FakeGeneratorRepo>();
    std::shared_ptr<FakeUploader> uploader = std::make_shared<FakeUploader>();
    std::shared_ptr<FakePicturePicker> picker = std::make_shared<FakePicturePicker>();
    std::shared_ptr<FakeScreenDialogs> dialogs = std::make_shared<FakeScreenDialogs>();
    // Shared with the controller and also held here, so upload outcomes can be read even after the
    // controller is destroyed.
    std::shared_ptr<PictureUploadReport> pictureUploads = std::make_shared<PictureUploadReport>();
    QTemporaryDir folder;
    // Counts closeRequested signals; a successful start is expected to add exactly one.
    int closings = 0;
    /// Where the navigator would show the form; the dialogs open over it.
    QQuickItem view;
    // Declared last so it is destroyed first, before the view and fakes it refers to; tests that
    // reset it early rely on the fakes outliving it.
    std::unique_ptr<LessonGeneratorWidgetController> controller = std::make_unique<LessonGeneratorWidgetController>(
        "es", "en",
        LessonGeneratorWidgetController::Services{generator, uploader, picker, dialogs, sleep.sleep(), pictureUploads});

    Form() {
        // Every prepare reply carries this id, which the start call and the request are expected
        // to echo.
        generator->prepareReply->generateId = "job-1";
        QObject::connect(controller.get(), &ScreenController::closeRequested, [this] { ++closings; });
        // The controller is shown before any test step runs, as the navigator would do.
        controller->show(&view);
    }

    /// A file of `size` bytes starting with `head`.
    QString file(const QString& name, qint64 size, QByteArray head = "\x89PNG\r\n\x1a\n") {
        const QString path = folder.filePath(name);
        QFile made(path);
        made.open(QIODevice::WriteOnly);
        // left(size) keeps only as much of the head as fits, and resize pads the rest with zero
        // bytes, so a 64-byte picture is the 8-byte default head plus 56 zeros.
        made.write(head.left(size));
        made.resize(size);
        return path;
    }
    // A nullopt answer is a cancelled picker, as the cancelling test shows; runTask lets the
    // selection coroutine finish before the test goes on.
    void pick(std::optional<QString> path) {
        picker->answers.push_back(std::move(path));
        runTask(controller->_selectImage());
    }
    /// Submits and lets everything but the waits run.
    void submit() {
        controller->generate();
        settle();
    }
    // Five milliseconds of event processing lets queued coroutine steps run, while waits held by
    // ManualSleep stay pending.
    static void settle() { QTest::qWait(5); }
};

} // namespace

// The request starts with an empty job id and empty text fields, the form's language pair, and
// five questions with three answers.
TEST(LessonGeneratorWidgetController, StartsWithThePairAndTheDefaultCounts) {
    Form form;
    const GenerateLessonRequest& request = form.controller->request();
    EXPECT_EQ(request.toJson().dump(),
              R"({"generateId":"","learningLang":"es","knownLang":"en","grammar":"","vocabulary":"","idioms":"",)"
              R"("topic":"","numQuestions":5,"numAnswers":3})");
}

TEST(LessonGeneratorWidgetController, FieldsAndSlidersWriteTheRequest) {
    Form form;
    QSignalSpy questions(form.controller.get(), &LessonGeneratorWidgetController::numQuestionsChanged);
    form.controller->setTopic("Food");
    form.controller->setVocabulary("eating hamburger");
    form.controller->setGrammar("past tense");
    form.controller->setIdioms("Piece of cake");
    // Slider values round to the nearest whole number: 7.6 and 7.9 both give 8 and 1.2 gives 1, so
    // the second move to 8 emits no numQuestionsChanged.
    form.controller->slideNumQuestions(7.6);
    form.controller->slideNumAnswers(1.2);
    form.controller->slideNumQuestions(7.9);
    const GenerateLessonRequest& request = form.controller->request();
    EXPECT_EQ(request.topic, "Food");
    EXPECT_EQ(request.vocabulary, "eating hamburger");
    EXPECT_EQ(request.grammar, "past tense");
    EXPECT_EQ(request.idioms, "Piece of cake");
    EXPECT_EQ(request.numQuestions, 8);
    EXPECT_EQ(request.numAnswers, 1);
    EXPECT_EQ(questions.count(), 1) << "a move that rounds to the same number changes nothing";
}

TEST(LessonGeneratorWidgetController, RefusesAnIncompleteFormBeforeAskingAnything) {
    struct Case {
        const char* name;
        QString topic;
        qint64 pictureBytes; // 0: no picture
        QByteArray pictureHead;
        std::string errorLines; // empty: the form is accepted and confirmation is asked
    };
    // Heads for the two accepted picture kinds; the not-a-picture case writes plain text instead.
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    // The topic needs at least five UTF-16 units: "Café!" is five units though six UTF-8 bytes.
    // The size limit is 4,000,000 bytes, and the reported size is bytes divided by 1024 twice, so
    // 4,000,001 shows 3.8146982192993164 and 5,242,880 shows 5.0. Several problems are listed one
    // per line, topic first, then picture.
    const std::vector<Case> cases{
        {"four characters", "Food", 0, png, "topic is missing or too short\n"},
        {"five characters", "Foods", 0, png, ""},
        {"five UTF-16 units", QString::fromUtf8("Café!"), 0, png, ""},
        {"picture at the limit", "Foods", 4'000'000, png, ""},
        {"JPEG picture", "Foods", 1000, jpeg, ""},
        {"one byte over", "Foods", 4'000'001, png, "image size must be below 4MB (is 3.8146982192993164)\n"},
        {"whole mebibytes", "Foods", 5 * 1024 * 1024, png, "image size must be below 4MB (is 5.0)\n"},
        {"not a picture", "Foods", 100, "hello", "image must be a PNG or JPEG picture\n"},
        {"both at once", "", 4'000'001, png,
         "topic is missing or too short\nimage size must be below 4MB (is 3.8146982192993164)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        // With pictureBytes at 0 nothing is picked, so the picture checks see no file.
        if (c.pictureBytes > 0)
            form.pick(form.file(QStringLiteral("picture.png"), c.pictureBytes, c.pictureHead));
        form.controller->setTopic(c.topic);
        // Any confirmation is declined, so each case ends after its first dialog.
        form.dialogs->defaultAnswer = false;
        form.submit();
        const std::string expected = c.errorLines.empty()
                                         ? kConfirm
                                         : "error Form is incomplete.: Please fix following errors:\n" + c.errorLines;
        // Exactly one dialog: either the error listing or the confirmation, never both.
        EXPECT_EQ(form.dialogs->shown, std::vector<std::string>{expected});
        EXPECT_TRUE(form.generator->calls.empty()) << "nothing is sent before confirmation";
    }
}

TEST(LessonGeneratorWidgetController, PickingAPictureFillsAnEmptyTopicAndCancellingClearsThePicture) {
    Form form;
    const QString picture = form.file(QStringLiteral("market.jpg"), 500, "\xFF\xD8\xFF");
    QSignalSpy pictureChanged(form.controller.get(), &LessonGeneratorWidgetController::pictureChanged);

    form.pick(picture);
    // An empty topic takes kPictureTopic when a picture is chosen, and that text is long enough to
    // pass validation.
    EXPECT_EQ(form.controller->topic(), LessonGeneratorWidgetController::kPictureTopic);
    EXPECT_EQ(form.controller->pictureUrl(), QUrl::fromLocalFile(picture));
    EXPECT_TRUE(form.controller->pictureProblems().isEmpty());
    EXPECT_TRUE(form.controller->formErrors().isEmpty()) << "the filled-in topic passes the length check";

    form.controller->setTopic("Markets");
    form.pick(picture);
    EXPECT_EQ(form.controller->topic(), "Markets") << "a typed topic stays";

    form.pick(std::nullopt);
    EXPECT_TRUE(form.controller->pictureUrl().isEmpty()) << "cancelling clears the earlier choice";
    // Three changes: the first pick, the re-pick of the same file, and the cancel.
    EXPECT_EQ(pictureChanged.count(), 3);

    // A picker that throws leaves the picture, the signal count and the dialogs as they were.
    form.picker->failure = "no portal";
    form.pick(picture);
    EXPECT_TRUE(form.controller->pictureUrl().isEmpty()) << "a failing picker changes nothing";
    EXPECT_EQ(pictureChanged.count(), 3);
    EXPECT_TRUE(form.dialogs->shown.empty()) << "and shows nothing";
}

TEST(LessonGeneratorWidgetController, PreparesUploadsWaitsOneSecondThenStartsAndCloses) {
    Form form;
    // 1234 bytes with the default head; the uppercase extension still maps to image/png.
    const QString picture = form.file(QStringLiteral("market.PNG"), 1234);
    form.pick(picture);
    form.controller->setTopic("At the market");
    form.generator->prepareReply->uploadUrls = {"http://127.0.0.1:9/upload?token=t1"};

    form.submit();
    // The prepare call lists the chosen file names, and each upload line is address, content type
    // and byte count.
    EXPECT_EQ(form.generator->calls, std::vector<std::string>{"prepare [market.PNG]"});
    EXPECT_EQ(form.uploader->uploads, std::vector<std::string>{"http://127.0.0.1:9/upload?token=t1 image/png 1234"});
    // Start waits behind the one-second sleep, so at this point only prepare and upload have run.
    EXPECT_EQ(form.sleep.asked, std::vector<std::chrono::milliseconds>{1000ms});
    EXPECT_EQ(form.controller->request().generateId, "job-1") << "kept from the prepare step";

    // Releasing the wait lets start run with the kept job id, followed by the in-progress notice
    // and a single close request.
    form.sleep.endAll();
    Form::settle();
    EXPECT_EQ(form.generator->calls, (std::vector<std::string>{"prepare [market.PNG]", "start job-1 At the market"}));
    EXPECT_EQ(form.generator->started.at(0).learningLang, "es");
    EXPECT_EQ(form.dialogs->shown, (std::vector<std::string>{kConfirm, kInProgress}));
    EXPECT_EQ(form.closings, 1);
}

TEST(LessonGeneratorWidgetController, WithoutAPictureNothingIsUploaded) {
    Form form;
    form.controller->setTopic("School days");
    form.submit();
    form.sleep.endAll();
    Form::settle();
    // "prepare []" is an empty file list; with no addresses returned nothing is uploaded.
    EXPECT_EQ(form.generator->calls, (std::vector<std::string>{"prepare []", "start job-1 School days"}));
    EXPECT_TRUE(form.uploader->uploads.empty());
    EXPECT_EQ(form.closings, 1);
}

TEST(LessonGeneratorWidgetController, FailuresOfTheExchangeAreShownAndTheFormStaysWithItsEntries) {
    struct Case {
        const char* name;
        std::function<void(Form&)> arrange;
        std::string dialog;
        std::vector<std::string> calls;
    };
    // Each failure ends the exchange with an error dialog after the confirmation, no close, and
    // the typed topic left in place. A prepare reply that has an address but no picture to send
    // fails before any start call. A TypeError is shown under its own type name, the other
    // failures as "Exception:".
    const std::vector<Case> cases{
        {"more upload addresses than pictures",
         [](Form& f) { f.generator->prepareReply->uploadUrls = {"http://127.0.0.1:9/u"}; },
         "error Failed to Generate lesson: Exception: Can't upload files.", {"prepare []"}},
        {"prepare refused",
         [](Form& f) {
             f.generator->prepareFailure = std::make_exception_ptr(RestHttpStatusException(403, "No generations left."));
         },
         "error Failed to Generate lesson: " + describeFailure(RestHttpStatusException(403, "No generations left.")),
         {"prepare []"}},
        {"prepare reply of the wrong shape",
         [](Form& f) { f.generator->prepareFailure = std::make_exception_ptr(TypeError("generateId is not a string")); },
         "error Failed to Generate lesson: TypeError: generateId is not a string", {"prepare []"}},
        {"start refused",
         [](Form& f) { f.generator->startFailure = std::make_exception_ptr(RestNoConnectionException("offline")); },
         "error Failed to Generate lesson: Exception: offline", {"prepare []", "start job-1 Weather talk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        form.controller->setTopic("Weather talk");
        // Arranged after the topic is set, so each case changes only the fakes.
        c.arrange(form);
        form.submit();
        form.sleep.endAll();
        Form::settle();
        EXPECT_EQ(form.generator->calls, c.calls);
        EXPECT_EQ(form.dialogs->shown, (std::vector<std::string>{kConfirm, c.dialog}));
        EXPECT_EQ(form.closings, 0);
        EXPECT_EQ(form.controller->topic(), "Weather talk");
    }
}

TEST(LessonGeneratorWidgetController, AFailedUploadIsLoggedAndToldToTheStatusScreenWhileTheJobStarts) {
    struct Case {
        const char* name;
        FileUploader::Reply reply;
        std::string failure;
        std::string logLine;
        QString told; // empty: nothing went wrong
    };
    // The log line is matched as a prefix, so for 502 only the first three x's are checked. The
    // reported text drops an empty body, takes the message field out of a JSON body, and cuts a
    // long body to 160 characters followed by an ellipsis. A thrown uploader error is reported as
    // its bare text.
    const std::vector<Case> cases{
        {"accepted", {200, "{}"}, "", "Upload successful!", ""},
        {"refused", {403, "expired"}, "", "Upload failed: 403 - expired", "The upload address answered 403: expired"},
        {"refused without a body", {500, ""}, "", "Upload failed: 500 - ", "The upload address answered 500"},
        {"refused with a long page", {502, QByteArray(300, 'x')}, "", "Upload failed: 502 - xxx",
         "The upload address answered 502: " + QString(160, 'x') + QChar(0x2026)},
        {"refused by our backend", {415, R"({"message":"Only PNG or JPEG pictures up to 4000000 bytes are accepted."})"},
         "", "Upload failed: 415 - {\"message\"",
         "The upload address answered 415: Only PNG or JPEG pictures up to 4000000 bytes are accepted."},
        {"no answer", {}, "connection refused", "Error uploading file: Exception: connection refused",
         "connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        form.pick(form.file(QStringLiteral("p.png"), 64));
        form.generator->prepareReply->uploadUrls = {"http://127.0.0.1:9/u"};
        form.uploader->reply = c.reply;
        form.uploader->failure = c.failure;
        // Upload progress and result go to standard output, so it is captured around the whole
        // exchange.
        testing::internal::CaptureStdout();
        form.submit();
        form.sleep.endAll();
        Form::settle();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("Uploading " + form.folder.filePath("p.png").toStdString()), std::string::npos) << log;
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        EXPECT_EQ(form.pictureUploads->failure(), c.told);
        // The job is started with the picture topic even when the upload failed.
        EXPECT_EQ(form.generator->calls.back(), "start job-1 " + LessonGeneratorWidgetController::kPictureTopic.toStdString());
        EXPECT_EQ(form.dialogs->shown.back(), kInProgress) << "the form itself shows no upload failure";
    }
}

TEST(LessonGeneratorWidgetController, ANewRequestForgetsTheEarlierUploadFailure) {
    Form form;
    form.pick(form.file(QStringLiteral("p.png"), 64));
    form.generator->prepareReply->uploadUrls = {"http://127.0.0.1:9/u"};
    form.uploader->reply = {403, "expired"};
    form.submit();
    form.sleep.endAll();
    Form::settle();
    ASSERT_FALSE(form.pictureUploads->failure().isEmpty());

    // The spy is attached after the failure, so the single change it counts is the new request
    // clearing it.
    QSignalSpy changed(form.pictureUploads.get(), &PictureUploadReport::changed);
    form.pick(std::nullopt);
    form.generator->prepareReply->uploadUrls.clear();
    form.submit();
    // Checked before the one-second wait is released: the new request has already reset the report
    // while start is still waiting.
    EXPECT_TRUE(form.pictureUploads->failure().isEmpty()) << "the new job has no picture to miss";
    EXPECT_EQ(changed.count(), 1);
}

TEST(LessonGeneratorWidgetController, AnUploadThatFailsAfterTheFormHasGoneIsStillTold) {
    Form form;
    form.pick(form.file(QStringLiteral("p.png"), 64));
    form.generator->prepareReply->uploadUrls = {"http://127.0.0.1:9/u"};
    form.uploader->failure = "timed out";
    // The failure arrives 50 ms later, after the form has closed and been destroyed.
    form.uploader->delay = 50ms;
    form.submit();
    form.sleep.endAll();
    Form::settle();
    ASSERT_EQ(form.closings, 1);
    // The fixture also holds the report, so the late failure lands there with no controller left.
    form.controller.reset();
    EXPECT_TRUE(form.pictureUploads->failure().isEmpty()) << "still on its way";
    QSignalSpy changed(form.pictureUploads.get(), &PictureUploadReport::changed);
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(form.pictureUploads->failure(), "timed out");
}

TEST(PictureUploadReport, AFailureOfAnEarlierRequestDoesNotReachALaterOne) {
    PictureUploadReport report;
    // Each begin returns a new token; only a failure under the latest token is kept, so the first
    // request's late failure is dropped.
    const int first = report.begin();
    const int second = report.begin();
    report.fail(first, "late");
    EXPECT_TRUE(report.failure().isEmpty());
    report.fail(second, "refused");
    EXPECT_EQ(report.failure(), "refused");
}

TEST(LessonGeneratorWidgetController, CancellingTheConfirmationSendsNothing) {
    Form form;
    form.controller->setTopic("Holidays");
    // Declining the confirmation stops before prepare, leaving the call list empty.
    form.dialogs->answers = {false};
    form.submit();
    EXPECT_EQ(form.dialogs->shown, std::vector<std::string>{kConfirm});
    EXPECT_TRUE(form.generator->calls.empty());
}

TEST(LessonGeneratorWidgetController, AFormClosedDuringTheExchangeShowsNoFinalDialog) {
    Form form;
    form.controller->setTopic("Holidays");
    form.submit();
    // Destroyed while the one-second wait is pending; the prepared job is still started, but no
    // in-progress dialog or close request follows.
    form.controller.reset();
    form.sleep.endAll();
    Form::settle();
    EXPECT_EQ(form.generator->calls.back(), "start job-1 Holidays") << "the prepared job is still started";
    EXPECT_EQ(form.dialogs->shown, std::vector<std::string>{kConfirm});
    EXPECT_EQ(form.closings, 0);
}

// The extension is matched case-insensitively; an unknown extension, none at all, or a dot only in
// a directory name falls back to application/octet-stream.
TEST(GeneratorPicture, ContentTypeFollowsTheExtension) {
    const std::vector<std::pair<QString, QString>> cases{
        {"/p/a.jpg", "image/jpeg"},          {"/p/a.JPEG", "image/jpeg"}, {"/p/a.Png", "image/png"},
        {"/p/a.gif", "application/octet-stream"}, {"/p/noextension", "application/octet-stream"},
        {"/p/v1.2/file", "application/octet-stream"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(GeneratorPicture::mimeTypeOf(path), expected) << path.toStdString();
}

TEST(GeneratorPicture, AMissingFileSaysWhy) {
    // A path that cannot be opened yields a problem text with this prefix, followed by the reason.
    const QString problems = GeneratorPicture(QStringLiteral("/nonexistent/picture.png")).problems();
    EXPECT_TRUE(problems.startsWith(QStringLiteral("image cannot be read ("))) << problems.toStdString();
}
