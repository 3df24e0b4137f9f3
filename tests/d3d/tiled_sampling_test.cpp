// Sampling from a level's copy in 4x4 blocks: the per-pixel kernels of both instruction sets,
// point and bilinear, must give the bytes of the per-pixel sampler on the rows, for every
// addressing mode, sizes that are no multiple of 4 or below 4, down to 1x1.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/reference/reference.h"
#include "platform/reference/spans/span_kernels.h"
#include "platform/reference/spans/texture_sampler.h"
#include "platform/reference/spans/tiled_texels.h"

namespace D3DReference::Avx2 {
// Checks texels stored in blocks at three levels: the block index of each texel, the span kernels
// reading blocks against the per-pixel sampler reading rows, and whole draws made after a texture
// has been written. The AVX2 kernel is declared here by hand and joins the comparison only when
// that instruction set could be selected. In the draws, the same scene is rendered with tiled
// textures on and then off, so the row path serves as the reference. Both the instruction set and
// the tiling switch are global settings, and the draw test turns tiling on again after each case.
void SampleSpanAt(const Sampler& s, const LevelChoice* choices, int n, const float* us, const float* vs,
                  uint32_t* out);
}  // namespace D3DReference::Avx2

namespace {

using D3DReference::LevelChoice;
using D3DReference::Sampler;
using SpanAt = void (*)(const Sampler&, const LevelChoice*, int, const float*, const float*, uint32_t*);

struct Level {
    int width, height;
};

TEST(TiledTexels, EveryTexelLandsAtItsBlockIndex) {
    for (const Level size : {Level{1, 1}, Level{3, 5}, Level{4, 4}, Level{9, 2}, Level{64, 8}}) {
        std::vector<uint32_t> rows(static_cast<size_t>(size.width) * size.height);
        // Values start at 1, so that a zero in the tiled copy can only be padding.
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint32_t>(i + 1);
        const size_t count = D3DReference::TiledTexelCount(size.width, size.height);
        D3DReference::TiledBuffer tiled = D3DReference::AllocateTiled(count);
        ASSERT_TRUE(tiled);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(tiled.get()) % D3DReference::kTileAlignment, 0u);
        D3DReference::TileTexels(rows.data(), size.width, size.height, tiled.get());
        // A level one row high still takes a full row of blocks, so this is the distance between
        // block rows: 48 texels for a width of 9, which needs three blocks of 16.
        const int blockRow = static_cast<int>(D3DReference::TiledTexelCount(size.width, 1));
        size_t seen = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const size_t at = static_cast<size_t>(D3DReference::TiledRow(y, blockRow) + D3DReference::TiledColumn(x));
                // Checked before the read below, so a wrong index ends the test instead of reading
                // past the buffer.
                ASSERT_LT(at, count);
                EXPECT_EQ(tiled[at], rows[static_cast<size_t>(y) * size.width + x]) << x << "," << y;
                ++seen;
            }
        }
        // Padding of partial blocks is zero, every other slot a texel.
        size_t zeros = 0;
        for (size_t i = 0; i < count; ++i) zeros += tiled[i] == 0;
        // A 9x2 level has 18 texels in 48 slots, which leaves 30 zeros.
        EXPECT_EQ(seen + zeros, count);
    }
}

TEST(TiledSampling, SpanKernelsOnBlocksMatchThePerPixelSamplerOnRows) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The awkward values sit at the edges of the wrap: -1e-9f plus 1 rounds to exactly 1.0f, and
    // 3e9f does not fit a 32-bit int. In a level 64 wide, 0.0078125f is the centre of the first
    // texel.
    const std::vector<float> coords = {0.0f,  -0.0f,  0.1f,     0.25f,     0.5f,   0.74f,      0.999999f, 1.0f,
                                       1.37f, -1.0f,  -1e-9f,   -0.26f,    -0.5f,  -3.999999f, 2.5f,      -2.01f,
                                       7.3f,  -7.3f,  12345.6f, -999999.f, 3e9f,   inf,        nan,       0.0078125f};
    // Powers of two (the vector wrap path), sizes below a block, ragged blocks, long thin levels.
    const Level levels[] = {{1, 1}, {2, 2}, {1, 4}, {4, 1}, {3, 3}, {4, 4}, {5, 7}, {8, 8}, {13, 6}, {64, 32}, {256, 4}, {2, 16}};
    const DWORD modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP};
    const DWORD filters[] = {D3DTEXF_POINT, D3DTEXF_LINEAR};
    // The setter returns the set now in use, which need not be the one asked for; without a match
    // only the SSE2 kernel is tested.
    const bool avx2 = D3DReference::SetKernelInstructionSet(D3DReference::KernelInstructionSet::kAvx2) ==
                      D3DReference::KernelInstructionSet::kAvx2;
    std::vector<SpanAt> kernels = {D3DReference::Sse2::SampleSpanAt};
    if (avx2) kernels.push_back(D3DReference::Avx2::SampleSpanAt);
    std::vector<float> us, vs;
    for (float u : coords) {
        for (float v : coords) {
            us.push_back(u);
            vs.push_back(v);
        }
    }
    // Taken before the padding is added: 24 x 24 = 576 pairs, and only these are compared.
    const int n = static_cast<int>(us.size());
    // Kernels may load whole vectors past the last pixel, so the extra lanes must exist; NaN and
    // infinity there must not disturb the real results.
    us.resize(us.size() + D3DReference::kSpanPadding, nan);
    vs.resize(vs.size() + D3DReference::kSpanPadding, -inf);
    for (const Level& size : levels) {
        std::vector<uint32_t> texels(static_cast<size_t>(size.width) * size.height);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint32_t>(i * 2654435761u) | 0x01010101u;
        D3DReference::TiledBuffer tiled = D3DReference::AllocateTiled(D3DReference::TiledTexelCount(size.width, size.height));
        ASSERT_TRUE(tiled);
        D3DReference::TileTexels(texels.data(), size.width, size.height, tiled.get());
        Sampler rows;
        rows.levelCount = 1;
        D3DReference::SamplerLevel& l = rows.levels[0];
        // The shift starts at 0 and the loop below raises it until the power of two reaches the
        // width: 6 for 64, and 3 for 5, rounded up.
        l = {texels.data(), size.width, size.height, static_cast<float>(size.width), static_cast<float>(size.height), 0};
        while ((1 << l.widthShift) < size.width) ++l.widthShift;
        // Copied once the level is complete, and before the tiled texels are attached, so that
        // rows keeps reading the plain layout.
        Sampler blocks = rows;
        D3DReference::AttachTiled(blocks.levels[0], tiled.get());
        for (DWORD mu : modes) {
            for (DWORD mv : modes) {
                for (DWORD filter : filters) {
                    rows.addressU = blocks.addressU = mu;
                    rows.addressV = blocks.addressV = mv;
                    rows.magFilter = rows.minFilter = blocks.magFilter = blocks.minFilter = filter;
                    std::vector<LevelChoice> choices(static_cast<size_t>(n));
                    // All choices are alike, which is why the calls below can offset the
                    // coordinates by skip but not the choices.
                    for (LevelChoice& c : choices) c.filter = filter;
                    for (size_t k = 0; k < kernels.size(); ++k) {
                        // Skips of 0, 3 and 6 move the coordinates to other lanes and leave 576,
                        // 573 and 570 pixels, so that a last block of eight is full, has five
                        // pixels or has two.
                        for (int skip = 0; skip < 8; skip += 3) {
                            std::vector<uint32_t> out(static_cast<size_t>(n) + D3DReference::kSpanPadding);
                            kernels[k](blocks, choices.data(), n - skip, us.data() + skip, vs.data() + skip, out.data());
                            for (int i = 0; i < n - skip; ++i) {
                                const float u = us[static_cast<size_t>(skip + i)], v = vs[static_cast<size_t>(skip + i)];
                                const uint32_t want = filter == D3DTEXF_POINT
                                                          ? D3DReference::SamplePoint(rows, rows.levels[0], u, v)
                                                          : D3DReference::SampleLinear(rows, rows.levels[0], u, v);
                                ASSERT_EQ(out[static_cast<size_t>(i)], want)
                                    << (k ? "AVX2" : "SSE2") << " " << size.width << "x" << size.height << " modes "
                                    << mu << "/" << mv << " filter " << filter << " u " << u << " v " << v;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

#include "d3d_fixture.h"

namespace {

// How new texels reach a sampled level after a draw has read it.
enum class Write { kLockDirect, kLockConverted, kLockRect, kCopyRects };

struct WriteCase {
    const char* what;
    Write write;
    D3DFORMAT format;
};

class TiledTextureTest : public d3dtest::DeviceFixture {
protected:
    // A perspective quad over the target, textured with point sampling, so the per-pixel
    // kernels read the level.
    std::vector<uint32_t> DrawFloor() {
        // Pixel centres lie on whole coordinates, so edges at -0.5 and at the size minus 0.5
        // enclose exactly the target's pixels.
        const float w = static_cast<float>(kWidth) - 0.5f, h = static_cast<float>(kHeight) - 0.5f;
        // The fourth value, rhw, goes from 0.25 at the top to 1 at the bottom, which makes the
        // mapping perspective: halfway down, v is 0.5 / 0.625 = 0.8 and not 0.5.
        const std::vector<d3dtest::TLVertex> v = {{-0.5f, -0.5f, 0.5f, 0.25f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                                  {w, -0.5f, 0.5f, 0.25f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                                  {-0.5f, h, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
                                                  {w, h, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f}};
        Fill(0xFF000000u);
        EXPECT_EQ(DrawTL(v, {0, 1, 2, 1, 3, 2}), D3D_OK);
        return Pixels();
    }
};

// Writes a byte pattern to level 0, or only to the rectangle r when it is not null. The pattern
// counts from the corner of the locked area, and the seed is XORed into each byte, so two fills of
// the same area with different seeds differ in every byte.
void FillLevel(IDirect3DTexture8* t, const RECT* r, uint32_t seed) {
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, r, 0), D3D_OK);
    // Any format other than A8R8G8B8 is taken to have two bytes per texel.
    const UINT bpp = desc.Format == D3DFMT_A8R8G8B8 ? 4 : 2;
    const UINT w = r ? static_cast<UINT>(r->right - r->left) : desc.Width;
    const UINT h = r ? static_cast<UINT>(r->bottom - r->top) : desc.Height;
    for (UINT y = 0; y < h; ++y) {
        // Rows are stepped by the pitch, which may be larger than the bytes of a row.
        uint8_t* row = static_cast<uint8_t*>(lr.pBits) + y * static_cast<UINT>(lr.Pitch);
        for (UINT x = 0; x < w * bpp; ++x) row[x] = static_cast<uint8_t>((x * 37 + y * 91) ^ seed);
    }
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
}

TEST_F(TiledTextureTest, DrawsSeeEveryWriteToASampledLevel) {
    const WriteCase cases[] = {
        {"lock of a 32-bit level", Write::kLockDirect, D3DFMT_A8R8G8B8},
        {"lock of a 16-bit level", Write::kLockConverted, D3DFMT_R5G6B5},
        {"lock of part of a level", Write::kLockRect, D3DFMT_A8R8G8B8},
        {"copy from an image surface", Write::kCopyRects, D3DFMT_A8R8G8B8},
    };
    // The stage passes the texel on alone, so the drawn colours show directly which texels were
    // read.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    for (const WriteCase& c : cases) {
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, c.format, D3DPOOL_MANAGED, &t), D3D_OK);
        FillLevel(t, nullptr, 0x11);
        device_->SetTexture(0, t);
        // This draw has to come before the write: it makes the level one that has already been
        // sampled, and the texture then stays bound, so no new SetTexture announces the change.
        const std::vector<uint32_t> first = DrawFloor();
        // Six columns by three rows, aligned to no block: it touches all four 4x4 blocks of the
        // 8x8 level.
        const RECT part{1, 2, 7, 5};
        if (c.write == Write::kCopyRects) {
            IDirect3DSurface8* image = nullptr;
            ASSERT_EQ(device_->CreateImageSurface(8, 8, c.format, &image), D3D_OK);
            D3DLOCKED_RECT lr{};
            ASSERT_EQ(image->LockRect(&lr, nullptr, 0), D3D_OK);
            for (int y = 0; y < 8; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
                for (int x = 0; x < 8; ++x) row[x] = 0xFF000000u | static_cast<uint32_t>(x * 0x1F0000 + y * 0x2F);
            }
            ASSERT_EQ(image->UnlockRect(), D3D_OK);
            IDirect3DSurface8* level = nullptr;
            ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
            const POINT at{0, 0};
            // The part lands at the level's corner, so columns 0 to 5 of rows 0 to 2 change and
            // the rest keeps the first fill.
            ASSERT_EQ(device_->CopyRects(image, &part, 1, level, &at), D3D_OK);
            level->Release();
            image->Release();
        } else {
            FillLevel(t, c.write == Write::kLockRect ? &part : nullptr, 0xA5);
        }
        const std::vector<uint32_t> tiled = DrawFloor();
        D3DReference::SetTiledTextures(false);
        const std::vector<uint32_t> rows = DrawFloor();
        // Switched back before the checks, so the next case starts with tiling on again.
        D3DReference::SetTiledTextures(true);
        // Guards the comparison below, which would prove nothing if the write left the picture as
        // it was.
        EXPECT_NE(first, tiled) << c.what << ": the write changed nothing drawn";
        EXPECT_EQ(tiled, rows) << c.what << ": the draw read texels from before the write";
        device_->SetTexture(0, nullptr);
        t->Release();
    }
}

}  // namespace
