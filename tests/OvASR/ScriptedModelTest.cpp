#include "OvASR/SherpaOnnxASR.h"

#include "ModelFixture.h"
#include "TestAudio.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::runTask;

namespace {

std::vector<float> silence(double seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * 16000.0)); }

std::vector<float> joined(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> samples;
    for (const auto& part : parts)
        samples.insert(samples.end(), part.begin(), part.end());
    return samples;
}

} // namespace

// The scripted test model stands in for Whisper in the tests of the whole
// audio road: it must write its sentence only for a finished utterance, or a
// test would pass on silence, or on an answer it never heard to the end.
TEST(ScriptedTestModel, WritesItsSentenceOnlyForAFinishedUtterance) {
    SherpaOnnxASR engine;
    runTask(engine.initialize(test::modelConfig("en", QStringLiteral(ORVALO_SCRIPTED_MODEL_DIR))));
    const struct {
        const char* audio;
        std::vector<float> samples;
        const char* text;
    } cases[] = {
        {"a sound, then quiet", joined({silence(0.5), test::vowelA(1.0), silence(0.3)}), "good morning"},
        {"a sound at the start, then quiet", joined({test::vowelI(0.8), silence(1.0)}), "good morning"},
        {"a sound still going on", joined({silence(0.5), test::vowelA(1.5)}), ""},
        {"a sound ending 50 ms before the audio", joined({silence(0.5), test::vowelA(1.0), silence(0.05)}), ""},
        {"a click of 50 ms", joined({silence(0.5), test::vowelA(0.05), silence(1.0)}), ""},
        {"digital silence", silence(2.0), ""},
        {"steady noise", test::whiteNoise(-40.0, 2.0), ""},
    };
    for (const auto& sample : cases) {
        const std::string text = runTask(engine.recognize(OvRecognizeInput{sample.samples, 16000}));
        EXPECT_EQ(text, sample.text) << sample.audio;
    }
}
