#include "platform/reference/device/supersample.h"

#include "platform/reference/pipeline/raster_threads.h"

namespace D3DReference {

void ResolveBlocks(const uint32_t* samples, size_t samplePitch, int x, int y, int width, int height, uint32_t* out,
                   size_t outPitch) {
    if (width <= 0 || height <= 0) return;
    const size_t work = static_cast<size_t>(width) * static_cast<size_t>(height) * kSupersampleSide * kSupersampleSide;
    RasterThreads::ForBands(height, work, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const uint32_t* top = samples + static_cast<size_t>(kSupersampleSide) * (y + row) * samplePitch +
                                  static_cast<size_t>(kSupersampleSide) * x;
            const uint32_t* bottom = top + samplePitch;
            uint32_t* to = out + static_cast<size_t>(row) * outPitch;
            for (int i = 0; i < width; ++i) {
                to[i] = AverageOfFour(top[2 * i], top[2 * i + 1], bottom[2 * i], bottom[2 * i + 1]);
            }
        }
    });
}

void SpreadBlocks(const uint32_t* pixels, size_t pixelPitch, int x, int y, int width, int height, uint32_t* samples,
                  size_t samplePitch) {
    if (width <= 0 || height <= 0) return;
    for (int row = 0; row < height; ++row) {
        const uint32_t* from = pixels + static_cast<size_t>(row) * pixelPitch;
        uint32_t* top = samples + static_cast<size_t>(kSupersampleSide) * (y + row) * samplePitch +
                        static_cast<size_t>(kSupersampleSide) * x;
        uint32_t* bottom = top + samplePitch;
        for (int i = 0; i < width; ++i) {
            top[2 * i] = top[2 * i + 1] = bottom[2 * i] = bottom[2 * i + 1] = from[i];
        }
    }
}

}  // namespace D3DReference
