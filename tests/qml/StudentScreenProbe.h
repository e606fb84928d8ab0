#pragma once

#include "Interactive/InteractiveTalkWidgetController.h"
#include "Interactive/StudentScreenFakes.h"
#include "TalkStateMachine/TalkFakes.h"
#include "support/SpeechFakes.h"

#include <QObject>

#include <memory>

namespace orvalo::test {

/// Makes student screen controllers over fake speech devices and a fake
/// backend holding one English lesson, and plays the learner's part for QML tests.
class StudentScreenProbe : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// A new screen (the previous one goes); the probe owns it.
    Q_INVOKABLE orvalo::InteractiveTalkWidgetController* makeScreen();
    /// A balloon with two pictures whose runs are all horizontal and ease-out.
    Q_INVOKABLE orvalo::PointsBalloonWidgetController* makeBalloon();
    /// The synthesiser ends the sentence it says.
    Q_INVOKABLE void finishSpeaking();
    /// The recogniser hears `text` in the next chunk of the microphone.
    Q_INVOKABLE void say(const QString& text);
    /// What the synthesiser was last asked to say.
    Q_INVOKABLE QString lastSaid() const;
    Q_INVOKABLE bool listening() const;

    /// The folder holding "assets/" for the balloon's pictures of later
    /// screens; without it they have none.
    void setAssetsRoot(const QString& folder) { _assetsRoot = folder; }
    /// The pauses of later screens; short unless set.
    void setTimings(const InteractiveTalkTimings& timings) { _timings = timings; }
    /// From now on saving progress fails with `reason`; saving works again when it is empty.
    void setProgressSaveFailure(std::string reason) { _progress->saveFailure = std::move(reason); }
    /// The practice history of later screens; without it each gets an empty one of its own.
    void setPractice(std::shared_ptr<PracticeLog> practice) { _practice = std::move(practice); }

private:
    std::shared_ptr<FakeSynthesizer> _synthesizer;
    std::shared_ptr<FakeRecorder> _recorder;
    std::shared_ptr<ScriptedAsr> _asr;
    std::shared_ptr<ManualClock> _clock;
    std::shared_ptr<FakeProgressRepo> _progress;
    std::shared_ptr<PracticeLog> _practice;
    std::unique_ptr<InteractiveTalkWidgetController> _screen;
    std::unique_ptr<PointsBalloonWidgetController> _balloon;
    QString _assetsRoot;
    InteractiveTalkTimings _timings{std::chrono::milliseconds(100), std::chrono::milliseconds(5),
                                    std::chrono::milliseconds(5), std::chrono::milliseconds(5)};
};

} // namespace orvalo::test
