/*
 * Builds a MouthAndEarsConfigWidgetController from the given voices, values and actions, opens the
 * QML dialog view over it, and suspends until the controller emits finished. That signal comes
 * either from the view closing the dialog or from `place` being destroyed. The controller and the
 * dialog live in the coroutine frame until the task completes. The second overload reads the
 * starting values from a MouthAndEars and routes each action to it.
 */
#include "MouthAndEarsConfigDialog.h"

#include "Async/QmlDialogView.h"

#include <QCoro/QCoroSignal>
#include <QQuickItem>

#include <memory>

namespace orvalo {

QCoro::Task<> showMouthAndEarsConfigDialog(QQuickItem* place, std::vector<TtsVoicePtr> voices,
                                           MouthAndEarsConfigWidgetController::SpeedChangeAction speedChangeAction,
                                           MouthAndEarsConfigWidgetController::VoiceChangeAction voiceChangeAction,
                                           TtsVoicePtr currentVoice, double currentSpeed,
                                           MouthAndEarsConfigWidgetController::ListeningChangeAction listeningChangeAction,
                                           bool listenOnlyWhileISpeak) {
    MouthAndEarsConfigWidgetController controller(std::move(voices), std::move(speedChangeAction),
                                                  std::move(voiceChangeAction), std::move(currentVoice),
                                                  currentSpeed, std::move(listeningChangeAction),
                                                  listenOnlyWhileISpeak);
    // Declared after the controller, so the dialog is deleted first when the coroutine ends and
    // never outlives the controller it was given.
    const std::unique_ptr<QObject> dialog =
        openDialogView(place, QStringLiteral("MouthAndEarsConfigWidget"), &controller, "The voice and speed dialog");
    // A screen that closes under the dialog ends it too.
    QObject::connect(place, &QObject::destroyed, &controller, &MouthAndEarsConfigWidgetController::finish);
    auto closed = qCoro(&controller, &MouthAndEarsConfigWidgetController::finished);
    co_await closed;
}

// Each lambda holds `speech` by shared_ptr, so the speech controller lives as long as the dialog's
// actions do. The starting voice, speed and listening choice are read from it once, when the
// dialog opens.
QCoro::Task<> showMouthAndEarsConfigDialog(QQuickItem* place, std::shared_ptr<MouthAndEars> speech) {
    // Named: GCC 12 destroys the temporaries of a co_await expression twice, here
    // the actions holding the speech controller, which it then freed under the recorder.
    auto showing = showMouthAndEarsConfigDialog(
        place, speech->ttsVoices, [speech](double speed) { return speech->setTtsSpeed(speed); },
        [speech](TtsVoicePtr voice) { return speech->setTtsVoice(std::move(voice)); }, speech->speakingTtsVoice(),
        speech->ttsSpeed, [speech](bool on) { return speech->setListenOnlyWhileISpeak(on); },
        speech->listenOnlyWhileISpeak);
    co_await showing;
}

} // namespace orvalo
