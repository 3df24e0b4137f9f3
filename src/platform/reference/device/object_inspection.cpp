#include "platform/reference/device/ref_resources.h"
#include "platform/reference/device/supersample.h"
#include "platform/reference/reference.h"

namespace D3DReference {
uint32_t ObjectId(IUnknown* object) {
    const LiveObject* live = dynamic_cast<const LiveObject*>(object);
    return live ? live->serial : 0;
}

bool ReadSurface(IDirect3DSurface8* surface, std::vector<uint32_t>* pixels, int* width, int* height) {
    if (!surface || !pixels) return false;
    const RefSurface* s = static_cast<const RefSurface*>(surface);
    s->FinishDeviceDraws();
    if (s->Scale() != 1 && s->IsColor()) {
        // A multisampled surface reads as its resolved pixels.
        pixels->assign(static_cast<size_t>(s->Width()) * s->Height(), 0);
        ResolveBlocks(s->Pixels(), static_cast<size_t>(s->StoreWidth()), 0, 0, s->Width(), s->Height(), pixels->data(),
                      static_cast<size_t>(s->Width()));
    } else {
        pixels->assign(s->Pixels(), s->Pixels() + static_cast<size_t>(s->StoreWidth()) * s->StoreHeight());
    }
    const bool samples = s->Scale() != 1 && !s->IsColor();  // depth samples are handed out as stored
    if (width) *width = samples ? s->StoreWidth() : s->Width();
    if (height) *height = samples ? s->StoreHeight() : s->Height();
    return true;
}

}  // namespace D3DReference
