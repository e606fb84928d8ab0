/*
 * Builds a student talk screen over scripted speech devices, a manual clock and one lesson, then
 * plays the learner. finishSpeaking ends the synthesiser's sentence, say moves the clock, queues a
 * recognition answer and feeds one microphone chunk, and lastSaid and listening read the outcome.
 * The devices are kept in fields shared with the screen and are created by makeScreen, so the
 * learner calls must follow it. The setters in the header only affect screens made after them.
 */
#include "StudentScreenProbe.h"

#include "Async/DetachedTask.h"
#include "platform/DirectoryAssetBundle.h"

#include <QQmlEngine>

namespace orvalo::test {

using namespace std::chrono_literals;

InteractiveTalkWidgetController* StudentScreenProbe::makeScreen() {
    // The previous screen is destroyed before its devices are replaced.
    _screen.reset();
    _synthesizer = std::make_shared<FakeSynthesizer>();
    _recorder = std::make_shared<FakeRecorder>();
    _asr = std::make_shared<ScriptedAsr>();
    _clock = std::make_shared<ManualClock>();
    _progress = std::make_shared<FakeProgressRepo>();
    // The manual clock starts at a fixed moment, so any time the screen reads is the same on every
    // run.
    _clock->ms = QDateTime(QDate(2026, 12, 16), QTime(9, 0)).toMSecsSinceEpoch();
    auto lessons = std::make_shared<FakeLessonRepository>();
    // One question, "Do you like cats?", with the accepted answers "yes" and "no".
    lessons->lessons = {Lesson::fromJson(Json::parse(R"({"title":"Animals","description":"Zwierzęta",
        "learningLang":"en","knownLang":"pl","questions":[
        {"ask":{"learningLang":"Do you like cats?","knownLang":"Lubisz koty?"},
         "answers":[{"learningLang":["yes"],"knownLang":"tak"},{"learningLang":["no"],"knownLang":"nie"}]}]})"))};
    auto preferences = std::make_shared<FakePreferences>();
    // The ASR factory ignores its argument and always hands back the same ScriptedAsr, so answers
    // queued by say reach whichever recogniser the screen asked for.
    MouthAndEarsServices speech{_synthesizer, _recorder, [preferences] { return preferences; },
                                std::make_shared<TempFolders>(),
                                [asr = _asr](std::string) -> QCoro::Task<std::shared_ptr<OvASRInterface>> {
                                    co_return std::shared_ptr<OvASRInterface>(asr);
                                },
                                _clock, &withoutVoiceActivity};
    // Without an assets root the screen gets no asset bundle and an empty URL; a log set through
    // setPractice is shared by every later screen.
    _screen = std::make_unique<InteractiveTalkWidgetController>(
        "en", "pl",
        InteractiveTalkServices{speech, lessons, _progress, temporaryOutbox(), _clock,
                                std::make_shared<FakeScreenDialogs>(),
                                _assetsRoot.isEmpty() ? nullptr : std::make_shared<DirectoryAssetBundle>(_assetsRoot),
                                _assetsRoot.isEmpty() ? QUrl() : QUrl::fromLocalFile(_assetsRoot + "/"),
                                std::make_shared<CountingKeepAwake>(), _timings, {},
                                _practice ? _practice : std::make_shared<RecordedPractice>()});
    // _screen's unique_ptr owns the controller, so QML must not collect it.
    QQmlEngine::setObjectOwnership(_screen.get(), QQmlEngine::CppOwnership);
    return _screen.get();
}

PointsBalloonWidgetController* StudentScreenProbe::makeBalloon() {
    // The picture folder does not exist; the chooser passed in depends only on the bound it is
    // given.
    _balloon = std::make_unique<PointsBalloonWidgetController>(QUrl("file:///nonexistent/"), [](int bound) {
        return bound == 7 ? 1 : 0; // ease-out, horizontal, the first picture
    });
    ListedAssets assets({"assets/images/good_job_slices/a.png", "assets/images/good_job_slices/b.png"});
    // The fake catalogue answers at once, so the task has ended when it returns.
    startDetached(_balloon->loadSlicePaths(assets), "Loading pictures");
    QQmlEngine::setObjectOwnership(_balloon.get(), QQmlEngine::CppOwnership);
    return _balloon.get();
}

// Does nothing until the synthesiser has been given a completion.
void StudentScreenProbe::finishSpeaking() {
    if (_synthesizer->completion)
        _synthesizer->completion();
}

void StudentScreenProbe::say(const QString& text) {
    // The clock moves ahead and the answer is queued before the chunk arrives, so the recogniser
    // already has its text when the chunk is handled.
    _clock->ms += 600;
    _asr->answers.push_back(text.toStdString());
    _recorder->listener.onChunk(QByteArray(3200, '\x01'));
}

QString StudentScreenProbe::lastSaid() const {
    // Walks the calls from newest to oldest and returns the text after the six-character "speak "
    // prefix; returns empty if nothing was spoken.
    for (auto call = _synthesizer->calls.rbegin(); call != _synthesizer->calls.rend(); ++call)
        if (call->starts_with("speak "))
            return QString::fromStdString(call->substr(6));
    return {};
}

bool StudentScreenProbe::listening() const {
    // False when no screen has been made.
    return _screen && _screen->mouthAndEars()->state == MouthAndEarsState::Listening;
}

} // namespace orvalo::test
