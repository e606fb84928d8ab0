#include "MouthAndEarsConfigWidgetController.h"

#include "Async/DetachedTask.h"

#include <algorithm>
#include <cmath>

namespace orvalo {
namespace {

// Speeds in thousandths, so that every step is the double nearest to its decimal value.
constexpr int kMinSpeedPermille = 100;
constexpr int kMaxSpeedPermille = 1000;
constexpr int kStepPermille = (kMaxSpeedPermille - kMinSpeedPermille) / MouthAndEarsConfigWidgetController::kSpeedSteps;
static_assert(kStepPermille * MouthAndEarsConfigWidgetController::kSpeedSteps == kMaxSpeedPermille - kMinSpeedPermille);

} // namespace

MouthAndEarsConfigWidgetController::MouthAndEarsConfigWidgetController(
    std::vector<TtsVoicePtr> voices, SpeedChangeAction speedChangeAction, VoiceChangeAction voiceChangeAction,
    TtsVoicePtr currentVoice, double currentSpeed, ListeningChangeAction listeningChangeAction,
    bool listenOnlyWhileISpeak, QObject* parent)
    : QObject(parent), _voices(std::move(voices)), _speedChangeAction(std::move(speedChangeAction)),
      _voiceChangeAction(std::move(voiceChangeAction)), _listeningChangeAction(std::move(listeningChangeAction)),
      _speed(currentSpeed), _listenOnlyWhileISpeak(listenOnlyWhileISpeak) {
    const auto found = std::find(_voices.begin(), _voices.end(), currentVoice);
    if (currentVoice && found != _voices.end())
        _voiceIndex = static_cast<int>(found - _voices.begin());
}

double MouthAndEarsConfigWidgetController::minSpeed() { return kMinSpeedPermille / 1000.0; }

double MouthAndEarsConfigWidgetController::maxSpeed() { return kMaxSpeedPermille / 1000.0; }

double MouthAndEarsConfigWidgetController::speedStepSize() { return kStepPermille / 1000.0; }

int MouthAndEarsConfigWidgetController::stepOf(double speed) {
    if (std::isnan(speed))
        return 0;
    const double steps = std::round((speed * 1000.0 - kMinSpeedPermille) / kStepPermille);
    return static_cast<int>(std::clamp(steps, 0.0, double(kSpeedSteps)));
}

double MouthAndEarsConfigWidgetController::speedOfStep(int step) {
    return (kMinSpeedPermille + std::clamp(step, 0, kSpeedSteps) * kStepPermille) / 1000.0;
}

QString MouthAndEarsConfigWidgetController::speedText() const { return QString::number(_speed, 'f', 2); }

QStringList MouthAndEarsConfigWidgetController::voiceNames() const {
    QStringList names;
    for (const auto& voice : _voices)
        names.append(QString::fromStdString(voice->name));
    return names;
}

TtsVoicePtr MouthAndEarsConfigWidgetController::voice() const {
    return _voiceIndex < 0 ? nullptr : _voices[static_cast<std::size_t>(_voiceIndex)];
}

void MouthAndEarsConfigWidgetController::moveSlider(double value) {
    const double speed = speedOfStep(stepOf(value));
    if (speed != _speed) {
        _speed = speed;
        emit speedChanged();
    }
    startDetached(_speedChangeAction(speed), "Changing the speech speed");
}

void MouthAndEarsConfigWidgetController::chooseVoice(int index) {
    if (index < 0 || index >= static_cast<int>(_voices.size()))
        return;
    startDetached(_voiceChangeAction(_voices[static_cast<std::size_t>(index)]), "Changing the voice");
    if (index != _voiceIndex) {
        _voiceIndex = index;
        emit voiceIndexChanged();
    }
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
