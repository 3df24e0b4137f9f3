// Presenting: the headless presenter keeps the last frame and writes it as PNG; the window
// presenter's letterboxing keeps the frame's aspect.

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "d3d_fixture.h"
#include "platform/d3d/headless_presenter.h"
#include "platform/reference/present/window_presenter.h"

namespace {

using d3dtest::DeviceFixture;

// Draws or builds a known picture, hands it to a presenter and checks what comes out. The first
// test goes through the device: the frame travels from Present into the headless presenter's
// memory and from there into a PNG that libpng reads back. The others need no device: they call
// the letterbox and refresh-tick arithmetic directly with tables of numbers, and push raw pixel
// buffers into an SDL window. A presenter is lent by pointer, so it is taken out again before it
// goes away.
class PresenterTest : public DeviceFixture {};

TEST_F(PresenterTest, HeadlessPresenterKeepsTheLastFrameAndWritesPng) {
    D3DOutput::HeadlessPresenter presenter;
    EXPECT_EQ(presenter.WritePng("/nonexistent/never.png"), -1) << "no frame yet";
    D3DReference::SetPresenter(&presenter);
    Fill(0xFF102030u);
    // The right edge at 7.5 makes the quad cover columns 0 to 7, so column 0 shows the quad and
    // column 15 still shows the fill.
    Quad(-0.5f, -0.5f, 7.5f, 15.5f, 0xFFFF8000u);
    device_->EndScene();
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device_->BeginScene();
    // The presenter is a local object, so the library must drop its pointer before the test
    // returns.
    D3DReference::SetPresenter(nullptr);
    EXPECT_EQ(presenter.FrameCount(), 1);
    ASSERT_EQ(presenter.Width(), static_cast<int>(kWidth));
    EXPECT_EQ(presenter.Pixels()[0], 0xFFFF8000u);
    EXPECT_EQ(presenter.Pixels()[15], 0xFF102030u);

    const std::string path = testing::TempDir() + "d3d_frame.png";
    ASSERT_EQ(presenter.WritePng(path.c_str()), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    // The format is set after the header is read and before PNG_IMAGE_SIZE, because it decides
    // both the conversion and the buffer size: 16 x 16 x 3 = 768 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    EXPECT_EQ(rgb[0], 0xFF);
    EXPECT_EQ(rgb[1], 0x80);
    EXPECT_EQ(rgb[2], 0x00);
    // Byte 47 is the blue of column 15, from the fill 0xFF102030.
    EXPECT_EQ(rgb[15 * 3 + 2], 0x30);
    std::remove(path.c_str());
    EXPECT_EQ(presenter.WritePng("/nonexistent/dir/frame.png"), -1);
}

TEST(WindowPresenterFit, ScalesToTheWindowKeepingAspect) {
    struct Case {
        int fw, fh, cw, ch;
        D3DReference::FitRect expected;
    };
    // The smaller of the two scales wins and the rest is split evenly: 1920 x 1080 allows 3 and
    // 2.25, so the frame becomes 1440 x 1080 with (1920 - 1440) / 2 = 240 on each side. An empty
    // window gives an empty rectangle.
    const Case cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {640, 480, 1280, 960, {0, 0, 1280, 960}},
        {640, 480, 1920, 1080, {240, 0, 1440, 1080}},
        {640, 480, 800, 800, {0, 100, 800, 600}},
        {640, 480, 0, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const D3DReference::FitRect r = D3DReference::FitKeepingAspect(c.fw, c.fh, c.cw, c.ch);
        EXPECT_EQ(r.x, c.expected.x) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.y, c.expected.y) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.width, c.expected.width) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.height, c.expected.height) << c.cw << "x" << c.ch;
    }
}

}  // namespace

namespace {

// The window presenter on SDL's offscreen video driver: frames reach the window and the
// window's size answers the client-size query.
// Without vertical sync the window waits for the next refresh tick after each present: ticks
// follow one another a period apart while frames keep up, and start again from a late frame.
TEST(WindowPresenterPacing, TicksFollowTheRefreshAndRestartAfterALateFrame) {
    using Clock = std::chrono::steady_clock;
    const Clock::duration period = std::chrono::milliseconds(16);
    const Clock::time_point start = Clock::time_point{} + std::chrono::seconds(100);
    const struct {
        const char* name;
        Clock::time_point last, now, next;
    } cases[] = {
        {"first frame", Clock::time_point{}, start, start + period},
        {"in time", start, start + period / 2, start + period},
        {"a little late", start, start + period + period / 2, start + period},
        {"more than a period late", start, start + 3 * period, start + 4 * period},
    };
    // With last at 0 ms and a period of 16, now = 8 and now = 24 both give 16, while now = 48
    // gives 48 + 16 = 64.
    for (const auto& c : cases) {
        EXPECT_EQ(D3DReference::NextRefreshTick(c.last, c.now, period).time_since_epoch().count(),
                  c.next.time_since_epoch().count())
            << c.name;
    }
}

TEST(WindowPresenterSdl, PresentsIntoAnSdlWindow) {
    // SDL reads the variable when video starts, so it must be set before SDL_Init; the dummy
    // driver needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("d3d", 0, 0, 320, 200, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    UINT w = 0, h = 0;
    EXPECT_TRUE(D3DReference::WindowPresenter::ClientSize(window, &w, &h));
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 200u);
    EXPECT_FALSE(D3DReference::WindowPresenter::ClientSize(nullptr, &w, &h));
    {
        // The inner scope destroys the presenter while the window and SDL still exist.
        D3DReference::WindowPresenter presenter;
        std::vector<uint32_t> pixels(64 * 48, 0xFF336699u);
        presenter.PresentFrame({pixels.data(), 64, 48, 64});  // no window yet: dropped
        presenter.SetWindow(window);
        presenter.PresentFrame({pixels.data(), 64, 48, 64});
        presenter.PresentFrame({pixels.data(), 32, 24, 64});  // a new size recreates the texture
        presenter.SetWindow(nullptr);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
