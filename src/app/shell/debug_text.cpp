/*
 * Draws formatted text as textured quads. Init acquires the font shader and maps character codes
 * to glyph indices; Printf formats into a stack buffer, walks a pen over the characters, fills the
 * static vertex array and submits one render item, which it flushes before returning. Init has to
 * run before the first Printf, because a zeroed map would send every code to glyph 0. The vertices
 * and the item are shared by all calls, so each Printf overwrites the text before it.
 */
#include "app/shell/debug_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/text_case.h"
#include "render/display_device.h"
#include "render/render_queue.h"
#include "render/shader_manager.h"
#include "render/vertex_transform.h"

namespace {

constexpr int kCharacterCodes = 256;
constexpr int kVerticesPerGlyph = 4;
constexpr int kIndicesPerGlyph = 6;
constexpr int kIndexedGlyphs = 1024;
constexpr float kTextureSize = 256.0f;
constexpr float kPixelCentre = 0.5f;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr DWORD kAllChannels = 15;

int32_t fontShader = -1;
int32_t characterMap[kCharacterCodes];
StandardVertex vertices[DebugText::kMaxGlyphs * kVerticesPerGlyph];
uint16_t indices[kIndexedGlyphs * kIndicesPerGlyph];
bool indicesReady = false;
RenderItem item;
int lastGlyphCount = 0;

// Maps the virtual 640x480 screen, y down, onto the viewport.
constexpr D3DMATRIX kScreenProjection = {{{
    2.0f / DisplayDevice::kVirtualWidth, 0.0f, 0.0f, 0.0f,
    0.0f, -2.0f / DisplayDevice::kVirtualHeight, 0.0f, 0.0f,
    0.0f, 0.0f, 1.0f, 0.0f,
    -1.0f, 1.0f, 0.0f, 1.0f,
}}};

void FillIndices() {
    for (int n = 0; n < kIndexedGlyphs; ++n) {
        // Glyph n owns vertices 4n to 4n + 3. The last one, n = 1023, ends at 4095, well inside 16
        // bits.
        const uint16_t base = static_cast<uint16_t>(kVerticesPerGlyph * n);
        uint16_t* k = indices + kIndicesPerGlyph * n;
        // Both triangles turn the same way on screen, so the font shader's default culling of
        // clockwise triangles keeps the whole glyph.
        k[0] = base;
        k[1] = static_cast<uint16_t>(base + 2);
        k[2] = static_cast<uint16_t>(base + 1);
        k[3] = static_cast<uint16_t>(base + 1);
        k[4] = static_cast<uint16_t>(base + 2);
        k[5] = static_cast<uint16_t>(base + 3);
    }
    indicesReady = true;
}

void PlaceGlyph(const DebugText::Glyph& g, int n, float penX, int y) {
    for (int k = 0; k < kVerticesPerGlyph; ++k) {
        // Bit 0 of k picks the right edge and bit 1 the bottom, so corners 0 to 3 are top left,
        // top right, bottom left and bottom right, the order FillIndices counts on.
        const bool right = (k & 1) != 0;
        const bool bottom = (k & 2) != 0;
        const int boxX = g.boxX + (right ? g.boxWidth : 0);
        const int boxY = g.boxY + (bottom ? g.boxHeight : 0);
        StandardVertex& v = vertices[kVerticesPerGlyph * n + k];
        v = StandardVertex{};
        // Direct3D 8 puts pixel centres on whole coordinates, so the half-pixel shift lines texels
        // up with pixels where the viewport is 640x480.
        v.x = penX + static_cast<float>(boxX) - kPixelCentre;
        v.y = static_cast<float>(y + boxY) - kPixelCentre;
        v.z = 0.0f;
        v.diffuse = kWhite;
        // The same box offset moves the position and the texture coordinate, so one texel covers
        // one virtual pixel. With cellX 32, originX 0 and a corner at boxX 4, u is 36 / 256 =
        // 0.140625.
        v.u = static_cast<float>(g.cellX + g.originX + boxX) / kTextureSize;
        v.v = static_cast<float>(g.cellY + g.originY + boxY) / kTextureSize;
    }
}

void SetScreenStates() {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    const D3DMATRIX identity = IdentityMatrix();
    const D3DMATERIAL8 material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0.0f};
    DisplayDevice::SetRenderState(D3DRS_LIGHTING, FALSE);
    if (device) device->SetTransform(D3DTS_VIEW, &identity);
    DisplayDevice::SetRenderState(D3DRS_COLORWRITEENABLE, kAllChannels);
    DisplayDevice::SetRenderState(D3DRS_FOGENABLE, FALSE);
    DisplayDevice::SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    DisplayDevice::SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    if (device) {
        device->SetVertexShader(kStandardVertexFvf);
        device->SetMaterial(&material);
    }
    DisplayDevice::SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, 0);
    if (device) {
        device->SetTransform(D3DTS_WORLD, &identity);
        // World and view are identity, so this matrix alone places the vertices: x 0 to 640
        // becomes -1 to 1, and y 0 to 480 becomes 1 to -1.
        device->SetTransform(D3DTS_PROJECTION, &kScreenProjection);
    }
    DisplayDevice::SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    DisplayDevice::SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
}

}  // namespace

namespace DebugText {

int Init() {
    // Cleared before the shader is acquired: after a failed Init every code reads -1 and Printf
    // places no glyphs.
    for (int32_t& glyph : characterMap) glyph = -1;
    fontShader = ShaderManager::Acquire(kFontShaderName);
    if (fontShader == -1) return -1;
    const Glyph* glyphs = GlyphTable();
    for (int g = 0; g < kGlyphCount; ++g) characterMap[glyphs[g].code] = g;
    return 0;
}

int Shutdown() {
    // The -1 check lets Shutdown follow a failed Init or an earlier Shutdown without releasing
    // anything.
    if (fontShader != -1) ShaderManager::Release(fontShader);
    fontShader = -1;
    return 0;
}

int Printf(int x, int y, const char* format, ...) {
    char text[kTextBufferSize];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters and stays terminated.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!indicesReady) FillIndices();

    const Glyph* glyphs = GlyphTable();
    float penX = static_cast<float>(x);
    int n = 0;
    // The glyph limit keeps PlaceGlyph inside the vertex array (256 * 4 = 1024). Characters
    // without a glyph do not count towards it.
    for (const char* c = text; *c && n < kMaxGlyphs; ++c) {
        // Without the unsigned cast a byte above 127 could turn negative and index before the map.
        const int code = static_cast<unsigned char>(UpperAscii(*c));
        const int32_t g = characterMap[code];
        if (g == -1) continue;   // no glyph: skipped without moving the pen
        PlaceGlyph(glyphs[g], n++, penX, y);
        penX += static_cast<float>(glyphs[g].advance);
    }
    lastGlyphCount = n;

    item = RenderItem{};
    item.shader = fontShader;
    item.vertices = vertices;
    item.indices = indices;
    item.vertexCount = static_cast<uint32_t>(kVerticesPerGlyph * n);
    // Two triangles per glyph: "AB" with both glyphs present gives 8 vertices and 4 triangles.
    item.triangleCount = static_cast<uint32_t>(2 * n);
    item.producerTag = 0;
    SetScreenStates();
    RenderQueue::Submit(&item);
    RenderQueue::Flush();
    return 0;
}

int LastGlyphCount() { return lastGlyphCount; }

}  // namespace DebugText
