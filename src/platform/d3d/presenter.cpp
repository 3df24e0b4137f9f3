/*
 * Keeps the installed presenter, the headless frame size and the band runner as process-wide
 * globals. They have no lock, so set them before other threads read them.
 */
#include "platform/d3d/presenter.h"

namespace D3DOutput {
namespace {

Presenter* g_presenter = nullptr;
BandRunner g_band_runner = nullptr;
unsigned g_headless_width = 0;
unsigned g_headless_height = 0;

}  // namespace

void SetPresenter(Presenter* presenter) { g_presenter = presenter; }

Presenter* GetPresenter() { return g_presenter; }

void SetHeadlessSize(unsigned width, unsigned height) {
    g_headless_width = width;
    g_headless_height = height;
}

bool GetHeadlessSize(unsigned* width, unsigned* height) {
    // A zero in either dimension counts as unset, and the outputs then keep their old values.
    if (g_headless_width == 0 || g_headless_height == 0) return false;
    *width = g_headless_width;
    *height = g_headless_height;
    return true;
}

void SetBandRunner(BandRunner runner) { g_band_runner = runner; }

void ForBands(int rows, size_t pixels, const std::function<void(int begin, int end)>& job) {
    // An installed runner also receives row counts of zero or less and must handle them itself.
    if (g_band_runner) {
        g_band_runner(rows, pixels, job);
    } else if (rows > 0) {
        job(0, rows);
    }
}

}  // namespace D3DOutput
