/*
 * Builds the lesson selector and editor for QML tests over a lesson service and dialogs that
 * _forget renews for each controller, and lists what happened in calls(). The actions record the
 * screens they open in _opened, and recordingClose adds "closed" when a controller asks to close.
 * _speech is not renewed, so its synthesiser setup carries over between editors.
 */
#include "TeacherProbe.h"

#include "ClosingRecorder.h"

namespace orvalo::test {

void TeacherProbe::_forget() {
    _service = std::make_shared<FakeLessonService>();
    _dialogs = std::make_shared<FakeScreenDialogs>();
    _opened.clear();
}

LessonSelectorWidgetController* TeacherProbe::makeSelector(int lessonCount, bool canCreate) {
    _forget();
    _service->canCreate = canCreate;
    // Lessons are numbered from 1: a count of 3 gives id-1 to id-3 titled "Lesson 1" to "Lesson
    // 3"; a count of zero or less stores none.
    for (int i = 1; i <= lessonCount; ++i) {
        auto lesson = std::make_shared<Lesson>();
        lesson->id = "id-" + std::to_string(i);
        lesson->title = "Lesson " + std::to_string(i);
        lesson->description = "Description " + std::to_string(i);
        lesson->learningLang = "es";
        lesson->knownLang = "en";
        _service->stored.push_back(lesson);
    }
    LessonSelectorWidgetController::Actions actions{
        [this](LessonPtr lesson) -> QCoro::Task<> {
            _opened.append("editor " + QString::fromStdString(lesson->title));
            co_return;
        },
        [this]() -> QCoro::Task<> {
            _opened.append(QStringLiteral("generator"));
            co_return;
        },
        [this] { _opened.append(QStringLiteral("upgrade")); }};
    return recordingClose(new LessonSelectorWidgetController("es", "en", _service, _dialogs, std::move(actions), this),
                          _opened);
}

LessonEditorWidgetController* TeacherProbe::makeEditor() {
    _forget();
    // The synthesiser lists only es-ES, matching the lesson's learning language.
    _speech.synthesizer->languageNames = {"es-ES"};
    auto lesson = Lesson::fromJson(Json::parse(R"({"id": "id-1", "version": 1, "title": "Greetings",
        "description": "", "learningLang": "es", "knownLang": "en", "questions": [
        {"ask": {"learningLang": "¿Cómo estás?", "knownLang": "How are you?"}, "answers": [
            {"learningLang": ["bien", "muy bien"], "knownLang": "fine"},
            {"learningLang": ["mal"], "knownLang": "bad"}]}]})"));
    // The service holds what FakeLessonService::copy makes of the lesson, while the editor is
    // given the parsed object itself.
    _service->stored = {FakeLessonService::copy(*lesson)};
    return recordingClose(new LessonEditorWidgetController(
                              lesson, LessonEditorWidgetController::Services{_service, _dialogs, _speech.services(), {}}, this),
                          _opened);
}

// Grouped rather than merged by time: dialogs first, then opened screens and closes, then service
// calls.
QStringList TeacherProbe::calls() const {
    QStringList all;
    for (const std::string& shown : _dialogs->shown)
        all.append(QString::fromStdString(shown));
    all.append(_opened);
    for (const std::string& call : _service->calls)
        all.append(QString::fromStdString(call));
    return all;
}

} // namespace orvalo::test
