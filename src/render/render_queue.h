#pragma once
// The render queue: one bucket per shader priority. Flushing sorts each bucket and draws it,
// bucket after bucket and pass after pass. Items belong to their producers and must stay alive
// until the next flush.

#include <cstdint>

#include "render/render_item.h"

struct Shader;

constexpr uint32_t kBatchVertexLimit = 64000;
constexpr uint32_t kBatchIndexLimit = 65536;

namespace RenderQueue {

// Queues the item in the bucket of its shader's priority; an item whose shader is -1 or a free
// entry is not queued.
void Submit(RenderItem* item);
// Draws and empties every bucket.
void Flush();
// Items waiting in the bucket of a priority (0 for a priority outside 0..15).
uint32_t Pending(int32_t priority);

}  // namespace RenderQueue

// Draws count items with one shader; split cuts the list into batches that fit the dynamic
// buffers.
void DrawItems(const Shader* shader, RenderItem* const* items, uint32_t count, bool split);

// The camera whose rotation camera-facing sprites take and whose position the voxelizer culls
// with; null forgets it (sprites then face down the z axis).
void SetCurrentCamera(const CameraView* camera);
const CameraView* GetCurrentCamera();

// Triangles drawn since the shader manager started.
uint32_t GetPolygonCount();
void ResetPolygonCount();

inline uint32_t GetBatchVertexLimit() { return kBatchVertexLimit; }
inline uint32_t GetBatchIndexLimit() { return kBatchIndexLimit; }
