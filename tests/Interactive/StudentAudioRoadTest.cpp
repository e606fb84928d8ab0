#include "Interactive/InteractiveTalkWidgetController.h"
#include "Interactive/StudentScreenFakes.h"
#include "TalkStateMachine/TalkFakes.h"
#include "Shell/QuickScreenDialogs.h"
#include "platform/QtAudioRecorder.h"
#include "support/DesktopSpeech.h"
#include "support/MorningClock.h"
#include "support/QuickScreen.h"
#include "support/VirtualMicrophone.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

namespace {

InteractiveTalkServices studentOnTheAudioRoad(std::shared_ptr<ScreenDialogs> dialogs) {
    qputenv("ORVALO_MODEL_DIR", ORVALO_SCRIPTED_MODEL_DIR);
    auto clock = std::make_shared<MorningClock>();
    return {desktopSpeech(std::make_shared<QtAudioRecorder>(), clock),
            std::make_shared<FakeLessonRepository>(),
            std::make_shared<FakeProgressRepo>(),
            temporaryOutbox(),
            clock,
            std::move(dialogs),
            std::make_shared<ListedAssets>(std::vector<std::string>{"assets/images/good_job_slices/star.png"}),
            QUrl(),
            std::make_shared<CountingKeepAwake>(),
            InteractiveTalkTimings{},
            [](int) { return 0; },
            std::make_shared<RecordedPractice>()};
}

bool greetsAndListens(InteractiveTalkWidgetController& screen) {
    return QTest::qWaitFor(
        [&] {
            return screen.sentenceLearning() == "Good morning." &&
                   screen.mouthAndEars()->state == MouthAndEarsState::Listening;
        },
        30000);
}

} // namespace

// The whole road of a spoken answer, with nothing stood in for but the model's
// weights: the screen greets through speech-dispatcher, listens through the
// recorder on the virtual microphone, the real worker (with its voice-activity
// gate) recognises what speech-dispatcher says there with the scripted model,
// and the screen accepts the answer, starts the balloon and moves on.
// Needs the services of scripts/start-audio.sh.
TEST(StudentAudioRoad, ASpokenGreetingAnswerIsHeardRecognisedAndAccepted) {
    const auto dialogs = std::make_shared<FakeScreenDialogs>();
    QQuickItem view;
    InteractiveTalkWidgetController screen("en", "pl", studentOnTheAudioRoad(dialogs));
    screen.show(&view);

    ASSERT_TRUE(greetsAndListens(screen)) << "the screen greets and listens; dialogs: "
                                          << testing::PrintToString(dialogs->shown);
    // The tail of its own greeting in the microphone is not taken for an answer.
    QTest::qWait(1500);
    ASSERT_TRUE(screen.recognizedText().isEmpty()) << screen.recognizedText().toStdString();

    learnerSays("Good morning");
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.balloon()->shown(); }, 10000)) << "the balloon rewards the answer";
    EXPECT_EQ(screen.recognizedText(), "good morning");
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.sentenceLearning() == "How are you?"; }, 10000))
        << "the conversation moves on; it says: " << screen.sentenceLearning().toStdString();
    EXPECT_TRUE(dialogs->shown.empty()) << testing::PrintToString(dialogs->shown);
}

// The real speech settings dialog, closed while the recorder feeds the speech
// gate with the learner's voice, leaves the speech controller whole: the next
// answer is still heard. Its actions once freed the controller under the recorder.
TEST(StudentAudioRoad, ClosingTheSpeechSettingsWhileTheLearnerSpeaksKeepsListening) {
    QuickScreen frame;
    InteractiveTalkWidgetController screen("en", "pl", studentOnTheAudioRoad(std::make_shared<QuickScreenDialogs>()));
    screen.show(frame.place.get());
    ASSERT_TRUE(greetsAndListens(screen));
    const std::weak_ptr<MouthAndEars> mouth = screen.mouthAndEars();

    screen.openSettings();
    QQuickItem* close = frame.shown("closeButton");
    ASSERT_NE(close, nullptr);
    const auto speaker = learnerStartsSaying("The weather is fine today");
    QTest::qWait(500);
    frame.click(close);
    learnerFinished(*speaker);
    ASSERT_FALSE(mouth.expired());
    EXPECT_EQ(frame.item("closeButton"), nullptr) << "the dialog is closed";

    learnerSays("Good morning");
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.sentenceLearning() == "How are you?"; }, 10000))
        << "the answer after the dialog is accepted; heard: " << screen.recognizedText().toStdString();
}
