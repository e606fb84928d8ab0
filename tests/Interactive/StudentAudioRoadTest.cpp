#include "Interactive/InteractiveTalkWidgetController.h"
#include "Interactive/StudentScreenFakes.h"
#include "TalkStateMachine/TalkFakes.h"
#include "platform/QtAudioRecorder.h"
#include "support/DesktopSpeech.h"
#include "support/MorningClock.h"
#include "support/VirtualMicrophone.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;
using namespace std::chrono_literals;

// The whole road of a spoken answer, with nothing stood in for but the model's
// weights: the screen greets through speech-dispatcher, listens through the
// recorder on the virtual microphone, the real worker (with its voice-activity
// gate) recognises what speech-dispatcher says there with the scripted model,
// and the screen accepts the answer, starts the balloon and moves on.
// Needs the services of scripts/start-audio.sh.
TEST(StudentAudioRoad, ASpokenGreetingAnswerIsHeardRecognisedAndAccepted) {
    qputenv("ORVALO_MODEL_DIR", ORVALO_SCRIPTED_MODEL_DIR);
    auto clock = std::make_shared<MorningClock>();
    auto dialogs = std::make_shared<FakeScreenDialogs>();
    InteractiveTalkServices services{
        desktopSpeech(std::make_shared<QtAudioRecorder>(), clock),
        std::make_shared<FakeLessonRepository>(),
        std::make_shared<FakeProgressRepo>(),
        temporaryOutbox(),
        clock,
        dialogs,
        std::make_shared<ListedAssets>(std::vector<std::string>{"assets/images/good_job_slices/star.png"}),
        QUrl(),
        std::make_shared<CountingKeepAwake>(),
        InteractiveTalkTimings{},
        [](int) { return 0; }};
    QQuickItem view;
    InteractiveTalkWidgetController screen("en", "pl", services);
    screen.show(&view);
    const auto listening = [&] { return screen.mouthAndEars()->state == MouthAndEarsState::Listening; };

    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.sentenceLearning() == "Good morning." && listening(); }, 30000))
        << "the screen greets and listens; dialogs: " << testing::PrintToString(dialogs->shown);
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
