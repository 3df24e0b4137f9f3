#include "platform/reference/device/ref_resources.h"
#include "platform/reference/reference.h"

namespace D3DReference {
uint32_t ObjectId(IUnknown* object) {
    const LiveObject* live = dynamic_cast<const LiveObject*>(object);
    return live ? live->serial : 0;
}

bool ReadSurface(IDirect3DSurface8* surface, std::vector<uint32_t>* pixels, int* width, int* height) {
    if (!surface || !pixels) return false;
    const RefSurface* s = static_cast<const RefSurface*>(surface);
    pixels->assign(s->Pixels(), s->Pixels() + static_cast<size_t>(s->Width()) * s->Height());
    if (width) *width = s->Width();
    if (height) *height = s->Height();
    return true;
}

}  // namespace D3DReference
