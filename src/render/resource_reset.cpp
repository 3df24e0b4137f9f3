/*
 * Ties the slot tables to the display device's reset through one registered object. Invalidate
 * drops the device objects but leaves each slot in its table with its description, and Restore
 * walks the same tables and rebuilds from those descriptions. A null pointer in a slot is the mark
 * that tells Restore what to make.
 */
#include "render/display_device.h"
#include "render/resource_tables.h"

namespace ResourceManager {
namespace {

// Render targets, depth surfaces and default-pool buffers block a device reset: they are
// released before it and made again, empty, after it. Their slots keep their numbers.
class DefaultPoolObjects final : public DeviceResource {
public:
    int Invalidate() override {
        Tables& t = GetTables();
        for (int i = t.textures.First(); i != -1; i = t.textures.Next(i)) {
            TextureSlot& s = *t.textures.Get(i);
            // Pictures are created in the managed pool, which Direct3D itself brings back after a
            // reset.
            if (s.kind == TextureKind::Picture) continue;
            if (s.texture) s.texture->Release();
            if (s.surface) s.surface->Release();
            // Clearing the pointers also makes a second Invalidate harmless, since nothing is
            // released twice.
            s.texture = nullptr;
            s.surface = nullptr;
        }
        InvalidateBuffers(t.vertexBuffers);
        InvalidateBuffers(t.indexBuffers);
        return 0;
    }

    int Restore() override {
        Tables& t = GetTables();
        int result = 0;
        for (int i = t.textures.First(); i != -1; i = t.textures.Next(i)) {
            TextureSlot& s = *t.textures.Get(i);
            // A slot that still has its object is skipped, so a repeated Restore tries just the
            // ones that failed before.
            if (s.kind == TextureKind::Picture || s.texture || s.surface) continue;
            // A failure is remembered but does not end the walk, so the remaining slots still get
            // their objects.
            if (CreateTextureObject(s) != 0) result = -1;
        }
        if (RestoreBuffers(t.vertexBuffers) != 0) result = -1;
        if (RestoreBuffers(t.indexBuffers) != 0) result = -1;
        return result;
    }

private:
    template <typename Slot>
    static void InvalidateBuffers(HandleTable<Slot>& table) {
        for (int i = table.First(); i != -1; i = table.Next(i)) {
            Slot& s = *table.Get(i);
            if (s.pool != D3DPOOL_DEFAULT || !s.buffer) continue;
            s.buffer->Release();
            s.buffer = nullptr;
        }
    }

    template <typename Slot>
    static int RestoreBuffers(HandleTable<Slot>& table) {
        int result = 0;
        for (int i = table.First(); i != -1; i = table.Next(i)) {
            Slot& s = *table.Get(i);
            if (s.pool != D3DPOOL_DEFAULT || s.buffer) continue;
            if (CreateBufferObject(s) != 0) result = -1;
        }
        return result;
    }
};

DefaultPoolObjects g_defaultPool;

}  // namespace

void RegisterDefaultPool() { DisplayDevice::RegisterResource(&g_defaultPool); }
void UnregisterDefaultPool() { DisplayDevice::UnregisterResource(&g_defaultPool); }

}  // namespace ResourceManager
