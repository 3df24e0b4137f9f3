// The image manager: tiling into 256x256 textures, loading by base name, the blend-mode table,
// and pictures drawn on the reference device at their natural size.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core_fixture.h"

namespace {

using coretest::Channel;
using coretest::CoreFixture;

// Pictures are built in memory and passed to ImageManager::Load beside a name, so just
// TheSameBaseNameIsLoadedOnce writes a file. Pixel tests go through DrawOnce and ExpectNear, which
// leave room for what 16-bit tiles round away.
class ImageManagerTest : public CoreFixture {
protected:
    // A picture whose colour encodes its position in steps that 16-bit textures keep exactly.
    static uint32_t PatternAt(uint32_t x, uint32_t y) {
        // Red steps by 8 and green by 4 for every 4 pixels, blue by 32 for every 64 of x + y; the
        // masks clear the bits that R5G6B5 drops. At (600, 400): 150 * 8 masked is 0xB0, 100 * 4
        // masked is 0x90 and 15 * 32 masked is 0xE0, giving 0xFFB090E0.
        return 0xFF000000u | (((x / 4) * 8 & 0xF8) << 16) | (((y / 4) * 4 & 0xFC) << 8) | ((x + y) / 64 * 32 & 0xF8);
    }

    static void MakePattern(Image* image, uint32_t width, uint32_t height) {
        // ASSERT_EQ needs a function returning void, and a failure leaves just this helper; the
        // calling test runs on.
        ASSERT_EQ(image->Create(ImageDesc{width, height, 0, FormatX8R8G8B8}, nullptr, nullptr), 0);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) WritePixelValue(32, image->PixelAddress(0, y), x, PatternAt(x, y));
        }
    }

    // `alpha` picks the pixel format and `argb` is stored as it stands, so an opaque picture may
    // carry a top byte that its format does not count as alpha.
    static void MakeFlat(Image* image, uint32_t width, uint32_t height, uint32_t argb, bool alpha) {
        const PixelFormat& format = alpha ? FormatA8R8G8B8 : FormatX8R8G8B8;
        ASSERT_EQ(image->Create(ImageDesc{width, height, 0, format}, nullptr, nullptr), 0);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) WritePixelValue(32, image->PixelAddress(0, y), x, argb);
        }
    }

    // Clears to `background`, draws once and reads the frame back.
    std::vector<uint32_t> DrawOnce(int index, float x, float y, int mode, uint32_t colour, uint32_t background) {
        Clear(background);
        device_->BeginScene();
        // EXPECT rather than ASSERT, because this function returns a value; a failed draw still
        // reaches EndScene and the read-back.
        EXPECT_EQ(ImageManager::Draw(index, x, y, mode, colour), 0);
        device_->EndScene();
        return BackBuffer();
    }

    // Compares red, green and blue one at a time and leaves alpha out. A tolerance of 0 asks for
    // an exact match.
    static void ExpectNear(uint32_t actual, uint32_t expected, int tolerance, const char* what) {
        for (int shift : {16, 8, 0}) {
            EXPECT_LE(std::abs(Channel(actual, shift) - Channel(expected, shift)), tolerance)
                << what << ": " << std::hex << actual << " vs " << expected;
        }
    }
};

// Sizes round up to whole tiles: 640 / 256 gives 3 columns and 480 / 256 gives 2 rows. The last
// column uses 640 - 512 = 128 texels and the last row 480 - 256 = 224.
TEST_F(ImageManagerTest, A640x480PictureIsThreeByTwoTilesWithPartialEdges) {
    Image picture;
    MakePattern(&picture, 640, 480);
    const int index = ImageManager::Load("data/images/wide.tga", &picture);
    ASSERT_NE(index, -1);
    const TiledImage* image = ImageManager::Get(index);
    EXPECT_EQ(image->tilesX, 3u);
    EXPECT_EQ(image->tilesY, 2u);
    EXPECT_FALSE(image->hasAlpha);
    EXPECT_STREQ(image->name, "wide");
    ScreenVertex quad[4];
    // Tile (2, 1) is the bottom right one, partial both ways. Corners come as top left, top right,
    // bottom left, bottom right, so quad[3] carries the largest coordinates: 128 / 256 = 0.5 and
    // 224 / 256 = 0.875.
    ImageManager::TileQuad(*image, 2, 1, 10.0f, 20.0f, quad);
    EXPECT_FLOAT_EQ(quad[3].u, 0.5f);
    EXPECT_FLOAT_EQ(quad[3].v, 0.875f);
    // Direct3D 8 puts pixel centres on whole coordinates; the shift by half a pixel lines texels
    // up with pixels so that the picture is not blurred.
    EXPECT_FLOAT_EQ(quad[0].x, 10.0f + 512.0f - 0.5f);
    EXPECT_FLOAT_EQ(quad[0].y, 20.0f + 256.0f - 0.5f);
    EXPECT_FLOAT_EQ(quad[1].x - quad[0].x, 128.0f);
    EXPECT_FLOAT_EQ(quad[2].y - quad[0].y, 224.0f);
    EXPECT_EQ(quad[1].u, 0.5f);
    EXPECT_EQ(quad[1].v, 0.0f);
    EXPECT_EQ(quad[2].u, 0.0f);
    EXPECT_EQ(quad[0].z, 1.0f);
    EXPECT_EQ(quad[0].rhw, 1.0f);
    EXPECT_EQ(quad[0].diffuse, 0xFFFFFFFFu);
    ImageManager::TileQuad(*image, 0, 0, 0.0f, 0.0f, quad);
    EXPECT_EQ(quad[3].u, 1.0f);
    EXPECT_EQ(quad[3].v, 1.0f);
    // The partial tiles are full 256 texel textures as well; their unused part is cut off by the u
    // and v of the quad.
    for (uint32_t k = 0; k < 6; ++k) {
        IDirect3DTexture8* tile = ResourceManager::GetTexture(image->tiles[k]);
        ASSERT_NE(tile, nullptr);
        D3DSURFACE_DESC desc{};
        tile->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, 256u);
        EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    }
    EXPECT_TRUE(coretest::Messages().empty()) << "tiles are powers of two";
}

TEST_F(ImageManagerTest, ASquareTileIsWhole) {
    Image picture;
    // Exactly 256 must give one tile and not a second, empty one. The alpha format of the picture
    // is what sets hasAlpha and leads to A8R8G8B8 tiles.
    MakeFlat(&picture, 256, 256, 0x80FFFFFFu, true);
    const int index = ImageManager::Load("sprite", &picture);
    ASSERT_NE(index, -1);
    const TiledImage* image = ImageManager::Get(index);
    EXPECT_EQ(image->tilesX * image->tilesY, 1u);
    EXPECT_TRUE(image->hasAlpha);
    ScreenVertex quad[4];
    ImageManager::TileQuad(*image, 0, 0, 0.0f, 0.0f, quad);
    EXPECT_EQ(quad[3].u, 1.0f);
    EXPECT_EQ(quad[3].v, 1.0f);
    D3DSURFACE_DESC desc{};
    ResourceManager::GetTexture(image->tiles[0])->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
}

TEST_F(ImageManagerTest, TheSameBaseNameIsLoadedOnce) {
    coretest::WriteTga("data/images/LOGO.TGA", 16, 16, coretest::Flat(16, 16, 0xFF00FF00u), false);
    const int index = ImageManager::Load("data/images/LOGO.TGA", nullptr);
    ASSERT_NE(index, -1);
    // The key is the name without directory and extension, compared without regard to case. The
    // test writes no logo.jpg, so this succeeds just because the lookup comes before any reading.
    EXPECT_EQ(ImageManager::Load("elsewhere/logo.jpg", nullptr), index) << "no file is read";
    EXPECT_EQ(ImageManager::Load("Logo", nullptr), index);
    EXPECT_EQ(ImageManager::Count(), 1);
    // A failed load must not use up an entry, hence the same count afterwards.
    EXPECT_EQ(ImageManager::Load("data/images/nothing", nullptr), -1);
    EXPECT_EQ(ImageManager::Count(), 1);
    EXPECT_EQ(ImageManager::Get(-1), nullptr);
    ImageManager::Shutdown();
    EXPECT_EQ(ImageManager::Count(), 0);
    // Start the manager again so that the test ends with it running, as it began.
    ASSERT_EQ(ImageManager::Init(), 0);
}

TEST_F(ImageManagerTest, BlendModeTable) {
    // Translucency matters for modes 0 and 1 alone; modes 2 to 4 expect the same factors either
    // way. Modes outside 0 to 4 expect `change` to be false, with no blending asked for.
    const struct {
        int mode;
        bool translucent;
        ImageBlend expect;
    } cases[] = {
        {0, true, {true, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}},
        {0, false, {true, false, D3DBLEND_ONE, D3DBLEND_ZERO}},
        {1, true, {true, true, D3DBLEND_SRCALPHA, D3DBLEND_ONE}},
        {1, false, {true, true, D3DBLEND_ONE, D3DBLEND_ONE}},
        {2, true, {true, true, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR}},
        {2, false, {true, true, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR}},
        {3, true, {true, true, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR}},
        {3, false, {true, true, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR}},
        {4, true, {true, true, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO}},
        {4, false, {true, true, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO}},
        {5, true, {false, false, 0, 0}},
        {-1, false, {false, false, 0, 0}},
    };
    for (const auto& c : cases) {
        const ImageBlend b = ImageManager::BlendFor(c.mode, c.translucent);
        EXPECT_EQ(b.change, c.expect.change) << c.mode << c.translucent;
        EXPECT_EQ(b.enable, c.expect.enable) << c.mode << c.translucent;
        // Factors mean nothing while blending is off, so the ONE and ZERO of the opaque mode 0 row
        // are not compared.
        if (c.expect.enable) {
            EXPECT_EQ(b.srcBlend, c.expect.srcBlend) << c.mode << c.translucent;
            EXPECT_EQ(b.destBlend, c.expect.destBlend) << c.mode << c.translucent;
        }
    }
}

TEST_F(ImageManagerTest, AFullScreenPictureIsDrawnPixelForPixel) {
    Image picture;
    MakePattern(&picture, 640, 480);
    const int index = ImageManager::Load("full", &picture);
    const std::vector<uint32_t> frame = DrawOnce(index, 0.0f, 0.0f, 0, 0xFFFFFFFFu, 0xFF000000u);
    // Chosen around the seams: 255 and 256 lie on both sides of a column border, (511, 255) and
    // (512, 256) meet diagonally where four tiles touch, and the rest cover the outer corners and
    // partial tiles.
    const struct {
        uint32_t x, y;
    } points[] = {{0, 0}, {639, 479}, {255, 10}, {256, 10}, {511, 255}, {512, 256}, {600, 400}, {100, 470}};
    for (const auto& p : points) {
        // Expanding 5 bits back to 8 can turn 0xF8 into 0xFF, a difference of 7, so 8 is enough.
        ExpectNear(Pixel(frame, static_cast<int>(p.x), static_cast<int>(p.y)), PatternAt(p.x, p.y) & 0xFFFFFF, 8,
                   "pixel");
    }
    // State that Draw leaves behind and later drawing meets: blending off, depth test on, depth
    // writes off, the draw colour in the texture factor. Clamping keeps filtering at a tile's edge
    // from fetching texels of the opposite edge.
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE)) << "depth test back on";
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    EXPECT_EQ(DisplayDevice::GetTextureStageState(0, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
}

TEST_F(ImageManagerTest, BlendModesOnPixels) {
    Image grey;
    MakeFlat(&grey, 64, 64, 0xFF808080u, false);
    const int index = ImageManager::Load("grey", &grey);
    // Worked for the grey 0x80: additive gives 0x80 + 0x60 = 0xE0, at half alpha 0x40 + 0x60 =
    // 0xA0. Subtractive on white leaves 0xFF - 0x80 = 0x7F. Invert over 0x40 gives 0x80 * 0xBF /
    // 0xFF, about 0x60. Half alpha blends even though the picture itself is opaque.
    const struct {
        int mode;
        uint32_t colour;
        uint32_t background;
        uint32_t expect;
        const char* what;
    } cases[] = {
        {0, 0xFFFFFFFFu, 0xFF000000u, 0x808080u, "normal, opaque: replaces"},
        {0, 0x80FFFFFFu, 0xFF000000u, 0x404040u, "normal at half strength"},
        {1, 0xFFFFFFFFu, 0xFF604020u, 0xE0C0A0u, "additive"},
        {1, 0x80FFFFFFu, 0xFF604020u, 0xA08060u, "additive weighted by alpha"},
        {2, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7F7F7Fu, "subtractive darkens by the picture"},
        {3, 0xFFFFFFFFu, 0xFFFF8000u, 0x804000u, "multiply"},
        {4, 0xFFFFFFFFu, 0xFF4080C0u, 0x603F1Fu, "invert: picture times one minus destination"},
        {0, 0xFF00FF00u, 0xFF000000u, 0x808080u, "colour bytes do not tint"},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> frame = DrawOnce(index, 100.0f, 50.0f, c.mode, c.colour, c.background);
        ExpectNear(Pixel(frame, 120, 70), c.expect, 9, c.what);
        // The 64x64 picture at (100, 50) covers 100..163 by 50..113, so these two points lie one
        // pixel beyond opposite corners and must keep the exact background.
        ExpectNear(Pixel(frame, 99, 49), c.background & 0xFFFFFF, 0, "outside untouched");
        ExpectNear(Pixel(frame, 164, 114), c.background & 0xFFFFFF, 0, "outside untouched");
    }
}

TEST_F(ImageManagerTest, PicturesScaleWithTheTarget) {
    Image red;
    MakeFlat(&red, 64, 64, 0xFFFF0000u, false);
    const int index = ImageManager::Load("red", &red);
    // Pretend the target is 320x240: positions and sizes halve.
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(320, 240, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    IDirect3DSurface8* back = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device_->GetRenderTarget(&back);
    device_->SetRenderTarget(surface, nullptr);
    // Must follow SetRenderTarget, since Draw scales from the 640x480 layout to the size recorded
    // here: 200 becomes 100, 100 becomes 50 and 64 becomes 32.
    ASSERT_EQ(DisplayDevice::UpdateTargetSize(), 0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    ImageManager::Draw(index, 200.0f, 100.0f, 0, 0xFFFFFFFFu);
    device_->EndScene();
    std::vector<uint32_t> pixels;
    D3DReference::ReadSurface(surface, &pixels, nullptr, nullptr);
    // Pixels are indexed as y * 320 + x, so this is (110, 60).
    EXPECT_GE(Channel(pixels[60 * 320 + 110], 16), 0xF0) << "inside (100..132, 50..82)";
    EXPECT_EQ(pixels[60 * 320 + 134] & 0xFFFFFF, 0u) << "right of the halved picture";
    EXPECT_EQ(pixels[48 * 320 + 110] & 0xFFFFFF, 0u) << "above it";
    // Put the old target back before letting go of the surfaces; GetRenderTarget and
    // GetSurfaceLevel each added a reference that has to be released here.
    device_->SetRenderTarget(back, nullptr);
    back->Release();
    surface->Release();
    target->Release();
}

TEST_F(ImageManagerTest, NothingIsDrawnForAnEmptyIndex) {
    Clear(0xFF000000u);
    // The test loads no picture, so 5 names nothing, just like -1, and both are refused with -1.
    EXPECT_EQ(ImageManager::Draw(-1, 0.0f, 0.0f, 0, 0xFFFFFFFFu), -1);
    EXPECT_EQ(ImageManager::Draw(5, 0.0f, 0.0f, 0, 0xFFFFFFFFu), -1);
    EXPECT_EQ(Pixel(BackBuffer(), 0, 0), 0u);
}

class ImageManagerA4Test : public ImageManagerTest {
protected:
    D3DReference::AdapterDescription Adapter() override {
        D3DReference::AdapterDescription a = D3DReference::DefaultAdapter();
        // A8R8G8B8 is left out, which forces translucent tiles into A4R4G4B4. X8R8G8B8 stays on
        // offer, so opaque tiles in R5G6B5 are a choice and not a fallback.
        a.textureFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4};
        return a;
    }
};

TEST_F(ImageManagerA4Test, TranslucentTilesFallBackToA4R4G4B4AndOpaqueOnesStay16Bit) {
    Image alpha;
    MakeFlat(&alpha, 32, 32, 0x80FF0000u, true);
    Image opaque;
    MakeFlat(&opaque, 32, 32, 0xFFFF0000u, false);
    const struct {
        const char* name;
        const Image* picture;
        D3DFORMAT format;
    } cases[] = {{"alpha", &alpha, D3DFMT_A4R4G4B4}, {"opaque", &opaque, D3DFMT_R5G6B5}};
    for (const auto& c : cases) {
        const int index = ImageManager::Load(c.name, c.picture);
        ASSERT_NE(index, -1);
        D3DSURFACE_DESC desc{};
        // A 32x32 picture fits one tile, so tiles[0] is all there is to check.
        ResourceManager::GetTexture(ImageManager::Get(index)->tiles[0])->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.format) << c.name;
    }
}

}  // namespace
