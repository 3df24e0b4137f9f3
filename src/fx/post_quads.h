#pragma once
// The geometry of the filter's passes: screen-space quads and strips (pre-transformed
// vertices) and the 32 x 32 distortion grid drawn through a projection that puts an
// undisplaced grid vertex exactly on its pixel.

#include <cstdint>

#include "platform/d3d/d3d8.h"

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;  // ARGB
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);
constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

constexpr int kGridSide = 32;
constexpr int kGridVertices = kGridSide * kGridSide;
constexpr int kGridTriangles = (kGridSide - 1) * (kGridSide - 1) * 2;

namespace PostQuads {

// Stage 0 samples `texture` with these filters and addressing; stage 1 is switched off.
void SetTextureStage(IDirect3DBaseTexture8* texture, DWORD minMag, DWORD mip, DWORD address);
// One quad from (x0, y0) to (x1, y1), texture coordinates 0 to 1, white.
void DrawQuad(float x0, float y0, float x1, float y1);
// The quad over the virtual screen of the measured target: all of a texture target, the 4:3
// box of the back buffer.
void DrawScreenQuad();
// h strips, each rowHeight pixels high and w wide, from the pixel (left, top); strip i is shifted
// sideways in texture space by offsets[i]. All strips in one draw.
void DrawRowStrips(float left, float top, int32_t h, float rowHeight, float w, const float* offsets);

// Grid displacement of vertex (row i, column j): its z, u and v.
struct GridPoint {
    float z, u, v;
};
using GridFunction = GridPoint (*)(int i, int j, const void* context);
// Sets the grid projection, material and states, and draws the grid over the current target
// with the given displacement and mip filter.
void DrawGrid(GridFunction function, const void* context, DWORD mipFilter);

}  // namespace PostQuads
