#include "LessonEditor/LessonEditorWidgetController.h"
#include "platform/QtAudioRecorder.h"
#include "support/DesktopSpeech.h"
#include "support/MorningClock.h"
#include "support/TeacherFakes.h"
#include "support/VirtualMicrophone.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

// "Say question and listen to answer" on the real audio road: the question
// through speech-dispatcher, the answer through the recorder on the virtual
// microphone, recognised by the real worker with the scripted model. Closing
// the editor then frees its speech controller and its synthesiser, with the
// synthesiser's speech-dispatcher connection. Needs the services of scripts/start-audio.sh.
TEST(EditorAudioRoad, TheAnswerSaidIsHighlightedAndClosingFreesTheSpeech) {
    qputenv("ORVALO_MODEL_DIR", ORVALO_SCRIPTED_MODEL_DIR);
    auto lesson = std::make_shared<Lesson>();
    lesson->title = "Greetings";
    lesson->description = "Saying hello";
    lesson->learningLang = "en";
    lesson->knownLang = "pl";
    auto question = std::make_shared<Question>();
    question->ask->learningLang = "Say hello in the morning.";
    question->ask->knownLang = "Przywitaj się rano.";
    auto answer = std::make_shared<Answer>();
    answer->learningLang = {"good morning"};
    answer->knownLang = "dzień dobry";
    question->answers = {answer};
    lesson->questions = {question};

    MouthAndEarsServices speech = desktopSpeech(std::make_shared<QtAudioRecorder>(), std::make_shared<MorningClock>());
    const std::weak_ptr<SpeechSynthesizer> synthesizer = speech.synthesizer;
    const auto dialogs = std::make_shared<FakeScreenDialogs>();
    QQuickItem view;
    auto editor = std::make_unique<LessonEditorWidgetController>(
        lesson, LessonEditorWidgetController::Services{std::make_shared<FakeLessonService>(), dialogs, std::move(speech), {}});
    editor->show(&view);
    const std::weak_ptr<MouthAndEars> mouth = editor->speech()->mouthAndEars();
    const auto card = qobject_cast<QuestionEditorWidgetController*>(editor->cards()->questions().at(0));
    const auto answerCard = qobject_cast<AnswerEditorWidgetController*>(card->answers().at(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->speech()->ready(); }, 30000))
        << testing::PrintToString(dialogs->shown);

    card->askAndListen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouth.lock()->state == MouthAndEarsState::Listening; }, 15000))
        << "the editor says the question and listens; dialogs: " << testing::PrintToString(dialogs->shown);
    // The tail of its own question in the microphone is not taken for an answer.
    QTest::qWait(1500);
    ASSERT_TRUE(editor->speech()->recognizedText().isEmpty()) << editor->speech()->recognizedText().toStdString();

    learnerSays("Good morning");
    EXPECT_TRUE(QTest::qWaitFor([&] { return answerCard->highlighted(); }, 10000)) << "the answer heard is highlighted";
    EXPECT_EQ(editor->speech()->recognizedText(), "good morning");
    EXPECT_TRUE(dialogs->shown.empty()) << testing::PrintToString(dialogs->shown);

    editor.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return mouth.expired() && synthesizer.expired(); }, 5000))
        << "the speech controller " << (mouth.expired() ? "is freed" : "outlives its editor") << ", the synthesiser "
        << (synthesizer.expired() ? "is freed" : "outlives its editor");
}
