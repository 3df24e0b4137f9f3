// The texture budget: picture textures count every mip level at their format's size, a load
// past the budget fails with its trace and leaves the earlier pictures drawing, and released
// textures give their bytes back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core_fixture.h"
#include "platform/base/setup_settings.h"
#include "platform/base/trace.h"

namespace {

using coretest::Channel;
using coretest::CoreFixture;

std::string g_traced;
void CaptureTrace(const char* text) { g_traced += text; }

class TextureBudgetTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        previousBudget_ = ResourceManager::GetTextureBudget();
        g_traced.clear();
        SetTraceSink(CaptureTrace);
    }
    void TearDown() override {
        SetTraceSink(nullptr);
        ResourceManager::SetTextureBudget(previousBudget_);
        CoreFixture::TearDown();
    }

    static std::string ReadBytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A 32x32 red JPEG from ImageMagick whose frame header then claims width x height: a file
    // of a few hundred bytes that decodes to a picture of that size.
    static void WriteTinyJpeg(const std::string& path, uint32_t width, uint32_t height) {
        const std::string command = "convert -size 32x32 xc:'#F00000' -quality 90 " + path + " 2>&1";
        ASSERT_EQ(system(command.c_str()), 0);
        std::string bytes = ReadBytes(path);
        const size_t frame = bytes.find("\xFF\xC0");
        ASSERT_NE(frame, std::string::npos);
        bytes[frame + 5] = static_cast<char>(height >> 8), bytes[frame + 6] = static_cast<char>(height & 0xFF);
        bytes[frame + 7] = static_cast<char>(width >> 8), bytes[frame + 8] = static_cast<char>(width & 0xFF);
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // What one 256x256 opaque tile of the image manager costs (R5G6B5, full chain).
    static uint64_t TileBytes() { return ResourceManager::TextureBytes(256, 256, D3DFMT_R5G6B5); }

    uint64_t previousBudget_ = 0;
};

TEST_F(TextureBudgetTest, ATextureCountsEveryMipLevelAtItsFormatsSize) {
    struct Case {
        uint32_t width, height;
        D3DFORMAT format;
        uint64_t bytes;
    };
    const Case cases[] = {
        {.width = 1, .height = 1, .format = D3DFMT_A8R8G8B8, .bytes = 4},
        {.width = 4, .height = 2, .format = D3DFMT_X8R8G8B8, .bytes = (8 + 2 + 1) * 4},
        {.width = 256, .height = 256, .format = D3DFMT_R5G6B5, .bytes = 87381 * 2},
        {.width = 256, .height = 256, .format = D3DFMT_A4R4G4B4, .bytes = 87381 * 2},
        {.width = 2048, .height = 2048, .format = D3DFMT_A8R8G8B8, .bytes = uint64_t{5592405} * 4},
        {.width = 300, .height = 200, .format = D3DFMT_R8G8B8,
         .bytes = (60000 + 15000 + 3750 + 925 + 216 + 54 + 12 + 2 + 1) * 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResourceManager::TextureBytes(c.width, c.height, c.format), c.bytes) << c.width << "x" << c.height;
    }
    EXPECT_EQ(ResourceManager::GetTextureBudget(), kTextureBudgetBytes);
    EXPECT_EQ(ResourceManager::TextureBytesInUse(), 0u);
}

TEST_F(TextureBudgetTest, PicturesPastTheBudgetFailCleanlyWhileEarlierOnesStillDraw) {
    // Each picture is 512x512: four tiles. The budget holds three such pictures.
    const uint64_t pictureBytes = 4 * TileBytes();
    ResourceManager::SetTextureBudget(3 * pictureBytes);
    int indices[5];
    for (int i = 0; i < 5; ++i) {
        const std::string path = "data/images/big" + std::to_string(i) + ".jpg";
        WriteTinyJpeg(path, 512, 512);
        ASSERT_LT(ReadBytes(path).size(), 2000u);
        indices[i] = ImageManager::Load(path.c_str(), nullptr);
    }
    for (int i = 0; i < 3; ++i) EXPECT_NE(indices[i], -1) << i;
    EXPECT_EQ(indices[3], -1);
    EXPECT_EQ(indices[4], -1);
    EXPECT_EQ(ImageManager::Count(), 3);
    EXPECT_EQ(ResourceManager::TextureBytesInUse(), 3 * pictureBytes);
    EXPECT_NE(g_traced.find("Texture budget: data/images/big3.jpg (512x512) needs 0.7 MiB, 0.0 of the 2.0 MiB are left\n"),
              std::string::npos)
        << g_traced;

    // The first picture still draws: its red corner, then the grey the rest of the file leaves.
    Clear(0xFF0000FFu);
    device_->BeginScene();
    ASSERT_EQ(ImageManager::Draw(indices[0], 0.0f, 0.0f, kBlendNormal, 0xFFFFFFFFu), 0);
    device_->EndScene();
    const uint32_t corner = Pixel(BackBuffer(), 4, 4);
    EXPECT_GE(Channel(corner, 16), 0xE0) << std::hex << corner;
    EXPECT_LE(Channel(corner, 8), 0x10) << std::hex << corner;
    EXPECT_LE(Channel(corner, 0), 0x10) << std::hex << corner;
}

TEST_F(TextureBudgetTest, ReleasedTexturesGiveTheirBytesBack) {
    WriteTinyJpeg("data/textures/SMALL.jpg", 32, 32);
    WriteTinyJpeg("data/images/big.jpg", 512, 512);
    const uint64_t pictureBytes = 4 * TileBytes();
    ResourceManager::SetTextureBudget(pictureBytes);

    const int texture = TextureManager::Load("small");
    ASSERT_NE(texture, -1);
    const uint64_t textureBytes = ResourceManager::TextureBytesInUse();
    EXPECT_EQ(textureBytes,
              ResourceManager::TextureBytes(32, 32, Use32BitTextures ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5));
    // With the texture held the picture does not fit; once it goes, the picture does.
    EXPECT_EQ(ImageManager::Load("data/images/big.jpg", nullptr), -1);
    EXPECT_EQ(ResourceManager::TextureBytesInUse(), textureBytes);
    EXPECT_EQ(TextureManager::Release(texture), 0);
    EXPECT_EQ(ResourceManager::TextureBytesInUse(), 0u);
    EXPECT_NE(ImageManager::Load("data/images/big.jpg", nullptr), -1);
    EXPECT_EQ(ResourceManager::TextureBytesInUse(), pictureBytes);
    ImageManager::Shutdown();
    EXPECT_EQ(ResourceManager::TextureBytesInUse(), 0u);
}

TEST_F(TextureBudgetTest, ATextureOverTheBudgetIsRefusedBeforeTheDeviceIsAsked) {
    Image picture;
    ASSERT_EQ(picture.Create(ImageDesc{64, 64, 0, FormatX8R8G8B8}, nullptr, nullptr), 0);
    const uint64_t bytes = ResourceManager::TextureBytes(64, 64, D3DFMT_X8R8G8B8);
    ResourceManager::SetTextureBudget(bytes - 1);
    const int live = D3DReference::LiveObjectCount();
    EXPECT_EQ(ResourceManager::CreateTexture(picture, D3DFMT_X8R8G8B8), -1);
    EXPECT_EQ(D3DReference::LiveObjectCount(), live);
    EXPECT_NE(g_traced.find("Texture budget: a 64x64 texture needs 0.0 MiB"), std::string::npos) << g_traced;
    ResourceManager::SetTextureBudget(bytes);
    const int slot = ResourceManager::CreateTexture(picture, D3DFMT_X8R8G8B8);
    EXPECT_NE(slot, -1);
    EXPECT_EQ(ResourceManager::TextureBytesLeft(), 0u);
    ResourceManager::ReleaseSlot(slot);
    EXPECT_EQ(ResourceManager::TextureBytesLeft(), bytes);
}

}  // namespace
