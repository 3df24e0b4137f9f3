#pragma once
// Draws one small scene through the reference device and through the GPU device and compares
// the two pictures: the GPU device must match within the bound every cross-check uses (at least
// 99 % of pixels within 8 levels on every channel, a mean absolute difference of at most 1.5).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d/d3d8.h"
#include "platform/d3d/device_choice.h"
#include "platform/d3d/headless_presenter.h"
#include "platform/gl/gl_device.h"
#include "platform/reference/reference.h"

namespace gltest {

struct Picture {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

struct Target {
    UINT width = 64;
    UINT height = 64;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE;
};

using Scene = std::function<void(IDirect3DDevice8*)>;

inline DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

// Draws the scene between BeginScene and EndScene on a new device of the kind and presents it.
inline bool Render(DeviceKind kind, const Scene& scene, Picture* out, const Target& target = Target{}) {
    ChooseDevice(kind);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ChooseDevice(DeviceKind::Reference);
    if (!d3d) return false;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = target.width;
    pp.BackBufferHeight = target.height;
    pp.BackBufferFormat = target.format;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = target.multiSample;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice8* device = nullptr;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK) {
        d3d->Release();
        return false;
    }
    D3DOutput::HeadlessPresenter presenter;
    D3DOutput::Presenter* previous = D3DOutput::GetPresenter();
    D3DOutput::SetPresenter(&presenter);
    device->BeginScene();
    scene(device);
    device->EndScene();
    const HRESULT presented = device->Present(nullptr, nullptr, nullptr, nullptr);
    D3DOutput::SetPresenter(previous);
    for (DWORD stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    device->Release();
    d3d->Release();
    if (presented != D3D_OK || presenter.FrameCount() != 1) return false;
    out->pixels = presenter.Pixels();
    out->width = presenter.Width();
    out->height = presenter.Height();
    return true;
}

struct Difference {
    double withinShare = 0.0;  // pixels with every channel within 8 levels
    double meanAbs = 0.0;      // the largest of the four channels' mean absolute differences
    int largest = 0;
    bool identical = false;
};

inline Difference Compare(const Picture& a, const Picture& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size() || a.pixels.empty()) return d;
    size_t within = 0;
    double sums[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        bool close = true;
        for (int c = 0; c < 4; ++c) {
            const int x = static_cast<int>((a.pixels[i] >> (8 * c)) & 255), y = static_cast<int>((b.pixels[i] >> (8 * c)) & 255);
            const int diff = std::abs(x - y);
            sums[c] += diff;
            close = close && diff <= 8;
            d.largest = std::max(d.largest, diff);
        }
        within += close ? 1 : 0;
    }
    const double n = static_cast<double>(a.pixels.size());
    d.withinShare = static_cast<double>(within) / n;
    for (double s : sums) d.meanAbs = std::max(d.meanAbs, s / n);
    d.identical = d.largest == 0;
    return d;
}

// The cross-check bound.
constexpr double kMinWithinShare = 0.99;
constexpr double kMaxMeanAbs = 1.5;

// Registers both devices and opens the headless GL context once; the reason when there is none.
inline bool GlReady(std::string* why) {
    static bool tried = false, ready = false;
    static std::string reason;
    if (!tried) {
        tried = true;
        D3DReference::RegisterDevice();
        D3DGl::RegisterDevice();
        ready = D3DGl::OpenHeadlessContext(&reason);
    }
    if (why) *why = reason;
    return ready;
}

#define GL_TEST_REQUIRE_CONTEXT()                                                  \
    do {                                                                           \
        std::string why;                                                           \
        if (!gltest::GlReady(&why)) GTEST_SKIP() << "no OpenGL context: " << why; \
    } while (0)

// Vertex format: position with rhw, diffuse, one texture pair.
struct TLVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};
constexpr DWORD kTLVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Vertex format: position, normal, diffuse, one texture pair.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    DWORD color;
    float u, v;
};
constexpr DWORD kLitVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

}  // namespace gltest
