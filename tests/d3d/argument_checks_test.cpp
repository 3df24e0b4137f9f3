// The argument checks both devices share, at the edges where a check written with 32-bit sums
// or the wrong comparison would let a bad call through.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/d3d/argument_checks.h"

namespace {

using D3DChecks::SurfaceFacts;

// The length, offset and size are in bytes. The test reads lockedSize only for rows that expect
// D3D_OK, so refusal rows leave it at its default.
struct BufferLockCase {
    const char* name;
    size_t length;
    UINT offset;
    UINT size;
    HRESULT expected;
    UINT lockedSize = 0;  // when accepted
};

class BufferLock : public testing::TestWithParam<BufferLockCase> {};

TEST_P(BufferLock, AcceptsOnlyRangesInsideTheBuffer) {
    const BufferLockCase& c = GetParam();
    BYTE* data = nullptr;
    // The check takes the size by pointer and writes the resolved length back, so the test hands
    // it a local copy instead of the const parameter.
    UINT size = c.size;
    EXPECT_EQ(D3DChecks::CheckBufferLock(c.length, c.offset, &size, &data), c.expected);
    if (c.expected == D3D_OK) {
        EXPECT_EQ(size, c.lockedSize);
    }
}

// A size of zero asks for the rest of the buffer: from offset 40 of 64 that is 24 bytes, and from
// offset 64 it is a valid lock of nothing. OneBytePast ends at 61 + 4 = 65. The wrapping rows look
// harmless when summed in 32 bits: 16 + 0xFFFFFFF8 becomes 8, and 0xFFFFFFF0 + 0x20 becomes 16,
// both below 64. Offset 65 needs a test of its own, because the unsigned 64 - 65 wraps to a huge
// remainder.
INSTANTIATE_TEST_SUITE_P(
    Ranges, BufferLock,
    testing::Values(BufferLockCase{.name = "Whole", .length = 64, .offset = 0, .size = 0, .expected = D3D_OK, .lockedSize = 64},
                    BufferLockCase{.name = "RestFromAnOffset", .length = 64, .offset = 40, .size = 0, .expected = D3D_OK, .lockedSize = 24},
                    BufferLockCase{.name = "NothingLeftAtTheEnd", .length = 64, .offset = 64, .size = 0, .expected = D3D_OK, .lockedSize = 0},
                    BufferLockCase{.name = "ExactlyToTheEnd", .length = 64, .offset = 60, .size = 4, .expected = D3D_OK, .lockedSize = 4},
                    BufferLockCase{.name = "OneBytePast", .length = 64, .offset = 61, .size = 4, .expected = D3DERR_INVALIDCALL},
                    BufferLockCase{.name = "OffsetPastTheEnd", .length = 64, .offset = 65, .size = 0, .expected = D3DERR_INVALIDCALL},
                    BufferLockCase{.name = "SizeThatWrapsIn32Bits", .length = 64, .offset = 16, .size = 0xFFFFFFF8u,
                                   .expected = D3DERR_INVALIDCALL},
                    BufferLockCase{.name = "OffsetThatWrapsIn32Bits", .length = 64, .offset = 0xFFFFFFF0u, .size = 0x20,
                                   .expected = D3DERR_INVALIDCALL}),
    [](const testing::TestParamInfo<BufferLockCase>& info) { return std::string(info.param.name); });

// The range is valid here, so the null out pointer alone must cause the refusal.
TEST(BufferLockOut, IsRequired) {
    UINT size = 0;
    EXPECT_EQ(D3DChecks::CheckBufferLock(64, 0, &size, nullptr), D3DERR_INVALIDCALL);
}

struct LockRectCase {
    const char* name;
    RECT rect;
    HRESULT expected;
};

class LockRect : public testing::TestWithParam<LockRectCase> {};

// The surface is 16 wide and 8 high. An accepted rectangle must come back unchanged, and comparing
// raw bytes is enough because RECT is four LONGs with no padding between them.
TEST_P(LockRect, AcceptsOnlyRectanglesInsideTheSurface) {
    RECT locked{};
    EXPECT_EQ(D3DChecks::CheckLockRect(&GetParam().rect, 16, 8, &locked), GetParam().expected);
    if (GetParam().expected == D3D_OK) {
        EXPECT_EQ(std::memcmp(&locked, &GetParam().rect, sizeof locked), 0);
    }
}

// Right and bottom are exclusive, so {15, 7, 16, 8} is the last pixel and 17 or 9 is one too far.
// Empty has a height of 2 but a width of 3 - 3 = 0, which is enough to refuse it. In FarNegative
// the width 4 - INT32_MIN does not fit a signed 32-bit value, so a check has to compare the edges
// before it trusts a difference.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, LockRect,
    testing::Values(LockRectCase{"Whole", {0, 0, 16, 8}, D3D_OK}, LockRectCase{"OnePixel", {15, 7, 16, 8}, D3D_OK},
                    LockRectCase{"PastTheRight", {0, 0, 17, 8}, D3DERR_INVALIDCALL},
                    LockRectCase{"PastTheBottom", {0, 0, 16, 9}, D3DERR_INVALIDCALL},
                    LockRectCase{"Empty", {3, 3, 3, 5}, D3DERR_INVALIDCALL},
                    LockRectCase{"Inverted", {5, 2, 3, 6}, D3DERR_INVALIDCALL},
                    LockRectCase{"NegativeLeft", {-1, 0, 4, 4}, D3DERR_INVALIDCALL},
                    LockRectCase{"FarNegative", {INT32_MIN, INT32_MIN, 4, 4}, D3DERR_INVALIDCALL},
                    LockRectCase{"FarPositive", {0, 0, INT32_MAX, INT32_MAX}, D3DERR_INVALIDCALL}),
    [](const testing::TestParamInfo<LockRectCase>& info) { return std::string(info.param.name); });

TEST(LockRectWhole, WithoutARectangleLocksTheWholeSurface) {
    // Starting from ones shows that the zeros for left and top were written by the check and were
    // not there before.
    RECT locked{1, 1, 1, 1};
    ASSERT_EQ(D3DChecks::CheckLockRect(nullptr, 16, 8, &locked), D3D_OK);
    EXPECT_EQ(locked.left, 0);
    EXPECT_EQ(locked.top, 0);
    EXPECT_EQ(locked.right, 16);
    EXPECT_EQ(locked.bottom, 8);
}

// The depth facts count only when withDepth is set; otherwise the check receives a null pointer
// and the row leaves them empty.
struct TargetCase {
    const char* name;
    SurfaceFacts target;
    bool withDepth;
    SurfaceFacts depth;
    HRESULT expected;
};

constexpr SurfaceFacts kColourTarget{.color = true, .usage = D3DUSAGE_RENDERTARGET, .width = 64, .height = 32};
constexpr SurfaceFacts kDepth{.depth = true, .usage = D3DUSAGE_DEPTHSTENCIL, .width = 64, .height = 32};

// Works on its by-value copy, so the shared constants stay as they are, and the kind and usage
// carry over from the surface passed in.
SurfaceFacts With(SurfaceFacts s, int width, int height, int scale) {
    s.width = width;
    s.height = height;
    s.sampleScale = scale;
    return s;
}

class RenderTargetChange : public testing::TestWithParam<TargetCase> {};

TEST_P(RenderTargetChange, Answers) {
    const TargetCase& c = GetParam();
    EXPECT_EQ(D3DChecks::CheckRenderTargetChange(c.target, c.withDepth ? &c.depth : nullptr), c.expected);
}

// A depth surface may be larger than the target but not smaller in either direction: 128x64 serves
// a 64x32 target, while 63x32 and 64x31 each miss by one. The sample scales must agree too, so 2
// with 2 passes and 2 over a plain depth surface fails despite equal sizes. The last three rows
// fail on what the surface is: colour lacking the usage, depth carrying the target usage, and a
// colour surface offered as depth.
INSTANTIATE_TEST_SUITE_P(
    Requests, RenderTargetChange,
    testing::Values(TargetCase{"TargetAlone", kColourTarget, false, {}, D3D_OK},
                    TargetCase{"DepthOfTheSameSize", kColourTarget, true, kDepth, D3D_OK},
                    TargetCase{"LargerDepth", kColourTarget, true, With(kDepth, 128, 64, 1), D3D_OK},
                    TargetCase{"NarrowerDepth", kColourTarget, true, With(kDepth, 63, 32, 1), D3DERR_INVALIDCALL},
                    TargetCase{"LowerDepth", kColourTarget, true, With(kDepth, 64, 31, 1), D3DERR_INVALIDCALL},
                    TargetCase{"PlainDepthUnderSupersampled", With(kColourTarget, 64, 32, 2), true, kDepth,
                               D3DERR_INVALIDCALL},
                    TargetCase{"SupersampledPair", With(kColourTarget, 64, 32, 2), true, With(kDepth, 64, 32, 2), D3D_OK},
                    TargetCase{"ColourWithoutRenderTargetUsage", SurfaceFacts{.color = true, .width = 64, .height = 32},
                               false, {}, D3DERR_INVALIDCALL},
                    TargetCase{"DepthAsTarget", SurfaceFacts{.depth = true, .usage = D3DUSAGE_RENDERTARGET}, false, {},
                               D3DERR_INVALIDCALL},
                    TargetCase{"ColourAsDepth", kColourTarget, true, kColourTarget, D3DERR_INVALIDCALL}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

}  // namespace
