#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace orvalo::test {

/// A voiced sound at 16 kHz: harmonics of `pitchHz` shaped by two formants,
/// like a sung vowel. Deterministic, so recognitions of it are comparable.
inline std::vector<float> vowel(double pitchHz, double formant1Hz, double formant2Hz, double seconds) {
    constexpr double kRateHz = 16000.0;
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRateHz));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRateHz;
        double value = 0.0;
        for (int harmonic = 1; pitchHz * harmonic < 4000.0; ++harmonic) {
            const double f = pitchHz * harmonic;
            const double gain = 1.0 / (1.0 + std::pow((f - formant1Hz) / 150.0, 2)) +
                                0.5 / (1.0 + std::pow((f - formant2Hz) / 200.0, 2));
            value += gain * std::sin(2.0 * std::numbers::pi * f * t);
        }
        samples[i] = static_cast<float>(0.2 * value);
    }
    return samples;
}

inline std::vector<float> vowelA(double seconds = 2.0) { return vowel(120.0, 800.0, 1200.0, seconds); }
inline std::vector<float> vowelI(double seconds = 2.0) { return vowel(200.0, 300.0, 2300.0, seconds); }

} // namespace orvalo::test
