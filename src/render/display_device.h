#pragma once
// The one owner of the graphics device: the mode table of the default adapter, the choice of a
// mode, device creation and reset, and the cached setters through which every render state and
// texture stage state is set. It also measures the current render target and converts the
// virtual 640x480 screen into its pixels.

#include <cstdint>

#include "platform/d3d/d3d8.h"
#include "render/display_window.h"
#include "render/virtual_screen.h"

// One display mode of adapter 0.
struct DisplayMode {
    uint32_t adapter;
    uint32_t modeIndex;     // in the adapter's own enumeration
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;  // from the format, see DisplayDevice::BitsPerPixel
    uint32_t format;        // a D3DFORMAT
    uint32_t refreshRate;   // Hz, 0 = adapter default
    uint32_t support;       // kSupport* bits
    uint32_t depthFormats;  // bit k: kDepthFormatList[k] is usable with this format
};

constexpr uint32_t kSupportFullScreen = 1;
constexpr uint32_t kSupportWindowed = 2;
constexpr uint32_t kSupportMultiSampleWindowed = 4;
constexpr uint32_t kSupportMultiSampleFullScreen = 8;

constexpr uint32_t kDepthFormatCount = 7;
constexpr D3DFORMAT kDepthFormatList[kDepthFormatCount] = {
    D3DFMT_D16_LOCKABLE, D3DFMT_D32, D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24X4S4,
};
constexpr uint32_t kDepthBitD24S8 = 1u << 3;
constexpr uint32_t kAnyDepthBits = (1u << kDepthFormatCount) - 1;

// An object holding default-pool resources: released before a device reset and made again
// after it. Both return 0 on success.
class DeviceResource {
public:
    virtual int Restore() = 0;
    virtual int Invalidate() = 0;

protected:
    ~DeviceResource() = default;
};

// Accepts (nonzero) or refuses (0) the mode at this index of the mode table.
using ModeFilter = int (*)(uint32_t modeIndex);

namespace DisplayDevice {

constexpr uint32_t kRenderStateCount = kD3DRenderStateCount;             // states 0 to 171
constexpr uint32_t kStageStateCount = kD3DTextureStageStateCount;        // types 0 to 28
constexpr uint32_t kStageCount = kD3DTextureStageCount;                  // stages 0 to 7

// Creates the Direct3D object and builds the mode table. -1 when the object cannot be made.
int Startup();
// Frees the mode table and releases the Direct3D object. Always 0.
int Shutdown();

// Chooses the mode, fills the presentation parameters, adjusts the window (through the
// installed DisplayWindow) when asked, creates the device and applies the default states.
// Full screen, the mode has the size asked for (0 x 0: the fixed drawing size, else the
// desktop's own) and the back buffer its size. Windowed, any mode of the depth serves, the
// window's client area is set to the size asked for (0 x 0 keeps it) and the back buffer takes
// the window's drawable size, or the fixed drawing size.
int Open(HWND window, uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool needStencil, bool fullScreen,
         ModeFilter modeFilter, const char* filterName, bool antialias, bool vsync, bool adjustWindow);
// Releases the device. Always 0.
int Close();

// Once per frame before drawing: 0 = draw this frame, -1 = skip it. A device that can be reset
// is reset here, around the registered device resources.
int CheckDevice();

IDirect3D8* GetD3D();
IDirect3DDevice8* GetDevice();
// The mode of the open device (null without one); the first entry of the mode table.
const DisplayMode* GetCurrentMode();
const DisplayMode* GetModes();
uint32_t GetModeCount();
const D3DPRESENT_PARAMETERS& GetPresentParameters();
const D3DCAPS8& GetCaps();

// Cached setters: a value equal to the cached one sends nothing and returns 0.
int SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
int SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
// Write the cache and call the device whatever the cache held.
int ForceRenderState(D3DRENDERSTATETYPE state, DWORD value);
int ForceTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
// The cached values (0 for a state outside the cache).
DWORD GetRenderState(D3DRENDERSTATETYPE state);
DWORD GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type);
// Rewrites every render state and texture stage state with the defaults.
void ApplyDefaultStates();

// Measures the current render target: the virtual screen covers all of it (the screen surface
// stands in for a back buffer with bars). 0, or -1 without a device or target.
int UpdateTargetSize();
// The virtual screen's size in pixels of the measured target.
float GetTargetWidth();
float GetTargetHeight();
// Virtual 640x480 lengths and positions to pixels of the measured target.
float ToPixelsX(float x);
float ToPixelsY(float y);
// A viewport given in virtual coordinates, inside the target; the device's result.
int SetViewport(float x, float y, float w, float h);
// The viewport to the whole current render target. A Clear and a full-screen quad reach only
// the viewport, and a scene effect leaves its own one set.
int SetWholeTargetViewport();
// At a frame's start, after CheckDevice: a back buffer with bars (not stretched) gets the
// box-sized screen surface set as the target in its place, so that everything drawn to the
// back buffer lands there. 0, or -1 when it could not be made (the frame then fills the back
// buffer).
int BeginScreen();
// Before Present: the screen surface is copied into the back buffer's box, the bars are painted
// black and the back buffer is the target again. Nothing without a screen surface. 0, or -1 when
// the copy failed.
int FinishScreen();
// The size of the virtual screen on the back buffer: its 4:3 box, or all of it when stretched.
// False without a device.
bool GetScreenSize(uint32_t* width, uint32_t* height);
// Whether the virtual screen fills the whole back buffer instead of its 4:3 box.
void SetStretch(bool stretch);
bool GetStretch();

// Switches the open device between its window and the whole screen: the window is fitted now
// and the device reset to the new size by the next CheckDevice. Full screen takes the fixed
// drawing size when there is one, else the desktop's own size. 0, or -1 when no mode fits
// (nothing changes).
int SwitchFullScreen(bool fullScreen);
bool IsFullScreen();
// The window's drawable area is now width x height pixels: a windowed back buffer that follows
// the window is reset to that size by the next CheckDevice (nothing when it already has it).
void ResizeBackBuffer(uint32_t width, uint32_t height);
// A windowed back buffer of this size, scaled to the window, instead of the window's own size
// (0 x 0: the window's). Applies to the next Open or switch.
void SetDrawingSize(uint32_t width, uint32_t height);

// The device-resource registry walked by a reset, in registration order.
void RegisterResource(DeviceResource* resource);
void UnregisterResource(DeviceResource* resource);

// The window the display adjusts (not owned; null: nothing to adjust).
void SetWindow(DisplayWindow* window);

// Bit depth of a display format; 0 for formats outside the table.
uint32_t BitsPerPixel(D3DFORMAT format);

// The mode filter of the demo: the mode's format takes A8R8G8B8 textures, or else A4R4G4B4.
int AlphaTextureModeFilter(uint32_t modeIndex);
inline constexpr char kAlphaTextureFilterName[] = "A8R8G8B8 or A4R4G4B4 Textures and Render to Texture";

}  // namespace DisplayDevice
