#pragma once

#include "MouthAndEars.h"
#include "MouthAndEarsConfigWidgetController.h"

#include <QCoro/QCoroTask>

class QQuickItem;

namespace orvalo {

/// Opens the speech settings dialog (MouthAndEarsConfigWidget.qml) modally over
/// the window of `place` and completes when it is closed, or when `place` goes
/// away. Screens pass their controller's ttsVoices, setTtsSpeed, setTtsVoice,
/// speakingTtsVoice (may be null), ttsSpeed, setListenOnlyWhileISpeak and
/// listenOnlyWhileISpeak. `place` must come from a QML engine that
/// knows the Orvalo module (import path "qrc:/qt/qml"). Throws orvalo::Exception
/// when the dialog cannot be made.
QCoro::Task<> showMouthAndEarsConfigDialog(QQuickItem* place, std::vector<TtsVoicePtr> voices,
                                           MouthAndEarsConfigWidgetController::SpeedChangeAction speedChangeAction,
                                           MouthAndEarsConfigWidgetController::VoiceChangeAction voiceChangeAction,
                                           TtsVoicePtr currentVoice, double currentSpeed,
                                           MouthAndEarsConfigWidgetController::ListeningChangeAction listeningChangeAction,
                                           bool listenOnlyWhileISpeak);

/// The same dialog over `speech`'s voices and speed, changing them as the user chooses; it shows
/// the voice that speaks, the synthesiser's default while none was chosen.
QCoro::Task<> showMouthAndEarsConfigDialog(QQuickItem* place, std::shared_ptr<MouthAndEars> speech);

} // namespace orvalo
