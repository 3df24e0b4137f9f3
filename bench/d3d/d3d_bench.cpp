// Throughput of the reference device on the demo's heavy cases: full-screen textured and
// additive fills, a perspective floor, a lit textured mesh, a scene-like mix of them and a
// render-target mip-chain build. The argument is the number of raster threads: 1, 2, 4, 8 and
// the processors this process may use, the counts scripts/bench.sh peer gives llvmpipe too;
// TESSALY_KERNELS=sse2 in the environment holds the device to its
// SSE2 kernels (AVX2 is taken when the processor has it).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/processor_count.h"
#include "platform/d3d/d3d8.h"
#include "platform/d3d/device_choice.h"
#include "platform/reference/reference.h"

namespace {

constexpr UINT kScreenWidth = 640;
constexpr UINT kScreenHeight = 480;

// A vertex already in screen space: x and y are pixels and rhw is 1/w. The field order must match
// the XYZRHW, DIFFUSE, TEX1 format the draws set, since the device reads the 28 bytes by that
// layout.
struct TLVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

// The field order must match the XYZ, NORMAL, DIFFUSE, TEX1 format used by LitMesh; sizeof gives
// the stream's stride.
struct LitVertex {
    float x, y, z, nx, ny, nz;
    DWORD color;
    float u, v;
};

// The thread counts every workload runs at.
void ThreadCounts(benchmark::internal::Benchmark* b) {
    const int usable = UsableProcessorCount();
    for (int count : {1, 2, 4, 8}) b->Arg(count);
    // Adds the machine's own count only when the list lacks it: 6 processors give 1, 2, 4, 8, 6,
    // while 8 processors give just the four fixed runs and no duplicate.
    if (usable != 1 && usable != 2 && usable != 4 && usable != 8) b->Arg(usable);
}

// Some render and stage states take a float through a DWORD parameter and expect its bit pattern,
// not its converted value: 1.0f must arrive as 0x3F800000. Copying the bytes avoids breaking the
// aliasing rules.
DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

// Owns the device, a mipmapped texture and the baseline state for one benchmark run. The scene is
// opened in the constructor and closed in the destructor, so drawing by a benchmark falls inside
// it. The benchmarks set the raster thread count before they build one.
class Bench {
public:
    Bench() {
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        const char* kernels = std::getenv("TESSALY_KERNELS");
        // Only the exact value sse2 selects the lower set; an unset variable or another value asks
        // for AVX2.
        D3DReference::SetKernelInstructionSet(kernels && std::strcmp(kernels, "sse2") == 0
                                                  ? D3DReference::KernelInstructionSet::kSse2
                                                  : D3DReference::KernelInstructionSet::kAvx2);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = kScreenWidth;
        pp.BackBufferHeight = kScreenHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
        // A level count of 0 asks for the full chain, here nine levels from 256 x 256 down to 1 x
        // 1.
        device->CreateTexture(256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        // Each level gets the pattern computed from its own coordinates instead of a reduction of
        // the level above, so the levels need no filtering to set up.
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC desc{};
            texture->GetLevelDesc(level, &desc);
            D3DLOCKED_RECT lr{};
            texture->LockRect(level, &lr, nullptr, 0);
            for (UINT y = 0; y < desc.Height; ++y) {
                // The pitch is in bytes and may be larger than the row's pixels, so the row is
                // found by byte arithmetic before the cast.
                uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
                // The products are not masked: x * 7 reaches 1785, and its upper bits run into
                // alpha, which is already 0xFF and stays so. Upper bits of y * 5 mix into red in
                // the same way. Texel x = 1, y = 0 becomes 0xFF070001.
                for (UINT x = 0; x < desc.Width; ++x) row[x] = 0xFF000000u | ((x * 7) << 16) | ((y * 5) << 8) | (x ^ y);
            }
            texture->UnlockRect(level);
        }
        // The baseline is a plain textured fill: texture times vertex colour, without lighting,
        // culling or depth test. LitMesh turns lighting and depth on for itself.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->BeginScene();
    }

    // Closes the scene and unbinds the texture before giving up its reference, then releases the
    // device before the interface that created it.
    ~Bench() {
        device->EndScene();
        device->SetTexture(0, nullptr);
        texture->Release();
        device->Release();
        d3d->Release();
    }

    void ScreenQuad(DWORD color) {
        // Direct3D 8 puts pixel centres at whole coordinates, so edges at -0.5 and 639.5 cover the
        // centres 0 to 639 exactly and line the texture up with the pixel borders.
        const float w = static_cast<float>(kScreenWidth) - 0.5f, h = static_cast<float>(kScreenHeight) - 0.5f;
        const TLVertex v[] = {{-0.5f, -0.5f, 0.5f, 1, color, 0, 0},
                              {w, -0.5f, 0.5f, 1, color, 1, 0},
                              {-0.5f, h, 0.5f, 1, color, 0, 1},
                              {w, h, 0.5f, 1, color, 1, 1}};
        const uint16_t idx[] = {0, 1, 2, 1, 3, 2};
        // Set on each call, because LitMesh draws with a different vertex format in between.
        device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX16, v, sizeof(TLVertex));
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DTexture8* texture = nullptr;
};

// Every iteration waits until its drawing is in the pixels, as a frame's present does (the
// device may draw later than it is called) and as the llvmpipe peer's glFinish does.
void BM_BilinearFill640x480(benchmark::State& state) {
    D3DReference::SetRasterThreads(static_cast<int>(state.range(0)));
    Bench b;
    for (auto _ : state) {
        b.ScreenQuad(0xFFFFFFFFu);
        FinishDeviceDrawing();
    }
    state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
    state.counters["Mpixels/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kScreenWidth *
                                                         kScreenHeight / 1e6,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BilinearFill640x480)->Apply(ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AdditiveFill640x480(benchmark::State& state) {
    D3DReference::SetRasterThreads(static_cast<int>(state.range(0)));
    Bench b;
    // Source and destination are added with full weight, so each pixel must be read back and
    // saturated. The quad's 0x10 a channel is multiplied by the texture, so one pass adds at most
    // 16 to a channel.
    b.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    b.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    b.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    for (auto _ : state) {
        b.ScreenQuad(0xFF101010u);
        FinishDeviceDrawing();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kScreenWidth *
                                                         kScreenHeight / 1e6,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdditiveFill640x480)->Apply(ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

// A full-screen floor in perspective: per-pixel division and level of detail with a point mip
// filter. Across swaps u and v: each screen row walks down a column of texels, a new cache line
// per texel in rows.
void PerspectiveFloor(benchmark::State& state, bool across) {
    D3DReference::SetRasterThreads(static_cast<int>(state.range(0)));
    Bench b;
    b.device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    const float w = static_cast<float>(kScreenWidth) - 0.5f, h = static_cast<float>(kScreenHeight) - 0.5f;
    // These two values place the corners. Normally top right is (8, 0) and bottom left (0, 8);
    // with across they trade places, so u grows down the screen and v along a row. The bottom
    // right corner is (8, 8) either way.
    const float u1 = across ? 0.0f : 8.0f, v1 = across ? 8.0f : 0.0f;
    // An rhw of 0.1 at the top and 1 at the bottom means w falls from 10 to 1, which makes the top
    // edge the far end of the floor.
    const TLVertex v[] = {{-0.5f, -0.5f, 0.9f, 0.1f, 0xFFFFFFFFu, 0, 0},
                          {w, -0.5f, 0.9f, 0.1f, 0xFFFFFFFFu, u1, v1},
                          {-0.5f, h, 0.1f, 1.0f, 0xFFFFFFFFu, v1, u1},
                          {w, h, 0.1f, 1.0f, 0xFFFFFFFFu, 8, 8}};
    const uint16_t idx[] = {0, 1, 2, 1, 3, 2};
    // Once before the loop is enough, as nothing inside it changes the vertex format.
    b.device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    for (auto _ : state) {
        b.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX16, v, sizeof(TLVertex));
        FinishDeviceDrawing();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kScreenWidth *
                                                         kScreenHeight / 1e6,
                                                     benchmark::Counter::kIsRate);
}

void BM_PerspectiveMipFill640x480(benchmark::State& state) { PerspectiveFloor(state, false); }
BENCHMARK(BM_PerspectiveMipFill640x480)->Apply(ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PerspectiveMipFillAcross640x480(benchmark::State& state) { PerspectiveFloor(state, true); }
BENCHMARK(BM_PerspectiveMipFillAcross640x480)->Apply(ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

// 100 x 100 cells, two triangles each, on a bumpy sheet seen in perspective, lit by a
// directional and a point light, with a depth buffer: the buffers stay bound while it lives.
class LitMesh {
public:
    static constexpr int kCells = 100;
    static constexpr int kSide = kCells + 1;
    // 20,000 triangles over 101 x 101 = 10,201 vertices, few enough for 16-bit indices. A much
    // larger kCells would overflow them.
    static constexpr int kTriangles = kCells * kCells * 2;

    // Fills the buffers, then leaves the device set up for lit, depth-tested drawing. That state
    // is not undone by the destructor, so a Bench that has held a LitMesh no longer has its
    // baseline.
    explicit LitMesh(Bench& b) : b_(b) {
        b.device->CreateVertexBuffer(kSide * kSide * sizeof(LitVertex), D3DUSAGE_WRITEONLY,
                                     D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPOOL_MANAGED, &vb_);
        b.device->CreateIndexBuffer(kCells * kCells * 6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                    &ib_);
        BYTE* p = nullptr;
        vb_->Lock(0, 0, &p, 0);
        LitVertex* v = reinterpret_cast<LitVertex*>(p);
        for (int j = 0; j < kSide; ++j) {
            for (int i = 0; i < kSide; ++i) {
                // The sheet spans x from -2 to 2 and z from 1 to 5, with y between -0.9 and -0.7.
                // No world or view matrix is set, so these are camera positions: a surface below
                // the eye, wholly beyond the near plane at 0.1.
                const float x = (static_cast<float>(i) / kCells - 0.5f) * 4.0f;
                const float z = (static_cast<float>(j) / kCells) * 4.0f + 1.0f;
                const float y = 0.1f * std::sin(x * 3.0f) * std::cos(z * 2.0f) - 0.8f;
                // The normal points straight up at each vertex and does not follow the bumps.
                // Texture coordinates grow by 1 every ten cells, so the texture repeats ten times
                // along each side.
                v[j * kSide + i] = {x, y, z, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu, static_cast<float>(i) / 10.0f,
                                    static_cast<float>(j) / 10.0f};
            }
        }
        vb_->Unlock();
        ib_->Lock(0, 0, &p, 0);
        uint16_t* idx = reinterpret_cast<uint16_t*>(p);
        for (int j = 0; j < kCells; ++j) {
            for (int i = 0; i < kCells; ++i) {
                // c is the vertex one row on from a. The first cell gives the triangles 0, 101, 1
                // and 1, 101, 102.
                const uint16_t a = static_cast<uint16_t>(j * kSide + i), c = static_cast<uint16_t>(a + kSide);
                const uint16_t quad[] = {a, c, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1), c,
                                         static_cast<uint16_t>(c + 1)};
                std::memcpy(idx, quad, sizeof quad);
                idx += 6;
            }
        }
        ib_->Unlock();

        D3DMATRIX proj{};
        // A perspective matrix for near 0.1 and far 100, with 4/3 in y for the 640 x 480 shape.
        // _34 copies z into w. Check the ends when changing it: z = 0.1 must give depth 0, and z =
        // 100 gives 100 / 100 = 1.
        proj._11 = 1.0f;
        proj._22 = 4.0f / 3.0f;
        proj._33 = 100.0f / 99.9f;
        proj._34 = 1.0f;
        proj._43 = -0.1f * 100.0f / 99.9f;
        b.device->SetTransform(D3DTS_PROJECTION, &proj);
        D3DMATERIAL8 m{};
        m.Diffuse = {1, 1, 1, 1};
        m.Ambient = {1, 1, 1, 1};
        b.device->SetMaterial(&m);
        for (DWORD i = 0; i < 2; ++i) {
            // Both lights are filled in alike: the directional one uses only the direction, the
            // point light the position, range and attenuation. With just Attenuation0 set, the
            // point light does not fade within its range.
            D3DLIGHT8 l{};
            l.Type = i == 0 ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
            l.Diffuse = {0.6f, 0.6f, 0.6f, 1.0f};
            l.Direction = {0.3f, -1.0f, 0.2f};
            l.Position = {0.0f, 1.0f, 2.0f};
            l.Range = 100.0f;
            l.Attenuation0 = 1.0f;
            b.device->SetLight(i, &l);
            b.device->LightEnable(i, TRUE);
        }
        b.device->SetRenderState(D3DRS_LIGHTING, TRUE);
        b.device->SetRenderState(D3DRS_AMBIENT, 0x00202020u);
        b.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        b.device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
        // A bias of -1 samples one mip level finer than the computed one.
        b.device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
        b.device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        b.device->SetStreamSource(0, vb_, sizeof(LitVertex));
        b.device->SetIndices(ib_, 0);
    }

    // Unbinds the buffers before releasing them. It goes through the Bench, so the mesh has to be
    // destroyed first; declaring it after the Bench in the same scope ensures that.
    ~LitMesh() {
        b_.device->SetStreamSource(0, nullptr, 0);
        b_.device->SetIndices(nullptr, 0);
        vb_->Release();
        ib_->Release();
    }

    // Binds the buffers again first: a draw from user memory in between unbinds them.
    void Draw() {
        b_.device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        b_.device->SetStreamSource(0, vb_, sizeof(LitVertex));
        b_.device->SetIndices(ib_, 0);
        b_.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kSide * kSide, 0, kTriangles);
    }

private:
    Bench& b_;
    IDirect3DVertexBuffer8* vb_ = nullptr;
    IDirect3DIndexBuffer8* ib_ = nullptr;
};

void BM_LitTexturedMesh20k(benchmark::State& state) {
    D3DReference::SetRasterThreads(static_cast<int>(state.range(0)));
    Bench b;
    LitMesh mesh(b);
    for (auto _ : state) {
        // Depth is cleared along with colour so that each iteration tests against an empty buffer
        // instead of the depths the last one left.
        b.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        mesh.Draw();
        FinishDeviceDrawing();
    }
    state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * LitMesh::kTriangles,
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LitTexturedMesh20k)->Apply(ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

// A scene-like frame: the lit mesh with depth test and table fog, a second pass over it with
// another texture added where the depth matches (two textures' worth of sampling), then a
// half-transparent full-screen quad, as the engine's layers and post-processing draw.
void BM_SceneMix640x480(benchmark::State& state) {
    D3DReference::SetRasterThreads(static_cast<int>(state.range(0)));
    Bench b;
    IDirect3DTexture8* detail = nullptr;
    b.device->CreateTexture(128, 128, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &detail);
    for (UINT level = 0; level < detail->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        detail->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT lr{};
        detail->LockRect(level, &lr, nullptr, 0);
        for (UINT y = 0; y < desc.Height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
            // The low four bits of x + y give diagonal stripes 16 texels wide. The largest value
            // is 15 * 4 = 60 a channel, so no channel carries into the next: x = 9, y = 8 gives
            // 17, masked to 1, and the texel 0x80040404.
            for (UINT x = 0; x < desc.Width; ++x) row[x] = 0x80000000u | (((x + y) & 15) * 0x00040404u);
        }
        detail->UnlockRect(level);
    }
    LitMesh mesh(b);
    // The same colour as the clear below, so fully fogged parts of the mesh merge into the
    // background.
    b.device->SetRenderState(D3DRS_FOGCOLOR, 0x00406080u);
    b.device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    b.device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.9f));
    b.device->SetRenderState(D3DRS_FOGEND, FloatBits(1.0f));
    for (auto _ : state) {
        b.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00406080u, 1.0f, 0);
        // The iteration before ended with the detail texture bound, fog and depth writes off and
        // blending on, so the first pass has to set each of these again.
        b.device->SetTexture(0, b.texture);
        b.device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        b.device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        b.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        mesh.Draw();
        // The second pass draws identical geometry, so its depths equal the stored ones and pass
        // the default less-or-equal test. Depth need not be written again, and fog is off so that
        // its colour is not added a second time.
        b.device->SetTexture(0, detail);
        b.device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        b.device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        b.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        b.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        b.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        mesh.Draw();
        // The quad has its own colour and must cover everything, so lighting and the depth test go
        // off. The detail texture stays bound for it.
        b.device->SetRenderState(D3DRS_LIGHTING, FALSE);
        b.device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        b.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        b.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        b.ScreenQuad(0x80FFFFFFu);
        // Neither the start of the loop nor Draw turns these back on, so without this the next
        // iteration's mesh would be unlit and untested.
        b.device->SetRenderState(D3DRS_LIGHTING, TRUE);
        b.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        FinishDeviceDrawing();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The detail texture is unbound by binding the first one again before its reference is
    // released.
    b.device->SetTexture(0, b.texture);
    detail->Release();
}
BENCHMARK(BM_SceneMix640x480)->Apply(ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each level of a 512 x 512 render-target chain drawn as a bilinear 2:1 reduction of the one above.
void BM_MipChainBuild512(benchmark::State& state) {
    D3DReference::SetRasterThreads(static_cast<int>(state.range(0)));
    Bench b;
    IDirect3DTexture8* rt = nullptr;
    // The full chain has ten levels, 512 down to 1. The loop draws levels 1 to 9; level 0 is only
    // read.
    b.device->CreateTexture(512, 512, 0, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt);
    IDirect3DSurface8* back = nullptr;
    // Returns a counted reference, kept so that the original target can be put back after the loop
    // and then released.
    b.device->GetRenderTarget(&back);
    b.device->SetTexture(0, rt);
    b.device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    // Together with the point mip filter this picks exactly the level above. For i = 3 the target
    // is 64 wide, so 512 / 64 = 8 texels fall on a pixel, which is level 3; minus 1 gives level 2,
    // the 128-wide one.
    b.device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
    // Clamping keeps bilinear samples at the border from wrapping round and mixing in the opposite
    // edge.
    b.device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    b.device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    b.device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    for (auto _ : state) {
        for (UINT i = 1; i < rt->GetLevelCount(); ++i) {
            IDirect3DSurface8* level = nullptr;
            rt->GetSurfaceLevel(i, &level);
            b.device->SetRenderTarget(level, nullptr);
            D3DSURFACE_DESC desc{};
            level->GetDesc(&desc);
            // Despite its name this state sets the finest level that may be sampled, so nothing
            // larger than the level above the target is read.
            b.device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, i - 1);
            const float w = static_cast<float>(desc.Width) - 0.5f, h = static_cast<float>(desc.Height) - 0.5f;
            const TLVertex v[] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                  {w, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                  {-0.5f, h, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                                  {w, h, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
            const uint16_t idx[] = {0, 1, 2, 1, 3, 2};
            b.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX16, v, sizeof(TLVertex));
            // GetSurfaceLevel added a reference in this pass; without the release one would leak
            // for each level drawn.
            level->Release();
        }
        FinishDeviceDrawing();
    }
    // The chain must stop being the render target and the bound texture before its last reference
    // here is released.
    b.device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
    b.device->SetRenderTarget(back, nullptr);
    back->Release();
    b.device->SetTexture(0, b.texture);
    rt->Release();
}
BENCHMARK(BM_MipChainBuild512)->Apply(ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
