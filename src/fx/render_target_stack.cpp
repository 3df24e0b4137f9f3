/*
 * Switches the device between render targets and finds its way back. Each push saves the device's
 * current colour and depth surfaces in a new entry before setting the new target, and each pop
 * puts those saved surfaces back. Multisampled entries are drawn into a separate surface and
 * copied into their texture when popped or on request. Pushes and pops must pair up, since an
 * entry is recorded even when no target gets set.
 */
#include "fx/render_target_stack.h"

#include "platform/base/trace.h"
#include "render/display_device.h"
#include "render/resource_manager.h"

namespace {
constexpr int32_t kInitialEntries = 1;
constexpr UINT kTopLevel = 0;

// Gives back the two references TakeCurrent obtained. Clearing the pointers makes a second call
// harmless; texture and samples are not owned and stay untouched.
void ReleaseSaved(RenderTargetEntry& entry) {
    if (entry.savedColour) entry.savedColour->Release();
    if (entry.savedDepth) entry.savedDepth->Release();
    entry.savedColour = nullptr;
    entry.savedDepth = nullptr;
}

// Both device calls add a reference to the surface they return, which ReleaseSaved later drops.
// Without a device the pointers stay null, and Pop then skips the restore.
void TakeCurrent(RenderTargetEntry& entry) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (!device) return;
    device->GetRenderTarget(&entry.savedColour);
    device->GetDepthStencilSurface(&entry.savedDepth);
}

// Copies a multisampled surface into level 0 of its texture; the device averages the samples.
void Resolve(const RenderTargetEntry& entry) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    // An entry without a multisampled surface was drawn straight into its texture, so there is
    // nothing to copy.
    if (!device || !entry.samples || !entry.texture) return;
    IDirect3DSurface8* level = nullptr;
    if (FAILED(entry.texture->GetSurfaceLevel(kTopLevel, &level))) return;
    // No rectangle list means the whole surface is copied.
    device->CopyRects(entry.samples, nullptr, 0, level, nullptr);
    level->Release();
}
}  // namespace

RenderTargetStack::RenderTargetStack() : entries_(kInitialEntries) {
    RenderTargetEntry bottom;
    TakeCurrent(bottom);
    entries_.Add(bottom);
}

// Popping first puts the original target back on the device; only then are the bottom entry's own
// references released.
RenderTargetStack::~RenderTargetStack() {
    PopToBottom();
    if (RenderTargetEntry* bottom = entries_.Get(entries_.First())) ReleaseSaved(*bottom);
}


int RenderTargetStack::Push(int32_t textureSlot, int32_t depthSlot, int32_t sampledSlot) {
    Trace("set render target\n");
    RenderTargetEntry entry;
    TakeCurrent(entry);
    entry.texture = ResourceManager::GetTexture(textureSlot);
    entry.depthSlot = depthSlot;
    entry.textureSlot = textureSlot;
    if (entry.texture) entry.samples = ResourceManager::GetSurface(sampledSlot);
    // Added before anything can fail, so the caller owes one Pop whatever Push returns.
    entries_.Add(entry);
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (textureSlot == -1 || !entry.texture || !device) {
        Trace("Render/Depth aux buffers weren't initialized");
        return 0;
    }
    HRESULT result = D3D_OK;
    if (entry.samples) {
        result = device->SetRenderTarget(entry.samples, ResourceManager::GetSurface(depthSlot));
    } else {
        IDirect3DSurface8* level = nullptr;
        if (FAILED(entry.texture->GetSurfaceLevel(kTopLevel, &level))) return -1;
        result = device->SetRenderTarget(level, ResourceManager::GetSurface(depthSlot));
        // The device keeps its own reference to the target, so the one from GetSurfaceLevel can go
        // at once.
        level->Release();
    }
    DisplayDevice::UpdateTargetSize();
    DisplayDevice::SetWholeTargetViewport();
    return FAILED(result) ? -1 : 0;
}

void RenderTargetStack::Pop() {
    const int32_t top = entries_.Last();
    if (top == entries_.First()) return;
    Trace("Restoring render target\n");
    RenderTargetEntry* entry = entries_.Get(top);
    // The samples must reach the texture now, because the entry that links the two is removed
    // below.
    Resolve(*entry);
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (device && entry->savedColour) device->SetRenderTarget(entry->savedColour, entry->savedDepth);
    // By now the device holds its own references to the restored surfaces.
    ReleaseSaved(*entry);
    entries_.Remove(top);
    DisplayDevice::UpdateTargetSize();
    // Setting a target resets the viewport to all of it; the back buffer's is its box.
    DisplayDevice::SetWholeTargetViewport();
}

void RenderTargetStack::PopToBottom() {
    while (entries_.Count() > 1) Pop();
}

// Lets a pass read the texture while its target stays on the stack; the bottom entry has no
// texture to update.
void RenderTargetStack::ResolveTop() {
    const int32_t top = entries_.Last();
    if (top == entries_.First()) return;
    if (const RenderTargetEntry* entry = entries_.Get(top)) Resolve(*entry);
}

IDirect3DTexture8* RenderTargetStack::TopTexture() const {
    const RenderTargetEntry* top = entries_.Get(entries_.Last());
    return top ? top->texture : nullptr;
}
