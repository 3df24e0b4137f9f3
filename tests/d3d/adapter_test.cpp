// Mode enumeration and every Check* query answer from the installed adapter description.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d/d3d8.h"
#include "platform/reference/reference.h"

namespace {

using D3DReference::AdapterDescription;

// The installed adapter is shared by the whole process, so TearDown puts the default back;
// otherwise one test's cut-down description would decide the answers in the next.
class AdapterTest : public testing::Test {
protected:
    void TearDown() override {
        // Still null when a test never got an interface, for instance because creation was made to
        // fail.
        if (d3d_) d3d_->Release();
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
    }

    // Installs the description first, because it also decides whether Direct3DCreate8 succeeds.
    // The fixture keeps the reference and releases it in TearDown, so tests must not release the
    // result. A second call in one test overwrites d3d_, so it is only right after a null result.
    IDirect3D8* Create(const AdapterDescription& adapter) {
        D3DReference::SetAdapter(adapter);
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        return d3d_;
    }

    IDirect3D8* d3d_ = nullptr;
};

// Four sizes in two formats make eight modes, with indexes 0 to 7; index 8 is the first one
// refused.
TEST_F(AdapterTest, DefaultAdapterListsFourSizesAtTwoDepths) {
    IDirect3D8* d3d = Create(D3DReference::DefaultAdapter());
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    ASSERT_EQ(d3d->GetAdapterModeCount(0), 8u);
    int sixteen = 0, thirtyTwo = 0;
    for (UINT i = 0; i < 8; ++i) {
        D3DDISPLAYMODE m{};
        ASSERT_EQ(d3d->EnumAdapterModes(0, i, &m), D3D_OK);
        EXPECT_EQ(m.RefreshRate, 60u);
        // Each comparison adds 0 or 1, so the two sums count the modes per format without relying
        // on their order.
        sixteen += m.Format == D3DFMT_R5G6B5;
        thirtyTwo += m.Format == D3DFMT_X8R8G8B8;
    }
    EXPECT_EQ(sixteen, 4);
    EXPECT_EQ(thirtyTwo, 4);
    D3DDISPLAYMODE m{};
    EXPECT_EQ(d3d->EnumAdapterModes(0, 8, &m), D3DERR_INVALIDCALL);
    D3DCAPS8 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 8192u);
    EXPECT_EQ(caps.MaxTextureHeight, 8192u);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    D3DADAPTER_IDENTIFIER8 id{};
    EXPECT_EQ(d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
    EXPECT_GT(std::strlen(id.Description), 0u);
}

// One CheckDeviceFormat query with its expected answer; what labels the row when it fails.
struct FormatCase {
    const char* what;
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    HRESULT expected;
};

// Usage picks the list that is asked: 0 for plain textures, then render targets and depth buffers.
// X8R8G8B8 shows this, accepted as a render target but refused as a depth format.
TEST_F(AdapterTest, CheckDeviceFormatFollowsTheFormatLists) {
    IDirect3D8* d3d = Create(D3DReference::DefaultAdapter());
    const FormatCase cases[] = {
        {"A8R8G8B8 texture", 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {"A4R4G4B4 texture", 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
        {"R8G8B8 texture", 0, D3DRTYPE_TEXTURE, D3DFMT_R8G8B8, D3D_OK},
        {"DXT1 texture", 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
        {"render target", D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
        {"D24S8 depth", D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {"D16_LOCKABLE depth", D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16_LOCKABLE, D3D_OK},
        {"D15S1 depth", D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
        {"colour as depth", D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format), c.expected)
            << c.what;
    }
    // A8R8G8B8 passed as a texture in the table, so here the refusal can only come from the
    // display format. A4R4G4B4 is the reverse: a good texture format, but no display format.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A4R4G4B4, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE)
        << "not a display format";
}

TEST_F(AdapterTest, EdgeCaseAdaptersAnswerFromTheirDescription) {
    // Starts from the default and narrows single lists, so each refusal below can be traced to one
    // edit.
    AdapterDescription a = D3DReference::DefaultAdapter();
    a.textureFormats.erase(std::remove(a.textureFormats.begin(), a.textureFormats.end(), D3DFMT_A8R8G8B8),
                           a.textureFormats.end());
    a.depthFormats = {D3DFMT_D16};
    a.multiSampleTypes.clear();
    // The two modes differ in format alone, so the format shows at the end that enumeration keeps
    // the order of the list.
    a.modes = {{640, 480, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_X1R5G5B5}};
    a.fullScreenFormats = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    // D16 is the one depth format left, yet this pair rules it out beside X1R5G5B5 while it still
    // matches R5G6B5.
    a.depthMismatches = {{D3DFMT_X1R5G5B5, D3DFMT_D16}};
    IDirect3D8* d3d = Create(a);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
    // Only A8R8G8B8 was erased, so another texture format must still pass.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D16), D3D_OK);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, D3DFMT_D16),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, FALSE, D3DMULTISAMPLE_4_SAMPLES),
              D3DERR_NOTAVAILABLE);
    // No multisampling is accepted even though the list of types is empty.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, FALSE, D3DMULTISAMPLE_NONE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE), D3D_OK);
    // The same format passes full screen, where fullScreenFormats lists it, and fails only because
    // the last argument asks for a window.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, TRUE), D3DERR_NOTAVAILABLE);
    D3DDISPLAYMODE first{}, second{};
    d3d->EnumAdapterModes(0, 0, &first);
    d3d->EnumAdapterModes(0, 1, &second);
    EXPECT_EQ(first.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(second.Format, D3DFMT_X1R5G5B5);
    EXPECT_EQ(first.RefreshRate, second.RefreshRate);
}

TEST_F(AdapterTest, FailureSwitchesFailTheirCalls) {
    AdapterDescription a = D3DReference::DefaultAdapter();
    a.failCreate = true;
    // Nothing was created, so d3d_ stays null and Create may be called again below.
    EXPECT_EQ(Create(a), nullptr);
    // Must be cleared first, or the second Create would fail as well and the two query switches
    // would never be reached.
    a.failCreate = false;
    a.failDisplayMode = true;
    a.failDeviceCaps = true;
    IDirect3D8* d3d = Create(a);
    ASSERT_NE(d3d, nullptr);
    D3DDISPLAYMODE mode{};
    EXPECT_TRUE(FAILED(d3d->GetAdapterDisplayMode(0, &mode)));
    D3DCAPS8 caps{};
    EXPECT_TRUE(FAILED(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps)));
    // Creation works with this description, as the call above showed, so the null comes from the
    // wrong SDK version.
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
}

// The same parameters are tried twice: 700 by 500 matches no mode and must leave device null, then
// 800 by 600 succeeds with a depth buffer and four samples.
TEST_F(AdapterTest, CreateDeviceRefusesModesTheAdapterLacks) {
    IDirect3D8* d3d = Create(D3DReference::DefaultAdapter());
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 700;
    pp.BackBufferHeight = 500;
    pp.BackBufferFormat = D3DFMT_R5G6B5;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // Full screen, so the back buffer has to match a listed mode; a windowed device is free to
    // take another size, as the 320 by 200 one below does.
    pp.Windowed = FALSE;
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    // GetRenderTarget hands out a reference of its own. It is released before the device, whose
    // last Release must then report a count of 0.
    ASSERT_EQ(device->GetRenderTarget(&back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 800u);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(desc.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    back->Release();
    EXPECT_EQ(device->Release(), 0u);
}

// The width and height in pp stay 0, which asks for the size of the window's client area.
TEST_F(AdapterTest, WindowedDeviceWithoutSizeTakesTheClientArea) {
    IDirect3D8* d3d = Create(D3DReference::DefaultAdapter());
    // Stands in for a real window: it ignores the handle, which is null here, and reports 320 by
    // 200.
    D3DReference::SetClientSizeQuery([](HWND, UINT* w, UINT* h) {
        *w = 320;
        *h = 200;
        return true;
    });
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
    // The query is global and TearDown does not reset it, so the test removes it once the device
    // exists.
    D3DReference::SetClientSizeQuery(nullptr);
    D3DVIEWPORT8 vp{};
    // A new device's viewport covers its whole back buffer, so it shows which size was taken.
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 320u);
    EXPECT_EQ(vp.Height, 200u);
    device->Release();
}

}  // namespace
