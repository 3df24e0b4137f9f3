// The span kernels of a build with one instruction set (WebAssembly SIMD): always the SSE2
// ones, whatever the caller asks for.

#include "platform/reference/pipeline/rasterizer.h"
#include "platform/reference/reference.h"

namespace D3DReference {

KernelInstructionSet SetKernelInstructionSet(KernelInstructionSet) { return KernelInstructionSet::kSse2; }

void SelectSpanKernels(PixelState& ps) { Sse2::SelectSpanKernels(ps); }

}  // namespace D3DReference
