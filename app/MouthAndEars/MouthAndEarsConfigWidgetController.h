#pragma once

#include "TtsVoice.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace orvalo {

/// The controller of MouthAndEarsConfigWidget.qml, the speech settings dialog.
/// It holds its own copies of speed, voice and the listening choice, taken
/// when the dialog opens.
/// Every change starts the matching action at once without waiting for it
/// (a failure is logged); there is nothing to cancel.
class MouthAndEarsConfigWidgetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showMouthAndEarsConfigDialog")
    Q_PROPERTY(double minSpeed READ minSpeed CONSTANT)
    Q_PROPERTY(double maxSpeed READ maxSpeed CONSTANT)
    Q_PROPERTY(double speedStepSize READ speedStepSize CONSTANT)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    /// The speed with two decimals, shown while the slider is dragged.
    Q_PROPERTY(QString speedText READ speedText NOTIFY speedChanged)
    Q_PROPERTY(QStringList voiceNames READ voiceNames CONSTANT)
    /// The shown voice's place in voiceNames; -1 shows nothing.
    Q_PROPERTY(int voiceIndex READ voiceIndex NOTIFY voiceIndexChanged)
    /// "Listen only while I speak": recognise only when speech was heard.
    Q_PROPERTY(bool listenOnlyWhileISpeak READ listenOnlyWhileISpeak NOTIFY listenOnlyWhileISpeakChanged)

public:
    using SpeedChangeAction = std::function<QCoro::Task<>(double speed)>;
    using VoiceChangeAction = std::function<QCoro::Task<>(TtsVoicePtr voice)>;
    using ListeningChangeAction = std::function<QCoro::Task<>(bool listenOnlyWhileISpeak)>;

    static constexpr int kSpeedSteps = 50;

    /// `currentVoice` may be null or a voice missing from `voices`: then no voice is shown.
    MouthAndEarsConfigWidgetController(std::vector<TtsVoicePtr> voices, SpeedChangeAction speedChangeAction,
                                       VoiceChangeAction voiceChangeAction, TtsVoicePtr currentVoice,
                                       double currentSpeed, ListeningChangeAction listeningChangeAction,
                                       bool listenOnlyWhileISpeak, QObject* parent = nullptr);

    static double minSpeed();
    static double maxSpeed();
    static double speedStepSize();
    /// The slider step nearest to `speed`: 0 at the slowest, kSpeedSteps at the fastest.
    static int stepOf(double speed);
    static double speedOfStep(int step);

    double speed() const { return _speed; }
    QString speedText() const;
    QStringList voiceNames() const;
    int voiceIndex() const { return _voiceIndex; }
    TtsVoicePtr voice() const;
    bool listenOnlyWhileISpeak() const { return _listenOnlyWhileISpeak; }

    /// The slider was moved to `value`; it snaps to the nearest step.
    Q_INVOKABLE void moveSlider(double value);
    /// The voice at `index` of voiceNames was chosen; any other index chooses nothing.
    Q_INVOKABLE void chooseVoice(int index);
    /// The listening choice was switched to `on`.
    Q_INVOKABLE void chooseListenOnlyWhileISpeak(bool on);
    /// The dialog was closed.
    Q_INVOKABLE void finish();

signals:
    void speedChanged();
    void voiceIndexChanged();
    void listenOnlyWhileISpeakChanged();
    void finished();

private:
    std::vector<TtsVoicePtr> _voices;
    SpeedChangeAction _speedChangeAction;
    VoiceChangeAction _voiceChangeAction;
    ListeningChangeAction _listeningChangeAction;
    double _speed;
    bool _listenOnlyWhileISpeak;
    int _voiceIndex = -1;
};

} // namespace orvalo
