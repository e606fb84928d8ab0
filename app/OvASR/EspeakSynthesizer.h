#pragma once

#include "OvRecognizeInput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvalo {

/// Speech that checks whether the recogniser understands a text: espeak-ng's C
/// library in the learning language's voice, as 16 kHz mono float samples. The
/// lesson validator and the lesson editor's answer check both speak with it.
/// espeak-ng is process-wide: it is started once and left running (this
/// library version hangs when started again after it was stopped), and each
/// synthesis sets its own voice under a lock.
class EspeakSynthesizer {
public:
    static constexpr int kSampleRateHz = 16000;

    /// A synthesizer with the voice for `language` (a two-letter code).
    /// Throws orvalo::Exception naming the language when espeak-ng has no
    /// voice for it, and when espeak-ng cannot start.
    explicit EspeakSynthesizer(std::string language);

    /// The quiet after an answer check's speech.
    static constexpr int kClosingQuietMs = 300;

    /// The text spoken, resampled to 16 kHz and scaled to [-1, 1].
    OvRecognizeInput synthesize(const std::string& text);
    /// The text spoken as an answer to recognise: synthesize() followed by
    /// kClosingQuietMs of quiet, the way a learner's answer reaches the recogniser.
    OvRecognizeInput synthesizeAnswer(const std::string& text);
    /// The text spoken as espeak-ng renders it: 16-bit samples at nativeSampleRateHz().
    std::vector<std::int16_t> synthesizeNative(const std::string& text);
    int nativeSampleRateHz() const { return _nativeSampleRateHz; }

private:
    std::string _language;
    int _nativeSampleRateHz = 0;
};

} // namespace orvalo
