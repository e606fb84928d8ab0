#include "OvASR/FrameBuffer.h"

#include <gtest/gtest.h>

using namespace orvalo;

TEST(FrameBuffer, HandsOutWholeFramesHoweverTheBytesArrive) {
    const QByteArray stream = FrameBuffer::frame("first") + FrameBuffer::frame("") +
                              FrameBuffer::frame(QByteArray(70000, 'x'));
    for (const qsizetype chunk : {qsizetype(1), qsizetype(3), qsizetype(4096), stream.size()}) {
        FrameBuffer buffer;
        std::vector<QByteArray> frames;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            buffer.append(stream.mid(at, chunk));
            while (auto frame = buffer.next())
                frames.push_back(*frame);
        }
        ASSERT_EQ(frames.size(), 3u) << "chunk " << chunk;
        EXPECT_EQ(frames[0], "first");
        EXPECT_EQ(frames[1], "");
        EXPECT_EQ(frames[2], QByteArray(70000, 'x'));
    }
}

TEST(FrameBuffer, WaitsForTheRestOfAFrame) {
    FrameBuffer buffer;
    buffer.append(FrameBuffer::frame("payload").left(6));
    EXPECT_FALSE(buffer.next());
}
