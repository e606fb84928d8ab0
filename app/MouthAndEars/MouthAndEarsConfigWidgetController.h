#pragma once

#include "TtsVoice.h"
#include "TtsVoiceGroups.h"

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
    /// One entry per base voice; its variants are in variantNames.
    Q_PROPERTY(QStringList voiceNames READ voiceNames CONSTANT)
    /// The current voice's base voice in voiceNames; -1 when there is none.
    Q_PROPERTY(int voiceIndex READ voiceIndex NOTIFY voiceIndexChanged)
    /// What the closed voice box shows: the current base voice, or "Default voice" when the synthesiser
    /// speaks with a voice it cannot name.
    Q_PROPERTY(QString voiceText READ voiceText NOTIFY voiceIndexChanged)
    /// The variants of the chosen base voice, "Standard" (the base voice itself) first.
    Q_PROPERTY(QStringList variantNames READ variantNames NOTIFY voiceIndexChanged)
    /// The chosen voice's place in variantNames; -1 when none was chosen.
    Q_PROPERTY(int variantIndex READ variantIndex NOTIFY variantIndexChanged)
    /// Whether the chosen base voice has variants to choose from.
    Q_PROPERTY(bool hasVariants READ hasVariants NOTIFY voiceIndexChanged)
    /// "Listen only while I speak": recognise only when speech was heard.
    Q_PROPERTY(bool listenOnlyWhileISpeak READ listenOnlyWhileISpeak NOTIFY listenOnlyWhileISpeakChanged)

public:
    using SpeedChangeAction = std::function<QCoro::Task<>(double speed)>;
    using VoiceChangeAction = std::function<QCoro::Task<>(TtsVoicePtr voice)>;
    using ListeningChangeAction = std::function<QCoro::Task<>(bool listenOnlyWhileISpeak)>;

    static constexpr int kSpeedSteps = 50;

    /// `currentVoice`: the voice that speaks, chosen or the synthesiser's default. It may be null or a
    /// voice missing from `voices` (the synthesiser cannot tell): then none is shown.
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
    QStringList voiceNames() const { return _groups.names(); }
    int voiceIndex() const { return _groups.placeOf(_voice).group; }
    QString voiceText() const;
    QStringList variantNames() const { return _groups.variantNames(voiceIndex()); }
    int variantIndex() const { return _groups.placeOf(_voice).variant; }
    bool hasVariants() const { return variantNames().size() > 1; }
    TtsVoicePtr voice() const { return _voice; }
    bool listenOnlyWhileISpeak() const { return _listenOnlyWhileISpeak; }

    /// The slider was moved to `value`; it snaps to the nearest step.
    Q_INVOKABLE void moveSlider(double value);
    /// The base voice at `index` of voiceNames was chosen: its standard voice, or the chosen voice
    /// again when that is one of its variants. Any other index chooses nothing.
    Q_INVOKABLE void chooseVoice(int index);
    /// The variant at `index` of variantNames was chosen; any other index chooses nothing.
    Q_INVOKABLE void chooseVariant(int index);
    /// The listening choice was switched to `on`.
    Q_INVOKABLE void chooseListenOnlyWhileISpeak(bool on);
    /// The dialog was closed.
    Q_INVOKABLE void finish();

signals:
    void speedChanged();
    void voiceIndexChanged();
    void variantIndexChanged();
    void listenOnlyWhileISpeakChanged();
    void finished();

private:
    void _choose(TtsVoicePtr voice);

    TtsVoiceGroups _groups;
    SpeedChangeAction _speedChangeAction;
    VoiceChangeAction _voiceChangeAction;
    ListeningChangeAction _listeningChangeAction;
    double _speed;
    bool _listenOnlyWhileISpeak;
    TtsVoicePtr _voice;
};

} // namespace orvalo
