// The encoder feed of render: frames leave whole and in the order they were added, whatever the
// writer thread's timing, and a pipe that takes nothing makes the writer say so.

#include "app/commands/frame_pipe_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

TEST(FramePipeWriter, FramesLeaveWholeAndInOrder) {
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    constexpr int kFrames = 9;  // more than the queue holds, so Add waits for the writer
    constexpr size_t kPixels = 4099;
    {
        FramePipeWriter writer(out);
        std::vector<uint32_t> frame(kPixels);
        for (int f = 0; f < kFrames; ++f) {
            for (size_t i = 0; i < kPixels; ++i) frame[i] = static_cast<uint32_t>(f) << 24 | static_cast<uint32_t>(i);
            ASSERT_TRUE(writer.Add(frame.data(), frame.size()));
        }
        EXPECT_TRUE(writer.Finish());
        EXPECT_TRUE(writer.Finish());  // a second call changes nothing
        EXPECT_FALSE(writer.Add(frame.data(), frame.size()));  // nothing is taken after Finish
    }
    rewind(out);
    std::vector<uint32_t> read(kPixels * kFrames + 1);
    ASSERT_EQ(fread(read.data(), sizeof read[0], read.size(), out), kPixels * kFrames);
    for (int f = 0; f < kFrames; ++f) {
        for (size_t i = 0; i < kPixels; i += 1000) {
            ASSERT_EQ(read[f * kPixels + i], static_cast<uint32_t>(f) << 24 | static_cast<uint32_t>(i)) << f;
        }
    }
    fclose(out);
}

TEST(FramePipeWriter, AFailedWriteIsReported) {
    FILE* in = fopen("/dev/null", "r");  // a stream that refuses every write
    ASSERT_NE(in, nullptr);
    std::vector<uint32_t> frame(1 << 16, 0x12345678u);
    bool added = true;
    {
        FramePipeWriter writer(in);
        for (int f = 0; f < 8 && added; ++f) added = writer.Add(frame.data(), frame.size());
        EXPECT_FALSE(writer.Finish());
    }
    fclose(in);
}

}  // namespace
