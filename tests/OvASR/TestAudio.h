#pragma once

#include <cmath>
#include <numbers>
#include <random>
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

/// White noise whose RMS level is `dbfs` (full scale 1.0), seeded for repeatability.
inline std::vector<float> whiteNoise(double dbfs, double seconds) {
    std::mt19937 generator(17);
    std::normal_distribution<float> noise(0.0f, static_cast<float>(std::pow(10.0, dbfs / 20.0)));
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16000.0));
    for (float& sample : samples)
        sample = noise(generator);
    return samples;
}

/// Mains hum: a sine of `frequencyHz` with peak `amplitude`.
inline std::vector<float> hum(double frequencyHz, double amplitude, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16000.0));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequencyHz * i / 16000.0));
    return samples;
}

inline std::vector<float> vowelA(double seconds = 2.0) { return vowel(120.0, 800.0, 1200.0, seconds); }
inline std::vector<float> vowelI(double seconds = 2.0) { return vowel(200.0, 300.0, 2300.0, seconds); }

} // namespace orvalo::test
