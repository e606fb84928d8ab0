// Renders teacher mode's screens into PNG files: the real views and
// controllers over a lesson store, a generator and speech devices in memory.
//
//   orvalo-teacher-screenshots OUT_DIR
//
// Run it under Xvfb with Mesa, QSG_RENDER_LOOP=basic and
// QT_QUICK_CONTROLS_STYLE=Material for a faithful picture.

#include "LessonEditor/LessonEditorWidgetController.h"
#include "LessonEditor/LessonGeneratorStatusWidgetController.h"
#include "LessonEditor/LessonGeneratorWidgetController.h"
#include "SaveShot.h"
#include "LessonEditor/LessonSelectorWidgetController.h"
#include "LessonModel/JsonText.h"
#include "support/GeneratorFakes.h"
#include "support/RunTask.h"
#include "support/SpeechFakes.h"
#include "support/TeacherFakes.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace orvalo;
using namespace orvalo::test;

namespace {

LessonPtr lessonFromJson(const char* json) { return Lesson::fromJson(parseJsonText(json)); }

// Builds a fresh window for each picture and destroys it on return, so every shot starts from a
// newly loaded view. The controller goes in as the "controller" initial property before setSource,
// because initial properties only reach objects created by a later setSource. Without a size
// argument the shot is 1280x720.
bool shoot(QObject* controller, const char* view, const QString& path, QSize size = {1280, 720}) {
    QQuickView window;
    window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window.setInitialProperties({{"controller", QVariant::fromValue(controller)}});
    window.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/%1.qml").arg(QLatin1String(view))));
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(size);
    window.show();
    // Only controllers that are ScreenControllers are shown with the root item and given 50 ms to
    // load. Any other controller is rendered as it was constructed.
    if (auto* screen = qobject_cast<ScreenController*>(controller)) {
        screen->show(window.rootObject());
        QTest::qWait(50); // what it loads when shown
    }
    // Saving is skipped when the window is never exposed, thanks to the short-circuit. Either
    // failure returns false.
    return QTest::qWaitForWindowExposed(&window) && saveShot(window, path);
}

// A drawn market stall, standing for the author's photo.
QString drawMarketPicture(const QTemporaryDir& folder) {
    // Draws a 960x640 picture from filled rectangles, circles and a centred word. It stands in as
    // the file the picker hands to the generator form.
    QImage picture(960, 640, QImage::Format_RGB32);
    picture.fill(QColor("#BFE3F2"));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(0, 430, 960, 210, QColor("#C8A165"));
    painter.fillRect(120, 180, 720, 60, QColor("#D7263D"));
    // Six white squares, each 60 wide, at x = 120, 240, …, 720. They lie across the band running
    // from x = 120 to 840, leaving equal gaps of the band's colour between them.
    for (int stripe = 0; stripe < 6; ++stripe)
        painter.fillRect(120 + stripe * 120, 180, 60, 60, Qt::white);
    painter.fillRect(150, 240, 20, 200, QColor("#6B4226"));
    painter.fillRect(790, 240, 20, 200, QColor("#6B4226"));
    const QColor fruit[] = {QColor("#E94F37"), QColor("#F6AE2D"), QColor("#86BA90"), QColor("#E94F37")};
    // Twelve circles of radius 26 centred at x = 220, 268, …, 748. The odd ones sit 22 pixels
    // higher (y 378 against 400), and colours cycle through the four-entry array by i % 4.
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(fruit[i % 4]);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(220 + i * 48, 400 - (i % 2) * 22), 26, 26);
    }
    painter.setPen(QColor("#1B1B1B"));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 44, QFont::Bold));
    painter.drawText(QRect(0, 60, 960, 90), Qt::AlignCenter, QStringLiteral("MERCADO"));
    // Painting is ended before the image is saved.
    painter.end();
    // The file lives in the caller's temporary directory, so its path is only usable while that
    // QTemporaryDir exists.
    const QString path = folder.filePath(QStringLiteral("mercado.png"));
    picture.save(path);
    return path;
}

// Builds a status as the generator would report it. updatedAt is converted to UTC and written as
// ISO text with milliseconds. Only the "Failed" state gets an error message.
std::shared_ptr<GenerateLessonStatus> generationStatus(const std::string& state, const QDateTime& updatedAt) {
    auto status = std::make_shared<GenerateLessonStatus>();
    status->status = state;
    status->statusUpdatedAt = updatedAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
    status->learningLang = "es";
    status->knownLang = "en";
    status->topic = "At the market: buying fruit and vegetables";
    status->remainingGenerateActions = 7;
    status->canCreateLesson = true;
    if (state == "Failed")
        status->errorMessage = "Lesson generation failed: the lesson generator did not answer in time. Please try "
                               "again later.";
    return status;
}

// Renders the status screen over one fetched status and, when given, why the job's picture was not sent.
bool shootStatus(std::shared_ptr<GenerateLessonStatus> status, const QString& path,
                 const QString& pictureFailure = {}) {
    // The fake generator holds exactly one queued status reply for the screen to read.
    auto generator = std::make_shared<FakeGeneratorRepo>();
    generator->statusReplies.emplace_back(std::move(status));
    auto pictureUploads = std::make_shared<PictureUploadReport>();
    // With a failure text, one upload is begun in the report and then failed with that text. An
    // empty text leaves the report without uploads.
    if (!pictureFailure.isEmpty())
        pictureUploads->fail(pictureUploads->begin(), pictureFailure);
    // The sleep hook waits an hour, so nothing the screen schedules through it completes before
    // the shot. The second group of callbacks all do nothing.
    LessonGeneratorStatusWidgetController screen(
        {generator, std::make_shared<FakeScreenDialogs>(), std::make_shared<SystemClock>(),
         [](std::chrono::milliseconds) { return QCoro::sleepFor(std::chrono::hours(1)); }, pictureUploads},
        {[](LessonPtr) {}, []() -> QCoro::Task<> { co_return; }, [] {}});
    return shoot(&screen, "LessonGeneratorStatusWidget", path);
}

bool shootGenerator(const QDir& folder) {
    // The directory and the drawn picture are removed when this function returns, after the form's
    // shot has been taken.
    const QTemporaryDir pictures;
    auto picker = std::make_shared<FakePicturePicker>();
    // The fake picker answers the next pick with the drawn file's path.
    picker->answers.push_back(drawMarketPicture(pictures));
    LessonGeneratorWidgetController form("es", "en",
                                         {std::make_shared<FakeGeneratorRepo>(), std::make_shared<FakeUploader>(),
                                          picker, std::make_shared<FakeScreenDialogs>(),
                                          [](std::chrono::milliseconds) { return QCoro::sleepFor(std::chrono::hours(1)); },
                                          std::make_shared<PictureUploadReport>()});
    // runTask runs the form's image selection task to its end, so the picked picture is in the
    // form before its shot.
    runTask(form._selectImage());
    form.setVocabulary(QStringLiteral("apples, oranges, a kilo of, how much is it"));
    form.setGrammar(QStringLiteral("quisiera + noun, numbers up to 100"));
    form.slideNumQuestions(6);
    // The form is shot at 1280x1000 rather than the default 1280x720.
    bool ok = shoot(&form, "LessonGeneratorWidget", folder.filePath("generator-form.png"), {1280, 1000});

    // One time base is used for all statuses: updates 75 s and 12 s old, then current ones.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Each shoot call is on the left of && ok. Every shot is therefore attempted even after an
    // earlier one failed, while ok still records any failure.
    ok = shootStatus(generationStatus("Processing", now.addSecs(-75)), folder.filePath("generator-running.png")) && ok;
    ok = shootStatus(generationStatus("Processing", now.addSecs(-12)), folder.filePath("generator-picture-not-sent.png"),
                     QStringLiteral("The upload address answered 403: This upload address is unknown, already used "
                                    "or expired.")) &&
         ok;
    ok = shootStatus(generationStatus("Completed", now), folder.filePath("generator-completed.png")) && ok;
    ok = shootStatus(generationStatus("Failed", now), folder.filePath("generator-failed.png")) && ok;
    // A "None" status with generation unavailable and 10 remaining actions.
    auto unavailable = generationStatus("None", now);
    unavailable->generationAvailable = false;
    unavailable->remainingGenerateActions = 10;
    return shootStatus(unavailable, folder.filePath("generator-unavailable.png")) && ok;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());

    auto service = std::make_shared<FakeLessonService>();
    auto dialogs = std::make_shared<FakeScreenDialogs>();
    // Three lessons for the selector, the third with a null id and version.
    const char* stored[] = {
        R"json({"id": "a", "version": 3, "title": "En la cocina", "description": "In the kitchen: cooking and tasting",
            "learningLang": "es", "knownLang": "en", "questions": []})json",
        R"json({"id": "b", "version": 1, "title": "De viaje", "description": "Travelling by train and bus",
            "learningLang": "es", "knownLang": "en", "questions": []})json",
        R"json({"id": null, "version": null, "title": "Saludos", "description": "Greetings (shipped with the app)",
            "learningLang": "es", "knownLang": "en", "questions": []})json",
    };
    for (const char* json : stored)
        service->stored.push_back(lessonFromJson(json));
    LessonSelectorWidgetController selector("es", "en", service, dialogs, {});
    bool ok = shoot(&selector, "LessonSelectorWidget", folder.filePath("teacher-lesson-selector.png"));

    // The fake synthesizer reports a single language name, es-ES.
    FakeSpeechServices speech;
    speech.synthesizer->languageNames = {"es-ES"};
    // The lesson includes an empty description and an empty string among the third answer's
    // phrasings.
    const LessonPtr edited = lessonFromJson(R"json({"id": "c", "version": 2, "title": "De viaje en tren",
        "description": "", "learningLang": "es", "knownLang": "en", "questions": [
        {"ask": {"learningLang": "¿Adónde vas?", "knownLang": "Where are you going?"}, "answers": [
            {"learningLang": ["a Madrid", "voy a Madrid"], "knownLang": "to Madrid"},
            {"learningLang": ["voy a Madrid en tren"], "knownLang": "I'm going to Madrid by train"},
            {"learningLang": ["a Sevilla", ""], "knownLang": "to Seville"}]},
        {"ask": {"learningLang": "¿Cuándo sale el tren?", "knownLang": "When does the train leave?"}, "answers": [
            {"learningLang": ["a las ocho"], "knownLang": "at eight"}]}]})json");
    LessonEditorWidgetController editor(edited, {service, dialogs, speech.services(), {}});
    // The findings as they show once "Save" was pressed.
    editor.check()->showAll();
    ok = shoot(&editor, "LessonEditorWidget", folder.filePath("teacher-lesson-editor.png")) && ok;

    // Takes the second question card, highlights its first answer and shoots that card alone at
    // 900x330.
    auto* card = qobject_cast<QuestionEditorWidgetController*>(editor.cards()->questions().at(1));
    qobject_cast<AnswerEditorWidgetController*>(card->answers().at(0))->setHighlighted(true);
    ok = shoot(card, "QuestionEditorWidget", folder.filePath("teacher-question-card.png"), {900, 330}) && ok;
    ok = shootGenerator(folder) && ok;
    // Exits with 0 only when every picture was saved.
    return ok ? 0 : 1;
}
