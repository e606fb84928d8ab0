/*
 * Tests the WAV helpers: a 44-byte header for 16 kHz mono 16-bit PCM, conversion of float samples
 * to 16-bit integers, and writing files. The local helpers read little-endian fields and samples
 * back from the written bytes. Writing goes through a coroutine that runTask drives to completion,
 * and a failed write is thrown as the project's Exception naming the path.
 */
#include "WavHelpers/WavHelpers.h"

#include "Support/Exception.h"

#include "support/RunTask.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// Builds the value from the highest byte down, so the bytes at offset to offset+3 read as
// little-endian.
std::uint32_t u32At(const QByteArray& bytes, int offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return value;
}

// Samples follow the 44-byte header at 2 bytes each, low byte first.
std::int16_t sampleAt(const QByteArray& bytes, int index) {
    const int offset = 44 + 2 * index;
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                     (static_cast<std::uint8_t>(bytes[offset + 1]) << 8));
}

QByteArray saveAndRead(const std::vector<float>& samples, const QString& path) {
    orvalo::test::runTask(saveToWavFile(samples, path));
    QFile file(path);
    // EXPECT rather than ASSERT lets the function still return, with empty bytes if the open
    // fails.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(WavHelpers, HeaderFields) {
    const auto header = createWavHeader(16);
    const QByteArray bytes(reinterpret_cast<const char*>(header.data()), 44);
    EXPECT_EQ(bytes.left(4), "RIFF");
    // The RIFF size is 36 plus the data size: 16 samples at 2 bytes each gives 36 + 32 = 68.
    EXPECT_EQ(u32At(bytes, 4), 68u);
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(bytes, 16), 16u);
    EXPECT_EQ(u32At(bytes, 20), 0x00010001u); // PCM, mono
    EXPECT_EQ(u32At(bytes, 24), 16000u);
    // 16000 samples a second at 2 bytes each gives 32000 bytes a second.
    EXPECT_EQ(u32At(bytes, 28), 32000u);
    EXPECT_EQ(u32At(bytes, 32), 0x00100002u); // block align 2, 16 bits
    EXPECT_EQ(bytes.mid(36, 4), "data");
    EXPECT_EQ(u32At(bytes, 40), 32u);
    // Sizes keep their low 32 bits.
    const auto huge = createWavHeader(0x80000001ull);
    // 0x80000001 samples at 2 bytes is 0x100000002 bytes, whose low 32 bits are 2, so the argument
    // is a sample count.
    EXPECT_EQ(u32At(QByteArray(reinterpret_cast<const char*>(huge.data()), 44), 40), 2u);
}

TEST(WavHelpers, SampleConversion) {
    // Samples scale by 32767 and truncate (0.5 gives 16383). Out-of-range values clamp to the
    // int16 limits, and NaN is expected to give 32767.
    const std::vector<std::pair<float, std::int16_t>> cases{
        {1.0f, 32767},  {-1.0f, -32767}, {1.5f, 32767}, {-1.5f, -32768}, {0.5f, 16383},
        {-0.5f, -16383}, {0.0f, 0},      {std::nanf(""), 32767}};
    for (const auto& [sample, expected] : cases)
        EXPECT_EQ(wavSampleFromFloat(sample), expected) << sample;
}

TEST(WavHelpers, SavesFilesAndReplacesEarlierOnes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tts.wav");
    // 16 zero samples give 44 + 32 = 76 bytes.
    const QByteArray silence = saveAndRead(std::vector<float>(16, 0.0f), path);
    ASSERT_EQ(silence.size(), 76);
    EXPECT_EQ(u32At(silence, 4), 68u);
    EXPECT_EQ(silence.mid(44), QByteArray(32, '\0'));

    // Writing to the same path yields a smaller file, so the earlier content is replaced rather
    // than appended.
    const QByteArray empty = saveAndRead({}, path);
    ASSERT_EQ(empty.size(), 44);
    EXPECT_EQ(u32At(empty, 4), 36u);
    EXPECT_EQ(u32At(empty, 40), 0u);

    const QByteArray samples = saveAndRead({1.5f, -0.5f}, path);
    ASSERT_EQ(samples.size(), 48);
    EXPECT_EQ(sampleAt(samples, 0), 32767);
    EXPECT_EQ(sampleAt(samples, 1), -16383);
}

TEST(WavHelpers, UnwritablePathFailsWithTheFileError) {
    QTemporaryDir dir;
    // The folder does not exist, so the write must fail.
    const QString path = dir.filePath("no-such-folder/tts.wav");
    try {
        orvalo::test::runTask(saveToWavFile({0.1f}, path));
        FAIL() << "saved into a missing folder";
    } catch (const Exception& failure) {
        // The failure message names the file it could not write.
        EXPECT_NE(failure.message().find("no-such-folder/tts.wav"), std::string::npos);
    }
}
