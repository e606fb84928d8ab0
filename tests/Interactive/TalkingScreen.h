#pragma once

#include "Interactive/InteractiveTalkWidgetController.h"
#include "Interactive/StudentScreenFakes.h"
#include "TalkStateMachine/TalkFakes.h"
#include "support/SpeechFakes.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace orvalo::test {

/// Student mode's screen over the speech stand-ins, driven as a learner would:
/// the synthesiser finishes when told, the recogniser hears what say() gives,
/// and the clock is the morning of 16 December 2026 until a test moves it.
class TalkingScreen : public FakeSpeechServices {
public:
    std::shared_ptr<FakeScreenDialogs> dialogs = std::make_shared<FakeScreenDialogs>();
    std::shared_ptr<CountingKeepAwake> keepAwake = std::make_shared<CountingKeepAwake>();
    /// Progress not yet on the backend; a test may put another in its place before opening.
    std::shared_ptr<ProgressOutbox> outbox = temporaryOutbox();
    std::shared_ptr<RecordedPractice> recordedPractice = std::make_shared<RecordedPractice>();
    /// The practice history the screen records into; a test may put another in its place before opening.
    std::shared_ptr<PracticeLog> practice = recordedPractice;
    /// Where the navigator would show the screen; the dialogs open over it.
    QQuickItem view;
    std::unique_ptr<InteractiveTalkWidgetController> screen;
    /// Short pauses, so that the conversation moves on quickly.
    InteractiveTalkTimings timings{std::chrono::milliseconds(20), std::chrono::milliseconds(5),
                                   std::chrono::milliseconds(5), std::chrono::milliseconds(5)};

    TalkingScreen() { clock->ms = QDateTime(QDate(2026, 12, 16), QTime(9, 0)).toMSecsSinceEpoch(); }

    /// Opens the screen learning English, knowing Polish; returns once it greets.
    void open(std::shared_ptr<LessonRepository> lessons, std::shared_ptr<ProgressRepo> progress) {
        InteractiveTalkServices services{FakeSpeechServices::services(),
                                         std::move(lessons),
                                         std::move(progress),
                                         outbox,
                                         clock,
                                         dialogs,
                                         std::make_shared<ListedAssets>(std::vector<std::string>{
                                             "assets/images/good_job_slices/star.png"}),
                                         QUrl(),
                                         keepAwake,
                                         timings,
                                         [](int) { return 0; },
                                         practice};
        screen = std::make_unique<InteractiveTalkWidgetController>("en", "pl", services);
        screen->show(&view);
        waitUntilSaid("Good morning.");
    }

    MouthAndEarsState speechState() const { return screen->mouthAndEars()->state; }

    std::string lastSaid() const {
        for (auto call = synthesizer->calls.rbegin(); call != synthesizer->calls.rend(); ++call)
            if (call->starts_with("speak "))
                return call->substr(6);
        return {};
    }

    void waitUntilSaid(const std::string& sentence, int timeoutMs = 3000) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return lastSaid() == sentence && speechState() == MouthAndEarsState::Speaking; },
                                    timeoutMs))
            << "last said: " << lastSaid();
    }

    void finishSpeaking() {
        synthesizer->completion();
        ASSERT_TRUE(QTest::qWaitFor([&] { return speechState() == MouthAndEarsState::Listening; }, 3000));
    }

    /// The learner says `text`: the recogniser hears it in the next chunk.
    void say(const std::string& text) {
        clock->ms += 600;
        asr->answers.push_back(text);
        recorder->listener.onChunk(QByteArray(3200, '\x01'));
        QTest::qWait(5);
    }

    void reach(const std::string& sentence) {
        waitUntilSaid(sentence);
        finishSpeaking();
    }

    int cardOf(const std::string& learning) const {
        const auto cards = screen->answers();
        for (int i = 0; i < cards.size(); ++i)
            if (cards[i].toMap()["learning"].toString().toStdString() == learning)
                return i;
        return -1;
    }
};

} // namespace orvalo::test
