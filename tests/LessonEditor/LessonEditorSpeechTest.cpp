#include "LessonEditor/LessonEditorSpeech.h"
#include "LessonEditor/LessonEditorTimings.h"
#include "Async/DetachedTask.h"
#include "OvASR/OvASRBuilder.h"
#include "support/ScopedEnv.h"
#include "support/SpeechFakes.h"
#include "support/TeacherFakes.h"

#include <QQuickItem>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

// "Validate answer" on the recogniser the app uses: the real worker process
// with the committed tiny model, which writes nothing for silence and some text
// for speech. The devices of the listening road are not used by the check.
TEST(LessonEditorSpeech, ValidatingGivesTheRealRecogniserSpeechOfTheAnswer) {
    const ScopedEnv model("ORVALO_MODEL_DIR", QStringLiteral(ORVALO_SOURCE_DIR "/tests/fixtures/tiny-whisper"));
    FakeSpeechServices devices;
    MouthAndEarsServices services = devices.services();
    services.createAsr = &OvASRBuilder::createAsr;
    const auto dialogs = std::make_shared<FakeScreenDialogs>();
    QQuickItem editorView;
    dialogs->bind(&editorView);
    int closed = 0;
    LessonEditorSpeech speech("en", {dialogs, services, [&closed] { ++closed; }, LessonEditorTimings{}.highlight});
    startDetached(speech.initializeAsr(), "Starting the speech controller");
    ASSERT_TRUE(QTest::qWaitFor([&] { return speech.ready(); }, 30000)) << testing::PrintToString(dialogs->shown);

    auto answer = std::make_shared<Answer>();
    answer->learningLang = {"Good morning", "Good day"};
    answer->knownLang = "Dzień dobry";
    startDetached(speech.onValidateAnswer(answer), "Validating an answer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->shown.empty(); }, 30000));

    EXPECT_FALSE(speech.recognizedText().isEmpty()) << "the recogniser heard speech, not silence";
    EXPECT_THAT(dialogs->shown,
                testing::ElementsAre(testing::AnyOf(
                    "error Validation successful: Sentence was recognized.",
                    "error Validation failed: Validation failed. Sentence couldn't be recognized.")));
    EXPECT_EQ(closed, 0);
}
