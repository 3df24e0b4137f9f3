// The write kernels of span_blend.cpp compiled again for AVX2, used when the processor has it.
#define TESSALY_KERNELS_AVX2 1
#include "platform/reference/spans/span_blend.cpp"
