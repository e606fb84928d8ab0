/*
 * Checks length-prefixed framing. frame puts a four-byte big-endian length before a payload, and a
 * FrameBuffer fed any slicing of the stream gives each payload from next once all its bytes have
 * arrived.
 */
#include "OvASR/FrameBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvalo;

TEST(FrameBuffer, HandsOutWholeFramesHoweverTheBytesArrive) {
    const std::string stream = FrameBuffer::frame("first") + FrameBuffer::frame("") +
                               FrameBuffer::frame(std::string(70000, 'x'));
    // Slices of 1, 3 and 4096 bytes and the whole stream. The 70000-byte frame spans many
    // 4096-byte slices, and the empty frame is just four zero bytes.
    for (const std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(4096), stream.size()}) {
        FrameBuffer buffer;
        std::vector<std::string> frames;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            buffer.append(std::string_view(stream).substr(at, chunk));
            while (auto frame = buffer.next())
                frames.push_back(*frame);
        }
        ASSERT_EQ(frames.size(), 3u) << "chunk " << chunk;
        EXPECT_EQ(frames[0], "first");
        EXPECT_EQ(frames[1], "");
        EXPECT_EQ(frames[2], std::string(70000, 'x'));
    }
}

TEST(FrameBuffer, LengthIsFourBytesBigEndian) {
    // 0x010203 is 66051 bytes, so the prefix bytes are 00 01 02 03.
    EXPECT_EQ(FrameBuffer::frame(std::string(0x010203, 'y')).substr(0, 4), std::string("\0\x01\x02\x03", 4));
}

TEST(FrameBuffer, WaitsForTheRestOfAFrame) {
    FrameBuffer buffer;
    // Six bytes are the four length bytes plus two of the seven payload bytes, so no frame is
    // complete.
    buffer.append(FrameBuffer::frame("payload").substr(0, 6));
    EXPECT_FALSE(buffer.next());
}
