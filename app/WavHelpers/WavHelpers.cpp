/*
 * Turns float samples into a 16 kHz mono 16-bit PCM WAV image and writes it on a worker thread,
 * reporting failure as an exception in the awaiting coroutine.
 */
#include "WavHelpers.h"

#include "Support/Exception.h"
#include "Support/Log.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <cstring>

namespace orvalo {
namespace {

// Writes the least significant byte first, so 0x1234 as uint16_t gives 34 12; a sample of -1
// passed as uint16_t is 0xFFFF and is written ff ff.
template <class Integer> void putLittleEndian(std::uint8_t* out, Integer value) {
    for (std::size_t i = 0; i < sizeof(Integer); ++i)
        out[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xff);
}

QByteArray wavFileBytes(const std::vector<float>& samples) {
    const auto header = createWavHeader(samples.size());
    QByteArray bytes;
    // The buffer holds 44 header bytes plus two bytes per sample.
    bytes.resize(static_cast<qsizetype>(kWavHeaderBytes + 2 * samples.size()));
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    std::memcpy(out, header.data(), header.size());
    out += header.size();
    for (const float sample : samples) {
        putLittleEndian(out, static_cast<std::uint16_t>(wavSampleFromFloat(sample)));
        out += 2;
    }
    return bytes;
}

} // namespace

std::array<std::uint8_t, kWavHeaderBytes> createWavHeader(std::size_t sampleCount) {
    const auto dataBytes = static_cast<std::uint32_t>(2 * sampleCount);
    std::array<std::uint8_t, kWavHeaderBytes> header{};
    std::memcpy(&header[0], "RIFF", 4);
    // The RIFF size counts everything after its own field: 36 header bytes plus the data, so 16000
    // samples give 32000 data bytes and a size of 32036.
    putLittleEndian(&header[4], static_cast<std::uint32_t>(36 + dataBytes));
    std::memcpy(&header[8], "WAVE", 4);
    std::memcpy(&header[12], "fmt ", 4);
    putLittleEndian(&header[16], std::uint32_t{16});
    putLittleEndian(&header[20], std::uint16_t{1});     // linear PCM
    putLittleEndian(&header[22], std::uint16_t{1});     // mono
    putLittleEndian(&header[24], std::uint32_t{16000}); // samples per second
    putLittleEndian(&header[28], std::uint32_t{32000}); // bytes per second
    putLittleEndian(&header[32], std::uint16_t{2});     // block align
    putLittleEndian(&header[34], std::uint16_t{16});    // bits per sample
    std::memcpy(&header[36], "data", 4);
    putLittleEndian(&header[40], dataBytes);
    return header;
}

std::int16_t wavSampleFromFloat(float sample) {
    const double scaled = static_cast<double>(sample) * 32767.0;
    // The test is negated so that NaN, which fails every comparison, lands here together with
    // values above full scale.
    if (!(scaled <= 32767.0))
        return 32767;
    if (scaled < -32768.0)
        return -32768;
    // 0.5 scales to 16383.5 and truncates to 16383; -1.0 gives -32767, so -32768 is reached only
    // by clamping.
    return static_cast<std::int16_t>(std::trunc(scaled));
}

QCoro::Task<> saveToWavFile(std::vector<float> samples, QString path) {
    log("Saving WAV to '" + path.toStdString() + "'");
    // The path is resolved on the calling thread, against the current folder, before the worker
    // starts.
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    // The future is named: GCC 12 mis-destroys temporaries inside co_await expressions.
    auto writing = QtConcurrent::run([absolutePath, samples = std::move(samples)] {
        QFile file(absolutePath);
        const QByteArray bytes = wavFileBytes(samples);
        // A short write counts as a failure just like a failed open; the worker returns the error
        // text, which is empty on success.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return file.errorString();
        return QString();
    });
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        throw Exception("Cannot write " + absolutePath.toStdString() + ": " +
                        failure.toStdString());
}

} // namespace orvalo
