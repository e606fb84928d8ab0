#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvalo {

inline constexpr std::size_t kWavHeaderBytes = 44;

/// The 44-byte RIFF/WAVE header for `sampleCount` samples of 16 kHz mono
/// 16-bit PCM. Sizes are written as their low 32 bits.
std::array<std::uint8_t, kWavHeaderBytes> createWavHeader(std::size_t sampleCount);

/// A float sample as 16-bit PCM: × 32767, saturated, truncated toward zero;
/// NaN gives 32767.
std::int16_t wavSampleFromFloat(float sample);

/// Writes header and samples to `path` (relative paths against the current
/// folder), replacing any existing file. Throws orvalo::Exception with the
/// file error when it cannot be written.
QCoro::Task<> saveToWavFile(std::vector<float> samples, QString path);

} // namespace orvalo
