#pragma once
// The presenter of runs without a window: keeps a copy of the last presented frame and can
// write it as a PNG file (tests, captures, machines without a display).

#include <cstdint>
#include <vector>

#include "platform/d3d/presenter.h"

namespace D3DOutput {

class HeadlessPresenter final : public Presenter {
public:
    void PresentFrame(const Frame& frame) override;

    int FrameCount() const { return frames_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The last frame, ARGB rows of Width() pixels.
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

    // Writes the last frame as an 8-bit RGB PNG. Returns 0, or -1 when there is no frame or the
    // file cannot be written.
    int WritePng(const char* path) const;

private:
    std::vector<uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
};

}  // namespace D3DOutput
