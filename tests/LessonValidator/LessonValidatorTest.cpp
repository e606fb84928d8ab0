/*
 * Drives LessonValidator against a scripted recogniser that records what it was asked to
 * synthesise and recognise and replies with queued texts. Each test builds lessons from small
 * Answer and Question helpers, runs the validator's coroutines to completion with runTask, and
 * compares the printed lines, the spoken texts and the report entries. The tests cover the order
 * of checks (title first, then each answer's first wording), matching and closest-variant
 * reporting, and the running score across lessons. They also cover the score line's rounding,
 * refused languages, and synthesis through espeak-ng instead of the recogniser.
 */
#include "LessonValidator/LessonValidator.h"
#include "Languages/Languages.h"
#include "Support/Exception.h"

#include "support/RunTask.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::runTask;

namespace {

/// A recogniser that remembers what it was asked to say and to recognise, and
/// answers recognitions with scripted texts, in order.
class ScriptedAsr : public OvASRInterface {
public:
    std::vector<std::string> spoken;
    std::vector<OvRecognizeInput> heard;
    // Queued recognition results, taken from the front; once the queue is empty, every further
    // recognition returns the empty text.
    std::vector<std::string> answers;
    bool disposed = false;

    // Records every input, so tests can count how many checks reached the recogniser and inspect
    // the audio it received.
    QCoro::Task<std::string> recognize(OvRecognizeInput input) override {
        heard.push_back(std::move(input));
        std::string next = answers.empty() ? std::string() : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        co_return next;
    }
    QCoro::Task<OvRecognizeInput> tts(std::string text) override {
        spoken.push_back(text);
        // The synthesised audio is 16 zero samples at 16000 Hz, one millisecond of silence, which
        // carries no speech.
        co_return OvRecognizeInput{std::vector<float>(16, 0.0f), 16000};
    }
    QCoro::Task<> dispose() override {
        disposed = true;
        co_return;
    }
};

// Builds an answer whose learning-language wordings are the given variants; an empty list stays
// empty, which the refusal test relies on.
AnswerPtr answer(std::vector<std::string> variants) {
    auto made = std::make_shared<Answer>();
    made->learningLang = std::move(variants);
    made->knownLang = "k";
    return made;
}

// Each inner vector becomes one question holding those answers, in order.
LessonPtr lesson(std::string title, std::vector<std::vector<AnswerPtr>> questions) {
    auto made = std::make_shared<Lesson>();
    made->title = std::move(title);
    made->description = "d";
    for (auto& answers : questions) {
        auto question = std::make_shared<Question>();
        question->answers = std::move(answers);
        made->questions.push_back(question);
    }
    return made;
}

struct ValidatorRun {
    // asr is declared before validator, so it is already built when the validator's factory lambda
    // captures it. Swapping the two members would capture an empty pointer.
    std::shared_ptr<ScriptedAsr> asr = std::make_shared<ScriptedAsr>();
    LessonValidator validator;
    // The factory ignores its string argument and always returns the same scripted recogniser, so
    // the test and the validator share one instance.
    explicit ValidatorRun(const std::string& language = "en",
                          ValidatorSpeech speech = ValidatorSpeech::recognizerSilence)
        : validator(language, speech,
                    [asr = asr](std::string) -> QCoro::Task<std::shared_ptr<OvASRInterface>> { co_return asr; }) {
        // The recogniser is initialised in the constructor, so every test starts with a ready
        // validator.
        runTask(validator.initializeAsr());
    }
};

// Captures everything printed to standard output while work runs and splits it at newlines;
// getline drops the empty piece after the final newline.
std::vector<std::string> printedLines(const std::function<void()>& work) {
    testing::internal::CaptureStdout();
    work();
    std::istringstream output(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// The title is checked first, then each answer's first variant only ("jawohl" is never spoken),
// each preceded by the language's lead-in sentence. "danke, mir geht es gut. Ja" matches "ja" and
// "nein!" matches "Nein", so case, punctuation and a missing lead-in do not fail a check. The
// fifth check finds the queue empty; 2 of 5 correct gives 40 %.
TEST(LessonValidator, ChecksTheTitleFirstThenEveryAnswerInOrder) {
    ValidatorRun run("de");
    run.asr->answers = {"", "danke, mir geht es gut. Ja", "nein!", ""};
    const auto lines = printedLines([&] {
        runTask(run.validator.validate(lesson("Im Café", {{answer({"ja", "jawohl"}), answer({"Nein"})},
                                                          {answer({"Bitte"}), answer({"Kaffee"})}})));
    });
    EXPECT_EQ(run.asr->spoken, (std::vector<std::string>{"Danke, mir geht es gut. Im Café", "Danke, mir geht es gut. ja",
                                                         "Danke, mir geht es gut. Nein", "Danke, mir geht es gut. Bitte",
                                                         "Danke, mir geht es gut. Kaffee"}));
    EXPECT_EQ(lines, (std::vector<std::string>{"Validating Im Café...", "       Answer didn't match: .",
                                               "Validating ja...", "Validating Nein...", "Validating Bitte...",
                                               "       Answer didn't match: .", "Validating Kaffee...",
                                               "       Answer didn't match: .",
                                               "40 % correct (2 correct, 3 failed, 5 total)"}));
    const auto& entries = run.validator.report().entries;
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].originalText, "ja");
    EXPECT_EQ(entries[1].recognizedText, "danke, mir geht es gut. Ja");
    EXPECT_TRUE(entries[1].isCorrect);
    EXPECT_FALSE(entries[3].isCorrect);
}

TEST(LessonValidator, AFailedCheckNamesTheAnswersClosestVariant) {
    ValidatorRun run("es");
    // One heard text each for the title and the three answers; the bus answer gets the empty text.
    run.asr->answers = {"Gracias, estoy bien. Voy a Madrid.", "Gracias, estoy bien. Boy a Madrid.",
                        "Gracias, estoy bien. Voy a Madrid en tren.", ""};
    const auto madrid = answer({"Voy a Madrid", "Vamos a Madrid"});
    const auto train = answer({"Voy en tren"});
    const auto bus = answer({"En autobús"});
    printedLines([&] { runTask(run.validator.validate(lesson("Voy a Madrid", {{madrid, train, bus}}))); });
    const auto& entries = run.validator.report().entries;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_FALSE(entries[0].closest) << "a matched check has none";
    ASSERT_TRUE(entries[1].closest);
    EXPECT_EQ(entries[1].closest->variant, "Voy a Madrid");
    EXPECT_NEAR(entries[1].closest->distance, 1.0 / 9, 1e-9);
    ASSERT_TRUE(entries[2].closest);
    // The heard text contains the first answer's variant, yet the closest variant is searched only
    // among the train answer's own wordings.
    EXPECT_EQ(entries[2].closest->variant, "Voy en tren") << "the checked answer's own variants only";
    EXPECT_NEAR(entries[2].closest->distance, 1.0 / 3, 1e-9);
    // With nothing heard there is no closest variant at all, rather than one at full distance.
    EXPECT_FALSE(entries[3].closest) << "nothing heard";
    EXPECT_FALSE(entries[3].isCorrect);
}

// The validator keeps one tally across validate calls, so each lesson's score line counts every
// check so far: 1 of 2, then 1 of 3, then 1 of 4. Lessons without questions still have their title
// checked.
TEST(LessonValidator, TheScoreAfterEachLessonCountsTheWholeRun) {
    ValidatorRun run;
    run.asr->answers = {"first", "", "", ""};
    const auto lines = printedLines([&] {
        runTask(run.validator.validate(lesson("first", {{answer({"x"})}})));
        runTask(run.validator.validate(lesson("second", {})));
        runTask(run.validator.validate(lesson("third", {})));
    });
    EXPECT_THAT(lines, testing::Contains("50 % correct (1 correct, 1 failed, 2 total)"));
    EXPECT_THAT(lines, testing::Contains("33 % correct (1 correct, 2 failed, 3 total)"));
    EXPECT_EQ(lines.back(), "25 % correct (1 correct, 3 failed, 4 total)");
}

// scoreLine rounds half away from zero: 2 of 3 is 66.67 → 67, 1 of 8 is 12.5 → 13, and 1 of 200 is
// 0.5 → 1.
TEST(LessonValidator, ScoreLineRoundsHalvesAwayFromZero) {
    struct Case {
        int correct;
        int failed;
        const char* line;
    };
    for (const Case& c : {Case{2, 1, "67 % correct (2 correct, 1 failed, 3 total)"},
                          Case{1, 7, "13 % correct (1 correct, 7 failed, 8 total)"},
                          Case{1, 199, "1 % correct (1 correct, 199 failed, 200 total)"},
                          Case{0, 3, "0 % correct (0 correct, 3 failed, 3 total)"},
                          Case{5, 0, "100 % correct (5 correct, 0 failed, 5 total)"}})
        EXPECT_EQ(LessonValidator::scoreLine(c.correct, c.failed), c.line);
}

// Language codes are matched exactly, so "EN" is refused like "xx" and the empty code. An answer
// with no wordings throws, and dispose reaches the recogniser.
TEST(LessonValidator, RefusesUnknownLanguagesAndAnswersWithoutWordings) {
    for (const std::string language : {"xx", "EN", ""})
        EXPECT_THROW(LessonValidator validator(language), Exception) << language;
    ValidatorRun run;
    EXPECT_THROW(runTask(run.validator.validateAnswer(answer({}))), Exception);
    runTask(run.validator.dispose());
    EXPECT_TRUE(run.asr->disposed);
}

TEST(LessonValidator, SpeaksEveryCheckWithEspeakInTheLearningLanguage) {
    const std::vector<std::string> sentences = {"Gracias, estoy bien. En el café",
                                                "Gracias, estoy bien. Un café, por favor"};
    std::vector<double> expectedSamples;
    {
        // The expected length of each sentence is espeak's own output resampled to 16 kHz, plus
        // the closing quiet at 16 samples per millisecond.
        EspeakSynthesizer espeak("es");
        for (const auto& sentence : sentences)
            expectedSamples.push_back(double(espeak.synthesizeNative(sentence).size()) * 16000.0 /
                                          espeak.nativeSampleRateHz() +
                                      16.0 * EspeakSynthesizer::kClosingQuietMs);
    }
    // ValidatorSpeech::espeak synthesises locally, so the recogniser's tts must stay unused while
    // both checks still reach recognize.
    ValidatorRun run("es", ValidatorSpeech::espeak);
    runTask(run.validator.validate(lesson("En el café", {{answer({"Un café, por favor", "Café"})}})));
    EXPECT_TRUE(run.asr->spoken.empty()) << "the recognizer's silent synthesis is not used";
    ASSERT_EQ(run.asr->heard.size(), 2u);
    ASSERT_EQ(run.validator.report().entries.size(), 2u);
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const OvRecognizeInput& heard = run.asr->heard[i];
        double energy = 0.0;
        for (const float sample : heard.samples)
            energy += double(sample) * sample;
        // Root mean square of the samples; a value above 0.03 rules out silence such as the
        // recogniser's zero samples.
        const double rms = std::sqrt(energy / double(heard.samples.size()));
        EXPECT_EQ(heard.sampleRate, 16000) << sentences[i];
        // The tolerance of 16 samples is one millisecond at 16 kHz.
        EXPECT_NEAR(double(heard.samples.size()), expectedSamples[i], 16.0) << "within 1 ms: " << sentences[i];
        EXPECT_GT(heard.samples.size(), 16000u) << "a sentence lasts more than a second: " << sentences[i];
        EXPECT_GT(rms, 0.03) << "speech, not silence: " << sentences[i];
    }
}

// Every language in Languages::all must have an espeak-ng voice. An unknown code throws a message
// naming it, and that failure must not spoil later construction.
TEST(EspeakSynthesizer, HasAVoiceForEveryLanguageAndNamesAMissingOne) {
    for (const LangProps& language : Languages::all())
        EXPECT_NO_THROW(EspeakSynthesizer espeak{std::string(language.code)}) << language.code;
    EXPECT_THAT([] { EspeakSynthesizer espeak("zz"); },
                testing::ThrowsMessage<Exception>(testing::HasSubstr("espeak-ng has no voice for the language zz")));
    EXPECT_NO_THROW(EspeakSynthesizer espeak("en")) << "a missing voice leaves the others usable";
}
