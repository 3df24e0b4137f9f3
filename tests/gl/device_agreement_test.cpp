// What both devices must answer alike besides their pictures: the code of every bad call, the
// adapter queries and the states of a new device. Each row runs on a fresh device of each kind.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gl/gl_compare.h"

namespace gltest {
namespace {

// A fresh device of one kind with a 32x32 back buffer (with or without depth) and its object.
struct Fresh {
    // Both pointers stay null when creation fails, so a test must assert on device before using
    // it; the destructor copes with either being null.
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;

    Fresh(DeviceKind kind, bool autoDepth) {
        // The chosen kind is a global setting read when the Direct3D object is made. It goes back
        // to the reference device at once, even when creation failed, so that later code is not
        // affected. CreateDevice runs after that and still gives the wanted kind, as it is called
        // on the object already made.
        ChooseDevice(kind);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ChooseDevice(DeviceKind::Reference);
        if (!d3d) return;
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 32;
        pp.BackBufferHeight = 32;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        // The depth format below is filled in either way; this flag decides whether the device
        // makes a depth buffer of its own.
        pp.EnableAutoDepthStencil = autoDepth;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) !=
            D3D_OK) {
            device = nullptr;
        }
    }
    // The destructor is a check too: a count other than 0 means the code under test kept or leaked
    // a reference. The device goes first, because a device can hold a reference to the object that
    // created it.
    ~Fresh() {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
    }
};

// The caller owns the returned surface and must release it. The result of the creation is not
// reported; a failure shows as a null pointer.
IDirect3DSurface8* RenderTarget(IDirect3DDevice8* d, UINT side, D3DMULTISAMPLE_TYPE samples) {
    IDirect3DSurface8* s = nullptr;
    d->CreateRenderTarget(side, side, D3DFMT_X8R8G8B8, samples, FALSE, &s);
    return s;
}

IDirect3DSurface8* Depth(IDirect3DDevice8* d, UINT side, D3DMULTISAMPLE_TYPE samples) {
    IDirect3DSurface8* s = nullptr;
    d->CreateDepthStencilSurface(side, side, D3DFMT_D24S8, samples, &s);
    return s;
}

// SetRenderTarget(target, depth), each made by a maker (null: none), the old target restored.
HRESULT SetTarget(IDirect3DDevice8* d, const std::function<IDirect3DSurface8*(IDirect3DDevice8*)>& target,
                  const std::function<IDirect3DSurface8*(IDirect3DDevice8*)>& depth) {
    IDirect3DSurface8* oldTarget = nullptr;
    IDirect3DSurface8* oldDepth = nullptr;
    // Both getters add a reference, which the releases at the end give back. The old depth surface
    // stays null if the device has none.
    d->GetRenderTarget(&oldTarget);
    d->GetDepthStencilSurface(&oldDepth);
    IDirect3DSurface8* t = target(d);
    IDirect3DSurface8* z = depth ? depth(d) : nullptr;
    const HRESULT hr = d->SetRenderTarget(t, z);
    // The code under test is already stored in hr. The old surfaces are bound again before the new
    // ones are released, so the device ends up holding none of the temporary surfaces.
    d->SetRenderTarget(oldTarget, oldDepth);
    if (t) t->Release();
    if (z) z->Release();
    oldTarget->Release();
    if (oldDepth) oldDepth->Release();
    return hr;
}

// A level of a 16x16 texture of one usage.
IDirect3DSurface8* TextureLevel(IDirect3DDevice8* d, DWORD usage) {
    // Direct3D 8 allows render target textures only in the default pool, so the pool follows the
    // usage. A plain texture is created without trouble in the managed pool, which leaves
    // SetRenderTarget as the call that has to refuse it.
    IDirect3DTexture8* texture = nullptr;
    if (d->CreateTexture(16, 16, 1, usage, D3DFMT_X8R8G8B8,
                         usage & D3DUSAGE_RENDERTARGET ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &texture) != D3D_OK) {
        return nullptr;
    }
    IDirect3DSurface8* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    texture->Release();  // the level keeps it
    return level;
}

// The image is 8x8, which gives the rectangles in the cases their meaning. Unlocking follows a
// successful lock only, and the code returned is that of the lock.
HRESULT LockImage(IDirect3DDevice8* d, const RECT* rect) {
    IDirect3DSurface8* image = nullptr;
    d->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &image);
    D3DLOCKED_RECT locked{};
    const HRESULT hr = image->LockRect(&locked, rect, 0);
    if (hr == D3D_OK) image->UnlockRect();
    image->Release();
    return hr;
}

// The buffer has 64 bytes, and a size of 0 means everything from the offset on. So offset 60 locks
// the last 4 bytes, offset 64 locks nothing yet succeeds, and 65 fails. A range of 60 + 8 ends at
// 68 and fails. 16 + 0xFFFFFFF8 wraps to 8 in 32 bits, so a bounds test on the plain sum would let
// it through; the devices must refuse it.
HRESULT LockVertices(IDirect3DDevice8* d, UINT offset, UINT size, bool withOut) {
    IDirect3DVertexBuffer8* vb = nullptr;
    d->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb);
    BYTE* data = nullptr;
    const HRESULT hr = vb->Lock(offset, size, withOut ? &data : nullptr, 0);
    if (hr == D3D_OK) vb->Unlock();
    vb->Release();
    return hr;
}

// The texture has two levels, 0 and 1, so level 2 is the first one past the chain. The texture is
// released after the call, and anything the call obtained from it has to be released by the call
// itself.
HRESULT WithTexture(IDirect3DDevice8* d, const std::function<HRESULT(IDirect3DTexture8*)>& call) {
    IDirect3DTexture8* texture = nullptr;
    d->CreateTexture(16, 16, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    const HRESULT hr = call(texture);
    texture->Release();
    return hr;
}

// The name becomes part of the test's name, so it must be unique within its table and made of
// letters, digits and underscores.
struct CallCase {
    const char* name;
    HRESULT expected;
    std::function<HRESULT(IDirect3DDevice8*)> call;
};

const std::vector<CallCase>& CallCases() {
    // target and depth do not create surfaces; they return makers that do so once SetTarget calls
    // them with a device. Side and sample count are captured by value because the makers run long
    // after this function has returned.
    const auto target = [](UINT side, D3DMULTISAMPLE_TYPE samples) {
        return [=](IDirect3DDevice8* d) { return RenderTarget(d, side, samples); };
    };
    const auto depth = [](UINT side, D3DMULTISAMPLE_TYPE samples) {
        return [=](IDirect3DDevice8* d) { return Depth(d, side, samples); };
    };
    constexpr D3DMULTISAMPLE_TYPE kNone = D3DMULTISAMPLE_NONE, kFour = D3DMULTISAMPLE_4_SAMPLES;
    // The first rows fix the rules for a pair: the depth surface may be larger than the target (32
    // over 16) but not smaller (8 under 16), both need the same sample count, and neither kind of
    // surface can stand in for the other. The table is static, so the lambdas capture by copy and
    // not by reference.
    static const std::vector<CallCase> cases = {
        {"TargetWithADepthThatCoversIt", D3D_OK, [=](auto* d) { return SetTarget(d, target(16, kNone), depth(32, kNone)); }},
        {"TargetWithoutDepth", D3D_OK, [=](auto* d) { return SetTarget(d, target(16, kNone), nullptr); }},
        {"DepthSmallerThanTheTarget", D3DERR_INVALIDCALL,
         [=](auto* d) { return SetTarget(d, target(16, kNone), depth(8, kNone)); }},
        {"PlainDepthUnderASupersampledTarget", D3DERR_INVALIDCALL,
         [=](auto* d) { return SetTarget(d, target(16, kFour), depth(16, kNone)); }},
        {"SupersampledDepthUnderAPlainTarget", D3DERR_INVALIDCALL,
         [=](auto* d) { return SetTarget(d, target(16, kNone), depth(16, kFour)); }},
        {"SupersampledTargetAndDepth", D3D_OK, [=](auto* d) { return SetTarget(d, target(16, kFour), depth(16, kFour)); }},
        {"DepthSurfaceAsTarget", D3DERR_INVALIDCALL, [=](auto* d) { return SetTarget(d, depth(16, kNone), nullptr); }},
        {"ColourSurfaceAsDepth", D3DERR_INVALIDCALL,
         [=](auto* d) { return SetTarget(d, target(16, kNone), target(16, kNone)); }},
        {"PlainTextureLevelAsTarget", D3DERR_INVALIDCALL,
         [](auto* d) { return SetTarget(d, [](auto* dd) { return TextureLevel(dd, 0); }, nullptr); }},
        {"RenderTargetTextureLevelAsTarget", D3D_OK,
         [](auto* d) { return SetTarget(d, [](auto* dd) { return TextureLevel(dd, D3DUSAGE_RENDERTARGET); }, nullptr); }},
        {"GetRenderTargetWithoutOut", D3DERR_INVALIDCALL, [](auto* d) { return d->GetRenderTarget(nullptr); }},
        {"GetDepthWithoutOut", D3DERR_INVALIDCALL, [](auto* d) { return d->GetDepthStencilSurface(nullptr); }},
        {"GetDepthWhenThereIsNone", D3DERR_NOTFOUND,
         [](auto* d) {
             IDirect3DSurface8* back = nullptr;
             d->GetRenderTarget(&back);
             IDirect3DSurface8* oldDepth = nullptr;
             d->GetDepthStencilSurface(&oldDepth);
             // The device under test was created with a depth buffer, so it has to be unbound
             // before there is none to find. It is bound again afterwards.
             d->SetRenderTarget(back, nullptr);
             // The pointer starts as its own address, a non-null value that is never followed.
             // Only then does the check for null prove that the failing call cleared the output,
             // rather than leaving it as it was.
             IDirect3DSurface8* z = reinterpret_cast<IDirect3DSurface8*>(&z);
             const HRESULT hr = d->GetDepthStencilSurface(&z);
             EXPECT_EQ(z, nullptr);
             d->SetRenderTarget(back, oldDepth);
             back->Release();
             if (oldDepth) oldDepth->Release();
             return hr;
         }},
        {"LockTheWholeSurface", D3D_OK, [](auto* d) { return LockImage(d, nullptr); }},
        {"LockARectangleInside", D3D_OK,
         [](auto* d) {
             // The right and bottom edges of a RECT are exclusive, so this one covers columns 2 to
             // 7 and rows 3 to 7 and just touches the border of the 8x8 image. Changing right to 9
             // in the next case is enough to make it fail.
             const RECT r{2, 3, 8, 8};
             return LockImage(d, &r);
         }},
        {"LockPastTheRightEdge", D3DERR_INVALIDCALL,
         [](auto* d) {
             const RECT r{2, 3, 9, 8};
             return LockImage(d, &r);
         }},
        {"LockAnEmptyRectangle", D3DERR_INVALIDCALL,
         [](auto* d) {
             // Left equals right, so the width is 0 although the height is 2; one empty dimension
             // is enough for a refusal.
             const RECT r{4, 4, 4, 6};
             return LockImage(d, &r);
         }},
        {"LockFromANegativeCorner", D3DERR_INVALIDCALL,
         [](auto* d) {
             const RECT r{-1, 0, 4, 4};
             return LockImage(d, &r);
         }},
        {"LockBufferToItsEnd", D3D_OK, [](auto* d) { return LockVertices(d, 60, 0, true); }},
        {"LockBufferAtItsEndWithNothingLeft", D3D_OK, [](auto* d) { return LockVertices(d, 64, 0, true); }},
        {"LockBufferPastItsEnd", D3DERR_INVALIDCALL, [](auto* d) { return LockVertices(d, 65, 0, true); }},
        {"LockBufferRangeRunningPastItsEnd", D3DERR_INVALIDCALL, [](auto* d) { return LockVertices(d, 60, 8, true); }},
        {"LockBufferRangeWrappingAround", D3DERR_INVALIDCALL,
         [](auto* d) { return LockVertices(d, 16, 0xFFFFFFF8u, true); }},
        {"LockBufferWithoutOut", D3DERR_INVALIDCALL, [](auto* d) { return LockVertices(d, 0, 0, false); }},
        {"SurfaceLevelPastTheChain", D3DERR_INVALIDCALL,
         [](auto* d) {
             return WithTexture(d, [](IDirect3DTexture8* t) {
                 IDirect3DSurface8* s = nullptr;
                 return t->GetSurfaceLevel(2, &s);
             });
         }},
        {"SurfaceLevelWithoutOut", D3DERR_INVALIDCALL,
         [](auto* d) { return WithTexture(d, [](IDirect3DTexture8* t) { return t->GetSurfaceLevel(0, nullptr); }); }},
        {"LevelDescPastTheChain", D3DERR_INVALIDCALL,
         [](auto* d) {
             return WithTexture(d, [](IDirect3DTexture8* t) {
                 D3DSURFACE_DESC desc{};
                 return t->GetLevelDesc(2, &desc);
             });
         }},
        {"LevelDescWithoutOut", D3DERR_INVALIDCALL,
         [](auto* d) { return WithTexture(d, [](IDirect3DTexture8* t) { return t->GetLevelDesc(1, nullptr); }); }},
        {"TextureDeviceWithoutOut", D3DERR_INVALIDCALL,
         [](auto* d) { return WithTexture(d, [](IDirect3DTexture8* t) { return t->GetDevice(nullptr); }); }},
    };
    return cases;
}

class BadCalls : public testing::TestWithParam<CallCase> {};

TEST_P(BadCalls, BothDevicesAnswerTheSameCode) {
    GL_TEST_REQUIRE_CONTEXT();
    for (const DeviceKind kind : {DeviceKind::Reference, DeviceKind::Gl}) {
        // Each pass builds its own device, so nothing a call changed can carry over to the other
        // kind. The destructor runs at the end of the pass and also fails the test if the call
        // left a reference behind.
        const Fresh fresh(kind, true);
        ASSERT_NE(fresh.device, nullptr);
        // Each device is compared with the code in the table and not with the other device, so the
        // two cannot pass by sharing the same wrong answer.
        EXPECT_EQ(GetParam().call(fresh.device), GetParam().expected)
            << (kind == DeviceKind::Gl ? "GL device" : "reference device");
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, BadCalls, testing::ValuesIn(CallCases()),
                         [](const testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

// Like CallCase, but the query runs on the Direct3D object itself, before any device exists.
struct QueryCase {
    const char* name;
    HRESULT expected;
    std::function<HRESULT(IDirect3D8*)> query;
};

const std::vector<QueryCase>& QueryCases() {
    static const std::vector<QueryCase> cases = {
        {"RenderTargetTexture", D3D_OK,
         [](auto* a) {
             return a->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                         D3DFMT_A4R4G4B4);
         }},
        {"RenderTargetUsageOfADepthFormatOnAVertexBuffer", D3DERR_NOTAVAILABLE,
         [](auto* a) {
             // A format that cannot be a render target is paired with a resource type that cannot
             // be one either; the answer is that the combination is unavailable, not that the call
             // is invalid.
             return a->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                         D3DRTYPE_VERTEXBUFFER, D3DFMT_D16);
         }},
        {"DepthFormatAsATexture", D3DERR_NOTAVAILABLE,
         [](auto* a) {
             return a->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE,
                                         D3DFMT_D24S8);
         }},
        {"FormatOverANonDisplayFormat", D3DERR_NOTAVAILABLE,
         [](auto* a) {
             // The third argument is the display format, and A4R4G4B4 is not one. The texture
             // format asked about is an ordinary one, so the refusal comes from the display
             // format.
             return a->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A4R4G4B4, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
         }},
        {"FormatOfAnotherAdapter", D3DERR_INVALIDCALL,
         [](auto* a) {
             // Adapters count from 0 and there is one, so 1 is out of range. That is an invalid
             // call, in contrast to a valid question whose answer is no.
             return a->CheckDeviceFormat(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
         }},
        {"AlphaBackBufferOverTheDesktop", D3D_OK,
         [](auto* a) { return a->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE); }},
        {"SixteenBitBackBufferOverThirtyTwo", D3DERR_NOTAVAILABLE,
         [](auto* a) { return a->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, FALSE); }},
        {"SoftwareDeviceType", D3DERR_NOTAVAILABLE,
         [](auto* a) { return a->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE); }},
        {"FourSamples", D3D_OK,
         [](auto* a) {
             return a->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES);
         }},
        {"TwoSamples", D3DERR_NOTAVAILABLE,
         [](auto* a) {
             // Four samples are offered and two are not, so support cannot be worked out as "any
             // count up to the highest".
             return a->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_2_SAMPLES);
         }},
        {"FourSamplesOfA4R4G4B4", D3DERR_NOTAVAILABLE,
         [](auto* a) {
             return a->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A4R4G4B4, TRUE, D3DMULTISAMPLE_4_SAMPLES);
         }},
        {"DepthMatch", D3D_OK,
         [](auto* a) {
             return a->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16);
         }},
        {"ColourFormatAsDepth", D3DERR_NOTAVAILABLE,
         [](auto* a) {
             return a->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8);
         }},
        {"ModePastTheList", D3DERR_INVALIDCALL,
         [](auto* a) {
             D3DDISPLAYMODE m{};
             // Valid modes run from 0 to count - 1, so the count itself is the first index past
             // the list. Asking for it here keeps the case right however many modes an adapter
             // lists.
             return a->EnumAdapterModes(0, a->GetAdapterModeCount(0), &m);
         }},
        {"DisplayModeWithoutOut", D3DERR_INVALIDCALL, [](auto* a) { return a->GetAdapterDisplayMode(0, nullptr); }},
        {"IdentifierOfAnotherAdapter", D3DERR_INVALIDCALL,
         [](auto* a) {
             D3DADAPTER_IDENTIFIER8 id{};
             return a->GetAdapterIdentifier(1, 0, &id);
         }},
        {"CapsOfTheSoftwareType", D3DERR_NOTAVAILABLE,
         [](auto* a) {
             D3DCAPS8 caps{};
             return a->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps);
         }},
        {"DeviceWithoutParameters", D3DERR_INVALIDCALL,
         [](auto* a) {
             // Starts non-null for the same reason as the depth pointer above: the failed creation
             // has to set it to null.
             IDirect3DDevice8* d = reinterpret_cast<IDirect3DDevice8*>(&d);
             const HRESULT hr = a->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, nullptr, &d);
             EXPECT_EQ(d, nullptr);
             return hr;
         }},
        {"DeviceOfTheSoftwareType", D3DERR_NOTAVAILABLE,
         [](auto* a) {
             D3DPRESENT_PARAMETERS pp{};
             // The parameters are present and ask for a window, so the device type is what remains
             // to be refused, unlike the case before, which passes no parameters.
             pp.Windowed = TRUE;
             IDirect3DDevice8* d = nullptr;
             return a->CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0, &pp, &d);
         }},
    };
    return cases;
}

class AdapterQueries : public testing::TestWithParam<QueryCase> {};

TEST_P(AdapterQueries, BothDevicesAnswerTheSameCode) {
    GL_TEST_REQUIRE_CONTEXT();
    for (const DeviceKind kind : {DeviceKind::Reference, DeviceKind::Gl}) {
        ChooseDevice(kind);
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        // Set back before the assertion below, which leaves the test on failure and would
        // otherwise leave the other kind selected for later tests.
        ChooseDevice(DeviceKind::Reference);
        ASSERT_NE(d3d, nullptr);
        EXPECT_EQ(GetParam().query(d3d), GetParam().expected)
            << (kind == DeviceKind::Gl ? "GL device" : "reference device");
        // A count of 0 shows that the query kept no reference to the object.
        EXPECT_EQ(d3d->Release(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, AdapterQueries, testing::ValuesIn(QueryCases()),
                         [](const testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST(DeviceAgreement, BothDevicesDescribeTheSameAdapter) {
    GL_TEST_REQUIRE_CONTEXT();
    D3DCAPS8 caps[2]{};
    std::vector<D3DDISPLAYMODE> modes[2];
    // Slot 0 of both arrays holds the reference device's answers and slot 1 those of the GL
    // device, following the order of the loop.
    int i = 0;
    for (const DeviceKind kind : {DeviceKind::Reference, DeviceKind::Gl}) {
        ChooseDevice(kind);
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ChooseDevice(DeviceKind::Reference);
        ASSERT_NE(d3d, nullptr);
        ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps[i]), D3D_OK);
        for (UINT m = 0; m < d3d->GetAdapterModeCount(0); ++m) {
            D3DDISPLAYMODE mode{};
            ASSERT_EQ(d3d->EnumAdapterModes(0, m, &mode), D3D_OK);
            modes[i].push_back(mode);
        }
        d3d->Release();
        ++i;
    }
    // Comparing bytes covers the whole structure, so a difference in any capability fails without
    // naming the field. It works because D3DCAPS8 consists of 4-byte members and has no padding
    // with stray contents.
    EXPECT_EQ(std::memcmp(&caps[0], &caps[1], sizeof caps[0]), 0);
    // The sizes must match first, since the comparison below reads as many modes from the second
    // list as the first one has. The order of the modes counts as well.
    ASSERT_EQ(modes[0].size(), modes[1].size());
    EXPECT_EQ(std::memcmp(modes[0].data(), modes[1].data(), modes[0].size() * sizeof(D3DDISPLAYMODE)), 0);
}

// A new device, with and without an automatic depth buffer, starts from the same states.
TEST(DeviceAgreement, NewDevicesStartFromTheSameStates) {
    GL_TEST_REQUIRE_CONTEXT();
    for (const bool autoDepth : {false, true}) {
        // Both devices are alive at the same time here, unlike in the tests above, so their states
        // can be read side by side.
        const Fresh reference(DeviceKind::Reference, autoDepth);
        const Fresh gl(DeviceKind::Gl, autoDepth);
        ASSERT_NE(reference.device, nullptr);
        ASSERT_NE(gl.device, nullptr);
        // The loop walks the plain numbers up to the limit, including any that Direct3D gives no
        // name, so both devices must answer D3D_OK for those too and agree on the value.
        for (DWORD s = 0; s < kD3DRenderStateCount; ++s) {
            DWORD a = 0, b = 0;
            const auto state = static_cast<D3DRENDERSTATETYPE>(s);
            ASSERT_EQ(reference.device->GetRenderState(state, &a), D3D_OK);
            ASSERT_EQ(gl.device->GetRenderState(state, &b), D3D_OK);
            EXPECT_EQ(a, b) << "render state " << s << (autoDepth ? " with depth" : "");
        }
        DWORD zenable = 0;
        reference.device->GetRenderState(D3DRS_ZENABLE, &zenable);
        // The default of this state depends on how the device was created: on with an automatic
        // depth buffer, off without. Reading it from the reference device is enough, because the
        // loop above has already compared the GL device with it.
        EXPECT_EQ(zenable, autoDepth ? static_cast<DWORD>(D3DZB_TRUE) : static_cast<DWORD>(D3DZB_FALSE));
        for (DWORD stage = 0; stage < kD3DTextureStageCount; ++stage) {
            // Texture stage states are kept per stage, so each stage is read in full; a default
            // such as the colour operation differs between stage 0 and the later ones.
            for (DWORD t = 0; t < kD3DTextureStageStateCount; ++t) {
                DWORD a = 0, b = 0;
                const auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(t);
                ASSERT_EQ(reference.device->GetTextureStageState(stage, type, &a), D3D_OK);
                ASSERT_EQ(gl.device->GetTextureStageState(stage, type, &b), D3D_OK);
                EXPECT_EQ(a, b) << "stage " << stage << " state " << t;
            }
        }
    }
}

}  // namespace
}  // namespace gltest
