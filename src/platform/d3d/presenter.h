#pragma once
// Where presented frames go. Every device hands its back buffer to the one presenter installed
// here, so a window, a capture or a test sees frames the same way whichever device drew them.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace D3DOutput {

// A frame handed over by Present: 32-bit ARGB rows, pitch in pixels.
struct Frame {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// Where Present sends the back buffer.
class Presenter {
public:
    virtual void PresentFrame(const Frame& frame) = 0;

protected:
    ~Presenter() = default;
};

// The presenter of every device (null: frames are dropped). Not owned.
void SetPresenter(Presenter* presenter);
Presenter* GetPresenter();

// The back-buffer size a windowed device created with size 0 takes when no window says (runs
// without a window: the size of their frames). 0 x 0, the default, leaves it to the device.
void SetHeadlessSize(unsigned width, unsigned height);
// False when no size was set.
bool GetHeadlessSize(unsigned* width, unsigned* height);

// Runs job(begin, end) over bands covering rows [0, rows) once; `pixels` is the work, so that a
// runner can keep small jobs on the caller's thread. A device with worker threads installs its
// own; without one every job runs whole on the calling thread.
using BandRunner = void (*)(int rows, size_t pixels, const std::function<void(int begin, int end)>& job);
void SetBandRunner(BandRunner runner);
void ForBands(int rows, size_t pixels, const std::function<void(int begin, int end)>& job);

}  // namespace D3DOutput
