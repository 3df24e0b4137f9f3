/*
 * Supplies the device states, geometry and textures for scenes that draw on the device Render
 * passes them. States2D selects the plain vertex colour, and ModulateTexture overwrites its stage
 * 0 operations, so it has to be called second to have an effect. The quads set nothing but the
 * vertex format; whatever states are in force at the draw decide how they look. MakeTexture asks a
 * callback for its texels, and Pattern has the signature it needs. No state is kept here between
 * calls: it all lives in the device.
 */
#pragma once
// Pieces the cross-check scenes are drawn from: 2D states, quads, textures filled through a
// system-memory copy as the engine fills them, and a lit grid.

#include <cmath>
#include <functional>
#include <vector>

#include "gl/gl_compare.h"
#include "platform/d3d/pixel_format.h"

namespace gltest {

// Untextured, unlit, unblended, no depth, no culling: the colour is the vertex colour.
inline void States2D(IDirect3DDevice8* d) {
    // Direct3D starts with lighting on, and with depth testing on when the device has an automatic
    // depth buffer, as Render requests, so both must be switched off explicitly.
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // SELECTARG1 passes the first argument through and ignores the second. Stage 0 would otherwise
    // start out multiplying by a texture.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    d->SetVertexShader(kTLVertexFvf);
}

// Multiplies texel and vertex colour channel by channel: a white vertex leaves the texel
// unchanged, while 128 times 128 gives about 64. The scene binds the texture itself.
inline void ModulateTexture(IDirect3DDevice8* d) {
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// A screen quad; colours of the corners top-left, top-right, bottom-left, bottom-right.
inline void Quad(IDirect3DDevice8* d, float x0, float y0, float x1, float y1, const DWORD colors[4], float u0 = 0.0f,
                 float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f, float z = 0.5f, float rhw0 = 1.0f,
                 float rhw1 = 1.0f) {
    // In strip order the triangles are 0-1-2 and 1-2-3, so the corners go in a Z; listing them
    // around the outline would leave part of the quad undrawn. The top edge takes rhw0 and the
    // bottom edge rhw1, so different values make the texture coordinates interpolate with
    // perspective down the quad.
    const TLVertex v[4] = {{x0, y0, z, rhw0, colors[0], u0, v0},
                           {x1, y0, z, rhw0, colors[1], u1, v0},
                           {x0, y1, z, rhw1, colors[2], u0, v1},
                           {x1, y1, z, rhw1, colors[3], u1, v1}};
    d->SetVertexShader(kTLVertexFvf);
    // The vertices are read during the call, so an array on the stack is enough.
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TLVertex));
}

inline void SolidQuad(IDirect3DDevice8* d, float x0, float y0, float x1, float y1, DWORD color, float z = 0.5f) {
    const DWORD c[4] = {color, color, color, color};
    // The texture coordinates repeat Quad's defaults only because z comes after them.
    Quad(d, x0, y0, x1, y1, c, 0.0f, 0.0f, 1.0f, 1.0f, z);
}

// The format's bytes of an ARGB colour (as the engine's picture code writes them).
inline void EncodePixel(D3DFORMAT format, uint32_t c, uint8_t* out) {
    // Each channel keeps its top bits, without rounding. For R5G6B5, 0xFF804020 gives r 16, g 16
    // and b 4, so v is 0x8204 and the bytes are 04 82. The single alpha bit of A1R5G5B5 is set
    // from alpha 128 upwards.
    const uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    uint32_t v = 0;
    switch (format) {
        case D3DFMT_R5G6B5: v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); break;
        case D3DFMT_A1R5G5B5: v = ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); break;
        case D3DFMT_X1R5G5B5: v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); break;
        case D3DFMT_A4R4G4B4: v = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4); break;
        // Any other format takes the ARGB word unchanged, so it must have four bytes per pixel.
        default: std::memcpy(out, &c, 4); return;
    }
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

using Texels = std::function<uint32_t(int x, int y, int level)>;

// A managed texture filled level by level through a system-memory texture and CopyRects.
inline IDirect3DTexture8* MakeTexture(IDirect3DDevice8* d, UINT size, D3DFORMAT format, UINT levels,
                                      const Texels& texel) {
    IDirect3DTexture8* staging = nullptr;
    IDirect3DTexture8* final = nullptr;
    // Returns null when either texture cannot be created; on success the caller owns the one
    // reference returned.
    if (d->CreateTexture(size, size, levels, 0, format, D3DPOOL_SYSTEMMEM, &staging) != D3D_OK) return nullptr;
    if (d->CreateTexture(size, size, levels, 0, format, D3DPOOL_MANAGED, &final) != D3D_OK) {
        staging->Release();
        return nullptr;
    }
    const D3DFormats::FormatInfo* info = D3DFormats::GetFormatInfo(format);
    // The count comes from the texture because Direct3D takes 0 levels as a request for the full
    // mip chain.
    for (DWORD level = 0; level < staging->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        staging->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        staging->LockRect(level, &locked, nullptr, 0);
        for (UINT y = 0; y < desc.Height; ++y) {
            // Rows are Pitch bytes apart, which can be more than the width times the pixel size.
            uint8_t* row = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch);
            for (UINT x = 0; x < desc.Width; ++x) {
                EncodePixel(format, texel(static_cast<int>(x), static_cast<int>(y), static_cast<int>(level)),
                            row + x * info->bytesPerPixel);
            }
        }
        // The level must be unlocked before CopyRects can read it. GetSurfaceLevel adds a
        // reference to each surface, so both are released on every pass.
        staging->UnlockRect(level);
        IDirect3DSurface8* from = nullptr;
        IDirect3DSurface8* to = nullptr;
        staging->GetSurfaceLevel(level, &from);
        final->GetSurfaceLevel(level, &to);
        d->CopyRects(from, nullptr, 0, to, nullptr);
        from->Release();
        to->Release();
    }
    staging->Release();
    return final;
}

// A colourful pattern with sharp and smooth parts, different on each level.
inline uint32_t Pattern(int x, int y, int level) {
    // Red climbs by 37 per pixel and wraps, as from 222 at x = 6 to 3 at x = 7, which makes a hard
    // edge. Blue is a checkerboard of 4 x 4 blocks. Level 1 starts at r 90, g 40 where level 0
    // starts at 0, so sampling the wrong level shows up.
    const uint32_t r = static_cast<uint32_t>((x * 37 + level * 90) & 255);
    const uint32_t g = static_cast<uint32_t>((y * 23 + level * 40) & 255);
    const uint32_t b = ((x / 4 + y / 4) & 1) ? 230u : 20u;
    const uint32_t a = static_cast<uint32_t>((x * 16 + y * 8) & 255);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// A left-handed perspective projection (near 1, far 100).
inline D3DMATRIX Perspective(float fovY, float aspect) {
    // fovY is in radians. _34 copies z into w for the divide: z = 1 gives depth 0, and z = 100
    // gives 100 / 100 = 1.
    const float yScale = 1.0f / std::tan(fovY / 2.0f), xScale = yScale / aspect, zn = 1.0f, zf = 100.0f;
    D3DMATRIX m{};
    m._11 = xScale;
    m._22 = yScale;
    m._33 = zf / (zf - zn);
    m._34 = 1.0f;
    m._43 = -zn * zf / (zf - zn);
    return m;
}

// A grid of n x n quads on the sphere's front half around (0, 0, 5), normals outwards.
inline std::vector<LitVertex> Sphere(int n, DWORD color) {
    std::vector<LitVertex> v;
    auto point = [&](int i, int j) {
        // Both angles run from 18 to 162 degrees, which leaves out the poles and the rim. The
        // negative nz faces a viewer at the origin: with both angles at 90 degrees the point is
        // (0, 0, 3).
        const float theta = 3.14159265f * (0.1f + 0.8f * static_cast<float>(i) / static_cast<float>(n));
        const float phi = 3.14159265f * (0.1f + 0.8f * static_cast<float>(j) / static_cast<float>(n));
        const float nx = std::cos(phi) * std::sin(theta), ny = std::cos(theta), nz = -std::sin(phi) * std::sin(theta);
        return LitVertex{2.0f * nx, 2.0f * ny, 5.0f + 2.0f * nz, nx, ny, nz, color,
                         static_cast<float>(j) / static_cast<float>(n), static_cast<float>(i) / static_cast<float>(n)};
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Two triangles share the diagonal b-c, so the list holds 6 * n * n vertices, 24 for n
            // = 2. Seen from the origin both run counter-clockwise, the winding Direct3D culls by
            // default, so the scene has to choose its cull mode.
            const LitVertex a = point(i, j), b = point(i, j + 1), c = point(i + 1, j), e = point(i + 1, j + 1);
            v.insert(v.end(), {a, b, c, b, e, c});
        }
    }
    return v;
}

}  // namespace gltest
