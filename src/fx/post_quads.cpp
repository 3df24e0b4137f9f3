/*
 * Draws the geometry for full-screen passes through Direct3D 8 in two ways. Quads and row strips
 * are built in pixel coordinates as pre-transformed vertices, while the 32 x 32 grid goes through
 * world, view and projection matrices so that a per-vertex z can pull the picture in or out. Both
 * kinds are handed to the device from ordinary memory with 16-bit indices. The draws sample
 * whatever texture is bound on stage 0, so the caller sets up the stage before drawing. Render
 * states changed on the way are left as they are afterwards.
 */
#include "fx/post_quads.h"

#include <vector>

#include "render/display_device.h"
#include "render/resource_manager.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// There are 31 steps between 32 vertices, so dividing by 31 rather than 32 puts the last row and
// column on the far edges.
constexpr float kGridSteps = static_cast<float>(kGridSide - 1);
constexpr int kQuadCorners = 4;
constexpr int kQuadIndices = 6;
constexpr int kQuadTriangles = 2;
// Two triangles over the corners top-left, top-right, bottom-right, bottom-left.
constexpr uint16_t kQuadOrder[kQuadIndices] = {0, 2, 1, 0, 3, 2};
constexpr DWORD kAllChannels = 15;
// 65536 / 4 = 16384 rows. The last corner of the last row is then 4 * 16383 + 3 = 65535, the
// largest value a 16-bit index holds.
constexpr int32_t kMaxStripRows = 65536 / kQuadCorners;
// With w = z + 1 in the grid projection, these two put the near plane at about z = 0.001:
// 1.0005002 * 0.001 - 0.0010005 is about 0. Grid points with a smaller z are clipped.
constexpr float kNearPlaneScale = 1.0005002f;
constexpr float kNearPlaneOffset = -0.0010005003f;

// Fills the corners in the order kQuadOrder expects: top-left, top-right, bottom-right,
// bottom-left. An rhw of 1 means the positions are already in pixels with no perspective, and
// white leaves a modulated texture unchanged.
void FillQuad(ScreenVertex* v, float x0, float y0, float x1, float y1, float u0, float u1, float v0, float v1) {
    v[0] = {x0, y0, 0.0f, 1.0f, kWhite, u0, v0};
    v[1] = {x1, y0, 0.0f, 1.0f, kWhite, u1, v0};
    v[2] = {x1, y1, 0.0f, 1.0f, kWhite, u1, v1};
    v[3] = {x0, y1, 0.0f, 1.0f, kWhite, u0, v1};
}

// Builds the list on the first call and returns the same one afterwards, so the pointer given to
// the draw stays valid. The highest index is 32 * 32 - 1 = 1023, well within 16 bits.
const std::vector<uint16_t>& GridIndices() {
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> list;
        list.reserve(static_cast<size_t>(kGridTriangles) * 3);
        for (int i = 0; i < kGridSide - 1; ++i) {
            for (int j = 0; j < kGridSide - 1; ++j) {
                const auto k = static_cast<uint16_t>(kGridSide * i + j);
                const auto below = static_cast<uint16_t>(k + kGridSide);
                // Each cell becomes two triangles that share the diagonal from its top-right to
                // its bottom-left vertex. Cell (0, 0) gives 0, 32, 1 and 1, 32, 33.
                list.insert(list.end(), {k, below, static_cast<uint16_t>(k + 1)});
                list.insert(list.end(), {static_cast<uint16_t>(k + 1), below, static_cast<uint16_t>(below + 1)});
            }
        }
        return list;
    }();
    return indices;
}

// The quads and the grid are wound against the default culling; none of them has a back.
void ShowBothFaces() { DisplayDevice::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE); }

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

}  // namespace

namespace PostQuads {

void SetTextureStage(IDirect3DBaseTexture8* texture, DWORD minMag, DWORD mip, DWORD address) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    device->SetTexture(0, texture);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MAGFILTER, minMag);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MINFILTER, minMag);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MIPFILTER, mip);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ADDRESSU, address);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ADDRESSV, address);
    // Stage 0 reads the first coordinate set untransformed, so the u and v written into the
    // vertices are exactly what gets sampled, whatever an earlier draw had set.
    DisplayDevice::SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    DisplayDevice::SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    DisplayDevice::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    DisplayDevice::SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Takes the corners as they are, without the half-pixel shift DrawRowStrips applies; a caller that
// needs texels to meet pixels exactly has to include it.
void DrawQuad(float x0, float y0, float x1, float y1) {
    ScreenVertex v[kQuadCorners];
    FillQuad(v, x0, y0, x1, y1, 0.0f, 1.0f, 0.0f, 1.0f);
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    ShowBothFaces();
    // In Direct3D 8 a vertex format code passed here selects the fixed-function pipeline and tells
    // it how to read the vertices, so it has to match the ScreenVertex layout.
    device->SetVertexShader(kScreenVertexFvf);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, kQuadCorners, kQuadTriangles, kQuadOrder, D3DFMT_INDEX16,
                                   v, sizeof(ScreenVertex));
}

void DrawScreenQuad() {
    DrawQuad(0.0f, 0.0f, DisplayDevice::GetTargetWidth(), DisplayDevice::GetTargetHeight());
}

// Texture v runs from 0 to 1 over all h strips, and each strip's u from offsets[i] to offsets[i] +
// 1. With h = 4 and rowHeight = 2, strip 1 covers top + 1.5 to top + 3.5 and v 0.25 to 0.5. The
// array must hold h offsets.
void DrawRowStrips(float left, float top, int32_t h, float rowHeight, float w, const float* offsets) {
    if (h <= 0) return;
    const float rows = static_cast<float>(h);
    // 16-bit indices reach kMaxStripRows rows; taller targets take one draw per batch.
    const int32_t batch = h < kMaxStripRows ? h : kMaxStripRows;
    std::vector<ScreenVertex> vertices(static_cast<size_t>(batch) * kQuadCorners);
    std::vector<uint16_t> indices(static_cast<size_t>(batch) * kQuadIndices);
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    ShowBothFaces();
    device->SetVertexShader(kScreenVertexFvf);
    for (int32_t first = 0; first < h; first += batch) {
        // The last batch takes what is left: 20000 rows are drawn as 16384 and then 3616.
        const int32_t count = h - first < batch ? h - first : batch;
        for (int32_t n = 0; n < count; ++n) {
            const int32_t i = first + n;
            const float y = static_cast<float>(i);
            // Direct3D 8 puts pixel centres on whole coordinates, so moving the strip back by half
            // a pixel lines texels up with pixels. Position, v and offset use the overall row i,
            // while the storage uses n, the row within the batch.
            FillQuad(&vertices[static_cast<size_t>(n) * kQuadCorners], left - 0.5f, top + y * rowHeight - 0.5f,
                     left + w - 0.5f, top + (y + 1.0f) * rowHeight - 0.5f, offsets[i], offsets[i] + 1.0f, y / rows,
                     (y + 1.0f) / rows);
            for (int k = 0; k < kQuadIndices; ++k) {
                // Indices count from the start of this batch's vertices, hence n and not i; with i
                // they would pass 65535 in the second batch.
                indices[static_cast<size_t>(n) * kQuadIndices + k] =
                    static_cast<uint16_t>(kQuadCorners * n + kQuadOrder[k]);
            }
        }
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count) * kQuadCorners,
                                       static_cast<UINT>(count) * kQuadTriangles, indices.data(), D3DFMT_INDEX16,
                                       vertices.data(), sizeof(ScreenVertex));
    }
}

void DrawGrid(GridFunction function, const void* context, DWORD mipFilter) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    const float w = DisplayDevice::GetTargetWidth();
    const float h = DisplayDevice::GetTargetHeight();
    const D3DMATRIX identity = Identity();
    D3DMATRIX projection{};
    // Clip x is 4x / w - 2 and clip w is z + 1. At z = 1 the divide by 2 gives 2x / w - 1, which
    // is the pixel's own place, so a grid function returns z = 1 for an undisplaced vertex. A
    // smaller z spreads the picture out from the centre and a larger one shrinks it.
    projection.m[0][0] = 4.0f / w;
    projection.m[1][1] = -4.0f / h;
    projection.m[2][2] = kNearPlaneScale;
    projection.m[2][3] = 1.0f;
    projection.m[3][0] = -2.0f;
    projection.m[3][1] = 2.0f;
    projection.m[3][2] = kNearPlaneOffset;
    projection.m[3][3] = 1.0f;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    DisplayDevice::SetRenderState(D3DRS_LIGHTING, FALSE);
    DisplayDevice::SetRenderState(D3DRS_FOGENABLE, FALSE);
    DisplayDevice::SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    DisplayDevice::SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    // Every grid pixel passes the depth comparison, so the z used for displacement can't hide
    // parts of the picture behind earlier depth values.
    DisplayDevice::SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    DisplayDevice::SetRenderState(D3DRS_COLORWRITEENABLE, kAllChannels);
    DisplayDevice::SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, 0);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Replaces the mip filter that SetTextureStage may have set; the texture, the other filters
    // and the addressing stay as the caller left them.
    DisplayDevice::SetTextureStageState(0, D3DTSS_MIPFILTER, mipFilter);

    StandardVertex vertices[kGridVertices];
    for (int i = 0; i < kGridSide; ++i) {
        for (int j = 0; j < kGridSide; ++j) {
            const GridPoint p = function(i, j, context);
            // Vertices span the whole target, shifted by half a pixel as in DrawRowStrips: at a
            // width of 640, column 0 lies at -0.5 and column 31 at 639.5. The normal can be zero
            // because lighting is off.
            vertices[kGridSide * i + j] = {static_cast<float>(j) * w / kGridSteps - 0.5f,
                                           static_cast<float>(i) * h / kGridSteps - 0.5f,
                                           p.z, 0.0f, 0.0f, 0.0f, kWhite, p.u, p.v};
        }
    }
    ShowBothFaces();
    device->SetVertexShader(kStandardVertexFvf);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, kGridVertices, kGridTriangles, GridIndices().data(),
                                   D3DFMT_INDEX16, vertices, sizeof(StandardVertex));
}

}  // namespace PostQuads
