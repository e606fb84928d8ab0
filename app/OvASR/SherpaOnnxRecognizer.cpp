/*
 * Wraps a sherpa-onnx offline Whisper recognizer. initialize stores the configuration once, checks
 * the loaded library version, then builds the recognizer and a first stream. Each recognize call
 * goes through _decode, which replaces the stream, pads short audio with silence, feeds it at 16
 * kHz, decodes it and returns the text; the call is logged when it took longer than
 * kSlowRecognitionMs. tts only returns a short silent clip. dispose drops the stream before the
 * recognizer; afterwards recognize throws from _resetRecognizerStream, while _config stays set, so
 * initialize cannot run again on the same object.
 */
#include "SherpaOnnxRecognizer.h"

#include "Languages/Languages.h"
#include "SherpaOnnxVersion.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <chrono>

namespace orvalo {

namespace {

// Used for both the feature extractor and AcceptWaveform; recognize passes only input.samples on,
// so input.sampleRate is not consulted and the samples are taken to be at this rate.
constexpr int32_t kSampleRateHz = 16000;
constexpr int32_t kFeatureDim = 80;
constexpr int32_t kTailPaddings = 500;
constexpr int kTtsSilenceSamples = 16;

} // namespace

void SherpaOnnxRecognizer::initialize(OvSherpaOnnxASRConfig config) {
    // _config doubles as the initialized flag and is set before the recognizer is built, so even a
    // failed initialize rejects any later call on this object.
    if (_config)
        throw Exception("SherpaOnnxASR is already initialized; the configuration can be set only once");
    _config = std::move(config);
    log("SherpaOnnxASR._initSherpa() begin.");
    // Throws before anything is built when the loaded library reports a version other than
    // SherpaOnnxVersion::kRequired.
    SherpaOnnxVersion::require(SherpaOnnxVersion::loaded());
    _createOfflineRecognizer();
    _resetRecognizerStream();
    log("SherpaOnnxASR._initSherpa() done.");
}

void SherpaOnnxRecognizer::_createOfflineRecognizer() {
    const LangProps* language = Languages::find(_config->language);
    if (!language)
        throw Exception("Unsupported recognition language: " + _config->language);
    // A local copy whose c_str() is stored in the configuration below; it lives until this
    // function returns, past the create call.
    const std::string asrLang(language->asrLang);

    // Everything not set here stays zero: the library's empty configuration.
    SherpaOnnxOfflineRecognizerConfig config{};
    config.feat_config.sample_rate = kSampleRateHz;
    config.feat_config.feature_dim = kFeatureDim;
    auto& model = config.model_config;
    // These are raw pointers into _config's strings, which stay unchanged while the create call
    // below reads them.
    model.whisper.encoder = _config->encoder.c_str();
    model.whisper.decoder = _config->decoder.c_str();
    model.whisper.language = asrLang.c_str();
    model.whisper.task = "transcribe";
    model.whisper.tail_paddings = kTailPaddings;
    model.whisper.enable_token_timestamps = 0;
    model.whisper.enable_segment_timestamps = 0;
    model.tokens = _config->tokens.c_str();
    model.num_threads = 1;
    model.debug = 1;
    model.provider = "cpu";
    model.model_type = "whisper";
    model.modeling_unit = "";
    model.bpe_vocab = "";
    model.telespeech_ctc = "";
    config.lm_config.model = "";
    config.lm_config.scale = 1.0f;
    config.decoding_method = "greedy_search";
    config.max_active_paths = 4;
    config.hotwords_file = "";
    config.hotwords_score = 1.5f;
    config.rule_fsts = "";
    config.rule_fars = "";
    config.blank_penalty = 0.0f;
    config.hr.dict_dir = "";
    config.hr.lexicon = "";
    config.hr.rule_fsts = "";

    // The handle takes ownership of the returned pointer; a null result leaves _recognizer empty
    // and leads to the throw.
    _recognizer.reset(SherpaOnnxCreateOfflineRecognizer(&config));
    if (!_recognizer) {
        throw Exception("sherpa-onnx cannot build the recognizer from encoder " + _config->encoder +
                        ", decoder " + _config->decoder + " and tokens " + _config->tokens);
    }
}

void SherpaOnnxRecognizer::_resetRecognizerStream() {
    // The old stream is released first, so if a throw follows, _stream is empty rather than
    // holding a stream of a released recognizer.
    _stream.reset();
    if (!_recognizer)
        throw Exception("SherpaOnnxASR has no recognizer (not initialized or disposed)");
    _stream.reset(SherpaOnnxCreateOfflineStream(_recognizer.get()));
    if (!_stream)
        throw Exception("sherpa-onnx cannot create a recognition stream");
}

std::string SherpaOnnxRecognizer::_decode(const std::vector<float>& samples) {
    // A fresh stream per call, so each decode sees only the samples passed in this time.
    _resetRecognizerStream();
    std::vector<float> padded;
    const std::vector<float>* fed = &samples;
    // Example: 50 samples are copied and padded with 110 zeros to 160; input of 160 samples or
    // more is fed as it is, without a copy.
    if (samples.size() < kMinimumSamples) {
        padded = samples;
        padded.resize(kMinimumSamples, 0.0f);
        fed = &padded;
    }
    SherpaOnnxAcceptWaveformOffline(_stream.get(), kSampleRateHz, fed->data(),
                                    static_cast<int32_t>(fed->size()));
    SherpaOnnxDecodeOfflineStream(_recognizer.get(), _stream.get());
    // The handle frees the library's result when it leaves scope, after the text has been copied
    // into the returned string.
    const OfflineResultHandle result(SherpaOnnxGetOfflineStreamResult(_stream.get()));
    if (!result)
        throw Exception("sherpa-onnx gave no recognition result");
    // A null text from the library becomes an empty string.
    return result->text ? result->text : "";
}

std::string SherpaOnnxRecognizer::recognize(const OvRecognizeInput& input) {
    // A monotonic clock, so changes to the wall clock cannot distort the measured time.
    const auto start = std::chrono::steady_clock::now();
    std::string text = _decode(input.samples);
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (auto line = slowRecognitionLine(elapsedMs, input.samples.size(), text))
        log(*line);
    return text;
}

std::optional<std::string> SherpaOnnxRecognizer::slowRecognitionLine(std::int64_t elapsedMs,
                                                                     std::size_t sampleCount,
                                                                     const std::string& text) {
    // Example: 2000 ms gives no line, since the limit itself is not slow; 2001 ms gives a line
    // with the sample count and the text.
    if (elapsedMs <= kSlowRecognitionMs)
        return std::nullopt;
    return "SherpaOnnxASR: Recognition time " + std::to_string(elapsedMs) + "ms > " +
           std::to_string(kSlowRecognitionMs) +
           "ms for inputLengthSamples=" + std::to_string(sampleCount) +
           ". Recognized text: " + text;
}

OvRecognizeInput SherpaOnnxRecognizer::tts(const std::string& text) {
    log("TTS: " + text);
    // Checks only _config, so tts still answers after dispose.
    if (!_config)
        throw Exception("SherpaOnnxASR is not initialized");
    log("TTS not enabled.");
    return OvRecognizeInput{std::vector<float>(kTtsSilenceSamples, 0.0f), kSampleRateHz};
}

void SherpaOnnxRecognizer::dispose() {
    log("SherpaOnnxASR.dispose()");
    // The stream was created from the recognizer, so it is released first.
    _stream.reset();
    _recognizer.reset();
}

} // namespace orvalo
