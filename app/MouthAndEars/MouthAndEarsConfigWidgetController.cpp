/*
 * Turns the dialog's slider moves and its voice, variant and listening choices into the
 * controller's own state, and starts the matching action as a detached task. Each property's
 * notify signal is emitted only when that value actually changed. Speeds lie on a grid of
 * kSpeedSteps steps between the minimum and the maximum, computed in integer thousandths. Voices
 * are located through TtsVoiceGroups, which maps each voice to a group index (its base voice) and
 * a variant index.
 */
#include "MouthAndEarsConfigWidgetController.h"

#include "Async/DetachedTask.h"

#include <algorithm>
#include <cmath>

namespace orvalo {
namespace {

// Speeds in thousandths, so that every step is the double nearest to its decimal value.
constexpr int kMinSpeedPermille = 100;
constexpr int kMaxSpeedPermille = 1000;
// (1000 − 100) / 50 = 18 thousandths per step; the static_assert below stops the build if
// kSpeedSteps does not divide the range evenly.
constexpr int kStepPermille = (kMaxSpeedPermille - kMinSpeedPermille) / MouthAndEarsConfigWidgetController::kSpeedSteps;
static_assert(kStepPermille * MouthAndEarsConfigWidgetController::kSpeedSteps == kMaxSpeedPermille - kMinSpeedPermille);

} // namespace

MouthAndEarsConfigWidgetController::MouthAndEarsConfigWidgetController(
    std::vector<TtsVoicePtr> voices, SpeedChangeAction speedChangeAction, VoiceChangeAction voiceChangeAction,
    TtsVoicePtr currentVoice, double currentSpeed, ListeningChangeAction listeningChangeAction,
    bool listenOnlyWhileISpeak, QObject* parent)
    : QObject(parent), _groups(voices), _speedChangeAction(std::move(speedChangeAction)),
      _voiceChangeAction(std::move(voiceChangeAction)), _listeningChangeAction(std::move(listeningChangeAction)),
      _speed(currentSpeed), _listenOnlyWhileISpeak(listenOnlyWhileISpeak) {
    // A current voice that is null or absent from every group leaves _voice null, so voiceIndex
    // and variantIndex read -1 and voiceText shows "Default voice".
    if (_groups.placeOf(currentVoice).group >= 0)
        _voice = std::move(currentVoice);
}

double MouthAndEarsConfigWidgetController::minSpeed() { return kMinSpeedPermille / 1000.0; }

double MouthAndEarsConfigWidgetController::maxSpeed() { return kMaxSpeedPermille / 1000.0; }

double MouthAndEarsConfigWidgetController::speedStepSize() { return kStepPermille / 1000.0; }

int MouthAndEarsConfigWidgetController::stepOf(double speed) {
    if (std::isnan(speed))
        return 0;
    // Example: speed 0.5 gives (500 − 100) / 18 ≈ 22.2, which rounds to step 22, that is speed
    // 0.496. Speeds outside the range clamp to step 0 or kSpeedSteps.
    const double steps = std::round((speed * 1000.0 - kMinSpeedPermille) / kStepPermille);
    return static_cast<int>(std::clamp(steps, 0.0, double(kSpeedSteps)));
}

double MouthAndEarsConfigWidgetController::speedOfStep(int step) {
    return (kMinSpeedPermille + std::clamp(step, 0, kSpeedSteps) * kStepPermille) / 1000.0;
}

QString MouthAndEarsConfigWidgetController::speedText() const { return QString::number(_speed, 'f', 2); }

QString MouthAndEarsConfigWidgetController::voiceText() const {
    const int shown = voiceIndex();
    return shown < 0 ? QStringLiteral("Default voice") : voiceNames().at(shown);
}

void MouthAndEarsConfigWidgetController::moveSlider(double value) {
    const double speed = speedOfStep(stepOf(value));
    // Compared after snapping, so a drag that stays within one step emits nothing; the action
    // below still starts on every call.
    if (speed != _speed) {
        _speed = speed;
        emit speedChanged();
    }
    startDetached(_speedChangeAction(speed), "Changing the speech speed");
}

void MouthAndEarsConfigWidgetController::chooseVoice(int index) {
    // Choosing the group already shown keeps the current variant instead of falling back to the
    // group's first voice. An out-of-range index makes voiceAt return null, which _choose ignores.
    if (index == voiceIndex())
        _choose(_voice);
    else
        _choose(_groups.voiceAt({index, 0}));
}

void MouthAndEarsConfigWidgetController::chooseVariant(int index) { _choose(_groups.voiceAt({voiceIndex(), index})); }

void MouthAndEarsConfigWidgetController::_choose(TtsVoicePtr voice) {
    if (!voice)
        return;
    startDetached(_voiceChangeAction(voice), "Changing the voice");
    // Places are taken before and after the swap. voiceIndexChanged fires only when the group
    // differs, and variantIndexChanged fires on any change of place, a change of group included.
    // The action starts even when `voice` is already the chosen one.
    const TtsVoiceGroups::Place before = _groups.placeOf(_voice);
    _voice = std::move(voice);
    const TtsVoiceGroups::Place after = _groups.placeOf(_voice);
    if (after.group != before.group)
        emit voiceIndexChanged();
    if (after != before)
        emit variantIndexChanged();
}

void MouthAndEarsConfigWidgetController::chooseListenOnlyWhileISpeak(bool on) {
    if (on == _listenOnlyWhileISpeak)
        return;
    _listenOnlyWhileISpeak = on;
    emit listenOnlyWhileISpeakChanged();
    startDetached(_listeningChangeAction(on), "Changing when to listen");
}

void MouthAndEarsConfigWidgetController::finish() { emit finished(); }

} // namespace orvalo
