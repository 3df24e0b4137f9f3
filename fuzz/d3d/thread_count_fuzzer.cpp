// TESSALY_THREADS values of any bytes (cut at the first zero byte, as the environment holds
// them): the count is a number from 1 to the limit, or refused.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/reference/pipeline/raster_threads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int count = D3DReference::RasterThreads::ParseCount(text.c_str());
    if (count != -1 && (count < 1 || count > D3DReference::kMaxRasterThreads)) std::abort();
    return 0;
}
