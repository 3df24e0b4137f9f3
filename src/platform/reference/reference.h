#pragma once
// Controls of the software reference device that the graphics interface itself has no call for:
// the adapter the next Direct3DCreate8 describes, simulated device loss, where presented frames
// go, the call log and the report of objects still alive.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d/adapter_description.h"
#include "platform/d3d/d3d8.h"
#include "platform/d3d/presenter.h"

namespace D3DReference {

// Registers the reference device's factory for DeviceKind::Reference (and its raster threads
// as the presenters' band runner). Call once at start-up, before Direct3DCreate8.
void RegisterDevice();

// One adapter as the Check* queries, mode enumeration and caps describe it.
using D3DAdapter::AdapterDescription;

// The built-in description (see D3DAdapter::BuiltInDescription), named as the reference device.
AdapterDescription DefaultAdapter();

// Installs the description used by every later Direct3DCreate8 (objects already made keep theirs).
void SetAdapter(const AdapterDescription& adapter);
const AdapterDescription& GetAdapter();

// A windowed device created with a back-buffer size of 0 takes the window's client area from
// this query; without one (or when it fails) the size is kDefaultClientWidth x kDefaultClientHeight.
using ClientSizeQuery = bool (*)(HWND window, UINT* width, UINT* height);
void SetClientSizeQuery(ClientSizeQuery query);
constexpr UINT kDefaultClientWidth = 640;
constexpr UINT kDefaultClientHeight = 480;

// Simulated loss: TestCooperativeLevel answers DEVICELOST for lostFrames calls, then
// DEVICENOTRESET until a successful Reset.
void LoseDevice(IDirect3DDevice8* device, int lostFrames);

// Where presented frames go is device-neutral; the names stay reachable from here.
using D3DOutput::Frame;
using D3DOutput::GetPresenter;
using D3DOutput::Presenter;
using D3DOutput::SetPresenter;

// The device-call log: one line per call, e.g. "SetRenderState 7 1"; objects appear as "#id"
// ("SetTexture 0 #12"), null as "#0". Off until enabled.
void EnableCallLog(IDirect3DDevice8* device, bool enable);
const std::vector<std::string>& GetCallLog(IDirect3DDevice8* device);
void ClearCallLog(IDirect3DDevice8* device);
// The id an object has in the call log (0 for null).
uint32_t ObjectId(IUnknown* object);

// Copies a surface's content whether or not the platform would let it be locked: ARGB for
// colour surfaces, depth values (0 to the format's maximum) for depth surfaces. False for null.
bool ReadSurface(IDirect3DSurface8* surface, std::vector<uint32_t>* pixels, int* width, int* height);

// Objects of any kind still holding references, and one line per object ("Texture 64x64 ...").
int LiveObjectCount();
std::string LiveObjectReport();

// The number of worker threads the rasterizer may use (1 = everything on the caller's thread);
// by default TESSALY_THREADS, else one per processor this process may run on.
void SetRasterThreads(int count);
int RasterThreadCount();

// The instruction sets the rasterizer's span kernels are built for; both draw the same bytes.
enum class KernelInstructionSet { kSse2, kAvx2 };

// Chooses the kernels of the draws that follow: kAvx2 (the default) when the processor has
// AVX2, else the SSE2 baseline. Returns the set now in use.
KernelInstructionSet SetKernelInstructionSet(KernelInstructionSet wanted);

// Whether the draws that follow choose the texture levels of a small triangle's quads all at
// once at its first row (the default) or row by row; both draw the same bytes.
void SetSmallTriangleBatching(bool on);

}  // namespace D3DReference
