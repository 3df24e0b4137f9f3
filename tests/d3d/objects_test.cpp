// Resources: reference counts and the live-object report, mip chains, locking in every format,
// buffer locks and CopyRects.

#include <gtest/gtest.h>

#include "d3d_fixture.h"

namespace {

using d3dtest::DeviceFixture;

// The fixture compares live-object counts at the end, so these tests must balance every reference
// they take, including those from GetSurfaceLevel and GetTexture.
class ObjectsTest : public DeviceFixture {};

TEST_F(ObjectsTest, LevelCountZeroMeansTheFullChain) {
    struct Case {
        UINT w, h, levels, expected;
    };
    // The longer side sets the chain length: 256 halves down to 1 in 9 levels while the 16 stops
    // at 1 early. A count of 3 is taken as asked, and 20 for an 8x8 texture is cut to the 4 levels
    // that exist (8, 4, 2, 1).
    const Case cases[] = {{64, 64, 0, 7}, {256, 16, 0, 9}, {1, 1, 0, 1}, {64, 64, 3, 3}, {8, 8, 20, 4}};
    for (const Case& c : cases) {
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(device_->CreateTexture(c.w, c.h, c.levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        EXPECT_EQ(t->GetLevelCount(), c.expected) << c.w << "x" << c.h;
        D3DSURFACE_DESC last{};
        ASSERT_EQ(t->GetLevelDesc(t->GetLevelCount() - 1, &last), D3D_OK);
        // A shorter chain stops early, so the 1x1 check is limited to full chains: 64x64 with 3
        // levels ends at 16x16.
        if (c.levels == 0) {
            EXPECT_EQ(last.Width, 1u);
            EXPECT_EQ(last.Height, 1u);
        }
        // Levels count from zero, so the level count itself is the first index out of range.
        EXPECT_EQ(t->GetLevelDesc(t->GetLevelCount(), &last), D3DERR_INVALIDCALL);
        t->Release();
    }
}

// A level has no count of its own. Creation makes 1, GetSurfaceLevel 2 and AddRef 3; the two
// texture releases then leave 1, which belongs to the level, and releasing the level brings the
// shared count to 0.
TEST_F(ObjectsTest, SurfaceLevelsShareTheTextureCountAndLeaksAreReported) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &t), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(1, &level), D3D_OK);
    EXPECT_EQ(t->AddRef(), 3u);
    EXPECT_EQ(t->Release(), 2u);
    const std::string report = D3DReference::LiveObjectReport();
    EXPECT_NE(report.find("Texture 8x8 levels 4"), std::string::npos) << report;
    EXPECT_EQ(t->Release(), 1u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(level->GetDesc(&desc), D3D_OK);  // the level keeps the texture alive
    // Level 1 of an 8x8 texture is 4 wide.
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(level->Release(), 0u);
    // Its absence from the report shows the texture itself went with the level's last reference.
    EXPECT_EQ(D3DReference::LiveObjectReport().find("Texture 8x8"), std::string::npos);
}

TEST_F(ObjectsTest, BoundObjectsAreHeldByTheDevice) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    device_->SetTexture(0, t);
    // The 1 that remains is the device's binding, so the texture outlives the test's own
    // reference.
    EXPECT_EQ(t->Release(), 1u);
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound->GetType(), D3DRTYPE_TEXTURE);
    // GetTexture added a reference; without this release the texture would survive being unbound
    // below.
    bound->Release();
    device_->SetTexture(0, nullptr);  // last reference goes here
}

// Writes one raw pixel per format through a lock, then checks both what it decodes to and that the
// raw bytes come back. Narrow channels widen to fill 0 to 255: green 16 of 31 becomes 0x84, and
// 0x8F40 becomes 0x88FF4400 because each 4-bit digit is doubled. A clear alpha bit gives alpha 0,
// while formats without alpha decode as 0xFF.
TEST_F(ObjectsTest, LockRoundTripsEveryTextureFormat) {
    struct Case {
        D3DFORMAT format;
        uint32_t bytes;     // the format's own pixel, as written through the lock
        uint32_t decoded;   // what sampling sees
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80112233u, 0x80112233u},
        {D3DFMT_X8R8G8B8, 0x00112233u, 0xFF112233u},
        {D3DFMT_R5G6B5, 0xF800u, 0xFFFF0000u},
        {D3DFMT_R5G6B5, 0x07E0u, 0xFF00FF00u},
        {D3DFMT_X1R5G5B5, 0x001Fu, 0xFF0000FFu},
        {D3DFMT_A1R5G5B5, 0x7C00u, 0x00FF0000u},
        {D3DFMT_A1R5G5B5, 0x8000u | (16u << 5), 0xFF008400u},
        {D3DFMT_A4R4G4B4, 0x8F40u, 0x88FF4400u},
        {D3DFMT_R8G8B8, 0x112233u, 0xFF112233u},
    };
    for (const Case& c : cases) {
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, c.format, D3DPOOL_SYSTEMMEM, &t), D3D_OK);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // The refused call gets the same lr, and the write below still goes through it, so a
        // refusal must not spoil the first lock's pointer and pitch.
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
        const bool wide = c.format == D3DFMT_A8R8G8B8 || c.format == D3DFMT_X8R8G8B8;
        const int bpp = c.format == D3DFMT_R8G8B8 ? 3 : (wide ? 4 : 2);
        // The pixel at (1, 1) is used so that a wrong pitch or a wrong pixel size would both show;
        // in the 2x2 result it is index 1 * 2 + 1 = 3.
        uint8_t* row1 = static_cast<uint8_t*>(lr.pBits) + lr.Pitch;
        std::memcpy(row1 + bpp, &c.bytes, static_cast<size_t>(bpp));
        ASSERT_EQ(t->UnlockRect(0), D3D_OK);
        IDirect3DSurface8* s = nullptr;
        t->GetSurfaceLevel(0, &s);
        std::vector<uint32_t> px = Pixels(s);
        EXPECT_EQ(px[3], c.decoded) << "format " << c.format;
        // Locking again gives back the same bytes.
        ASSERT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t back = 0;
        std::memcpy(&back, static_cast<uint8_t*>(lr.pBits) + lr.Pitch + bpp, static_cast<size_t>(bpp));
        // The unused top byte of X8R8G8B8 need not come back as written, so that format is left
        // out of the byte comparison.
        if (c.format != D3DFMT_X8R8G8B8) {
            EXPECT_EQ(back, c.bytes) << "format " << c.format;
        }
        s->UnlockRect();
        s->Release();
        t->Release();
    }
}

TEST_F(ObjectsTest, LockOfASubRectanglePointsIntoTheSurface) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT lr{};
    const RECT r{1, 2, 3, 4};
    // The returned pointer is already at the rectangle's top left, column 1 of row 2, so the write
    // adds no offset and lands at index 2 * 4 + 1 = 9.
    ASSERT_EQ(t->LockRect(0, &lr, &r, 0), D3D_OK);
    *static_cast<uint32_t*>(lr.pBits) = 0xFF123456u;
    t->UnlockRect(0);
    IDirect3DSurface8* s = nullptr;
    t->GetSurfaceLevel(0, &s);
    EXPECT_EQ(Pixels(s)[2 * 4 + 1], 0xFF123456u);
    // The right edge of 5 passes the 4-pixel width although the rectangle starts inside.
    const RECT outside{3, 3, 5, 4};
    EXPECT_EQ(s->LockRect(&lr, &outside, 0), D3DERR_INVALIDCALL);
    s->Release();
    t->Release();
}

TEST_F(ObjectsTest, RenderTargetsAndDepthSurfacesLockOnlyWhereThePlatformAllows) {
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
    D3DLOCKED_RECT lr{};
    // A render target texture in the default pool refuses the lock, and the same usage in the
    // managed pool is refused at creation, leaving the out pointer null.
    EXPECT_EQ(rt->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    IDirect3DTexture8* managed = nullptr;
    EXPECT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &managed),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(managed, nullptr);
    rt->Release();
    IDirect3DSurface8* d = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(4, 4, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, &d), D3D_OK);
    ASSERT_EQ(d->LockRect(&lr, nullptr, 0), D3D_OK);
    static_cast<uint16_t*>(lr.pBits)[0] = 0x1234;
    d->UnlockRect();
    // For a depth surface Pixels yields the stored 16-bit depth value, not a colour.
    EXPECT_EQ(Pixels(d)[0], 0x1234u);
    d->Release();
    ASSERT_EQ(device_->CreateDepthStencilSurface(4, 4, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &d), D3D_OK);
    // D24S8 refuses the same lock that D16_LOCKABLE accepted, so the format decides.
    EXPECT_EQ(d->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
    d->Release();
}

TEST_F(ObjectsTest, OversizedRequestsFailAsOutOfMemory) {
    IDirect3DSurface8* s = nullptr;
    EXPECT_EQ(device_->CreateRenderTarget(100000, 100000, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &s),
              D3DERR_OUTOFVIDEOMEMORY);
    // At 2 bytes a pixel this is about 3.2 MB, so a check on total bytes alone could let it
    // through; the side length has to be tested as well.
    EXPECT_EQ(device_->CreateDepthStencilSurface(100000, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, &s),
              D3DERR_OUTOFVIDEOMEMORY);
    // Both refused calls were given s, and neither may leave a surface in it.
    EXPECT_EQ(s, nullptr);
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(0xFFFFFFFFu, 0, 0, D3DPOOL_MANAGED, &vb), D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DTexture8* t = nullptr;
    // A texture past the caps is an invalid call, unlike the oversized surfaces above, which
    // report out of memory.
    EXPECT_EQ(device_->CreateTexture(16384, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL)
        << "beyond the caps";
    // A multisampled surface stores twice its side: 4096 fits the limit, 4097 does not.
    EXPECT_EQ(device_->CreateRenderTarget(4097, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, FALSE, &s),
              D3DERR_OUTOFVIDEOMEMORY);
    // Repeats the multisample limit on the height, since the target above exceeded it on the
    // width.
    EXPECT_EQ(device_->CreateDepthStencilSurface(16, 4097, D3DFMT_D16, D3DMULTISAMPLE_4_SAMPLES, &s),
              D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(device_->CreateRenderTarget(4096, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, FALSE, &s), D3D_OK);
    s->Release();
}

TEST_F(ObjectsTest, BufferLocksCheckTheirRange) {
    IDirect3DVertexBuffer8* vb = nullptr;
    // 360 bytes hold ten vertices of 36, so offset 324 is the start of the last one and 324 + 36
    // ends exactly at the buffer's size.
    ASSERT_EQ(device_->CreateVertexBuffer(360, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, d3dtest::kLitVertexFvf,
                                          D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    BYTE* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Lock(324, 36, &p, D3DLOCK_NOOVERWRITE), D3D_OK);
    BYTE* whole = nullptr;
    vb->Unlock();
    vb->Lock(0, 0, &whole, 0);
    // p is kept past its unlock just to compare addresses: a lock at an offset must give the same
    // storage as a whole lock plus that offset.
    EXPECT_EQ(p, whole + 324);
    vb->Unlock();
    // 340 + 36 = 376 runs past 360. The refusal must not mark the buffer as locked, which the
    // failing Unlock after it confirms.
    EXPECT_EQ(vb->Lock(340, 36, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL) << "nothing locked";
    D3DVERTEXBUFFER_DESC desc{};
    vb->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 360u);
    EXPECT_EQ(desc.FVF, d3dtest::kLitVertexFvf);
    vb->Release();
    IDirect3DIndexBuffer8* ib = nullptr;
    // An index buffer must have an index format, so a colour format is refused.
    EXPECT_EQ(device_->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &ib), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    // Bytes 62 and 63 are the last 16-bit index of the 64-byte buffer.
    EXPECT_EQ(ib->Lock(62, 2, &p, 0), D3D_OK);
    ib->Unlock();
    ib->Release();
}

TEST_F(ObjectsTest, CopyRectsCopiesStagingLevelsIntoAManagedTexture) {
    IDirect3DTexture8* staging = nullptr;
    IDirect3DTexture8* final = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 0, 0, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &staging), D3D_OK);
    ASSERT_EQ(device_->CreateTexture(4, 4, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &final), D3D_OK);
    for (UINT i = 0; i < staging->GetLevelCount(); ++i) {
        D3DLOCKED_RECT lr{};
        staging->LockRect(i, &lr, nullptr, 0);
        // The shift gives the three levels different values (0x001F, 0x003E, 0x007C), so data
        // copied from the wrong level would not match.
        static_cast<uint16_t*>(lr.pBits)[0] = static_cast<uint16_t>(0x001F << i);
        staging->UnlockRect(i);
        IDirect3DSurface8* from = nullptr;
        IDirect3DSurface8* to = nullptr;
        staging->GetSurfaceLevel(i, &from);
        final->GetSurfaceLevel(i, &to);
        const POINT origin{0, 0};
        // No rectangles and a count of zero copy the whole source, placed at the origin.
        EXPECT_EQ(device_->CopyRects(from, nullptr, 0, to, &origin), D3D_OK);
        EXPECT_EQ(Pixels(to)[0], Pixels(from)[0]);
        from->Release();
        to->Release();
    }
    IDirect3DTexture8* other = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other), D3D_OK);
    IDirect3DSurface8* a = nullptr;
    IDirect3DSurface8* b = nullptr;
    staging->GetSurfaceLevel(0, &a);
    other->GetSurfaceLevel(0, &b);
    // Both surfaces are 4x4, so the differing formats are the one reason left to refuse.
    EXPECT_EQ(device_->CopyRects(a, nullptr, 0, b, nullptr), D3DERR_INVALIDCALL) << "formats differ";
    b->Release();
    // The formats match now, so the refusal comes from the rectangle, which is 5 wide on a 4-wide
    // source.
    const RECT tooBig{0, 0, 5, 4};
    final->GetSurfaceLevel(0, &b);
    EXPECT_EQ(device_->CopyRects(a, &tooBig, 1, b, nullptr), D3DERR_INVALIDCALL);
    a->Release();
    b->Release();
    other->Release();
    staging->Release();
    final->Release();
}

}  // namespace
