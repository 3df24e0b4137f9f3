// The choice between the SSE2 and the AVX2 span kernels, made once per draw from what the
// processor offers and what the caller allows.

#include <atomic>

#include "platform/reference/pipeline/rasterizer.h"
#include "platform/reference/reference.h"

namespace D3DReference {
namespace {

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

std::atomic<bool>& UseAvx2() {
    static std::atomic<bool> use{ProcessorHasAvx2()};
    return use;
}

}  // namespace

KernelInstructionSet SetKernelInstructionSet(KernelInstructionSet wanted) {
    const bool avx2 = wanted == KernelInstructionSet::kAvx2 && ProcessorHasAvx2();
    UseAvx2().store(avx2, std::memory_order_relaxed);
    return avx2 ? KernelInstructionSet::kAvx2 : KernelInstructionSet::kSse2;
}

namespace {
std::atomic<bool> smallTriangleBatching{true};
}  // namespace

void SetSmallTriangleBatching(bool on) { smallTriangleBatching.store(on, std::memory_order_relaxed); }

void SelectSpanKernels(PixelState& ps) {
    ps.batchSmallTriangles = smallTriangleBatching.load(std::memory_order_relaxed);
    if (UseAvx2().load(std::memory_order_relaxed)) {
        Avx2::SelectSpanKernels(ps);
    } else {
        Sse2::SelectSpanKernels(ps);
    }
}

}  // namespace D3DReference
