// Running out of memory on the way from a picture to its textures is a failed load: nothing is
// kept, nothing counts against the texture budget, and the same load works once memory is back.

#include <gtest/gtest.h>

#include <string>

#include "platform/base/trace.h"
#include "refusing_new.h"
#include "render_core/core_fixture.h"

namespace {

using coretest::CoreFixture;

std::string g_traced;
void CaptureTrace(const char* text) { g_traced += text; }

// A tile level of the image manager is 256 KiB on the device; the managers' own records are
// far smaller.
constexpr size_t kRefuseFrom = 64 * 1024;

class LoaderMemory : public CoreFixture {
protected:
    static void MakeFlat(Image* image, uint32_t width, uint32_t height) {
        ASSERT_EQ(image->Create(ImageDesc{width, height, 0, FormatX8R8G8B8}, nullptr, nullptr), 0);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) WritePixelValue(32, image->PixelAddress(0, y), x, 0xFF204080u);
        }
    }
};

TEST_F(LoaderMemory, APictureWhoseTilesDoNotFitFailsToLoad) {
    Image picture;
    MakeFlat(&picture, 512, 300);
    const int live = D3DReference::LiveObjectCount();
    g_traced.clear();
    SetTraceSink(CaptureTrace);
    {
        refusing_new::Scope refuse(kRefuseFrom);
        EXPECT_EQ(ImageManager::Load("data/images/wide.tga", &picture), -1);
    }
    SetTraceSink(nullptr);
    EXPECT_EQ(g_traced, "Out of memory for a 256x256 texture\n");
    EXPECT_EQ(ImageManager::Count(), 0);
    EXPECT_EQ(ResourceManager::TextureBytesInUse(), 0u);
    EXPECT_EQ(D3DReference::LiveObjectCount(), live);
    EXPECT_NE(ImageManager::Load("data/images/wide.tga", &picture), -1);
    EXPECT_EQ(ImageManager::Count(), 1);
}

TEST_F(LoaderMemory, ATextureThatDoesNotFitFailsToLoad) {
    coretest::WriteTga("data/textures/WALL.TGA", 128, 128, coretest::Flat(128, 128, 0xFF808080u), false);
    const int live = D3DReference::LiveObjectCount();
    {
        refusing_new::Scope refuse(kRefuseFrom);
        EXPECT_EQ(TextureManager::Load("wall"), -1);
    }
    EXPECT_EQ(TextureManager::Count(), 0);
    EXPECT_EQ(ResourceManager::TextureBytesInUse(), 0u);
    EXPECT_EQ(D3DReference::LiveObjectCount(), live);
    const int index = TextureManager::Load("wall");
    ASSERT_NE(index, -1);
    EXPECT_EQ(TextureManager::Release(index), 0);
}

TEST_F(LoaderMemory, RenderTargetsAndBuffersThatDoNotFitGiveNoSlot) {
    const int live = D3DReference::LiveObjectCount();
    {
        refusing_new::Scope refuse(kRefuseFrom);
        EXPECT_EQ(ResourceManager::CreateRenderTarget(512, 512, D3DFMT_X8R8G8B8), -1);
        EXPECT_EQ(ResourceManager::CreateVertexBuffer(1 << 20, 0, kStandardVertexFvf, D3DPOOL_MANAGED), -1);
        EXPECT_EQ(ResourceManager::CreateIndexBuffer(1 << 20, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED), -1);
    }
    EXPECT_EQ(D3DReference::LiveObjectCount(), live);
}

}  // namespace
