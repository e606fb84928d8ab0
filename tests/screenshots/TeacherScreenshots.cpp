// Renders teacher mode's screens into PNG files: the real views and
// controllers over a lesson store and speech devices in memory.
//
//   orvalo-teacher-screenshots OUT_DIR
//
// Run it under Xvfb with Mesa, QSG_RENDER_LOOP=basic and
// QT_QUICK_CONTROLS_STYLE=Material for a faithful picture.

#include "LessonEditor/LessonEditorWidgetController.h"
#include "SaveShot.h"
#include "LessonEditor/LessonSelectorWidgetController.h"
#include "LessonModel/JsonText.h"
#include "support/SpeechFakes.h"
#include "support/TeacherFakes.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include <cstdio>

using namespace orvalo;
using namespace orvalo::test;

namespace {

LessonPtr lessonFromJson(const char* json) { return Lesson::fromJson(parseJsonText(json)); }

bool shoot(QObject* controller, const char* view, const QString& path, QSize size = {1280, 720}) {
    QQuickView window;
    window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window.setInitialProperties({{"controller", QVariant::fromValue(controller)}});
    window.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/%1.qml").arg(QLatin1String(view))));
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(size);
    window.show();
    return QTest::qWaitForWindowExposed(&window) && saveShot(window, path);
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
    auto dialogs = std::make_shared<FakeTeacherDialogs>();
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
    QTest::qWait(50);
    bool ok = shoot(&selector, "LessonSelectorWidget", folder.filePath("teacher-lesson-selector.png"));

    FakeSpeechServices speech;
    speech.synthesizer->languageNames = {"es-ES"};
    const LessonPtr edited = lessonFromJson(R"json({"id": "c", "version": 2, "title": "De viaje en tren",
        "description": "", "learningLang": "es", "knownLang": "en", "questions": [
        {"ask": {"learningLang": "¿Adónde vas?", "knownLang": "Where are you going?"}, "answers": [
            {"learningLang": ["a Madrid", "voy a Madrid"], "knownLang": "to Madrid"},
            {"learningLang": ["voy a Madrid en tren"], "knownLang": "I'm going to Madrid by train"},
            {"learningLang": ["a Sevilla", ""], "knownLang": "to Seville"}]},
        {"ask": {"learningLang": "¿Cuándo sale el tren?", "knownLang": "When does the train leave?"}, "answers": [
            {"learningLang": ["a las ocho"], "knownLang": "at eight"}]}]})json");
    LessonEditorWidgetController editor(edited, {service, dialogs, speech.services(), [] {}});
    QTest::qWait(50);
    ok = shoot(&editor, "LessonEditorWidget", folder.filePath("teacher-lesson-editor.png")) && ok;

    auto* card = qobject_cast<QuestionEditorWidgetController*>(editor.questions().at(1));
    qobject_cast<AnswerEditorWidgetController*>(card->answers().at(0))->setHighlighted(true);
    ok = shoot(card, "QuestionEditorWidget", folder.filePath("teacher-question-card.png"), {900, 260}) && ok;
    return ok ? 0 : 1;
}
