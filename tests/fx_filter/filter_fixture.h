#pragma once
// The display of the core fixture with a filter of its own, small render targets, captured
// traces, and a frame driven like the demo's: clear with the filter's background, then the
// filter's hooks around layers 0 to 7 with a drawing callback per layer.

#include <functional>
#include <string>
#include <vector>

#include "app/control/filter_link.h"
#include "fx/filter_effect.h"
#include "platform/base/setup_settings.h"
#include "platform/base/trace.h"
#include "render_core/core_fixture.h"

namespace filtertest {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int32_t kTargetSize = 64;
constexpr int kCapturedLayers = 8;

inline std::vector<std::string>& Traces() {
    static std::vector<std::string> traces;
    return traces;
}

inline void CaptureTrace(const char* text) { Traces().push_back(text); }

using LayerDraw = std::function<void(int32_t layer)>;

class FilterFixture : public coretest::CoreFixture {
protected:
    void SetUp() override {
        RenderTargetWidth = kTargetSize;
        RenderTargetHeight = kTargetSize;
        CoreFixture::SetUp();
        Traces().clear();
        SetTraceSink(CaptureTrace);
    }

    void TearDown() override {
        SetTraceSink(nullptr);
        filter_.Shut();
        RenderTargetWidth = kDefaultRenderTargetSize;
        RenderTargetHeight = kDefaultRenderTargetSize;
        CoreFixture::TearDown();
    }

    // A rectangle of the current target given in shares of its size (0 to 1).
    void Fill(float x0, float y0, float x1, float y1, uint32_t colour) {
        const float w = DisplayDevice::GetTargetWidth();
        const float h = DisplayDevice::GetTargetHeight();
        const D3DRECT r{static_cast<LONG>(x0 * w), static_cast<LONG>(y0 * h), static_cast<LONG>(x1 * w),
                        static_cast<LONG>(y1 * h)};
        device_->Clear(1, &r, D3DCLEAR_TARGET, colour, 1.0f, 0);
    }

    // One frame at `time` as the demo draws it; returns the back buffer.
    std::vector<uint32_t> Frame(float time, const LayerDraw& draw = nullptr) {
        Clear(FilterBackgroundColor(&filter_));
        device_->BeginScene();
        filter_.BeginPass(time);
        for (int32_t layer = 0; layer < kCapturedLayers; ++layer) {
            filter_.BeginLayer(layer, time);
            if (draw) draw(layer);
            filter_.EndLayer(layer, time);
        }
        filter_.Render(time);
        filter_.EndPass(time);
        device_->EndScene();
        EXPECT_EQ(filter_.stack ? filter_.stack->Depth() : 1, 1) << "only the bottom entry is left";
        return BackBuffer();
    }

    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return Pixel(pixels, x, y); }

    static bool Near(uint32_t actual, uint32_t expected, int tolerance = 10) {
        for (int shift : {16, 8, 0}) {
            if (std::abs(coretest::Channel(actual, shift) - coretest::Channel(expected, shift)) > tolerance) {
                return false;
            }
        }
        return true;
    }

    EffectRegistry registry_;
    FilterEffect filter_{"FILTER", registry_};
};

}  // namespace filtertest
