// The resource and texture managers: slots, the append lock, textures with full mip chains,
// clamping and the power-of-two message, depth surfaces and render targets through a reset,
// named textures with their format choice and reference counts.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/base/setup_settings.h"

namespace {

using coretest::CoreFixture;
using coretest::Messages;

// Drives the static ResourceManager and TextureManager against a reference device and checks the
// Direct3D objects they make. A create call hands back a slot number, or -1 when it fails; the
// tests look the object up by that slot, read its description or its locked pixels, and release
// it. Named textures add a layer: an entry index leads to a slot through GetSlot, and the slot
// leads to the texture. Refusals are checked by return value and by the error texts collected in
// Messages(). The later fixtures override Adapter() so that the choice of texture and depth
// formats can be steered.
class ResourceTest : public CoreFixture {};

// A picture of the given size and format with every pixel `argb`.
void MakePicture(Image* image, uint32_t width, uint32_t height, const PixelFormat& format, uint32_t argb) {
    // ASSERT_EQ needs a function returning void, which is why the picture comes back through a
    // pointer. On failure it leaves only this helper, and the calling test runs on.
    ASSERT_EQ(image->Create(ImageDesc{width, height, 0, format}, nullptr, nullptr), 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) WritePixelValue(format.bits, image->PixelAddress(0, y), x, PackPixel(format, argb));
    }
}

// The result of GetLevelDesc is not checked; desc starts zeroed, so a call that writes nothing
// shows up as zeros in the caller's expectations. The texture must not be null.
D3DSURFACE_DESC LevelDesc(IDirect3DTexture8* texture, UINT level) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    return desc;
}

TEST_F(ResourceTest, DynamicBuffersAreMadeAtInit) {
    const int vb = ResourceManager::GetDynamicVertexSlot();
    const int ib = ResourceManager::GetDynamicIndexSlot();
    ASSERT_NE(vb, -1);
    ASSERT_NE(ib, -1);
    D3DVERTEXBUFFER_DESC vd{};
    ResourceManager::GetVertexBuffer(vb)->GetDesc(&vd);
    EXPECT_EQ(vd.Size, 2304000u);
    EXPECT_EQ(vd.FVF, 0x152u);
    EXPECT_EQ(vd.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(vd.Usage, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    D3DINDEXBUFFER_DESC id{};
    ResourceManager::GetIndexBuffer(ib)->GetDesc(&id);
    // With 16-bit indices, 131072 bytes hold 65536 of them.
    EXPECT_EQ(id.Size, 131072u);
    EXPECT_EQ(id.Format, D3DFMT_INDEX16);
    EXPECT_EQ(ResourceManager::GetMaxTextureWidth(), 8192u);
}

TEST_F(ResourceTest, AppendLockGivesConsecutiveRangesAndWrapsWithDiscard) {
    const int vb = ResourceManager::GetDynamicVertexSlot();
    // Logging starts only here, so the locks compared at the end are those made by this test.
    D3DReference::EnableCallLog(device_, true);
    BYTE* data = nullptr;
    // Leaves 500 of the 2304000 bytes free, so that the next request cannot fit behind it.
    EXPECT_EQ(ResourceManager::AppendVertices(vb, 2303500, &data), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ResourceManager::UnlockVertices(vb), 0);
    // 2303500 + 1000 = 2304500, which is past 2304000, so the range starts over at the front.
    EXPECT_EQ(ResourceManager::AppendVertices(vb, 1000, &data), 0) << "does not fit: back to 0";
    ResourceManager::UnlockVertices(vb);
    EXPECT_EQ(ResourceManager::AppendVertices(vb, 100, &data), 1000);
    ResourceManager::UnlockVertices(vb);
    // One byte more than the whole buffer, so not even starting over at 0 can help. This is the
    // case that gives -1 and the message.
    EXPECT_EQ(ResourceManager::AppendVertices(vb, 2304001, &data), -1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "ERROR: en VB dinamico no caben 2304001 bytes. Probablemente el objeto tenga demasiados poligonos");
    EXPECT_EQ(ResourceManager::AppendVertices(vb, 100, &data), 1100) << "a refused batch moves nothing";
    ResourceManager::UnlockVertices(vb);

    const int ib = ResourceManager::GetDynamicIndexSlot();
    // An exact fit is accepted: the position ends at 131072 with nothing free, and the 2 bytes
    // asked for next have to wrap.
    EXPECT_EQ(ResourceManager::AppendIndices(ib, 131072, &data), 0);
    ResourceManager::UnlockIndices(ib);
    EXPECT_EQ(ResourceManager::AppendIndices(ib, 2, &data), 0);
    ResourceManager::UnlockIndices(ib);
    EXPECT_EQ(ResourceManager::AppendIndices(ib, 131073, &data), -1);
    EXPECT_EQ(Messages().size(), 1u) << "index buffers fail silently";
    // Slot -1 is what a failed create returns, so passing it on must yield -1 again instead of
    // touching a buffer.
    EXPECT_EQ(ResourceManager::AppendVertices(-1, 4, &data), -1);
    EXPECT_EQ(ResourceManager::UnlockVertices(-1), -1);
    EXPECT_EQ(ResourceManager::UnlockIndices(77), -1);
    // Each lock takes its range with NOOVERWRITE; one that wraps to 0 DISCARDs the old content.
    const std::vector<std::string> expected = {
        "VertexBuffer::Lock 0 2303500 0x1000", "VertexBuffer::Lock 0 1000 0x2000", "VertexBuffer::Lock 1000 100 0x1000",
        "VertexBuffer::Lock 1100 100 0x1000",  "IndexBuffer::Lock 0 131072 0x1000", "IndexBuffer::Lock 0 2 0x2000"};
    std::vector<std::string> locks;
    for (const std::string& call : D3DReference::GetCallLog(device_)) {
        // Unlock calls do not contain this text, so only the locks are kept.
        if (call.find("::Lock #") == std::string::npos) continue;
        // The buffer's serial number (after '#') says nothing about the lock itself.
        const size_t hash = call.find('#');
        // Cuts out the serial number up to the next space: "VertexBuffer::Lock #5 0 1000 0x2000"
        // becomes "VertexBuffer::Lock 0 1000 0x2000".
        locks.push_back(call.substr(0, hash) + call.substr(call.find(' ', hash) + 1));
    }
    // Comparing the whole list also shows that the refused requests never reached Lock. The first
    // lock starts at 0 yet carries NOOVERWRITE: DISCARD belongs to wrapping, not to offset 0.
    EXPECT_EQ(locks, expected);
    D3DReference::EnableCallLog(device_, false);
}

TEST_F(ResourceTest, StaticBuffersAreWriteOnlyAndReleasable) {
    const int vb = ResourceManager::CreateVertexBuffer(360, 0, kStandardVertexFvf, D3DPOOL_MANAGED);
    const int ib = ResourceManager::CreateIndexBuffer(60, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED);
    ASSERT_NE(vb, -1);
    ASSERT_NE(ib, -1);
    D3DVERTEXBUFFER_DESC vd{};
    ResourceManager::GetVertexBuffer(vb)->GetDesc(&vd);
    // Usage 0 was passed in; the manager adds WRITEONLY for vertex buffers, unlike the index
    // buffer below.
    EXPECT_EQ(vd.Usage, D3DUSAGE_WRITEONLY);
    D3DINDEXBUFFER_DESC id{};
    ResourceManager::GetIndexBuffer(ib)->GetDesc(&id);
    EXPECT_EQ(id.Usage, 0u) << "index buffer arguments are passed unchanged";
    EXPECT_EQ(ResourceManager::ReleaseVertexBuffer(vb), 0);
    EXPECT_EQ(ResourceManager::ReleaseIndexBuffer(ib), 0);
    EXPECT_EQ(ResourceManager::GetVertexBuffer(vb), nullptr);
    // A second release of a buffer slot is an error, whereas ReleaseSlot answers 0 for a slot that
    // is already free.
    EXPECT_EQ(ResourceManager::ReleaseVertexBuffer(vb), -1);
    EXPECT_EQ(ResourceManager::ReleaseIndexBuffer(-1), -1);
}

TEST_F(ResourceTest, TextureHoldsThePictureInEveryMipLevel) {
    Image picture;
    MakePicture(&picture, 64, 32, FormatX8R8G8B8, 0xFF8040C0u);
    const int slot = ResourceManager::CreateTexture(picture, D3DFMT_X8R8G8B8);
    ASSERT_NE(slot, -1);
    IDirect3DTexture8* texture = ResourceManager::GetTexture(slot);
    ASSERT_NE(texture, nullptr);
    // The levels are 64x32, 32x16, 16x8, 8x4, 4x2, 2x1 and 1x1: the shorter side stays at 1 once
    // it gets there.
    EXPECT_EQ(texture->GetLevelCount(), 7u) << "64x32 down to 1x1";
    EXPECT_EQ(LevelDesc(texture, 0).Pool, D3DPOOL_MANAGED);
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t first = 0;
        std::memcpy(&first, locked.pBits, sizeof first);
        // The picture has a single colour, so filtering must keep it on each level and the first
        // pixel is enough to tell. The mask drops the X byte, which carries no colour.
        EXPECT_EQ(first & 0xFFFFFF, 0x8040C0u) << level;
        texture->UnlockRect(level);
    }
    EXPECT_TRUE(Messages().empty());
    // A texture slot is not a surface slot; asking for the wrong kind gives null.
    EXPECT_EQ(ResourceManager::GetSurface(slot), nullptr);
    EXPECT_EQ(ResourceManager::ReleaseSlot(slot), 0);
    EXPECT_EQ(ResourceManager::GetTexture(slot), nullptr);
}

TEST_F(ResourceTest, SixteenBitLevelsAreDithered) {
    Image picture;
    MakePicture(&picture, 16, 16, FormatA8R8G8B8, 0xFF848484u);  // between two 5-bit steps
    const int slot = ResourceManager::CreateTexture(picture, D3DFMT_R5G6B5);
    ASSERT_NE(slot, -1);
    IDirect3DTexture8* texture = ResourceManager::GetTexture(slot);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 16 * 16; ++i) {
        uint16_t v = 0;
        // Rows are Pitch bytes apart, which may be more than 16 * 2. For i = 17 the address is one
        // Pitch plus 2 bytes: row 1, column 1.
        std::memcpy(&v, static_cast<uint8_t*>(locked.pBits) + (i / 16) * locked.Pitch + (i % 16) * 2, 2);
        // Red is the top five bits of R5G6B5.
        const int red = v >> 11;
        sawLow |= red == 0x84 >> 3;
        sawHigh |= red == (0x84 >> 3) + 1;
    }
    texture->UnlockRect(0);
    // 0x84 is 132, midway between 16 * 8 = 128 and 17 * 8 = 136, so dithering must produce both 16
    // and 17. Plain truncation or rounding would give one value everywhere and leave a flag false.
    EXPECT_TRUE(sawLow && sawHigh);
    ResourceManager::ReleaseSlot(slot);
}

TEST_F(ResourceTest, SizesThatAreNotPowersOfTwoAreReportedButMade) {
    Image picture;
    MakePicture(&picture, 300, 200, FormatRGB24, 0xFF112233u);
    const int slot = ResourceManager::CreateTexture(picture, D3DFMT_R5G6B5);
    ASSERT_NE(slot, -1);
    // One message for the texture, though neither side is a power of two.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "ERROR: Texturas potencia de 2 por favor!");
    IDirect3DTexture8* texture = ResourceManager::GetTexture(slot);
    EXPECT_EQ(LevelDesc(texture, 0).Width, 300u);
    EXPECT_EQ(LevelDesc(texture, 0).Height, 200u);
    // Halving rounds down: 300, 150, 75, 37, 18, 9, 4, 2, 1 makes nine levels, led by the longer
    // side.
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    ResourceManager::ReleaseSlot(slot);
}

// Pictures are resampled to the device's largest side, and never past 4096 even where it takes more.
TEST_F(ResourceTest, PicturesLargerThanTheDeviceAllowsAreResampledDown) {
    // Each side is limited by itself, so the proportions are not kept: 16384x64 becomes 4096x64.
    // The last case fits the 8192 the device reports and is still cut to 4096.
    const struct {
        uint32_t width, height, expectWidth, expectHeight;
    } cases[] = {{16384, 64, 4096, 64}, {64, 16384, 64, 4096}, {8192, 64, 4096, 64}};
    for (const auto& c : cases) {
        Image picture;
        MakePicture(&picture, c.width, c.height, FormatX8R8G8B8, 0xFF204060u);
        const int slot = ResourceManager::CreateTexture(picture, D3DFMT_X8R8G8B8);
        ASSERT_NE(slot, -1);
        const D3DSURFACE_DESC desc = LevelDesc(ResourceManager::GetTexture(slot), 0);
        EXPECT_EQ(desc.Width, c.expectWidth);
        EXPECT_EQ(desc.Height, c.expectHeight);
        ResourceManager::ReleaseSlot(slot);
    }
    // A palette picture too big for the device still makes a texture.
    Image palette;
    ASSERT_EQ(palette.Create(ImageDesc{16384, 4, 0, FormatP8}, nullptr, nullptr), 0);
    std::memset(palette.pixels, 1, 16384 * 4);
    // Every entry gets the same colour, so the picture is uniform whichever index a pixel holds.
    for (uint32_t& e : palette.palette->entries) e = 0x00102030u;
    const int slot = ResourceManager::CreateTexture(palette, D3DFMT_X8R8G8B8);
    ASSERT_NE(slot, -1);
    EXPECT_EQ(LevelDesc(ResourceManager::GetTexture(slot), 0).Width, 4096u);
    ResourceManager::ReleaseSlot(slot);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ResourceTest, UnsupportedTextureFormatFailsWithNothingLeft) {
    Image picture;
    MakePicture(&picture, 8, 8, FormatX8R8G8B8, 0xFF000000u);
    EXPECT_EQ(ResourceManager::CreateTexture(picture, D3DFMT_DXT1), -1);
    EXPECT_EQ(ResourceManager::CreateTexture(picture, D3DFMT_A8), -1) << "no picture format to wrap";
}

TEST_F(ResourceTest, SlotsOfTheWrongKindOrFreeGiveNothing) {
    // The format argument is that of the colour target the surface will be used with; the manager
    // picks the depth format itself, here D16_LOCKABLE.
    const int depth = ResourceManager::CreateDepthSurface(64, 64, D3DFMT_X8R8G8B8);
    ASSERT_NE(depth, -1);
    EXPECT_EQ(ResourceManager::GetTexture(depth), nullptr);
    ASSERT_NE(ResourceManager::GetSurface(depth), nullptr);
    D3DSURFACE_DESC desc{};
    ResourceManager::GetSurface(depth)->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D16_LOCKABLE);
    // Releasing -1 or a slot already freed counts as success, so an owner can release without
    // checking first.
    EXPECT_EQ(ResourceManager::ReleaseSlot(-1), 0);
    EXPECT_EQ(ResourceManager::GetTexture(-1), nullptr);
    EXPECT_EQ(ResourceManager::ReleaseSlot(depth), 0);
    EXPECT_EQ(ResourceManager::ReleaseSlot(depth), 0);
    EXPECT_EQ(ResourceManager::GetSurface(depth), nullptr);
}

TEST_F(ResourceTest, RenderTargetsCarryAFullMipChain) {
    const int rt = ResourceManager::CreateRenderTarget(256, 256, D3DFMT_X8R8G8B8);
    ASSERT_NE(rt, -1);
    IDirect3DTexture8* texture = ResourceManager::GetTexture(rt);
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    EXPECT_EQ(LevelDesc(texture, 0).Usage, D3DUSAGE_RENDERTARGET);
    // Direct3D 8 refuses a Reset while default-pool objects exist, so the manager has to drop
    // render targets and make them again, as the lost device test below checks.
    EXPECT_EQ(LevelDesc(texture, 0).Pool, D3DPOOL_DEFAULT);
    ResourceManager::ReleaseSlot(rt);
    EXPECT_EQ(ResourceManager::CreateRenderTarget(256, 256, D3DFMT_DXT1), -1);
}

TEST_F(ResourceTest, ALostDeviceComesBackWithItsRenderTargetsAndBuffers) {
    const int rt = ResourceManager::CreateRenderTarget(128, 128, D3DFMT_X8R8G8B8);
    const int depth = ResourceManager::CreateDepthSurface(128, 128, D3DFMT_X8R8G8B8);
    const int managed = ResourceManager::CreateVertexBuffer(72, 0, kStandardVertexFvf, D3DPOOL_MANAGED);
    Image picture;
    MakePicture(&picture, 8, 8, FormatX8R8G8B8, 0xFF0000FFu);
    const int texture = ResourceManager::CreateTexture(picture, D3DFMT_X8R8G8B8);
    // Raw pointers are kept only for the managed objects, which must be the very same ones after
    // the reset. The default-pool objects are looked up again through their slots, which stay
    // valid.
    IDirect3DVertexBuffer8* managedBuffer = ResourceManager::GetVertexBuffer(managed);
    IDirect3DTexture8* pictureTexture = ResourceManager::GetTexture(texture);
    // A texture bound to a stage is held by the device; the reset must not trip over it.
    device_->SetTexture(0, ResourceManager::GetTexture(rt));

    BYTE* data = nullptr;
    const int vb = ResourceManager::GetDynamicVertexSlot();
    // Moves the append position to 360, so that the 0 expected after the reset proves it was set
    // back.
    ResourceManager::AppendVertices(vb, 360, &data);
    ResourceManager::UnlockVertices(vb);

    // Moves the state away from the value expected at the end, so D3DZB_TRUE there shows that the
    // reset set the states again.
    DisplayDevice::SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    D3DReference::LoseDevice(device_, 1);
    // The first check only reports the loss; the second one finds the device ready and resets it.
    EXPECT_EQ(DisplayDevice::CheckDevice(), -1);
    EXPECT_EQ(DisplayDevice::CheckDevice(), 0) << "reset went through";
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    EXPECT_NE(ResourceManager::GetTexture(rt), nullptr);
    EXPECT_NE(ResourceManager::GetSurface(depth), nullptr);
    EXPECT_NE(ResourceManager::GetVertexBuffer(vb), nullptr);
    EXPECT_NE(ResourceManager::GetIndexBuffer(ResourceManager::GetDynamicIndexSlot()), nullptr);
    EXPECT_EQ(ResourceManager::GetVertexBuffer(managed), managedBuffer) << "managed objects stay";
    EXPECT_EQ(ResourceManager::GetTexture(texture), pictureTexture);
    EXPECT_EQ(ResourceManager::AppendVertices(vb, 36, &data), 0) << "a new buffer starts at 0";
    ResourceManager::UnlockVertices(vb);
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    ResourceManager::ReleaseSlot(rt);
    ResourceManager::ReleaseSlot(depth);
    ResourceManager::ReleaseSlot(texture);
    ResourceManager::ReleaseVertexBuffer(managed);
}

TEST_F(ResourceTest, ShutdownReleasesWhatOwnersForgot) {
    // The slot is dropped on purpose: Shutdown has to find the objects without help from an owner.
    ResourceManager::CreateRenderTarget(64, 64, D3DFMT_X8R8G8B8);
    ResourceManager::CreateVertexBuffer(72, 0, kStandardVertexFvf, D3DPOOL_MANAGED);
    ResourceManager::Shutdown();
    EXPECT_EQ(ResourceManager::GetDynamicVertexSlot(), -1);
    EXPECT_EQ(ResourceManager::GetTexture(0), nullptr);
    // Init must work again after Shutdown, and the fixture gets back a running manager.
    ASSERT_EQ(ResourceManager::Init(), 0);
}

class TextureFormatTest : public CoreFixture {
protected:
    D3DReference::AdapterDescription Adapter() override {
        D3DReference::AdapterDescription a = D3DReference::DefaultAdapter();
        if (withoutA8R8G8B8_) {
            // The list lacks A8R8G8B8, which leaves A4R4G4B4 as the one format with alpha.
            a.textureFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4};
        }
        return a;
    }
    void TearDown() override {
        // The option is global and would carry over into later tests; TearDown also runs after a
        // failed assertion.
        Use32BitTextures = false;
        CoreFixture::TearDown();
    }
    // Static, so it outlives the fixture object that gtest makes anew for each test; whoever sets
    // it must clear it again.
    static inline bool withoutA8R8G8B8_ = false;
};

TEST_F(TextureFormatTest, FormatFollowsAlphaDeviceAndOption) {
    Image alpha;
    MakePicture(&alpha, 2, 2, FormatA8R8G8B8, 0x80FFFFFFu);
    Image opaque;
    MakePicture(&opaque, 2, 2, FormatRGB24, 0xFFFFFFFFu);
    EXPECT_EQ(TextureManager::ChooseFormat(alpha), D3DFMT_A8R8G8B8);
    EXPECT_EQ(TextureManager::ChooseFormat(opaque), D3DFMT_R5G6B5);
    Use32BitTextures = true;
    EXPECT_EQ(TextureManager::ChooseFormat(opaque), D3DFMT_X8R8G8B8);
    // The option changes opaque pictures only: the alpha picture gets A8R8G8B8 either way.
    EXPECT_EQ(TextureManager::ChooseFormat(alpha), D3DFMT_A8R8G8B8);
}

class NoAlpha32Test : public TextureFormatTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which builds the device from Adapter().
        withoutA8R8G8B8_ = true;
        TextureFormatTest::SetUp();
    }
    void TearDown() override {
        TextureFormatTest::TearDown();
        withoutA8R8G8B8_ = false;
    }
};

TEST_F(NoAlpha32Test, AlphaPicturesBecomeA4R4G4B4) {
    Image alpha;
    MakePicture(&alpha, 2, 2, FormatA8R8G8B8, 0x80FFFFFFu);
    EXPECT_EQ(TextureManager::ChooseFormat(alpha), D3DFMT_A4R4G4B4);
}

class DepthChoiceTest : public CoreFixture {
protected:
    D3DReference::AdapterDescription Adapter() override {
        D3DReference::AdapterDescription a = D3DReference::DefaultAdapter();
        a.depthFormats = {D3DFMT_D32, D3DFMT_D24S8};
        // Pairs a colour format with a depth format that cannot be used with it: D32 is offered,
        // but not together with R5G6B5.
        a.depthMismatches = {{D3DFMT_R5G6B5, D3DFMT_D32}};
        return a;
    }
};

TEST_F(DepthChoiceTest, FirstUsableOfD16LockableD16AndD32) {
    const int depth = ResourceManager::CreateDepthSurface(32, 32, D3DFMT_X8R8G8B8);
    ASSERT_NE(depth, -1);
    D3DSURFACE_DESC desc{};
    ResourceManager::GetSurface(depth)->GetDesc(&desc);
    // Neither D16 format is offered by this adapter, so the search goes on to D32.
    EXPECT_EQ(desc.Format, D3DFMT_D32);
    // With R5G6B5 the D32 candidate drops out as well, and no other is left. The failure leaves no
    // message.
    EXPECT_EQ(ResourceManager::CreateDepthSurface(32, 32, D3DFMT_R5G6B5), -1) << "D24S8 is never tried";
    EXPECT_TRUE(Messages().empty());
    ResourceManager::ReleaseSlot(depth);
}

class NamedTextureTest : public CoreFixture {};

TEST_F(NamedTextureTest, NamesAreLoadedOnceAndCounted) {
    coretest::WriteTga("data/textures/STONE.TGA", 8, 8, coretest::Flat(8, 8, 0xFF336699u), false);
    const int a = TextureManager::Load("stone.tga");
    ASSERT_NE(a, -1);
    // A repeated name returns the same index and only raises the count, so each Load needs its own
    // Release.
    EXPECT_EQ(TextureManager::Load("stone.tga"), a);
    EXPECT_EQ(TextureManager::Get(a)->refCount, 2);
    // The folder and the missing extension do not matter for finding the file, but the entry keeps
    // the name exactly as it was asked for.
    const int b = TextureManager::Load("shaders/STONE");
    ASSERT_NE(b, -1);
    EXPECT_NE(b, a) << "another name is another entry, read from the same upper-cased file";
    EXPECT_EQ(TextureManager::Get(b)->name, "shaders/STONE");
    EXPECT_EQ(TextureManager::Count(), 2);
    IDirect3DTexture8* texture = ResourceManager::GetTexture(TextureManager::GetSlot(a));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(LevelDesc(texture, 0).Format, D3DFMT_R5G6B5);

    EXPECT_EQ(TextureManager::Release(a), 0);
    EXPECT_NE(TextureManager::Get(a), nullptr);
    // The slot has to be read before the last release, because the entry that knows it is gone
    // afterwards.
    const int slot = TextureManager::GetSlot(a);
    EXPECT_EQ(TextureManager::Release(a), 0);
    EXPECT_EQ(TextureManager::Get(a), nullptr);
    EXPECT_EQ(ResourceManager::GetTexture(slot), nullptr) << "the last reference frees the slot";
    // The entry is free by now, so one release too many is reported and cannot push the count
    // below zero.
    EXPECT_EQ(TextureManager::Release(a), -1);
    EXPECT_EQ(TextureManager::Release(-1), -1);
    EXPECT_EQ(TextureManager::Load("missing"), -1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NamedTextureTest, AlphaPicturesGetAnAlphaFormat) {
    coretest::WriteTga("data/textures/GLOW.TGA", 4, 4, coretest::Flat(4, 4, 0x80FF0000u), true);
    const int index = TextureManager::Load("GLOW");
    ASSERT_NE(index, -1);
    // The file was written with alpha, so it gets a 32-bit format even with the 32-bit option off,
    // where the opaque STONE picture got R5G6B5.
    EXPECT_EQ(LevelDesc(ResourceManager::GetTexture(TextureManager::GetSlot(index)), 0).Format, D3DFMT_A8R8G8B8);
}

}  // namespace
