// The supersampled path of the reference device: resolving a multisampled 1920x1080 surface
// into a plain one (what a present, a read-back or the filter's capture costs on top of the
// drawing), and a full-screen fill into a multisampled 640x480 target beside a plain one. The
// argument is the number of raster threads.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/d3d/device_choice.h"
#include "platform/base/processor_count.h"
#include "platform/d3d/d3d8.h"
#include "platform/reference/reference.h"

namespace {

// Screen-space position and colour without texture coordinates, in the order of the XYZRHW and
// DIFFUSE format the device is set to.
struct TLVertex {
    float x, y, z, rhw;
    DWORD color;
};

void ThreadCounts(benchmark::internal::Benchmark* b) {
    const int usable = UsableProcessorCount();
    for (int count : {1, 2, 4, 8}) b->Arg(count);
    if (usable != 1 && usable != 2 && usable != 4 && usable != 8) b->Arg(usable);
}

// Owns a device whose back buffer is only 64 x 64, because the work goes to surfaces made by
// Target. Those must be released before the Device goes out of scope.
class Device {
public:
    Device() {
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        // The first stage passes the vertex colour straight through, so no texture is needed and
        // none is sampled.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    }
    ~Device() {
        device->Release();
        d3d->Release();
    }

    // Makes a render target that cannot be locked. The caller owns the returned reference and has
    // to release it.
    IDirect3DSurface8* Target(UINT w, UINT h, D3DMULTISAMPLE_TYPE samples) {
        IDirect3DSurface8* s = nullptr;
        device->CreateRenderTarget(w, h, D3DFMT_X8R8G8B8, samples, FALSE, &s);
        return s;
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

void BM_Resolve1920x1080(benchmark::State& state) {
    D3DReference::SetRasterThreads(static_cast<int>(state.range(0)));
    Device d;
    IDirect3DSurface8* sampled = d.Target(1920, 1080, D3DMULTISAMPLE_4_SAMPLES);
    IDirect3DSurface8* plain = d.Target(1920, 1080, D3DMULTISAMPLE_NONE);
    // Null rectangles mean the whole surface. Size and format match and only the sample count
    // differs, so the copy has to merge four samples into each pixel: about 8.3 million samples
    // for 2.1 million pixels.
    for (auto _ : state) d.device->CopyRects(sampled, nullptr, 0, plain, nullptr);
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
    plain->Release();
    sampled->Release();
}
BENCHMARK(BM_Resolve1920x1080)->Apply(ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

// Both fills share this body and differ only in the sample count, so the gap between their times
// is the cost of the extra samples.
void Fill(benchmark::State& state, D3DMULTISAMPLE_TYPE samples) {
    D3DReference::SetRasterThreads(static_cast<int>(state.range(0)));
    Device d;
    IDirect3DSurface8* target = d.Target(640, 480, samples);
    d.device->SetRenderTarget(target, nullptr);
    // Strip order: top left, top right, bottom left, bottom right. Four different colours force
    // interpolation across the surface, and the half-pixel edges cover the 640 x 480 pixel centres
    // exactly.
    const TLVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFF336699u},
                           {639.5f, -0.5f, 0.5f, 1.0f, 0xFF996633u},
                           {-0.5f, 479.5f, 0.5f, 1.0f, 0xFF669933u},
                           {639.5f, 479.5f, 0.5f, 1.0f, 0xFF333399u}};
    d.device->BeginScene();
    for (auto _ : state) {
        d.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TLVertex));
        FinishDeviceDrawing();  // the device may draw later than it is called
    }
    d.device->EndScene();
    // Counts pixels and not samples, 307,200 a pass in both variants, so the two rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * 640 * 480);
    // Gives up only the reference from Target; the device holds its own while the surface is its
    // render target.
    target->Release();
}

void BM_GouraudFill640x480(benchmark::State& state) { Fill(state, D3DMULTISAMPLE_NONE); }
BENCHMARK(BM_GouraudFill640x480)->Apply(ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GouraudFill640x480FourSamples(benchmark::State& state) { Fill(state, D3DMULTISAMPLE_4_SAMPLES); }
BENCHMARK(BM_GouraudFill640x480FourSamples)->Apply(ThreadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
