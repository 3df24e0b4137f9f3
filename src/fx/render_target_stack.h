#pragma once
// The render targets the post-processing filter draws into, kept as a stack: pushing makes a
// resource-manager texture the target and remembers the one before it, popping goes back.
// The bottom entry holds the back buffer and the device's depth surface.

#include <cstddef>
#include <cstdint>

#include "platform/base/handle_table.h"
#include "platform/d3d/d3d8.h"

struct RenderTargetEntry {
    IDirect3DSurface8* savedColour = nullptr;  // target current when pushed, one reference
    IDirect3DSurface8* savedDepth = nullptr;   // its depth surface, one reference, may be null
    IDirect3DTexture8* texture = nullptr;      // the pushed target's texture (not owned)
    IDirect3DSurface8* samples = nullptr;      // multisampled surface drawn into instead (not owned)
    int32_t depthSlot = -1;
    int32_t textureSlot = -1;
};

class RenderTargetStack {
public:
    // Room for one entry; the bottom entry takes the device's current target and depth.
    RenderTargetStack();
    ~RenderTargetStack();
    RenderTargetStack(const RenderTargetStack&) = delete;
    RenderTargetStack& operator=(const RenderTargetStack&) = delete;

    // Makes level 0 of the slot's texture the target, with the depth slot's surface. A slot
    // of -1 only records the entry. With a sampled slot (a multisampled surface of the
    // texture's size) drawing goes there, and the texture receives it resolved when it is
    // read: at the pop or at ResolveTop. 0, or -1 when the device refuses the target.
    int Push(int32_t textureSlot, int32_t depthSlot, int32_t sampledSlot = -1);
    // Restores the target below the top entry; the bottom entry is never popped.
    void Pop();
    // Brings the top entry's texture up to date with what was drawn so far.
    void ResolveTop();
    // Pops down to the bottom entry.
    void PopToBottom();
    // Entries, the bottom one included.
    int32_t Depth() const { return entries_.Count(); }
    // The texture of the target drawn into now (null for the back buffer).
    IDirect3DTexture8* TopTexture() const;

private:
    HandleTable<RenderTargetEntry> entries_;
};
