/*
 * Turns text into speech with the process-wide espeak-ng library, for the recogniser to hear. The
 * constructor starts espeak-ng once and checks the voice. synthesizeNative() runs a synchronous
 * synthesis whose callback appends 16-bit samples to a vector passed as user data. synthesize()
 * converts those samples to floats and resamples them to 16 kHz with libsamplerate, and
 * synthesizeAnswer() adds quiet at the end. One global mutex covers every espeak-ng call, because
 * the voice is library-wide state shared by all instances.
 */
#include "EspeakSynthesizer.h"

#include "Support/Exception.h"

#include <espeak-ng/speak_lib.h>
#include <samplerate.h>

#include <algorithm>
#include <mutex>

namespace orvalo {

namespace {

// Held while espeak-ng starts and across each voice selection plus synthesis, so one instance
// cannot switch the voice while another instance is synthesising.
std::mutex g_espeak;

// Synthesis callback: espeak_Synth passes back the vector pointer it was given as each event's
// user_data. A call without samples adds nothing, and returning 0 lets synthesis continue.
int collectSamples(short* samples, int count, espeak_EVENT* events) {
    auto* collected = static_cast<std::vector<std::int16_t>*>(events->user_data);
    if (samples && count > 0)
        collected->insert(collected->end(), samples, samples + count);
    return 0; // go on synthesising
}

/// Starts espeak-ng once per process; its sample rate, or 0 when it cannot start.
int startedSampleRateHz() {
    // A function-local static runs this once per process, even with concurrent callers. A failed
    // start is cached as 0 too, so every later constructor throws without trying again.
    static const int sampleRateHz = [] {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate > 0)
            espeak_SetSynthCallback(&collectSamples);
        return std::max(rate, 0);
    }();
    return sampleRateHz;
}

void useVoice(const std::string& language) {
    if (espeak_SetVoiceByName(language.c_str()) != EE_OK)
        throw Exception("espeak-ng has no voice for the language " + language +
                        " (install espeak-ng-data with that language)");
}

} // namespace

EspeakSynthesizer::EspeakSynthesizer(std::string language) : _language(std::move(language)) {
    const std::lock_guard lock(g_espeak);
    _nativeSampleRateHz = startedSampleRateHz();
    if (_nativeSampleRateHz == 0)
        throw Exception("espeak-ng cannot start (is espeak-ng-data installed?)");
    useVoice(_language);
}

std::vector<std::int16_t> EspeakSynthesizer::synthesizeNative(const std::string& text) {
    const std::lock_guard lock(g_espeak);
    useVoice(_language);
    std::vector<std::int16_t> samples;
    // With synchronous output, the call returns only after the callback has received every sample.
    // The length passed counts the terminating NUL.
    const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, &samples);
    if (result != EE_OK)
        throw Exception("espeak-ng cannot speak \"" + text + "\" (error " + std::to_string(result) + ")");
    return samples;
}

OvRecognizeInput EspeakSynthesizer::synthesize(const std::string& text) {
    const std::vector<std::int16_t> native = synthesizeNative(text);
    std::vector<float> input(native.size());
    // libsamplerate scales each 16-bit value by 1/32768, which puts it in [-1, 1).
    src_short_to_float_array(native.data(), input.data(), static_cast<int>(native.size()));

    // For example, a native rate of 22050 Hz gives a ratio of about 0.726, so 22050 native samples
    // leave room for about 16001 output samples.
    const double ratio = double(kSampleRateHz) / _nativeSampleRateHz;
    OvRecognizeInput speech;
    speech.sampleRate = kSampleRateHz;
    speech.samples.resize(static_cast<std::size_t>(native.size() * ratio) + 1);
    SRC_DATA conversion{};
    conversion.data_in = input.data();
    conversion.input_frames = static_cast<long>(input.size());
    conversion.data_out = speech.samples.data();
    conversion.output_frames = static_cast<long>(speech.samples.size());
    conversion.src_ratio = ratio;
    // One channel. When resampling succeeds, output_frames_gen trims the spare slot.
    if (const int failure = src_simple(&conversion, SRC_SINC_MEDIUM_QUALITY, 1))
        throw Exception(std::string("Cannot resample espeak-ng's speech: ") + src_strerror(failure));
    speech.samples.resize(static_cast<std::size_t>(conversion.output_frames_gen));
    return speech;
}

OvRecognizeInput EspeakSynthesizer::synthesizeAnswer(const std::string& text) {
    // At 16 kHz, the 300 ms of quiet added below is 4800 zero samples.
    OvRecognizeInput speech = synthesize(text);
    // espeak-ng stops at its last sound; a spoken answer ends in quiet, which
    // tells a finished utterance from one cut off.
    speech.samples.resize(speech.samples.size() + std::size_t(kSampleRateHz * kClosingQuietMs / 1000), 0.0f);
    return speech;
}

} // namespace orvalo
