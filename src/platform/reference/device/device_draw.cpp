// The draw calls of the reference device: index assembly, vertex processing, clipping,
// viewport mapping and set-up; the set-up triangles wait in the device's batch (draw_batch.h).

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/reference/pipeline/clipper.h"
#include "platform/reference/pipeline/draw_batch.h"
#include "platform/reference/pipeline/raster_threads.h"
#include "platform/reference/pipeline/rasterizer.h"
#include "platform/reference/device/ref_device.h"
#include "platform/reference/pipeline/tile_binning.h"

namespace D3DReference {
namespace {

// From this many triangles on, vertex processing and set-up are shared among the threads too.
constexpr size_t kThreadedTriangles = 1024;

float AsFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Indices (or vertices) a draw reads, in 64 bits so that no count can wrap.
uint64_t IndexCount(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
        case D3DPT_TRIANGLELIST: return static_cast<uint64_t>(primitives) * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return static_cast<uint64_t>(primitives) + 2;
        default: return 0;
    }
}

// Expands any triangle primitive into a plain list of index triples.
void AssembleTriangles(D3DPRIMITIVETYPE type, UINT primitives, const void* indices, bool index32,
                       std::vector<uint32_t>& out) {
    auto at = [&](UINT i) -> uint32_t {
        if (!indices) return i;
        if (index32) {
            uint32_t v;
            std::memcpy(&v, static_cast<const uint8_t*>(indices) + 4 * static_cast<size_t>(i), 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(indices) + 2 * static_cast<size_t>(i), 2);
        return v;
    };
    out.resize(static_cast<size_t>(primitives) * 3);
    for (UINT p = 0; p < primitives; ++p) {
        uint32_t* t = &out[static_cast<size_t>(p) * 3];
        if (type == D3DPT_TRIANGLELIST) {
            t[0] = at(3 * p);
            t[1] = at(3 * p + 1);
            t[2] = at(3 * p + 2);
        } else if (type == D3DPT_TRIANGLESTRIP) {
            // Every other strip triangle is flipped back to the strip's winding.
            t[0] = at(p);
            t[1] = at(p % 2 ? p + 2 : p + 1);
            t[2] = at(p % 2 ? p + 1 : p + 2);
        } else {
            t[0] = at(0);
            t[1] = at(p + 1);
            t[2] = at(p + 2);
        }
    }
}

Sampler BuildSampler(const DeviceState& s, const RefTexture& texture) {
    Sampler sampler;
    sampler.levelCount = std::min(texture.LevelCount(), kMaxTextureLevels);
    for (int i = 0; i < sampler.levelCount; ++i) {
        RefSurface* level = texture.Level(i);
        SamplerLevel& l = sampler.levels[i];
        l.texels = level->Pixels();
        l.width = level->Width();
        l.height = level->Height();
        l.fwidth = static_cast<float>(l.width);
        l.fheight = static_cast<float>(l.height);
        while ((1 << l.widthShift) < l.width) ++l.widthShift;
    }
    sampler.baseLevel = static_cast<int>(std::min<DWORD>(s.Ts(0, D3DTSS_MAXMIPLEVEL),
                                                         static_cast<DWORD>(sampler.levelCount - 1)));
    sampler.magFilter = s.Ts(0, D3DTSS_MAGFILTER);
    sampler.minFilter = s.Ts(0, D3DTSS_MINFILTER);
    sampler.mipFilter = sampler.levelCount > 1 ? s.Ts(0, D3DTSS_MIPFILTER) : static_cast<DWORD>(D3DTEXF_NONE);
    sampler.addressU = s.Ts(0, D3DTSS_ADDRESSU);
    sampler.addressV = s.Ts(0, D3DTSS_ADDRESSV);
    sampler.lodBias = AsFloat(s.Ts(0, D3DTSS_MIPMAPLODBIAS));
    sampler.needsLod = sampler.mipFilter != D3DTEXF_NONE || sampler.minFilter != sampler.magFilter;
    return sampler;
}

PixelState BuildPixelState(const DeviceState& s, RefSurface& target, RefSurface* depth) {
    PixelState ps;
    ps.color = target.Pixels();
    ps.colorPitch = target.StoreWidth();
    ps.quantize = target.Quantizer();
    if (ForcesOpaqueAlpha(target.Format())) {
        // Written straight into each pixel instead of a second pass over the span.
        ps.quantize = nullptr;
        ps.setBits = 0xFF000000u;
    }
    // The viewport is in pixels; a supersampled target is drawn in samples.
    const D3DVIEWPORT8& vp = s.viewport;
    const int scale = target.Scale();
    ps.x0 = static_cast<int>(vp.X) * scale;
    ps.y0 = static_cast<int>(vp.Y) * scale;
    ps.x1 = std::min(static_cast<int>(vp.X + vp.Width) * scale, target.StoreWidth());
    ps.y1 = std::min(static_cast<int>(vp.Y + vp.Height) * scale, target.StoreHeight());
    const bool zOn = depth && s.Rs(D3DRS_ZENABLE) != D3DZB_FALSE;
    if (zOn) {
        ps.depth = depth->Pixels();
        ps.depthPitch = depth->StoreWidth();
        ps.depthMax = MaxDepthValue(depth->Info());
        ps.depthScale = static_cast<double>(ps.depthMax);
        ps.zWrite = s.Rs(D3DRS_ZWRITEENABLE) != 0;
        ps.zFunc = s.Rs(D3DRS_ZFUNC);
        // ALWAYS passes every pixel: no stored depth need be read.
        ps.zTest = ps.zFunc != D3DCMP_ALWAYS;
        ps.x1 = std::min(ps.x1, depth->StoreWidth());
        ps.y1 = std::min(ps.y1, depth->StoreHeight());
    }
    if (depth && depth->Info().stencil && s.Rs(D3DRS_STENCILENABLE)) {
        ps.stencil = true;
        ps.stencilBuffer = depth->Stencil();
        ps.depthPitch = depth->StoreWidth();
        ps.stencilMax = MaxStencilValue(depth->Format());
        ps.stencilFunc = s.Rs(D3DRS_STENCILFUNC);
        ps.stencilFail = s.Rs(D3DRS_STENCILFAIL);
        ps.stencilZFail = s.Rs(D3DRS_STENCILZFAIL);
        ps.stencilPass = s.Rs(D3DRS_STENCILPASS);
        ps.stencilRef = s.Rs(D3DRS_STENCILREF) & ps.stencilMax;
        ps.stencilMask = s.Rs(D3DRS_STENCILMASK) & ps.stencilMax;
        ps.stencilWriteMask = s.Rs(D3DRS_STENCILWRITEMASK) & ps.stencilMax;
        ps.x1 = std::min(ps.x1, depth->StoreWidth());
        ps.y1 = std::min(ps.y1, depth->StoreHeight());
    }
    ps.cull = s.Rs(D3DRS_CULLMODE);
    ps.fill = s.Rs(D3DRS_FILLMODE);
    ps.flat = s.Rs(D3DRS_SHADEMODE) == D3DSHADE_FLAT;

    ps.colorOp = s.Ts(0, D3DTSS_COLOROP);
    ps.colorArg1 = s.Ts(0, D3DTSS_COLORARG1);
    ps.colorArg2 = s.Ts(0, D3DTSS_COLORARG2);
    ps.alphaOp = s.Ts(0, D3DTSS_ALPHAOP);
    ps.alphaArg1 = s.Ts(0, D3DTSS_ALPHAARG1);
    ps.alphaArg2 = s.Ts(0, D3DTSS_ALPHAARG2);
    ps.textureFactor = s.Rs(D3DRS_TEXTUREFACTOR);
    const RefTexture* texture = s.textures[0];
    ps.textured = texture && ps.colorOp != D3DTOP_DISABLE;
    if (ps.textured) {
        ps.sampler = BuildSampler(s, *texture);
        // Samples are half a pixel apart: the level is chosen for the pixel, as multisampling
        // does, not for the sample.
        if (scale != 1) ps.sampler.lodBias += std::log2(static_cast<float>(scale));
    }
    ps.specular = s.Rs(D3DRS_SPECULARENABLE) != 0;

    ps.fog = s.Rs(D3DRS_FOGENABLE) != 0 && s.Rs(D3DRS_FOGTABLEMODE) != D3DFOG_NONE;
    ps.vertexFog = s.Rs(D3DRS_FOGENABLE) != 0 && !ps.fog && s.Rs(D3DRS_FOGVERTEXMODE) != D3DFOG_NONE;
    ps.fogMode = s.Rs(D3DRS_FOGTABLEMODE);
    ps.fogStart = s.RsFloat(D3DRS_FOGSTART);
    ps.fogEnd = s.RsFloat(D3DRS_FOGEND);
    ps.fogDensity = s.RsFloat(D3DRS_FOGDENSITY);
    ps.fogColor = s.Rs(D3DRS_FOGCOLOR);

    ps.alphaTest = s.Rs(D3DRS_ALPHATESTENABLE) != 0;
    ps.alphaFunc = s.Rs(D3DRS_ALPHAFUNC);
    ps.alphaRef = s.Rs(D3DRS_ALPHAREF) & 0xFF;

    ps.blend = s.Rs(D3DRS_ALPHABLENDENABLE) != 0;
    ps.srcBlend = s.Rs(D3DRS_SRCBLEND);
    ps.destBlend = s.Rs(D3DRS_DESTBLEND);
    ps.blendOp = s.Rs(D3DRS_BLENDOP);
    const DWORD mask = s.Rs(D3DRS_COLORWRITEENABLE);
    ps.writeMask = ((mask & D3DCOLORWRITEENABLE_RED) ? 0x00FF0000u : 0u) |
                   ((mask & D3DCOLORWRITEENABLE_GREEN) ? 0x0000FF00u : 0u) |
                   ((mask & D3DCOLORWRITEENABLE_BLUE) ? 0x000000FFu : 0u) |
                   ((mask & D3DCOLORWRITEENABLE_ALPHA) ? 0xFF000000u : 0u);
    SelectSpanKernels(ps);
    static std::atomic<uint64_t> draws{0};
    ps.drawId = ++draws;
    return ps;
}

// Pixel centres sit on whole coordinates; the samples of pixel i are at i - 1/4 and i + 1/4,
// which are samples 2i and 2i + 1 of a supersampled target.
float ToSamples(float pixel, float scale) { return pixel * scale + (scale - 1.0f) * 0.5f; }

ScreenVertex ToScreen(const ClipVertex& c, const D3DVIEWPORT8& vp, bool pretransformed, float scale) {
    ScreenVertex s;
    if (pretransformed) {
        s.x = c.pos[0];
        s.y = c.pos[1];
        s.z = c.pos[2];
        s.rhw = 1.0f / c.pos[3];
    } else {
        const float invW = 1.0f / c.pos[3];
        s.x = static_cast<float>(vp.X) + (1.0f + c.pos[0] * invW) * static_cast<float>(vp.Width) * 0.5f;
        s.y = static_cast<float>(vp.Y) + (1.0f - c.pos[1] * invW) * static_cast<float>(vp.Height) * 0.5f;
        s.z = vp.MinZ + c.pos[2] * invW * (vp.MaxZ - vp.MinZ);
        s.rhw = invW;
    }
    if (scale != 1.0f) {
        s.x = ToSamples(s.x, scale);
        s.y = ToSamples(s.y, scale);
    }
    std::memcpy(s.attr, c.attr, sizeof s.attr);
    return s;
}

// True when a draw may read the level it renders into (rendering one level of a texture from
// another): such a draw reads its own writes, so only one thread may draw it, or the result
// would depend on timing. Affine triangles know exactly which levels they read.
bool SamplesOwnTarget(const PixelState& ps, const RefSurface& target, const TriangleSetup* tris, size_t count) {
    const RefTexture* texture = target.Container();
    if (!ps.textured || !texture) return false;
    int targetLevel = -1;
    for (int i = 0; i < ps.sampler.levelCount; ++i) {
        if (ps.sampler.levels[i].texels == target.Pixels()) targetLevel = i;
    }
    if (targetLevel < 0) return false;
    for (size_t i = 0; i < count; ++i) {
        const TriangleSetup& t = tris[i];
        if (t.perspective && ps.sampler.needsLod) {
            if (targetLevel >= ps.sampler.baseLevel) return true;
            continue;
        }
        const LevelChoice choice = ChooseLevels(ps.sampler, t.perspective ? 0.0f : t.lod);
        if (targetLevel == choice.level0 || (choice.fraction != 0 && targetLevel == choice.level1)) return true;
    }
    return false;
}

struct DrawScratch {
    std::vector<uint32_t> triangles;
    std::vector<ClipVertex> vertices;
    std::vector<ScreenVertex> screen;  // vertices[i] on screen, where no clipping is needed
    std::vector<uint32_t> order;
};

// Where a draw's triangles come from: index triples into the processed vertices, which start
// at vertex `lo`.
struct PolygonSource {
    const D3DVIEWPORT8& viewport;
    float scale;  // samples per pixel along each axis of the target
    bool pretransformed;
    const uint32_t* triangles;
    const ClipVertex* vertices;
    const ScreenVertex* screen;  // ToScreen of each vertex inside the clip volume
    uint32_t lo;
};

// The screen positions of vertices [begin, end) that lie inside the clip volume (all of them
// when pretransformed): a vertex is shared by several triangles, so it is mapped once.
void MapToScreen(const ClipVertex* vertices, const D3DVIEWPORT8& viewport, bool pretransformed, float scale,
                 int begin, int end, ScreenVertex* screen) {
    for (int i = begin; i < end; ++i) {
        if (pretransformed || vertices[i].outcode == 0) {
            screen[i] = ToScreen(vertices[i], viewport, pretransformed, scale);
        }
    }
}

// Calls emit(screen, n, flatFrom, edges, points) with triangle t of the source after clipping,
// as a convex polygon in screen space; flatFrom is the triangle's first vertex as given, edges
// and points flag what wireframe and point fill draw. Nothing for a triangle clipped away.
template <typename Emit>
void ForPolygon(const PolygonSource& src, size_t t, Emit&& emit) {
    static const auto allDrawn = [] {
        std::array<bool, kMaxClipVertices> all{};
        all.fill(true);
        return all;
    }();
    ScreenVertex screen[kMaxClipVertices];
    const ClipVertex* c[3];
    uint32_t at[3];
    for (int k = 0; k < 3; ++k) {
        at[k] = src.triangles[3 * t + k] - src.lo;
        c[k] = &src.vertices[at[k]];
    }
    if (!src.pretransformed && (c[0]->outcode & c[1]->outcode & c[2]->outcode) != 0) return;
    if (src.pretransformed || (c[0]->outcode | c[1]->outcode | c[2]->outcode) == 0) {
        for (int k = 0; k < 3; ++k) screen[k] = src.screen[at[k]];
        emit(screen, 3, screen[0], allDrawn.data(), allDrawn.data());
        return;
    }
    ClipPolygon polygon;
    const int n = ClipTriangle(*c[0], *c[1], *c[2], polygon);
    if (n < 3) return;
    for (int k = 0; k < n; ++k) screen[k] = ToScreen(polygon.vertices[k], src.viewport, false, src.scale);
    const ScreenVertex flatFrom = ToScreen(*c[0], src.viewport, false, src.scale);
    emit(screen, n, flatFrom, polygon.originalEdge, polygon.originalVertex);
}

// Sets up triangles [begin, end) of the source for solid fill, each polygon as a fan.
void SetupTriangles(const PixelState& ps, const PolygonSource& src, size_t begin, size_t end, BinnedTriangles& out) {
    out.setups.clear();
    out.pixels = 0.0f;
    for (size_t t = begin; t < end; ++t) {
        ForPolygon(src, t, [&](const ScreenVertex* screen, int n, const ScreenVertex& flatFrom, const bool*,
                               const bool*) {
            for (int k = 2; k < n; ++k) {
                TriangleSetup& setup = out.setups.emplace_back();
                if (!Rasterizer::Setup(ps, screen[0], screen[k - 1], screen[k], setup, &flatFrom)) {
                    out.setups.pop_back();
                    continue;
                }
                out.pixels += setup.pixels;
            }
        });
    }
}

// Wireframe and point fill, drawn at once polygon after polygon.
void DrawOutlines(const PixelState& ps, const PolygonSource& src, size_t count) {
    for (size_t t = 0; t < count; ++t) {
        ForPolygon(src, t, [&](const ScreenVertex* screen, int n, const ScreenVertex& flatFrom, const bool* edges,
                               const bool* points) {
            // The polygon is planar: any of its fan triangles shades every edge and vertex.
            TriangleSetup setup;
            bool set = false;
            for (int k = 2; k < n && !set; ++k) {
                set = Rasterizer::Setup(ps, screen[0], screen[k - 1], screen[k], setup, &flatFrom);
            }
            if (!set) return;
            if (ps.fill == D3DFILL_WIREFRAME) {
                Rasterizer::DrawEdges(ps, setup, screen, n, edges);
            } else {
                Rasterizer::DrawPoints(ps, setup, screen, n, points);
            }
        });
    }
}

}  // namespace

HRESULT RefDevice::DrawTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT stride,
                                 size_t available, const void* indices, bool index32, UINT minIndex,
                                 UINT numVertices) {
    if (!inScene_) return D3DERR_INVALIDCALL;
    if (IndexCount(type, primitiveCount) == 0) return primitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    // Counts are checked against the device's limit and the buffers before anything is allocated.
    if (primitiveCount > kMaxPrimitiveCount) return D3DERR_INVALIDCALL;
    if (!indices && available != SIZE_MAX && IndexCount(type, primitiveCount) > available) return D3DERR_INVALIDCALL;
    const VertexLayout layout = LayoutOf(state_.fvf);
    if (!layout.valid || stride < layout.size || !vertices) return D3DERR_INVALIDCALL;
    if (lostFrames_ > 0 || needsReset_) return D3D_OK;  // a lost device swallows its draws

    thread_local DrawScratch scratch;
    AssembleTriangles(type, primitiveCount, indices, index32, scratch.triangles);
    uint32_t lo = UINT32_MAX, hi = 0;
    for (uint32_t i : scratch.triangles) {
        lo = std::min(lo, i);
        hi = std::max(hi, i);
    }
    if (available == SIZE_MAX) {
        // User memory: only the declared range may be read.
        if (lo < minIndex || static_cast<uint64_t>(hi) >= static_cast<uint64_t>(minIndex) + numVertices) {
            return D3DERR_INVALIDCALL;
        }
    } else if (hi >= available) {
        return D3DERR_INVALIDCALL;
    }

    const int count = static_cast<int>(hi - lo + 1);
    scratch.vertices.resize(static_cast<size_t>(count));
    scratch.screen.resize(static_cast<size_t>(count));
    const VertexSetup setup = PrepareVertexSetup(state_);
    const PixelState ps = BuildPixelState(state_, *renderTarget_, depthStencil_);
    const size_t triangleCount = scratch.triangles.size() / 3;
    // Big solid draws run their vertices and set-up on every raster thread too: each thread takes
    // a run of triangles and bins it on its own, and tiles draw the runs in order.
    const int parts = ps.fill == D3DFILL_SOLID && triangleCount >= kThreadedTriangles ? RasterThreads::Count() : 1;
    const uint8_t* first = vertices + static_cast<size_t>(lo) * stride;
    ClipVertex* processed = scratch.vertices.data();
    ScreenVertex* screen = scratch.screen.data();
    const float samplesPerPixel = static_cast<float>(renderTarget_->Scale());
    if (parts > 1) {
        RasterThreads::Run([&](int part) {
            const int begin = static_cast<int>(static_cast<int64_t>(count) * part / parts);
            const int end = static_cast<int>(static_cast<int64_t>(count) * (part + 1) / parts);
            ProcessVertices(state_, setup, layout, first + static_cast<size_t>(begin) * stride, stride, end - begin,
                            processed + begin);
            MapToScreen(processed, state_.viewport, layout.pretransformed, samplesPerPixel, begin, end, screen);
        });
    } else {
        ProcessVertices(state_, setup, layout, first, stride, count, processed);
        MapToScreen(processed, state_.viewport, layout.pretransformed, samplesPerPixel, 0, count, screen);
    }
    if (ps.x0 >= ps.x1 || ps.y0 >= ps.y1) return D3D_OK;

    const PolygonSource source{state_.viewport, samplesPerPixel, layout.pretransformed, scratch.triangles.data(),
                               processed, screen, lo};
    if (ps.fill != D3DFILL_SOLID) {
        FinishDraws();
        DrawOutlines(ps, source, triangleCount);
        return D3D_OK;
    }
    if (Batch().Full()) HandOverDraws();
    BinnedTriangles* chunks = Batch().TakeRuns(parts);
    auto setupPart = [&](int part) {
        const size_t begin = triangleCount * static_cast<size_t>(part) / static_cast<size_t>(parts);
        const size_t end = triangleCount * static_cast<size_t>(part + 1) / static_cast<size_t>(parts);
        SetupTriangles(ps, source, begin, end, chunks[part]);
        BinTriangles(ps, chunks[part]);
    };
    if (parts > 1) {
        RasterThreads::Run(setupPart);
    } else {
        setupPart(0);
    }
    bool readsTarget = false;
    for (int part = 0; part < parts; ++part) {
        readsTarget = readsTarget || SamplesOwnTarget(ps, *renderTarget_, chunks[part].setups.data(),
                                                      chunks[part].setups.size());
    }
    if (readsTarget) {
        // Reads its own writes: drawn whole triangle after whole triangle, as submitted, once
        // everything before it is drawn.
        FinishDraws();
        for (int part = 0; part < parts; ++part) {
            const size_t n = chunks[part].setups.size();
            scratch.order.resize(n);
            for (size_t i = 0; i < n; ++i) scratch.order[i] = static_cast<uint32_t>(i);
            Rasterizer::FillRect(ps, chunks[part].setups.data(), scratch.order.data(), n, ps.x0, ps.y0, ps.x1, ps.y1);
        }
        return D3D_OK;
    }
    Batch().AddDraw(ps, renderTarget_->StoreWidth());
    return D3D_OK;
}

HRESULT RefDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
    Record("DrawPrimitive %u %u %u", static_cast<unsigned>(PrimitiveType), StartVertex, PrimitiveCount);
    if (!stream_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
    const size_t total = stream_->Length() / streamStride_;
    if (StartVertex > total) return D3DERR_INVALIDCALL;
    const uint8_t* first = stream_->Data() + static_cast<size_t>(StartVertex) * streamStride_;
    return DrawTriangles(PrimitiveType, PrimitiveCount, first,
                         streamStride_, total - StartVertex, nullptr, false, 0, 0);
}

HRESULT RefDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT MinIndex, UINT NumVertices,
                                        UINT StartIndex, UINT PrimitiveCount) {
    Record("DrawIndexedPrimitive %u %u %u %u %u", static_cast<unsigned>(PrimitiveType), MinIndex, NumVertices,
           StartIndex, PrimitiveCount);
    if (!stream_ || !indices_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
    const bool index32 = indices_->Format() == D3DFMT_INDEX32;
    const size_t indexSize = index32 ? 4 : 2;
    const uint64_t needed = (static_cast<uint64_t>(StartIndex) + IndexCount(PrimitiveType, PrimitiveCount)) * indexSize;
    if (needed > indices_->Length()) return D3DERR_INVALIDCALL;
    const size_t total = stream_->Length() / streamStride_;
    if (baseVertexIndex_ > total) return D3DERR_INVALIDCALL;
    return DrawTriangles(PrimitiveType, PrimitiveCount,
                         stream_->Data() + static_cast<size_t>(baseVertexIndex_) * streamStride_, streamStride_,
                         total - baseVertexIndex_, indices_->Data() + static_cast<size_t>(StartIndex) * indexSize,
                         index32, MinIndex, NumVertices);
}

HRESULT RefDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    Record("DrawPrimitiveUP %u %u %u", static_cast<unsigned>(PrimitiveType), PrimitiveCount, VertexStreamZeroStride);
    const HRESULT hr = DrawTriangles(PrimitiveType, PrimitiveCount, static_cast<const uint8_t*>(pVertexStreamZeroData),
                                     VertexStreamZeroStride, SIZE_MAX, nullptr, false, 0,
                                     static_cast<UINT>(std::min<uint64_t>(IndexCount(PrimitiveType, PrimitiveCount),
                                                                          UINT32_MAX)));
    // Drawing from user memory unbinds stream 0, as the platform does.
    Rebind<RefVertexBuffer>(stream_, nullptr);
    return hr;
}

HRESULT RefDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertexIndices,
                                          UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                          const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    Record("DrawIndexedPrimitiveUP %u %u %u %u %u %u", static_cast<unsigned>(PrimitiveType), MinVertexIndex,
           NumVertexIndices, PrimitiveCount, static_cast<unsigned>(IndexDataFormat), VertexStreamZeroStride);
    HRESULT hr = D3DERR_INVALIDCALL;
    if (pIndexData && (IndexDataFormat == D3DFMT_INDEX16 || IndexDataFormat == D3DFMT_INDEX32)) {
        hr = DrawTriangles(PrimitiveType, PrimitiveCount, static_cast<const uint8_t*>(pVertexStreamZeroData),
                           VertexStreamZeroStride, SIZE_MAX, pIndexData, IndexDataFormat == D3DFMT_INDEX32,
                           MinVertexIndex, NumVertexIndices);
    }
    // Drawing from user memory unbinds stream 0 and the index buffer, as the platform does.
    Rebind<RefVertexBuffer>(stream_, nullptr);
    Rebind<RefIndexBuffer>(indices_, nullptr);
    return hr;
}

}  // namespace D3DReference
