// The PNG sequence writer: every frame lands in its own numbered file with its exact pixels,
// whichever worker wrote it, and a failure names the first frame lost.

#include "app/commands/png_sequence.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 37;  // odd, so rows are not a multiple of any word size
constexpr int32_t kHeight = 23;

// A frame that differs from every other one in every pixel and channel.
std::vector<uint32_t> Frame(int32_t index) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const auto v = static_cast<uint32_t>(i * 2654435761u + static_cast<uint32_t>(index) * 40503u);
        pixels[i] = 0xFF000000u | (v & 0xFFFFFFu);
    }
    return pixels;
}

std::vector<uint32_t> Decode(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_BGRA;  // the bytes of ARGB words on this little-endian machine
    std::vector<uint32_t> pixels(PNG_IMAGE_SIZE(image) / 4);
    if (image.width != kWidth || image.height != kHeight ||
        !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return {};
    }
    return pixels;
}

std::string TempDirectory(const char* name) {
    const std::string path = testing::TempDir() + "tessaly_png_sequence_" + name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

class PngSequenceTest : public testing::TestWithParam<int> {};

TEST_P(PngSequenceTest, EveryFrameInItsFileWithItsPixels) {
    const int workers = GetParam();
    const std::string directory = TempDirectory(("workers" + std::to_string(workers)).c_str());
    constexpr int32_t kFrames = 40;
    {
        PngSequenceWriter writer(directory, workers);
        for (int32_t i = 0; i < kFrames; ++i) ASSERT_TRUE(writer.Add(Frame(i).data(), kWidth, kHeight, i));
        EXPECT_EQ(writer.Finish(), -1);
    }
    for (int32_t i = 0; i < kFrames; ++i) {
        char name[32];
        snprintf(name, sizeof name, "/frame_%06d.png", i);
        EXPECT_EQ(Decode(directory + name), Frame(i)) << name;
    }
    std::filesystem::remove_all(directory);
}

INSTANTIATE_TEST_SUITE_P(Workers, PngSequenceTest, testing::Values(1, 2, 5));

TEST(PngSequence, AFailureNamesTheFirstFrameLostAndStopsTakingFrames) {
    const std::string directory = TempDirectory("failure");
    // Directories where frames 3 and 5 would go.
    std::filesystem::create_directories(directory + "/frame_000005.png");
    std::filesystem::create_directories(directory + "/frame_000003.png");
    PngSequenceWriter writer(directory, 3);
    bool refused = false;
    for (int32_t i = 0; i < 200 && !refused; ++i) refused = !writer.Add(Frame(i).data(), kWidth, kHeight, i);
    EXPECT_TRUE(refused);
    EXPECT_EQ(writer.Finish(), 3);
    EXPECT_TRUE(std::filesystem::is_directory(directory + "/frame_000003.png"));
    std::filesystem::remove_all(directory);
}

}  // namespace
