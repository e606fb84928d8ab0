/*
 * Builds voice and speed dialog controllers whose three actions each append their argument to a
 * list, emit the matching change signal and return a task that sleeps for a day, so in a test
 * every started action stays pending.
 */
#include "SpeechActionsProbe.h"

#include "support/TestVoices.h"

#include <QCoro/QCoroTimer>
#include <QJSEngine>

namespace orvalo::test {
namespace {

// A day-long sleep, far longer than any test runs.
QCoro::Task<> neverEnding() { co_await QCoro::sleepFor(std::chrono::hours(24)); }

} // namespace

MouthAndEarsConfigWidgetController* SpeechActionsProbe::makeController(const QStringList& voiceNames,
                                                                       int currentVoice, double speed) {
    // Clears the records left by earlier controllers.
    _speeds.clear();
    _voices.clear();
    _listeningChoices.clear();
    std::vector<TtsVoicePtr> voices;
    for (const QString& name : voiceNames)
        voices.push_back(test::voiceNamed(name.toStdString(), "fr-FR"));
    // A negative currentVoice gives no current voice; any other index must be inside voiceNames,
    // or at() throws std::out_of_range.
    const TtsVoicePtr current = currentVoice < 0 ? nullptr : voices.at(std::size_t(currentVoice));
    auto* controller = new MouthAndEarsConfigWidgetController(
        voices,
        [this](double value) {
            _speeds.append(value);
            emit speedsChanged();
            return neverEnding();
        },
        [this](TtsVoicePtr voice) {
            _voices.append(QString::fromStdString(voice->name));
            emit voicesChanged();
            return neverEnding();
        },
        current, speed,
        [this](bool listenOnlyWhileISpeak) {
            _listeningChoices.append(listenOnlyWhileISpeak);
            emit listeningChoicesChanged();
            return neverEnding();
        },
        true, this);
    // CppOwnership keeps QML's garbage collector from deleting a controller that the probe
    // parents.
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

} // namespace orvalo::test
