// The sampling kernels of texture_span.cpp compiled again for AVX2, used when the processor has it.
#define TESSALY_KERNELS_AVX2 1
#include "platform/reference/spans/texture_span.cpp"
