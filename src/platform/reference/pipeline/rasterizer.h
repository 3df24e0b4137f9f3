#pragma once
// Triangle rasterization by the platform's rules: pixel centres at integer coordinates,
// top-left fill convention on 1/256-pixel fixed-point edges (so shared edges neither gap nor
// overlap), perspective-correct attributes and scissoring to the viewport. The stages live in
// triangle_setup.cpp (set-up), tile_binning.cpp (binning into screen tiles and sharing them
// among the threads), rasterizer.cpp (traversal of a tile), span_shade.cpp
// (depth, colours, texture stage 0, specular, fog, alpha and stencil tests), texture_span.cpp
// (sampling) and span_blend.cpp (blending and the colour write mask).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/reference/spans/format_conversion.h"
#include "platform/reference/spans/texture_sampler.h"
#include "platform/reference/pipeline/vertex_pipeline.h"

namespace D3DReference {

struct ScreenVertex {
    float x, y, z, rhw;
    float attr[kAttrCount];
};

// Texture stage 0 setups with a loop of their own; everything else is combined per pixel.
enum class CombineMode : uint8_t {
    kGeneric,
    kDiffuse,               // colour and alpha of the diffuse colour
    kTexture,               // colour and alpha of the texture
    kModulate,              // texture x diffuse for colour and alpha
    kModulateTextureAlpha,  // texture x diffuse, alpha of the texture
    kModulateDiffuseAlpha,  // texture x diffuse, alpha of the diffuse colour
    kPacked,                // colour and alpha each a select, modulate, add or subtract of
                            // whole packed arguments (PackedCombinable)
};

struct PixelState;
struct TriangleSetup;

// The part xl..xr of a triangle's row y that one tile draws, and the whole row xs..xe within
// the viewport. Attributes are stepped from xs, so a pixel gets the same value however its row
// is cut into tiles.
struct RowSpan {
    int y;
    int xs, xe;
    int xl, xr;
};

// A span kernel shades pixels xl..xr of a row into src and live (indexed from xl) and returns
// how many are still live; a write kernel blends them into the target.
using ShadeFn = int (*)(const PixelState&, const TriangleSetup&, const RowSpan& span, uint32_t* src, uint8_t* live);
using WriteFn = void (*)(const PixelState&, int y, int xl, int xr, const uint32_t* src, const uint8_t* live,
                         bool allLive);

// Per-draw constants of the pixel stage.
struct PixelState {
    uint32_t* color = nullptr;
    int colorPitch = 0;
    QuantizeFn quantize = nullptr;
    uint32_t setBits = 0;  // ORed into every written pixel: 0xFF000000 for targets without alpha
    uint32_t* depth = nullptr;
    int depthPitch = 0;
    double depthScale = 0.0;
    uint32_t depthMax = 0;
    // Scissor: the viewport within the target, x1 and y1 exclusive.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    DWORD cull = D3DCULL_CCW;
    DWORD fill = D3DFILL_SOLID;
    bool flat = false;

    bool stencil = false;
    uint8_t* stencilBuffer = nullptr;  // pitch: depthPitch
    DWORD stencilFunc = D3DCMP_ALWAYS;
    DWORD stencilFail = D3DSTENCILOP_KEEP, stencilZFail = D3DSTENCILOP_KEEP, stencilPass = D3DSTENCILOP_KEEP;
    uint32_t stencilRef = 0, stencilMask = 0xFF, stencilWriteMask = 0xFF, stencilMax = 0xFF;

    bool zTest = false;
    bool zWrite = false;
    DWORD zFunc = D3DCMP_LESSEQUAL;

    bool textured = false;
    Sampler sampler;
    DWORD colorOp = D3DTOP_DISABLE, colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_CURRENT;
    DWORD alphaOp = D3DTOP_DISABLE, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
    uint32_t textureFactor = 0xFFFFFFFFu;
    CombineMode combine = CombineMode::kGeneric;
    bool specular = false;

    bool fog = false;        // table fog from the pixel's depth
    bool vertexFog = false;  // fog factor interpolated from the vertices
    DWORD fogMode = D3DFOG_LINEAR;
    float fogStart = 0.0f, fogEnd = 1.0f, fogDensity = 1.0f;
    uint32_t fogColor = 0;

    bool alphaTest = false;
    DWORD alphaFunc = D3DCMP_ALWAYS;
    uint32_t alphaRef = 0;
    // alphaPasses[a]: whether alpha a passes the test, filled with the kernels.
    uint8_t alphaPasses[256] = {};

    bool blend = false;
    DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO, blendOp = D3DBLENDOP_ADD;
    uint32_t writeMask = 0xFFFFFFFFu;

    // The kernels chosen once per draw from the states above (SelectSpanKernels): the shading
    // of affine [0] and perspective [1] triangles, and the write.
    ShadeFn shade[2] = {nullptr, nullptr};
    WriteFn write = nullptr;

    // Tells draws apart, so that per-thread caches of one draw are never taken for another's.
    uint64_t drawId = 0;
    // Small triangles choose the levels of all their quads at once (SetSmallTriangleBatching).
    bool batchSmallTriangles = true;
};

// A triangle after set-up: integer edge functions and attribute planes.
struct TriangleSetup {
    // Pixel (x, y) is inside edge e where 256 * (edgeA * x + edgeB * y) + edgeC > 0: edgeA and
    // edgeB are the edge's steps in 1/256 pixel (below 2^29), kept narrow because a draw's
    // set-ups are written once and read again by every tile they touch.
    int32_t edgeA[3], edgeB[3];
    int64_t edgeC[3];
    int yMin, yMax;
    int xMin, xMax;  // bounding box columns within the scissor
    float refX, refY;
    float z0, dzdx, dzdy;
    float q0, dqdx, dqdy;
    float a0[kAttrCount], dadx[kAttrCount], dady[kAttrCount];
    bool perspective;
    bool constantColors;
    float lod;     // constant level of detail of an affine triangle
    float pixels;  // covered area, to decide whether sharing the rows pays
};

// Chooses the span kernels for the states of ps (call after filling them in), from the AVX2 set
// when the processor has AVX2 and SetKernelInstructionSet allows it, else from the SSE2 set.
void SelectSpanKernels(PixelState& ps);
namespace Sse2 {
void SelectSpanKernels(PixelState& ps);
}
namespace Avx2 {
void SelectSpanKernels(PixelState& ps);
}

class Rasterizer {
public:
    // Sets up one screen-space triangle; false when it is culled, degenerate or off the scissor.
    // Flat shading takes its colours from `flatFrom` (the first vertex of the triangle as drawn,
    // which clipping may have cut away), or from v0 when it is null.
    static bool Setup(const PixelState& ps, const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                      TriangleSetup& out, const ScreenVertex* flatFrom = nullptr);

    // Fills the pixels of the listed triangles that lie in columns x0..x1 - 1 and rows
    // y0..y1 - 1, triangle after triangle in list order.
    static void FillRect(const PixelState& ps, const TriangleSetup* tris, const uint32_t* list, size_t count, int x0,
                         int y0, int x1, int y1);

    // Wireframe and point fill modes over the n vertices of a convex polygon shaded by `tri`:
    // the edges i to i + 1 whose flag is set, or the vertices whose flag is set.
    static void DrawEdges(const PixelState& ps, const TriangleSetup& tri, const ScreenVertex* v, int n,
                          const bool* edgeDrawn);
    static void DrawPoints(const PixelState& ps, const TriangleSetup& tri, const ScreenVertex* v, int n,
                           const bool* vertexDrawn);
};

constexpr int kSubpixelBits = 8;

// Integer division rounding down and up, for edge functions of either sign.
inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The columns lo..hi of row y that t covers within columns first..last, or false when it covers
// none there. The edge values stay below 2^60 for coordinates under 2^20 pixels.
inline bool RowExtent(const TriangleSetup& t, int y, int first, int last, int& lo, int& hi) {
    int64_t l = first, h = last;
    bool empty = false;
    for (int e = 0; e < 3; ++e) {
        const int64_t a = int64_t{t.edgeA[e]} * 256;
        const int64_t c = int64_t{t.edgeB[e]} * 256 * y + t.edgeC[e];
        if (a > 0) {
            l = std::max(l, FloorDiv(-c, a) + 1);
        } else if (a < 0) {
            h = std::min(h, CeilDiv(c, -a) - 1);
        } else if (c <= 0) {
            empty = true;
        }
    }
    if (empty || l > h) return false;
    lo = static_cast<int>(l);
    hi = static_cast<int>(h);
    return true;
}

}  // namespace D3DReference
