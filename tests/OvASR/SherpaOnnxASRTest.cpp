/*
 * Tests of SherpaOnnxASR with the tiny committed model: repeatable texts that match the recorded
 * ones, inputs shorter than a feature frame, the silent tts output, the order of calls it refuses,
 * rejected languages and files, the slow-recognition log line, and the layout of the configuration
 * handed to the library. The last test checks SherpaOnnxVersion. The two helpers load an English
 * engine by default and run every recognition at 16000 Hz.
 */
#include "OvASR/SherpaOnnxASR.h"
#include "OvASR/SherpaOnnxVersion.h"
#include "Support/Exception.h"

#include "ModelFixture.h"
#include "RecordedTexts.h"
#include "TestAudio.h"
#include "support/RunTask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::runTask;
using testing::HasSubstr;

namespace {

// Returned on the heap so a test can build a second engine inline and throw it away after one use.
std::unique_ptr<SherpaOnnxASR> loadedEngine(const std::string& language = "en") {
    auto engine = std::make_unique<SherpaOnnxASR>();
    runTask(engine->initialize(test::modelConfig(language)));
    return engine;
}

std::string recognize(SherpaOnnxASR& engine, std::vector<float> samples) {
    return runTask(engine.recognize(OvRecognizeInput{std::move(samples), 16000}));
}

} // namespace

TEST(SherpaOnnxASR, DecodesAudioDeterministicallyWithTheTestModel) {
    auto engine = loadedEngine();
    const std::string a = recognize(*engine, test::vowelA());
    const std::string i = recognize(*engine, test::vowelI());
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(i.empty());
    EXPECT_NE(a, i) << "different sounds, different texts";
    // The same engine asked twice must repeat its text, so one recognition leaves nothing that
    // changes the next.
    EXPECT_EQ(recognize(*engine, test::vowelA()), a) << "each recognition starts from a fresh stream";
    EXPECT_EQ(recognize(*loadedEngine(), test::vowelA()), a) << "another engine, the same text";
}

TEST(SherpaOnnxASR, DecodesTheTestSoundsToTheTextsTheWindowsBuildGivesToo) {
    const auto expected = test::recordedTexts(ORVALO_SOURCE_DIR "/tests/fixtures/tiny-whisper-texts.txt");
    // The fixture must hold exactly the two entries read below; stopping here keeps `at` from
    // throwing on a missing name.
    ASSERT_EQ(expected.size(), 2u);
    auto engine = loadedEngine();
    EXPECT_EQ(recognize(*engine, test::vowelA()), expected.at("vowelA"));
    EXPECT_EQ(recognize(*engine, test::vowelI()), expected.at("vowelI"));
}

TEST(SherpaOnnxASR, DecodesInputShorterThanOneFeatureFrame) {
    auto engine = loadedEngine();
    // All inputs are silent: 0, 16 and 79 samples, then kMinimumSamples; each must decode without
    // throwing.
    for (const std::size_t count : {std::size_t(0), std::size_t(16), std::size_t(79), SherpaOnnxRecognizer::kMinimumSamples})
        EXPECT_NO_THROW(recognize(*engine, std::vector<float>(count, 0.0f))) << count << " samples";
}

TEST(SherpaOnnxASR, TtsGivesSixteenSilentSamplesAt16kHz) {
    auto engine = loadedEngine();
    // The text is ignored: empty, English and Polish input alike give sixteen zero samples at
    // 16000 Hz.
    for (const std::string text : {"", "Thank you, I'm good. It's blue", "Dzień dobry"}) {
        const OvRecognizeInput output = runTask(engine->tts(text));
        EXPECT_EQ(output.samples, std::vector<float>(16, 0.0f)) << text;
        EXPECT_EQ(output.sampleRate, 16000);
    }
}

// Before initialize both tts and recognize throw; a second initialize fails with "only once",
// dispose may be repeated, and recognize after dispose throws.
TEST(SherpaOnnxASR, OperationsOutOfOrderFail) {
    SherpaOnnxASR fresh;
    EXPECT_THROW(runTask(fresh.tts("x")), Exception);
    EXPECT_THROW(recognize(fresh, test::vowelA()), Exception);

    auto engine = loadedEngine();
    EXPECT_THAT([&] { runTask(engine->initialize(test::modelConfig("en"))); },
                testing::ThrowsMessage<Exception>(HasSubstr("only once")));

    runTask(engine->dispose());
    EXPECT_NO_THROW(runTask(engine->dispose())) << "a second dispose releases nothing";
    EXPECT_THROW(recognize(*engine, test::vowelA()), Exception);
}

TEST(SherpaOnnxASR, UnknownLanguageFailsInitialize) {
    // Language codes are matched exactly: upper case, a region suffix and the empty code are all
    // refused, and the message quotes the code as given.
    for (const std::string language : {"xx", "EN", "en-US", ""}) {
        SherpaOnnxASR engine;
        EXPECT_THAT([&] { runTask(engine.initialize(test::modelConfig(language))); },
                    testing::ThrowsMessage<Exception>(HasSubstr("Unsupported recognition language: " + language)));
    }
}

TEST(SherpaOnnxASR, MissingModelFileFailsInitialize) {
    auto config = test::modelConfig("en");
    // Appending a suffix names a decoder file that does not exist.
    config.decoder += ".missing";
    SherpaOnnxASR engine;
    EXPECT_THAT([&] { runTask(engine.initialize(config)); },
                testing::ThrowsMessage<Exception>(HasSubstr("cannot build the recognizer")));
}

TEST(SherpaOnnxASR, LogsOnlyRecognitionsSlowerThanTwoSeconds) {
    struct Case {
        std::int64_t elapsedMs;
        bool logged;
    };
    // The limit is strict: 2000 ms gives no line and 2001 ms does.
    for (const Case& c : {Case{0, false}, Case{2000, false}, Case{2001, true}, Case{15000, true}}) {
        const auto line = SherpaOnnxRecognizer::slowRecognitionLine(c.elapsedMs, 96000, " hello");
        EXPECT_EQ(line.has_value(), c.logged) << c.elapsedMs;
        if (line) {
            // The two spaces after "text:" come from the recognized text " hello", which starts
            // with a space of its own.
            EXPECT_EQ(*line, "SherpaOnnxASR: Recognition time " + std::to_string(c.elapsedMs) +
                                 "ms > 2000ms for inputLengthSamples=96000. Recognized text:  hello");
        }
    }
}

// Our declarations of the library's structs are matched by layout only; the
// configuration the library prints back shows every field where we put it.
TEST(SherpaOnnxASR, TheLibraryReadsEveryFieldWhereWePutIt) {
    const OvSherpaOnnxASRConfig config = test::modelConfig("pl");
    SherpaOnnxASR engine;
    // Initializing with this configuration prints it to stderr, where printing shows debug=True,
    // so capture must begin before the call.
    testing::internal::CaptureStderr();
    runTask(engine.initialize(config));
    const std::string printed = testing::internal::GetCapturedStderr();
    // The fields of the unused model kinds must print empty and the Whisper fields must carry the
    // given paths and language, so a field placed at the wrong offset would show up in another
    // field's place.
    const std::vector<std::string> expected = {
        "OfflineRecognizerConfig(feat_config=FeatureExtractorConfig(sampling_rate=16000, feature_dim=80,",
        "transducer=OfflineTransducerModelConfig(encoder_filename=\"\", decoder_filename=\"\", joiner_filename=\"\")",
        "paraformer=OfflineParaformerModelConfig(model=\"\")",
        "whisper=OfflineWhisperModelConfig(encoder=\"" + config.encoder + "\", decoder=\"" + config.decoder +
            "\", language=\"pl\", task=\"transcribe\", tail_paddings=500, enable_token_timestamps=False, "
            "enable_segment_timestamps=False",
        "canary=OfflineCanaryModelConfig(encoder=\"\", decoder=\"\", src_lang=\"\", tgt_lang=\"\", use_pnc=False)",
        "cohere_transcribe=OfflineCohereTranscribeModelConfig(encoder=\"\", decoder=\"\", language=\"\", use_punct=False, "
        "use_itn=False)",
        "telespeech_ctc=\"\", tokens=\"" + config.tokens +
            "\", num_threads=1, debug=True, provider=\"cpu\", model_type=\"whisper\",",
        "lm_config=OfflineLMConfig(model=\"\", scale=1,",
        "ctc_fst_decoder_config=OfflineCtcFstDecoderConfig(graph=\"\",",
        "decoding_method=\"greedy_search\", max_active_paths=4, hotwords_file=\"\", hotwords_score=1.5, "
        "blank_penalty=0, rule_fsts=\"\", rule_fars=\"\", hr=HomophoneReplacerConfig(lexicon=\"\", rule_fsts=\"\"))",
    };
    for (const std::string& field : expected)
        EXPECT_THAT(printed, HasSubstr(field));
    runTask(engine.dispose());
}

TEST(SherpaOnnxVersion, RefusesAnyOtherLibraryVersion) {
    // The loaded library must report exactly this version string.
    EXPECT_EQ(SherpaOnnxVersion::loaded(), "1.13.8");
    EXPECT_NO_THROW(SherpaOnnxVersion::require("1.13.8"));
    // "1.13.80" and "" are refused as well, so the match is on the whole string, not on a prefix.
    for (const std::string found : {"1.13.4", "1.13.80", "2.0.3", ""}) {
        EXPECT_THAT([&] { SherpaOnnxVersion::require(found); },
                    testing::ThrowsMessage<Exception>(HasSubstr("version " + found + " found, but 1.13.8 is required")));
    }
}
