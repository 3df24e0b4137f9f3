#include "platform/d3d/rasterizer.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d/pixel_ops.h"

namespace D3DReference {
namespace {

constexpr float kSubpixelScale = static_cast<float>(1 << kSubpixelBits);
// Beyond this a coordinate cannot come from a clipped vertex; such triangles are dropped.
constexpr double kMaxScreenCoord = 1 << 20;

inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Written so that a NaN or huge value never reaches the float-to-int conversion.
inline int32_t ToChannel(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<int32_t>(v + 0.5f);
}

inline uint32_t QuantizeDepth(const PixelState& ps, float z) {
    if (!(z > 0.0f)) return 0;
    if (z >= 1.0f) return ps.depthMax;
    return static_cast<uint32_t>(static_cast<double>(z) * ps.depthScale + 0.5);
}

// The new stencil value after an operation, through the write mask and the format's bits.
inline uint8_t StencilOp(const PixelState& ps, DWORD op, uint8_t old) {
    uint32_t v = old;
    switch (op) {
        case D3DSTENCILOP_ZERO: v = 0; break;
        case D3DSTENCILOP_REPLACE: v = ps.stencilRef; break;
        case D3DSTENCILOP_INCRSAT: v = old < ps.stencilMax ? old + 1u : ps.stencilMax; break;
        case D3DSTENCILOP_DECRSAT: v = old > 0 ? old - 1u : 0u; break;
        case D3DSTENCILOP_INVERT: v = ~static_cast<uint32_t>(old); break;
        case D3DSTENCILOP_INCR: v = old + 1u; break;
        case D3DSTENCILOP_DECR: v = old - 1u; break;
        default: return old;
    }
    const uint32_t written = (old & ~ps.stencilWriteMask) | (v & ps.stencilWriteMask);
    return static_cast<uint8_t>(written & ps.stencilMax);
}

// The table fog factor of a pixel at depth z, 255 = no fog.
inline int32_t TableFog(const PixelState& ps, float z) {
    float f;
    if (ps.fogMode == D3DFOG_EXP) {
        f = std::exp(-ps.fogDensity * z);
    } else if (ps.fogMode == D3DFOG_EXP2) {
        f = std::exp(-(ps.fogDensity * z) * (ps.fogDensity * z));
    } else if (ps.fogEnd != ps.fogStart) {
        f = (ps.fogEnd - z) / (ps.fogEnd - ps.fogStart);
    } else {
        f = z < ps.fogEnd ? 1.0f : 0.0f;
    }
    f = !(f > 0.0f) ? 0.0f : (f > 1.0f ? 1.0f : f);
    return static_cast<int32_t>(f * 255.0f + 0.5f);
}

// Mixes the fog colour in by factor k (255 = no fog).
inline Rgba ApplyFogFactor(const PixelState& ps, Rgba c, int32_t k) {
    const Rgba fc = Unpack(ps.fogColor);
    c.r = Mul255(c.r, k) + Mul255(fc.r, 255 - k);
    c.g = Mul255(c.g, k) + Mul255(fc.g, 255 - k);
    c.b = Mul255(c.b, k) + Mul255(fc.b, 255 - k);
    return c;
}

inline float LodOf(float dudx, float dvdx, float dudy, float dvdy) {
    const float rx = dudx * dudx + dvdx * dvdx;
    const float ry = dudy * dudy + dvdy * dvdy;
    return 0.5f * std::log2(rx > ry ? rx : ry);
}

struct RowScratch {
    std::vector<uint32_t> src;
    std::vector<uint8_t> live;
};

RowScratch& Scratch(size_t width) {
    thread_local RowScratch scratch;
    if (scratch.src.size() < width) {
        scratch.src.resize(width);
        scratch.live.resize(width);
    }
    return scratch;
}

// Per-span working arrays, one set per thread.
struct SpanScratch {
    std::vector<uint32_t> depth;
    std::vector<float> z;
    std::vector<float> w;
    std::vector<uint32_t> diffuse;
    std::vector<uint32_t> specular;
    std::vector<uint32_t> texels;
    std::vector<uint8_t> depthPass;

    void Reserve(size_t n) {
        if (depth.size() >= n) return;
        depthPass.resize(n);
        depth.resize(n);
        z.resize(n);
        w.resize(n);
        diffuse.resize(n);
        specular.resize(n);
        texels.resize(n);
    }
};

inline uint32_t PackChannels(int32_t r, int32_t g, int32_t b, int32_t a) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

inline uint32_t Mul255Packed(uint32_t a, uint32_t b) {
    return PackChannels(Mul255((a >> 16) & 255, (b >> 16) & 255), Mul255((a >> 8) & 255, (b >> 8) & 255),
                        Mul255(a & 255, b & 255), Mul255(a >> 24, b >> 24));
}

// Texture stage 0 over a span: the common operations as tight loops, the rest per pixel.
void CombineSpan(const PixelState& ps, int n, const uint32_t* diffuse, const uint32_t* specular,
                 const uint32_t* texels, const uint8_t* live, uint32_t* out) {
    switch (ps.combine) {
        case CombineMode::kDiffuse:
            for (int i = 0; i < n; ++i) out[i] = diffuse[i];
            return;
        case CombineMode::kTexture:
            for (int i = 0; i < n; ++i) out[i] = texels[i];
            return;
        case CombineMode::kModulate:
            for (int i = 0; i < n; ++i) out[i] = Mul255Packed(texels[i], diffuse[i]);
            return;
        case CombineMode::kModulateTextureAlpha:
            for (int i = 0; i < n; ++i) {
                out[i] = (Mul255Packed(texels[i], diffuse[i]) & 0x00FFFFFFu) | (texels[i] & 0xFF000000u);
            }
            return;
        case CombineMode::kModulateDiffuseAlpha:
            for (int i = 0; i < n; ++i) {
                out[i] = (Mul255Packed(texels[i], diffuse[i]) & 0x00FFFFFFu) | (diffuse[i] & 0xFF000000u);
            }
            return;
        case CombineMode::kGeneric:
            break;
    }
    const Rgba factor = Unpack(ps.textureFactor);
    for (int i = 0; i < n; ++i) {
        if (!live[i]) continue;
        StageInputs in;
        in.diffuse = Unpack(diffuse[i]);
        in.specular = Unpack(specular[i]);
        in.texture = Unpack(texels[i]);
        in.factor = factor;
        out[i] = CombineStage0(ps.colorOp, ps.colorArg1, ps.colorArg2, ps.alphaOp, ps.alphaArg1, ps.alphaArg2, in);
    }
}

// Shades the pixels xl..xr of row y into src/live (indexed from xl) in stages over the span:
// depth test, colours, texture, stage combine, then specular, fog, alpha test and depth write
// (the alpha test decides whether the depth write happens).
template <bool kPersp, bool kTex>
void ShadeRow(const PixelState& ps, const TriangleSetup& t, int y, int xl, int xr, uint32_t* src, uint8_t* live) {
    const int n = xr - xl + 1;
    thread_local SpanScratch scratch;
    scratch.Reserve(static_cast<size_t>(n));
    const float fy = static_cast<float>(y) - t.refY;
    const float fx0 = static_cast<float>(xl) - t.refX;
    const float zRow = t.z0 + t.dzdy * fy;
    const float qRow = t.q0 + t.dqdy * fy;
    float row[kAttrCount];
    for (int k = 0; k < kAttrCount; ++k) row[k] = t.a0[k] + t.dady[k] * fy;
    uint32_t* depthRow = ps.depth ? ps.depth + static_cast<size_t>(y) * ps.depthPitch + xl : nullptr;
    uint32_t* zq = scratch.depth.data();
    float* zs = scratch.z.data();
    float* ws = scratch.w.data();

    // Depth. With the stencil test on, a failing pixel still updates the stencil after the alpha
    // test, so the depth result is kept for the last stage instead of ending the pixel here.
    uint8_t* depthPass = scratch.depthPass.data();
    int alive = 0;
    for (int i = 0; i < n; ++i) {
        const float z = zRow + t.dzdx * (fx0 + static_cast<float>(i));
        zs[i] = z;
        live[i] = 1;
        depthPass[i] = 1;
        if (ps.zTest || ps.zWrite) {
            zq[i] = QuantizeDepth(ps, z);
            if (ps.zTest && !Compare(ps.zFunc, zq[i], depthRow[i])) {
                depthPass[i] = 0;
                if (!ps.stencil) live[i] = 0;
            }
        }
        alive += live[i];
    }
    if (alive == 0) return;
    if (kPersp) {
        for (int i = 0; i < n; ++i) ws[i] = 1.0f / (qRow + t.dqdx * (fx0 + static_cast<float>(i)));
    }

    // Colours.
    uint32_t* diffuse = scratch.diffuse.data();
    uint32_t* specular = scratch.specular.data();
    if (ps.flat || t.constantColors) {
        const uint32_t d = PackChannels(ToChannel(t.a0[kAttrDiffuseR]), ToChannel(t.a0[kAttrDiffuseG]),
                                        ToChannel(t.a0[kAttrDiffuseB]), ToChannel(t.a0[kAttrDiffuseA]));
        const uint32_t s = PackChannels(ToChannel(t.a0[kAttrSpecularR]), ToChannel(t.a0[kAttrSpecularG]),
                                        ToChannel(t.a0[kAttrSpecularB]), 0);
        std::fill(diffuse, diffuse + n, d);
        std::fill(specular, specular + n, s);
    } else {
        for (int i = 0; i < n; ++i) {
            const float fx = fx0 + static_cast<float>(i);
            const float w = kPersp ? ws[i] : 1.0f;
            diffuse[i] = PackChannels(ToChannel((row[kAttrDiffuseR] + t.dadx[kAttrDiffuseR] * fx) * w),
                                      ToChannel((row[kAttrDiffuseG] + t.dadx[kAttrDiffuseG] * fx) * w),
                                      ToChannel((row[kAttrDiffuseB] + t.dadx[kAttrDiffuseB] * fx) * w),
                                      ToChannel((row[kAttrDiffuseA] + t.dadx[kAttrDiffuseA] * fx) * w));
        }
        if (ps.specular) {
            for (int i = 0; i < n; ++i) {
                const float fx = fx0 + static_cast<float>(i);
                const float w = kPersp ? ws[i] : 1.0f;
                specular[i] = PackChannels(ToChannel((row[kAttrSpecularR] + t.dadx[kAttrSpecularR] * fx) * w),
                                           ToChannel((row[kAttrSpecularG] + t.dadx[kAttrSpecularG] * fx) * w),
                                           ToChannel((row[kAttrSpecularB] + t.dadx[kAttrSpecularB] * fx) * w), 0);
            }
        } else {
            std::fill(specular, specular + n, 0u);
        }
    }

    // Texture: affine spans step their coordinates with a level choice fixed per triangle.
    uint32_t* texels = scratch.texels.data();
    if (!kTex) {
        // No texture bound reads as opaque white, so a textured operation draws untextured.
        std::fill(texels, texels + n, 0xFFFFFFFFu);
    } else if (!kPersp) {
        SampleAffineSpan(ps.sampler, ChooseLevels(ps.sampler, t.lod), row[kAttrU] + t.dadx[kAttrU] * fx0,
                         t.dadx[kAttrU], row[kAttrV] + t.dadx[kAttrV] * fx0, t.dadx[kAttrV], n, texels);
    } else {
        const Sampler& sampler = ps.sampler;
        const float tw = sampler.levels[0].fwidth, th = sampler.levels[0].fheight;
        if (!sampler.needsLod) {
            // One level and one filter whatever the footprint: choose them once for the span.
            const LevelChoice choice = ChooseLevels(sampler, 0.0f);
            const SamplerLevel& level = sampler.levels[choice.level0];
            const bool linear = choice.filter != D3DTEXF_POINT && choice.filter != D3DTEXF_NONE;
            for (int i = 0; i < n; ++i) {
                if (!live[i]) continue;
                const float fx = fx0 + static_cast<float>(i);
                const float u = (row[kAttrU] + t.dadx[kAttrU] * fx) * ws[i];
                const float v = (row[kAttrV] + t.dadx[kAttrV] * fx) * ws[i];
                texels[i] = linear ? SampleLinear(sampler, level, u, v) : SamplePoint(sampler, level, u, v);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                if (!live[i]) continue;
                const float fx = fx0 + static_cast<float>(i);
                const float w = ws[i];
                const float u = (row[kAttrU] + t.dadx[kAttrU] * fx) * w;
                const float v = (row[kAttrV] + t.dadx[kAttrV] * fx) * w;
                const float lod =
                    LodOf((t.dadx[kAttrU] - u * t.dqdx) * w * tw, (t.dadx[kAttrV] - v * t.dqdx) * w * th,
                          (t.dady[kAttrU] - u * t.dqdy) * w * tw, (t.dady[kAttrV] - v * t.dqdy) * w * th);
                texels[i] = Sample(sampler, u, v, lod);
            }
        }
    }

    CombineSpan(ps, n, diffuse, specular, texels, live, src);

    // Specular, fog, alpha test, depth write.
    for (int i = 0; i < n; ++i) {
        if (!live[i]) continue;
        uint32_t c = src[i];
        if (ps.specular || ps.fog || ps.vertexFog) {
            Rgba rc = Unpack(c);
            if (ps.specular) {
                const Rgba s = Unpack(specular[i]);
                rc.r = Sat(rc.r + s.r);
                rc.g = Sat(rc.g + s.g);
                rc.b = Sat(rc.b + s.b);
            }
            if (ps.fog) {
                rc = ApplyFogFactor(ps, rc, TableFog(ps, zs[i]));
            } else if (ps.vertexFog) {
                const float fx = fx0 + static_cast<float>(i);
                const float factor = (row[kAttrFog] + t.dadx[kAttrFog] * fx) * (kPersp ? ws[i] : 1.0f);
                rc = ApplyFogFactor(ps, rc, ToChannel(factor));
            }
            c = Pack(rc);
            src[i] = c;
        }
        if (ps.alphaTest && !Compare(ps.alphaFunc, c >> 24, ps.alphaRef)) {
            live[i] = 0;
            continue;
        }
        if (ps.stencil) {
            uint8_t& stored = ps.stencilBuffer[static_cast<size_t>(y) * ps.depthPitch + xl + i];
            if (!Compare(ps.stencilFunc, ps.stencilRef & ps.stencilMask, stored & ps.stencilMask)) {
                stored = StencilOp(ps, ps.stencilFail, stored);
                live[i] = 0;
                continue;
            }
            if (!depthPass[i]) {
                stored = StencilOp(ps, ps.stencilZFail, stored);
                live[i] = 0;
                continue;
            }
            stored = StencilOp(ps, ps.stencilPass, stored);
        }
        if (ps.zWrite) depthRow[i] = zq[i];
    }
}

// Per-channel saturating add, two channels per 16-bit lane: a lane that carries into bit 8
// is filled with ones.
inline uint32_t AddSaturatePacked(uint32_t a, uint32_t b) {
    const uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
    const uint32_t ag = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
    const uint32_t rbCarry = rb & 0x01000100u, agCarry = ag & 0x01000100u;
    const uint32_t rbOut = (rb | (rbCarry - (rbCarry >> 8))) & 0x00FF00FFu;
    const uint32_t agOut = (ag | (agCarry - (agCarry >> 8))) & 0x00FF00FFu;
    return rbOut | (agOut << 8);
}

// Source-alpha blending, the same arithmetic as BlendPixel for that pair.
inline uint32_t BlendSourceAlpha(uint32_t src, uint32_t dst) {
    const int32_t a = static_cast<int32_t>(src >> 24), inv = 255 - a;
    auto channel = [&](int shift) {
        const int32_t s = static_cast<int32_t>((src >> shift) & 255), d = static_cast<int32_t>((dst >> shift) & 255);
        return static_cast<uint32_t>(Sat(Mul255(s, a) + Mul255(d, inv))) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

void WriteRow(const PixelState& ps, int y, int xl, int xr, const uint32_t* src, const uint8_t* live) {
    uint32_t* row = ps.color + static_cast<size_t>(y) * ps.colorPitch;
    const uint32_t keep = ~ps.writeMask;
    const bool additive = ps.blend && ps.srcBlend == D3DBLEND_ONE && ps.destBlend == D3DBLEND_ONE &&
                          ps.blendOp == D3DBLENDOP_ADD;
    const bool sourceAlpha = ps.blend && ps.blendOp == D3DBLENDOP_ADD &&
                             ((ps.srcBlend == D3DBLEND_SRCALPHA && ps.destBlend == D3DBLEND_INVSRCALPHA) ||
                              ps.srcBlend == D3DBLEND_BOTHSRCALPHA);
    for (int x = xl; x <= xr; ++x) {
        const int i = x - xl;
        if (!live[i]) continue;
        const uint32_t dst = row[x];
        uint32_t c = src[i];
        if (additive) {
            c = AddSaturatePacked(c, dst);
        } else if (sourceAlpha) {
            c = BlendSourceAlpha(c, dst);
        } else if (ps.blend) {
            c = BlendPixel(ps.srcBlend, ps.destBlend, ps.blendOp, c, dst);
        }
        row[x] = (c & ps.writeMask) | (dst & keep);
    }
    if (ps.quantize) ps.quantize(row + xl, xr - xl + 1);
}

using ShadeFn = void (*)(const PixelState&, const TriangleSetup&, int, int, int, uint32_t*, uint8_t*);

ShadeFn PickShade(bool perspective, bool textured) {
    if (perspective) return textured ? ShadeRow<true, true> : ShadeRow<true, false>;
    return textured ? ShadeRow<false, true> : ShadeRow<false, false>;
}

void ShadeAndWrite(const PixelState& ps, const TriangleSetup& t, int y, int xl, int xr) {
    RowScratch& s = Scratch(static_cast<size_t>(xr - xl + 1));
    PickShade(t.perspective, ps.textured)(ps, t, y, xl, xr, s.src.data(), s.live.data());
    WriteRow(ps, y, xl, xr, s.src.data(), s.live.data());
}

void PlotPixel(const PixelState& ps, const TriangleSetup& t, int x, int y) {
    if (x < ps.x0 || x >= ps.x1 || y < ps.y0 || y >= ps.y1) return;
    ShadeAndWrite(ps, t, y, x, x);
}

}  // namespace

bool Rasterizer::Setup(const PixelState& ps, const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                       TriangleSetup& out, const ScreenVertex* flatFrom) {
    const ScreenVertex* p[3] = {&v0, &v1, &v2};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        const double x = static_cast<double>(p[i]->x) * kSubpixelScale;
        const double y = static_cast<double>(p[i]->y) * kSubpixelScale;
        if (!(std::fabs(x) < kMaxScreenCoord * kSubpixelScale) || !(std::fabs(y) < kMaxScreenCoord * kSubpixelScale)) {
            return false;
        }
        X[i] = std::llrint(x);
        Y[i] = std::llrint(y);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return false;
    // Positive area is clockwise on screen (y grows downwards).
    if (ps.cull == D3DCULL_CCW && area < 0) return false;
    if (ps.cull == D3DCULL_CW && area > 0) return false;
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }

    const int64_t one = 1 << kSubpixelBits;
    const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    const int64_t yMin = std::max<int64_t>(CeilDiv(minY, one), ps.y0);
    const int64_t yMax = std::min<int64_t>(FloorDiv(maxY, one), ps.y1 - 1);
    if (yMin > yMax) return false;
    if (CeilDiv(minX, one) > ps.x1 - 1 || FloorDiv(maxX, one) < ps.x0) return false;
    out.yMin = static_cast<int>(yMin);
    out.pixels = static_cast<float>(area) / (2.0f * kSubpixelScale * kSubpixelScale);
    out.yMax = static_cast<int>(yMax);

    for (int e = 0; e < 3; ++e) {
        const int a = e, b = (e + 1) % 3;
        const int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
        // Top edges run exactly horizontally to the right, left edges upwards.
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        out.edgeA[e] = -dy * one;
        out.edgeB[e] = dx * one;
        out.edgeC[e] = dy * X[a] - dx * Y[a] + (topLeft ? 1 : 0);
    }

    // Attribute planes through the snapped positions.
    const float fx0 = static_cast<float>(X[0]) / kSubpixelScale, fy0 = static_cast<float>(Y[0]) / kSubpixelScale;
    const float d1x = static_cast<float>(X[1] - X[0]) / kSubpixelScale;
    const float d1y = static_cast<float>(Y[1] - Y[0]) / kSubpixelScale;
    const float d2x = static_cast<float>(X[2] - X[0]) / kSubpixelScale;
    const float d2y = static_cast<float>(Y[2] - Y[0]) / kSubpixelScale;
    const float invDet = 1.0f / (d1x * d2y - d2x * d1y);
    auto plane = [&](float a0, float a1, float a2, float& base, float& ddx, float& ddy) {
        const float da1 = a1 - a0, da2 = a2 - a0;
        base = a0;
        ddx = (da1 * d2y - da2 * d1y) * invDet;
        ddy = (da2 * d1x - da1 * d2x) * invDet;
    };
    out.refX = fx0;
    out.refY = fy0;
    plane(p[0]->z, p[1]->z, p[2]->z, out.z0, out.dzdx, out.dzdy);
    plane(p[0]->rhw, p[1]->rhw, p[2]->rhw, out.q0, out.dqdx, out.dqdy);
    out.perspective = !(p[0]->rhw == p[1]->rhw && p[1]->rhw == p[2]->rhw);
    for (int k = 0; k < kAttrCount; ++k) {
        if (out.perspective) {
            plane(p[0]->attr[k] * p[0]->rhw, p[1]->attr[k] * p[1]->rhw, p[2]->attr[k] * p[2]->rhw, out.a0[k],
                  out.dadx[k], out.dady[k]);
        } else {
            plane(p[0]->attr[k], p[1]->attr[k], p[2]->attr[k], out.a0[k], out.dadx[k], out.dady[k]);
        }
    }
    if (ps.flat) {
        // Flat shading takes the colours of the first vertex as given.
        const ScreenVertex& first = flatFrom ? *flatFrom : v0;
        for (int k = kAttrDiffuseR; k <= kAttrSpecularB; ++k) out.a0[k] = first.attr[k];
    }
    // Constant colours (all vertices alike, or flat) are converted once per span, not per pixel.
    out.constantColors = !out.perspective;
    for (int k = kAttrDiffuseR; k <= kAttrSpecularB && out.constantColors; ++k) {
        out.constantColors = out.dadx[k] == 0.0f && out.dady[k] == 0.0f;
    }
    out.lod = 0.0f;
    if (ps.textured && !out.perspective) {
        const float tw = ps.sampler.levels[0].fwidth, th = ps.sampler.levels[0].fheight;
        out.lod = LodOf(out.dadx[kAttrU] * tw, out.dadx[kAttrV] * th, out.dady[kAttrU] * tw, out.dady[kAttrV] * th);
    }
    return true;
}

void Rasterizer::FillTriangles(const PixelState& ps, const TriangleSetup* tris, size_t count, int part, int parts) {
    for (size_t n = 0; n < count; ++n) {
        const TriangleSetup& t = tris[n];
        for (int y = t.yMin; y <= t.yMax; ++y) {
            if (parts > 1 && (y / kRowBand) % parts != part) {
                y = (y / kRowBand + 1) * kRowBand - 1;  // skip to the end of this band
                continue;
            }
            int64_t lo = ps.x0, hi = ps.x1 - 1;
            bool empty = false;
            for (int e = 0; e < 3; ++e) {
                const int64_t a = t.edgeA[e];
                const int64_t c = t.edgeB[e] * y + t.edgeC[e];
                if (a > 0) {
                    lo = std::max(lo, FloorDiv(-c, a) + 1);
                } else if (a < 0) {
                    hi = std::min(hi, CeilDiv(c, -a) - 1);
                } else if (c <= 0) {
                    empty = true;
                }
            }
            if (empty || lo > hi) continue;
            ShadeAndWrite(ps, t, y, static_cast<int>(lo), static_cast<int>(hi));
        }
    }
}

void Rasterizer::DrawEdges(const PixelState& ps, const TriangleSetup& tri, const ScreenVertex* v, int n,
                           const bool* edgeDrawn) {
    for (int e = 0; e < n; ++e) {
        if (!edgeDrawn[e]) continue;
        const ScreenVertex& a = v[e];
        const ScreenVertex& b = v[(e + 1) % n];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        int lastX = INT32_MIN, lastY = INT32_MIN;
        // The end point belongs to the next edge.
        for (int i = 0; i < std::max(steps, 1); ++i) {
            const float t = steps > 0 ? static_cast<float>(i) / static_cast<float>(steps) : 0.0f;
            const int x = static_cast<int>(std::floor(a.x + dx * t + 0.5f));
            const int y = static_cast<int>(std::floor(a.y + dy * t + 0.5f));
            if (x == lastX && y == lastY) continue;
            lastX = x;
            lastY = y;
            PlotPixel(ps, tri, x, y);
        }
    }
}

void Rasterizer::DrawPoints(const PixelState& ps, const TriangleSetup& tri, const ScreenVertex* v, int n,
                            const bool* vertexDrawn) {
    for (int i = 0; i < n; ++i) {
        if (!vertexDrawn[i]) continue;
        PlotPixel(ps, tri, static_cast<int>(std::floor(v[i].x + 0.5f)), static_cast<int>(std::floor(v[i].y + 0.5f)));
    }
}

}  // namespace D3DReference

namespace D3DReference {
namespace {

enum class Operand { kOther, kDiffuse, kTexture, kModulate };

// On stage 0 the current colour is the diffuse colour.
Operand ArgOperand(DWORD arg) {
    if (arg == D3DTA_TEXTURE) return Operand::kTexture;
    if (arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT) return Operand::kDiffuse;
    return Operand::kOther;
}

Operand OpOperand(DWORD op, DWORD arg1, DWORD arg2) {
    switch (op) {
        case D3DTOP_DISABLE: return Operand::kDiffuse;
        case D3DTOP_SELECTARG1: return ArgOperand(arg1);
        case D3DTOP_SELECTARG2: return ArgOperand(arg2);
        case D3DTOP_MODULATE: {
            const Operand a = ArgOperand(arg1), b = ArgOperand(arg2);
            const bool pair = (a == Operand::kTexture && b == Operand::kDiffuse) ||
                              (a == Operand::kDiffuse && b == Operand::kTexture);
            return pair ? Operand::kModulate : Operand::kOther;
        }
        default: return Operand::kOther;
    }
}

}  // namespace

CombineMode ClassifyCombine(const PixelState& ps) {
    if (ps.colorOp == D3DTOP_DISABLE) return CombineMode::kDiffuse;
    const Operand color = OpOperand(ps.colorOp, ps.colorArg1, ps.colorArg2);
    const Operand alpha = OpOperand(ps.alphaOp, ps.alphaArg1, ps.alphaArg2);
    if (color == Operand::kDiffuse && alpha == Operand::kDiffuse) return CombineMode::kDiffuse;
    if (color == Operand::kTexture && alpha == Operand::kTexture) return CombineMode::kTexture;
    if (color == Operand::kModulate) {
        if (alpha == Operand::kModulate) return CombineMode::kModulate;
        if (alpha == Operand::kTexture) return CombineMode::kModulateTextureAlpha;
        if (alpha == Operand::kDiffuse) return CombineMode::kModulateDiffuseAlpha;
    }
    return CombineMode::kGeneric;
}

}  // namespace D3DReference
