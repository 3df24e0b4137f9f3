// The display device: mode table, mode choice and its messages, presentation parameters,
// window fitting, default and cached states, the per-frame check with reset, and the virtual
// 640x480 conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/base/trace.h"

namespace {

using coretest::Messages;
using D3DReference::AdapterDescription;

// Open repeats this name in its "not available" message, which the tests compare in full.
constexpr char kFilter[] = "test filter";

// The list lives as long as the program and the fixture does not empty it, so a test that reads it
// clears it first.
std::vector<std::string>& Traces() {
    static std::vector<std::string> traces;
    return traces;
}
void CaptureTrace(const char* text) { Traces().push_back(text); }

// A filter gets the index of a mode in the table and answers nonzero to accept it; this one leaves
// the choice to the other criteria.
int AcceptAll(uint32_t) { return 1; }

// Opens and closes devices over adapters described per test.
class DisplayTest : public coretest::ScratchFixture {
protected:
    void TearDown() override {
        // The window is detached first because the fake windows are locals of the test body and
        // are already destroyed here. The remaining calls also run for tests that closed the
        // display themselves or never opened it.
        DisplayDevice::SetWindow(nullptr);
        DisplayDevice::Close();
        DisplayDevice::Shutdown();
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        SetTraceSink(nullptr);
        ScratchFixture::TearDown();
    }

    void Start(const AdapterDescription& adapter) {
        // The adapter has to be in place before Startup, which builds the mode table from it. To
        // change the adapter in mid-test, shut the display down and call Start again.
        D3DReference::SetAdapter(adapter);
        ASSERT_EQ(DisplayDevice::Startup(), 0);
    }

    int OpenWindowed(uint32_t bits, bool needStencil = false, bool antialias = false) {
        // The last two arguments turn vsync on and leave the window alone; the sixth, false, asks
        // for a window instead of full screen.
        return DisplayDevice::Open(nullptr, 640, 480, bits, needStencil, false, AcceptAll, kFilter, antialias, true,
                                   false);
    }

    static AdapterDescription TwoSixteenBitModes(UINT firstRate, UINT secondRate) {
        AdapterDescription a = D3DReference::DefaultAdapter();
        // Both modes match a 640x480 request at 16 bits and differ only in rate and format, so
        // either the mode index or the back buffer format tells which one was chosen.
        a.modes = {{640, 480, firstRate, D3DFMT_R5G6B5}, {640, 480, secondRate, D3DFMT_X1R5G5B5}};
        a.fullScreenFormats = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
        a.windowedFormats = a.fullScreenFormats;
        return a;
    }
};

TEST_F(DisplayTest, ModeTableRecordsDepthSupportAndDepthFormats) {
    Traces().clear();
    SetTraceSink(CaptureTrace);
    AdapterDescription a = D3DReference::DefaultAdapter();
    // Each mode takes a different path through the support lists below: the first is full screen
    // only, the second is in all the lists, and the third is in none.
    a.modes = {{640, 480, 60, D3DFMT_R5G6B5}, {800, 600, 75, D3DFMT_X8R8G8B8}, {320, 200, 0, D3DFMT_X1R5G5B5}};
    a.fullScreenFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    a.windowedFormats = {D3DFMT_X8R8G8B8};
    a.multiSampleFormats = {D3DFMT_X8R8G8B8};
    a.multiSampleWindowed = false;
    a.depthFormats = {D3DFMT_D16, D3DFMT_D24S8};
    Start(a);
    // An assertion, not an expectation, since the entries are indexed right after it.
    ASSERT_EQ(DisplayDevice::GetModeCount(), 3u);
    const DisplayMode* m = DisplayDevice::GetModes();
    EXPECT_EQ(m[0].bitsPerPixel, 16u);
    EXPECT_EQ(m[0].support, kSupportFullScreen);
    // Bits 3 and 4 stand for the two depth formats offered above; together they are 8 + 16 = 24,
    // the 00000018 of the trace lines below.
    EXPECT_EQ(m[0].depthFormats, (1u << 3) | (1u << 4));
    EXPECT_EQ(m[1].modeIndex, 1u);
    EXPECT_EQ(m[1].refreshRate, 75u);
    EXPECT_EQ(m[1].bitsPerPixel, 32u);
    // Multisampling is recorded separately for windows and full screen, and the windowed flag is
    // missing because the adapter refuses it there.
    EXPECT_EQ(m[1].support, kSupportFullScreen | kSupportWindowed | kSupportMultiSampleFullScreen);
    // A mode without any support keeps its place in the table, so indexes still match the
    // adapter's enumeration.
    EXPECT_EQ(m[2].support, 0u);
    EXPECT_EQ(DisplayDevice::GetCurrentMode(), nullptr);

    // One heading, one adapter line and one line for each of the three modes make five, which
    // keeps the indexes below in range.
    ASSERT_GE(Traces().size(), 5u);
    EXPECT_EQ(Traces()[0], "D3D Enumeration...\n");
    EXPECT_EQ(Traces()[1], "Adapter 0 is Tessaly software reference device\n");
    EXPECT_EQ(Traces()[2], "640x480x16  60 Hz DEPTH/STENCIL: 00000018\n");
    EXPECT_EQ(Traces()[4], "320x200x16   0 Hz DEPTH/STENCIL: 00000018\n");
}

TEST_F(DisplayTest, AFailingAdapterQueryLeavesAnEmptyTableButStartupSucceeds) {
    AdapterDescription a = D3DReference::DefaultAdapter();
    a.failAdapterIdentifier = true;
    // Start itself asserts that Startup returned 0, so the failed query shows only in the empty
    // table, and then in Open finding no candidate.
    Start(a);
    EXPECT_EQ(DisplayDevice::GetModeCount(), 0u);
    EXPECT_EQ(OpenWindowed(32), -1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "ERROR: Requested mode 640x480x32 (Fullscreen=FALSE) (test filter) not available");
}

TEST_F(DisplayTest, StartupFailsWithoutTheDirect3DObject) {
    AdapterDescription a = D3DReference::DefaultAdapter();
    a.failCreate = true;
    // Set directly, not through Start, which would assert that Startup succeeds.
    D3DReference::SetAdapter(a);
    EXPECT_EQ(DisplayDevice::Startup(), -1);
    EXPECT_EQ(DisplayDevice::GetD3D(), nullptr);
}

TEST_F(DisplayTest, BitDepthOfEveryFormatFamily) {
    const struct {
        D3DFORMAT format;
        uint32_t bits;
    } cases[] = {
        {D3DFMT_A8R8G8B8, 32}, {D3DFMT_X8R8G8B8, 32}, {D3DFMT_D24S8, 32},  {D3DFMT_W11V11U10, 32},
        {D3DFMT_R8G8B8, 24},   {D3DFMT_R5G6B5, 16},   {D3DFMT_X1R5G5B5, 16}, {D3DFMT_DXT3, 16},
        {D3DFMT_D16, 16},      {D3DFMT_A8L8, 16},     {D3DFMT_P8, 8},        {D3DFMT_A4L4, 8},
        {D3DFMT_UNKNOWN, 0},   {D3DFMT_INDEX16, 0},   {D3DFMT_YUY2, 0},      {static_cast<D3DFORMAT>(999), 0},
    };
    // The cases cover colour, depth, bump, compressed and palette formats. Index buffers, YUY2,
    // the unknown format and a value outside the enumeration all give 0.
    for (const auto& c : cases) EXPECT_EQ(DisplayDevice::BitsPerPixel(c.format), c.bits) << c.format;
}

TEST_F(DisplayTest, EqualRatesKeepTheModeEnumeratedFirst) {
    Start(TwoSixteenBitModes(60, 60));
    ASSERT_EQ(DisplayDevice::Open(nullptr, 640, 480, 16, false, true, AcceptAll, kFilter, false, true, false), 0);
    // With 60 Hz on both sides a later mode has to be strictly faster to replace an earlier one,
    // so index 0 stays.
    EXPECT_EQ(DisplayDevice::GetCurrentMode()->modeIndex, 0u);
    EXPECT_EQ(DisplayDevice::GetPresentParameters().BackBufferFormat, D3DFMT_R5G6B5);
}

TEST_F(DisplayTest, HigherRefreshRateWinsAndRateZeroLoses) {
    Start(TwoSixteenBitModes(0, 60));
    ASSERT_EQ(DisplayDevice::Open(nullptr, 640, 480, 16, false, true, AcceptAll, kFilter, false, true, false), 0);
    EXPECT_EQ(DisplayDevice::GetCurrentMode()->modeIndex, 1u);
    // The rate decides which mode is picked, but it is not requested: the device gets 0 although
    // the chosen mode lists 60 Hz.
    EXPECT_EQ(DisplayDevice::GetPresentParameters().FullScreen_RefreshRateInHz, 0u) << "adapter default";
}

TEST_F(DisplayTest, TheFilterCanRefuseEveryCandidate) {
    Start(TwoSixteenBitModes(60, 60));
    // Index 0 would win the tie, so refusing it shows that the search goes on to the next
    // candidate instead of giving up.
    const ModeFilter refuseFirst = [](uint32_t index) { return index == 0 ? 0 : 1; };
    ASSERT_EQ(DisplayDevice::Open(nullptr, 640, 480, 16, false, true, refuseFirst, kFilter, false, true, false), 0);
    EXPECT_EQ(DisplayDevice::GetCurrentMode()->modeIndex, 1u);
    // Closed first, so that the null device checked at the end is the result of the failed Open.
    DisplayDevice::Close();
    const ModeFilter refuseAll = [](uint32_t) { return 0; };
    EXPECT_EQ(DisplayDevice::Open(nullptr, 640, 480, 16, false, true, refuseAll, kFilter, false, true, false), -1);
    // Exactly one message also shows that the first, successful Open reported nothing.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "ERROR: Requested mode 640x480x16 (Fullscreen=TRUE) (test filter) not available");
    EXPECT_EQ(DisplayDevice::GetDevice(), nullptr);
}

TEST_F(DisplayTest, DemoFilterAcceptsModesWithAlphaTextures) {
    AdapterDescription a = D3DReference::DefaultAdapter();
    a.textureFormats = {D3DFMT_A4R4G4B4};
    Start(a);
    EXPECT_EQ(DisplayDevice::AlphaTextureModeFilter(0), 1);
    a.textureFormats = {D3DFMT_R5G6B5};
    // The filter judges the adapter given at startup, so the changed texture list takes effect
    // through the Shutdown and Start pair.
    DisplayDevice::Shutdown();
    Start(a);
    EXPECT_EQ(DisplayDevice::AlphaTextureModeFilter(0), 0);
    // An index beyond the mode table is refused rather than read.
    EXPECT_EQ(DisplayDevice::AlphaTextureModeFilter(1000), 0);
    EXPECT_EQ(DisplayDevice::Open(nullptr, 640, 480, 32, false, false, DisplayDevice::AlphaTextureModeFilter,
                                  DisplayDevice::kAlphaTextureFilterName, false, true, false),
              -1);
    EXPECT_EQ(Messages().back(), "ERROR: Requested mode 640x480x32 (Fullscreen=FALSE) (A8R8G8B8 or A4R4G4B4 "
                                 "Textures and Render to Texture) not available");
}

TEST_F(DisplayTest, WindowedRequestNeedsAModeOfThatDepthButTakesTheDesktopFormat) {
    AdapterDescription a = D3DReference::DefaultAdapter();
    a.windowedFormats = {D3DFMT_X8R8G8B8};
    Start(a);
    // The 16-bit modes exist, but this adapter allows windows only in X8R8G8B8, so none of them
    // has windowed support.
    EXPECT_EQ(OpenWindowed(16), -1);
    EXPECT_EQ(Messages().back(), "ERROR: Requested mode 640x480x16 (Fullscreen=FALSE) (test filter) not available");
    DisplayDevice::Shutdown();
    Start(D3DReference::DefaultAdapter());
    // With the default adapter the 16-bit request finds its mode, yet the back buffer is 32 bits
    // deep: in a window the requested depth selects the table entry and the desktop selects the
    // format.
    ASSERT_EQ(OpenWindowed(16), 0);
    const D3DPRESENT_PARAMETERS& pp = DisplayDevice::GetPresentParameters();
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8) << "the desktop's format";
    // Zero width and height tell Direct3D to size a windowed back buffer from the client area.
    EXPECT_EQ(pp.BackBufferWidth, 0u);
    EXPECT_EQ(pp.BackBufferHeight, 0u);
    EXPECT_EQ(pp.Windowed, TRUE);
    EXPECT_EQ(pp.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D32);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_EQ(pp.EnableAutoDepthStencil, TRUE);
}

TEST_F(DisplayTest, FullScreenPresentationFollowsVsync) {
    Start(D3DReference::DefaultAdapter());
    ASSERT_EQ(DisplayDevice::Open(nullptr, 800, 600, 16, false, true, AcceptAll, kFilter, false, true, false), 0);
    EXPECT_EQ(DisplayDevice::GetPresentParameters().FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(DisplayDevice::GetPresentParameters().BackBufferWidth, 800u);
    EXPECT_EQ(DisplayDevice::GetPresentParameters().Windowed, FALSE);
    DisplayDevice::Close();
    // The same request with vsync off, the tenth argument; the device is closed in between so that
    // the parameters are built afresh.
    ASSERT_EQ(DisplayDevice::Open(nullptr, 800, 600, 16, false, true, AcceptAll, kFilter, false, false, false), 0);
    EXPECT_EQ(DisplayDevice::GetPresentParameters().FullScreen_PresentationInterval,
              D3DPRESENT_INTERVAL_IMMEDIATE);
}

TEST_F(DisplayTest, StencilRequestWithoutD24S8FindsNoMode) {
    AdapterDescription a = D3DReference::DefaultAdapter();
    // Both remaining formats lack stencil bits, so the stencil request fails during the mode
    // search, while the plain request on the same adapter opens with D32.
    a.depthFormats = {D3DFMT_D16, D3DFMT_D32};
    Start(a);
    EXPECT_EQ(OpenWindowed(32, true), -1);
    EXPECT_EQ(Messages().back(), "ERROR: Requested mode 640x480x32 (Fullscreen=FALSE) (test filter) not available");
    ASSERT_EQ(OpenWindowed(32, false), 0);
    EXPECT_EQ(DisplayDevice::GetPresentParameters().AutoDepthStencilFormat, D3DFMT_D32);
}

TEST_F(DisplayTest, DepthPreferenceAndTheTwoDepthMessages) {
    AdapterDescription a = D3DReference::DefaultAdapter();
    // Each pair is a colour format and a depth format that do not work together. With D32 and
    // D24X8 ruled out for the desktop's format, D16 is what remains.
    a.depthMismatches = {{D3DFMT_X8R8G8B8, D3DFMT_D32}, {D3DFMT_X8R8G8B8, D3DFMT_D24X8}};
    Start(a);
    ASSERT_EQ(OpenWindowed(32), 0);
    EXPECT_EQ(DisplayDevice::GetPresentParameters().AutoDepthStencilFormat, D3DFMT_D16);
    DisplayDevice::Close();
    DisplayDevice::Shutdown();

    // The mode table accepts the mode (a depth format matches the display format itself) but the
    // desktop back buffer matches none of the three tried.
    a = D3DReference::DefaultAdapter();
    a.depthMismatches = {{D3DFMT_X8R8G8B8, D3DFMT_D32}, {D3DFMT_X8R8G8B8, D3DFMT_D24X8},
                         {D3DFMT_X8R8G8B8, D3DFMT_D16}};
    Start(a);
    EXPECT_EQ(OpenWindowed(32), -1);
    EXPECT_EQ(Messages().back(), "ERROR: Failed to to find adequate depth stencil");
    // Full screen fails for the same reason but has its own text, with a slash, which tells the
    // two paths apart.
    EXPECT_EQ(DisplayDevice::Open(nullptr, 640, 480, 32, false, true, AcceptAll, kFilter, false, true, false), -1);
    EXPECT_EQ(Messages().back(), "ERROR: Failed to to find adequate depth/stencil");
}

TEST_F(DisplayTest, DesktopCapsAndCreationFailures) {
    AdapterDescription a = D3DReference::DefaultAdapter();
    // Each block breaks one query that Open depends on, and the display is shut down between them
    // so that the next Start takes the new adapter.
    a.failDisplayMode = true;
    Start(a);
    EXPECT_EQ(OpenWindowed(32), -1);
    EXPECT_EQ(Messages().back(), "ERROR: Failed to get adapter display/mode");
    DisplayDevice::Shutdown();

    a = D3DReference::DefaultAdapter();
    a.failDeviceCaps = true;
    Start(a);
    EXPECT_EQ(OpenWindowed(32), -1);
    EXPECT_EQ(Messages().back(), "ERROR: Failed to to get device caps");
    DisplayDevice::Shutdown();

    a = D3DReference::DefaultAdapter();
    a.failCreateDevice = true;
    Start(a);
    // Two messages have been collected by now, so the check compares counts instead of expecting
    // an empty list.
    const size_t before = Messages().size();
    EXPECT_EQ(OpenWindowed(32), -1);
    EXPECT_EQ(Messages().size(), before) << "the caller reports a failed creation";
    // The mode had been found before creation failed, but it must not be left as the current one.
    EXPECT_EQ(DisplayDevice::GetCurrentMode(), nullptr);
}

TEST_F(DisplayTest, AntialiasOnlyWhereFourSamplesExist) {
    Start(D3DReference::DefaultAdapter());
    ASSERT_EQ(OpenWindowed(32, false, true), 0);
    EXPECT_EQ(DisplayDevice::GetPresentParameters().MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    // The presentation parameter and the render state have to agree: a multisampled device starts
    // with antialiasing on, any other with it off.
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_MULTISAMPLEANTIALIAS), static_cast<DWORD>(TRUE))
        << "a multisampled device antialiases";
    DisplayDevice::Close();
    DisplayDevice::Shutdown();

    AdapterDescription a = D3DReference::DefaultAdapter();
    // Without a sample type the antialias request is dropped silently: Open still returns 0 and no
    // message appears.
    a.multiSampleTypes = {};
    Start(a);
    ASSERT_EQ(OpenWindowed(32, false, true), 0);
    EXPECT_EQ(DisplayDevice::GetPresentParameters().MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_MULTISAMPLEANTIALIAS), static_cast<DWORD>(FALSE));
    EXPECT_TRUE(Messages().empty());
}

// A window too large for the samples of its back buffer still opens, without them.
TEST_F(DisplayTest, AntialiasGivesWayWhereTheSamplesDoNotFit) {
    Start(D3DReference::DefaultAdapter());
    D3DReference::SetClientSizeQuery([](HWND, UINT* width, UINT* height) {
        *width = 5000;  // 10000 samples a row: past the device's largest surface
        *height = 3000;
        return true;
    });
    const int opened = OpenWindowed(32, false, true);
    // The query is global to the reference device, so it is removed before the assertion; an early
    // return would otherwise leave it in force for later tests.
    D3DReference::SetClientSizeQuery(nullptr);
    ASSERT_EQ(opened, 0);
    EXPECT_EQ(DisplayDevice::GetPresentParameters().MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_MULTISAMPLEANTIALIAS), static_cast<DWORD>(FALSE));
    EXPECT_TRUE(Messages().empty());
}

// Records what the display does to the window.
class FakeWindow final : public DisplayWindow {
public:
    uint32_t GetStyle() override { return style; }
    void SetStyle(uint32_t s) override { style = s; }
    void GetWindowRect(RECT* r) override { *r = outer; }
    void GetClientRect(RECT* r) override { *r = RECT{0, 0, clientWidth, clientHeight}; }
    void GetScreenSize(int32_t* w, int32_t* h) override {
        *w = 1920;
        *h = 1080;
    }
    void SetPosition(WindowOrder o, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t f) override {
        order = o;
        // Stored as edges, so a test gets the requested width back as right minus left.
        moved = RECT{x, y, x + w, y + h};
        flags = f;
    }
    void Redraw() override { ++redraws; }

    uint32_t style = 0x10000000;
    // The outer rectangle is 330x260 around a client area of 320x240, so the frame takes 10 pixels
    // across and 20 down.
    RECT outer{100, 50, 100 + 330, 50 + 260};
    LONG clientWidth = 320;
    LONG clientHeight = 240;
    // Starts at a value the windowed test does not expect, so NotTopmost there proves that
    // SetPosition was called.
    WindowOrder order = WindowOrder::Topmost;
    RECT moved{};
    uint32_t flags = 0;
    int redraws = 0;
};

TEST_F(DisplayTest, WindowedAdjustmentGrowsTheWindowToTheClientSize) {
    FakeWindow window;
    // The window must be known before Open, whose last argument, true here, requests the
    // adjustment.
    DisplayDevice::SetWindow(&window);
    Start(D3DReference::DefaultAdapter());
    ASSERT_EQ(DisplayDevice::Open(nullptr, 640, 480, 32, false, false, AcceptAll, kFilter, false, true, true), 0);
    EXPECT_EQ(window.order, WindowOrder::NotTopmost);
    EXPECT_EQ(window.moved.left, 100);
    EXPECT_EQ(window.moved.top, 50);
    // The window grows by what the client area lacks: 640 - 320 = 320 across and 480 - 240 = 240
    // down, giving 650x500. The frame is thus kept without having to be measured, and the top left
    // corner stays put.
    EXPECT_EQ(window.moved.right - window.moved.left, 330 + 320);
    EXPECT_EQ(window.moved.bottom - window.moved.top, 260 + 240);
    EXPECT_EQ(window.style, 0x10000000u | kWindowStyleCaption | kWindowStyleSysMenu);
    EXPECT_EQ(window.flags, kWindowMoveShowWindow | kWindowMoveFrameChanged);
    EXPECT_EQ(window.redraws, 1);
}

TEST_F(DisplayTest, FullScreenAdjustmentCoversTheScreenWithoutCaption) {
    FakeWindow window;
    // A caption is added beforehand so that its removal can be seen; the other style bit has to
    // survive.
    window.style |= kWindowStyleCaption;
    DisplayDevice::SetWindow(&window);
    Start(D3DReference::DefaultAdapter());
    ASSERT_EQ(DisplayDevice::Open(nullptr, 640, 480, 32, false, true, AcceptAll, kFilter, false, true, true), 0);
    EXPECT_EQ(window.style, 0x10000000u);
    EXPECT_EQ(window.moved.left, 0);
    // The size comes from GetScreenSize, 1920x1080, and not from the 640x480 that was requested.
    EXPECT_EQ(window.moved.right, 1920);
    EXPECT_EQ(window.moved.bottom, 1080);
    EXPECT_EQ(window.flags, kWindowMoveNoZOrder | kWindowMoveNoActivate);
    EXPECT_EQ(window.redraws, 1);
}

TEST_F(DisplayTest, NoAdjustmentWhenNotAsked) {
    FakeWindow window;
    DisplayDevice::SetWindow(&window);
    Start(D3DReference::DefaultAdapter());
    ASSERT_EQ(OpenWindowed(32), 0);
    // The window is attached, but OpenWindowed passes false for the adjustment, so not even a
    // redraw may reach it.
    EXPECT_EQ(window.redraws, 0);
}

// Counts the state calls that reach the device.
int CountCalls(IDirect3DDevice8* device, const char* prefix) {
    int n = 0;
    for (const std::string& line : D3DReference::GetCallLog(device)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind(prefix, 0) == 0) ++n;
    }
    return n;
}

TEST_F(DisplayTest, DefaultStatesReachTheDevice) {
    Start(D3DReference::DefaultAdapter());
    ASSERT_EQ(OpenWindowed(32), 0);
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderCases[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},        {D3DRS_CULLMODE, D3DCULL_CCW},     {D3DRS_LIGHTING, FALSE},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},  {D3DRS_FOGEND, 0x3F800000},        {D3DRS_POINTSIZE_MAX, 0x3F800000},
        {D3DRS_COLORWRITEENABLE, 0x0F},     {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},   {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}, {D3DRS_STENCILMASK, 0xFFFFFFFF},
    };
    for (const auto& c : renderCases) {
        DWORD value = 0;
        // The value is read twice, from the device here and from the display's cache below. If
        // they differed, the cached setters would skip calls that the device still needs.
        device->GetRenderState(c.state, &value);
        EXPECT_EQ(value, c.value) << c.state;
        EXPECT_EQ(DisplayDevice::GetRenderState(c.state), c.value) << c.state;
    }
    const struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } stageCases[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {7, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {3, D3DTSS_COLORARG2, D3DTA_TEXTURE}, {5, D3DTSS_MAXANISOTROPY, 1},
        {2, D3DTSS_RESULTARG, D3DTA_CURRENT}, {6, D3DTSS_COLORARG0, D3DTA_TEMP},
        {0, D3DTSS_MINFILTER, D3DTEXF_LINEAR},
    };
    for (const auto& c : stageCases) {
        DWORD value = 0;
        device->GetTextureStageState(c.stage, c.type, &value);
        EXPECT_EQ(value, c.value) << c.stage << " " << c.type;
        EXPECT_EQ(DisplayDevice::GetTextureStageState(c.stage, c.type), c.value);
    }
}

TEST_F(DisplayTest, CachedSettersSkipUnchangedValues) {
    Start(D3DReference::DefaultAdapter());
    ASSERT_EQ(OpenWindowed(32), 0);
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    // Switched on after Open, so the defaults it sent to the device are not counted.
    D3DReference::EnableCallLog(device, true);
    // These two values equal the defaults, so the cache swallows both calls.
    EXPECT_EQ(DisplayDevice::SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), 0);
    EXPECT_EQ(DisplayDevice::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), 0);
    EXPECT_EQ(CountCalls(device, "SetRenderState"), 0);
    EXPECT_EQ(CountCalls(device, "SetTextureStageState"), 0);
    // The first call changes the state and reaches the device; the repeat on the next line does
    // not, which leaves the count at 1.
    EXPECT_EQ(DisplayDevice::SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), 0);
    EXPECT_EQ(DisplayDevice::SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), 0);
    EXPECT_EQ(DisplayDevice::SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD), 0);
    EXPECT_EQ(CountCalls(device, "SetRenderState"), 1);
    EXPECT_EQ(CountCalls(device, "SetTextureStageState"), 1);
    // The Force variants send the value even though the cache already holds it, so each count goes
    // from 1 to 2.
    EXPECT_EQ(DisplayDevice::ForceRenderState(D3DRS_ZENABLE, D3DZB_FALSE), 0);
    EXPECT_EQ(DisplayDevice::ForceTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD), 0);
    EXPECT_EQ(CountCalls(device, "SetRenderState"), 2);
    EXPECT_EQ(CountCalls(device, "SetTextureStageState"), 2);
    D3DReference::EnableCallLog(device, false);
}

TEST_F(DisplayTest, VirtualScreenScalesToTheMeasuredTarget) {
    Start(D3DReference::DefaultAdapter());
    EXPECT_EQ(DisplayDevice::UpdateTargetSize(), -1) << "no device yet";
    ASSERT_EQ(OpenWindowed(32), 0);
    // Opening does not measure the target; the size stays 0 until UpdateTargetSize, so conversions
    // to pixels have to wait for that call.
    EXPECT_EQ(DisplayDevice::GetTargetWidth(), 0.0f) << "not measured yet";
    ASSERT_EQ(DisplayDevice::UpdateTargetSize(), 0);
    EXPECT_EQ(DisplayDevice::GetTargetWidth(), 640.0f);
    EXPECT_EQ(DisplayDevice::GetTargetHeight(), 480.0f);

    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    // Powers of two and an odd size: 333 gives a texture of 333x166, since size / 2 is an integer
    // division.
    for (const UINT size : {256u, 512u, 1024u, 333u}) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(size, size / 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                        &texture),
                  D3D_OK);
        IDirect3DSurface8* surface = nullptr;
        IDirect3DSurface8* old = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        device->GetRenderTarget(&old);
        device->SetRenderTarget(surface, nullptr);
        // The scale belongs to the target measured last, so it is measured again after every
        // change of target.
        ASSERT_EQ(DisplayDevice::UpdateTargetSize(), 0);
        EXPECT_EQ(DisplayDevice::ToPixelsX(640.0f), static_cast<float>(size));
        EXPECT_EQ(DisplayDevice::ToPixelsY(480.0f), static_cast<float>(size / 2));
        // Divided as a float, since half of 333 is 166.5 and the conversion must not round it.
        EXPECT_FLOAT_EQ(DisplayDevice::ToPixelsX(320.0f), size / 2.0f);
        ASSERT_EQ(DisplayDevice::SetViewport(0.0f, 0.0f, 640.0f, 480.0f), D3D_OK);
        D3DVIEWPORT8 vp{};
        device->GetViewport(&vp);
        EXPECT_EQ(vp.X, 0u);
        EXPECT_EQ(vp.Width, size);
        EXPECT_EQ(vp.Height, size / 2);
        EXPECT_EQ(vp.MaxZ, 1.0f);
        // The old target is bound again before the references from GetRenderTarget,
        // GetSurfaceLevel and CreateTexture are released.
        device->SetRenderTarget(old, nullptr);
        old->Release();
        surface->Release();
        texture->Release();
    }
    // Without this the scale would still be that of the 333x166 texture. At 640x480 a virtual unit
    // is one pixel, so the width of 100.9 below becomes 100.
    ASSERT_EQ(DisplayDevice::UpdateTargetSize(), 0);
    ASSERT_EQ(DisplayDevice::SetViewport(10.0f, 20.0f, 100.9f, 50.0f), D3D_OK);
    D3DVIEWPORT8 vp{};
    DisplayDevice::GetDevice()->GetViewport(&vp);
    EXPECT_EQ(vp.X, 10u);
    EXPECT_EQ(vp.Y, 20u);
    EXPECT_EQ(vp.Width, 100u) << "truncated";
}

TEST_F(DisplayTest, ViewportOfAnyFloatsIsClippedIntoTheTarget) {
    Start(D3DReference::DefaultAdapter());
    ASSERT_EQ(OpenWindowed(32), 0);
    ASSERT_EQ(DisplayDevice::UpdateTargetSize(), 0);
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so such values
    // have to be clipped while they are still floats.
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float x, y, w, h;
        DWORD X, Y, W, H;
    } cases[] = {
        {"inside", 320, 240, 320, 240, 320, 240, 320, 240},
        {"past the right and bottom", 600, 400, 100, 200, 600, 400, 40, 80},
        {"negative origin", -50, -10, 100, 100, 0, 0, 50, 90},
        {"not a number", nan, nan, nan, nan, 0, 0, 0, 0},
        {"infinite size", 10, 10, inf, inf, 10, 10, 630, 470},
        {"huge origin", 1e30f, -1e30f, 5, 1e30f, 640, 0, 0, 0},
        {"huge size", 0, 0, 1e30f, 3e9f, 0, 0, 640, 480},
        {"negative size", 100, 100, -30, -1e20f, 100, 100, 0, 0},
    };
    for (const Case& c : cases) {
        // Even an empty viewport is accepted and returns D3D_OK; the clipping is not reported as
        // an error.
        EXPECT_EQ(DisplayDevice::SetViewport(c.x, c.y, c.w, c.h), D3D_OK) << c.name;
        D3DVIEWPORT8 vp{};
        DisplayDevice::GetDevice()->GetViewport(&vp);
        EXPECT_EQ(vp.X, c.X) << c.name;
        EXPECT_EQ(vp.Y, c.Y) << c.name;
        EXPECT_EQ(vp.Width, c.W) << c.name;
        EXPECT_EQ(vp.Height, c.H) << c.name;
    }
}

// A device resource that records the reset order.
class RecordingResource final : public DeviceResource {
public:
    // The log is borrowed and shared by several resources, so it must outlive them; in the test it
    // is declared before them.
    explicit RecordingResource(std::string* log, const char* name) : log_(log), name_(name) {}
    int Restore() override {
        *log_ += "R" + name_;
        // The call is logged before the result is chosen, so failed attempts appear in the log as
        // well.
        return failRestore ? -1 : 0;
    }
    int Invalidate() override {
        *log_ += "I" + name_;
        return failInvalidate ? -1 : 0;
    }
    bool failRestore = false;
    bool failInvalidate = false;

private:
    std::string* log_;
    std::string name_;
};

TEST_F(DisplayTest, LostDeviceSkipsFramesThenResetsAroundTheRegistry) {
    Start(D3DReference::DefaultAdapter());
    EXPECT_EQ(DisplayDevice::CheckDevice(), -1) << "no device";
    ASSERT_EQ(OpenWindowed(32), 0);
    std::string log;
    RecordingResource a(&log, "a");
    RecordingResource b(&log, "b");
    DisplayDevice::RegisterResource(&a);
    DisplayDevice::RegisterResource(&b);
    // Registered a second time on purpose: the logs below name "a" once per pass, so a duplicate
    // is ignored.
    DisplayDevice::RegisterResource(&a);
    EXPECT_EQ(DisplayDevice::CheckDevice(), 0);
    EXPECT_EQ(log, "");

    // Both states are moved off their defaults, so that the checks after the reset can see them
    // put back.
    DisplayDevice::SetRenderState(D3DRS_FOGENABLE, TRUE);
    DisplayDevice::SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_ADD);
    // The device reports itself lost for the next 2 checks. Those frames are skipped without
    // touching the resources, and the third check is the first to attempt a reset.
    D3DReference::LoseDevice(DisplayDevice::GetDevice(), 2);
    EXPECT_EQ(DisplayDevice::CheckDevice(), -1);
    EXPECT_EQ(DisplayDevice::CheckDevice(), -1);
    EXPECT_EQ(log, "");

    b.failInvalidate = true;
    // Both resources are invalidated, but b's failure ends the attempt: no R follows in the log.
    EXPECT_EQ(DisplayDevice::CheckDevice(), -1);
    EXPECT_EQ(log, "IaIb");
    b.failInvalidate = false;
    b.failRestore = true;
    log.clear();
    // The next check starts over with the invalidation, gets through the reset, and then fails
    // when b is restored.
    EXPECT_EQ(DisplayDevice::CheckDevice(), -1);
    EXPECT_EQ(log, "IaIbRaRb");
    log.clear();
    b.failRestore = false;
    EXPECT_EQ(DisplayDevice::CheckDevice(), 0) << "a failed restore is tried again";
    EXPECT_EQ(log, "RaRb");
    EXPECT_EQ(DisplayDevice::GetRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(DisplayDevice::GetTextureStageState(3, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    DWORD value = 0;
    // Asked of the device itself, since Direct3D turns lighting on by default and a reset brings
    // that back unless the display sends its own defaults again.
    DisplayDevice::GetDevice()->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE)) << "our defaults, not the platform's";
    log.clear();
    EXPECT_EQ(DisplayDevice::CheckDevice(), 0);
    EXPECT_EQ(log, "");
    // The resources are locals and the registry holds their addresses, so they must be taken out
    // before the test returns.
    DisplayDevice::UnregisterResource(&a);
    DisplayDevice::UnregisterResource(&b);
}

// A back buffer with bars is drawn through a surface of its box's size, copied into the box at
// the frame's end; a back buffer that is the box, or stretched, is drawn into itself.
TEST_F(DisplayTest, ABackBufferWithBarsIsDrawnThroughAScreenOfTheBoxsSize) {
    const struct {
        uint32_t width, height;
        bool stretch;
        bool antialias;
        uint32_t screenWidth, screenHeight;  // the target between the two calls
        bool throughScreen;
    } cases[] = {
        {640, 480, false, false, 640, 480, false},   {1440, 1080, false, false, 1440, 1080, false},
        {800, 300, true, false, 800, 300, false},    {800, 300, false, false, 400, 300, true},
        {300, 800, false, false, 300, 225, true},    {192, 108, false, true, 144, 108, true},
    };
    for (const auto& c : cases) {
        Start(D3DReference::DefaultAdapter());
        // Size and stretch are set before Open, so that the device is created for them.
        DisplayDevice::SetDrawingSize(c.width, c.height);
        DisplayDevice::SetStretch(c.stretch);
        ASSERT_EQ(OpenWindowed(32, false, c.antialias), 0);
        IDirect3DDevice8* device = DisplayDevice::GetDevice();
        IDirect3DSurface8* back = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        // Twice: the second frame takes the surface the first one made.
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_EQ(DisplayDevice::BeginScreen(), 0);
            IDirect3DSurface8* target = nullptr;
            IDirect3DSurface8* depth = nullptr;
            ASSERT_EQ(device->GetRenderTarget(&target), D3D_OK);
            ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
            D3DSURFACE_DESC desc{};
            D3DSURFACE_DESC depthDesc{};
            target->GetDesc(&desc);
            depth->GetDesc(&depthDesc);
            // Compared by address: the target is either the back buffer itself or a separate
            // surface.
            EXPECT_EQ(target != back, c.throughScreen) << c.width << "x" << c.height;
            EXPECT_EQ(desc.Width, c.screenWidth) << c.width << "x" << c.height;
            EXPECT_EQ(desc.Height, c.screenHeight) << c.width << "x" << c.height;
            // The separate surface has to use the back buffer's sample type, which the antialiased
            // 192x108 case puts to the test.
            EXPECT_EQ(desc.MultiSampleType, DisplayDevice::GetPresentParameters().MultiSampleType);
            EXPECT_EQ(depthDesc.Format, DisplayDevice::GetPresentParameters().AutoDepthStencilFormat);
            // A depth surface may be larger than its target but not smaller, so the one made for
            // the back buffer can serve here too.
            EXPECT_GE(depthDesc.Width, desc.Width);
            uint32_t w = 0;
            uint32_t h = 0;
            ASSERT_TRUE(DisplayDevice::GetScreenSize(&w, &h));
            EXPECT_EQ(w, c.screenWidth);
            EXPECT_EQ(h, c.screenHeight);
            // Measured between the two screen calls, the virtual 640x480 screen scales to the box
            // and not to the whole back buffer.
            ASSERT_EQ(DisplayDevice::UpdateTargetSize(), 0);
            EXPECT_EQ(DisplayDevice::GetTargetWidth(), static_cast<float>(c.screenWidth));
            // Both getters added references, and a surface still held would get in the way of the
            // reset further down.
            target->Release();
            depth->Release();
            EXPECT_EQ(DisplayDevice::FinishScreen(), 0);
            ASSERT_EQ(device->GetRenderTarget(&target), D3D_OK);
            EXPECT_EQ(target, back) << "the back buffer is the target again";
            target->Release();
        }
        // A device cannot be reset while its back buffer is still referenced from outside, so this
        // comes before the loss is simulated.
        back->Release();
        // The screen surface is a default-pool one: a reset goes through with it made.
        ASSERT_EQ(DisplayDevice::BeginScreen(), 0);
        // Lost in the middle of a frame, with FinishScreen not yet called. One check reports the
        // loss, the next one resets, and a whole frame must then work again.
        D3DReference::LoseDevice(device, 1);
        EXPECT_EQ(DisplayDevice::CheckDevice(), -1);
        EXPECT_EQ(DisplayDevice::CheckDevice(), 0) << c.width << "x" << c.height;
        ASSERT_EQ(DisplayDevice::BeginScreen(), 0);
        EXPECT_EQ(DisplayDevice::FinishScreen(), 0);
        // These settings are kept outside the device and TearDown does not touch them, so they are
        // put back here for the tests that follow.
        DisplayDevice::SetDrawingSize(0, 0);
        DisplayDevice::SetStretch(false);
        DisplayDevice::Close();
        // The next case calls Start again, which needs the display shut down first.
        DisplayDevice::Shutdown();
    }
}

}  // namespace
