#include "render/render_queue.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/shader_manager.h"

namespace {

struct SortEntry {
    uint64_t key;
    RenderItem* item;
};

std::vector<RenderItem*> buckets[kPriorityCount];
std::vector<SortEntry> sortScratch;

// Float bits mapped so that unsigned order is numeric order.
uint32_t OrderedBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// By shader index; within a shader near to far for opaque geometry (the depth test then
// rejects hidden pixels early), far to near for everything else so blending composes.
void SortBucket(std::vector<RenderItem*>* items, bool nearToFar) {
    sortScratch.clear();
    for (RenderItem* item : *items) {
        const uint32_t shader = static_cast<uint32_t>(item->shader) ^ 0x80000000u;
        const uint32_t distance = nearToFar ? OrderedBits(item->sortDistance) : ~OrderedBits(item->sortDistance);
        sortScratch.push_back({(static_cast<uint64_t>(shader) << 32) | distance, item});
    }
    std::sort(sortScratch.begin(), sortScratch.end(),
              [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });
    for (size_t i = 0; i < sortScratch.size(); ++i) (*items)[i] = sortScratch[i].item;
}

bool SoftwarePath(const Shader* shader) { return shader && (shader->flags & kShaderSoftwarePath); }

void DrawBucket(const std::vector<RenderItem*>& items) {
    const size_t count = items.size();
    size_t start = 0;
    while (start < count) {
        const int32_t index = items[start]->shader;
        const Shader* shader = ShaderManager::Get(index);
        size_t end = start + 1;
        // Only software-path shaders gain from batching: their items share one lock and draw.
        if (SoftwarePath(shader)) {
            while (end < count && items[end]->shader == index) ++end;
        }
        if (index == -1) shader = ShaderManager::Get(ShaderManager::GetNullShader());
        if (shader) DrawItems(shader, items.data() + start, static_cast<uint32_t>(end - start), true);
        start = end;
    }
}

}  // namespace

namespace RenderQueue {

void Submit(RenderItem* item) {
    if (!item) return;
    const Shader* shader = ShaderManager::Get(item->shader);
    if (!shader || shader->priority < 0 || shader->priority >= kPriorityCount) return;
    buckets[shader->priority].push_back(item);
}

void Flush() {
    // Each bucket is taken out before drawing so that items submitted while it draws wait for
    // the next flush instead of moving the array under the walk.
    std::vector<RenderItem*> drawing;
    for (int32_t priority = 0; priority < kPriorityCount; ++priority) {
        std::vector<RenderItem*>& bucket = buckets[priority];
        if (bucket.empty()) continue;
        drawing.swap(bucket);
        SortBucket(&drawing, priority == PR_OPAQUE);
        DrawBucket(drawing);
        drawing.clear();
        if (bucket.empty()) drawing.swap(bucket);   // keep the grown array for the next frame
    }
}

uint32_t Pending(int32_t priority) {
    if (priority < 0 || priority >= kPriorityCount) return 0;
    return static_cast<uint32_t>(buckets[priority].size());
}

}  // namespace RenderQueue
