#pragma once

#include "OvASR/EspeakSynthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvalo::test {

/// Whether `heard` is espeak-ng's answer-check speech of `text` in the voice of
/// `language` (the closing quiet included): speech rather than silence, as long as a synthesis made now within 2 %. Not
/// the same samples: espeak-ng varies its pauses a little from one synthesis to
/// the next, while another voice takes a few percent longer or shorter.
inline testing::AssertionResult isEspeakSpeechOf(const std::vector<float>& heard, const std::string& language,
                                                 const std::string& text) {
    const auto expected = static_cast<double>(EspeakSynthesizer(language).synthesizeAnswer(text).samples.size());
    double energy = 0.0;
    for (const float sample : heard)
        energy += double(sample) * sample;
    const double rms = heard.empty() ? 0.0 : std::sqrt(energy / double(heard.size()));
    if (std::abs(double(heard.size()) - expected) > 0.02 * expected || rms < 0.03)
        return testing::AssertionFailure() << heard.size() << " samples at RMS " << rms << "; espeak-ng's " << language
                                           << " voice says \"" << text << "\" in " << expected << " samples";
    return testing::AssertionSuccess();
}

} // namespace orvalo::test
