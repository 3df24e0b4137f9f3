#include "platform/d3d/presenter.h"

namespace D3DOutput {
namespace {

Presenter* g_presenter = nullptr;
BandRunner g_band_runner = nullptr;

}  // namespace

void SetPresenter(Presenter* presenter) { g_presenter = presenter; }

Presenter* GetPresenter() { return g_presenter; }

void SetBandRunner(BandRunner runner) { g_band_runner = runner; }

void ForBands(int rows, size_t pixels, const std::function<void(int begin, int end)>& job) {
    if (g_band_runner) {
        g_band_runner(rows, pixels, job);
    } else if (rows > 0) {
        job(0, rows);
    }
}

}  // namespace D3DOutput
