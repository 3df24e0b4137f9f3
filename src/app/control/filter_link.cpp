#include "app/control/filter_link.h"

#include "fx/effect.h"
#include "fx/effect_registry.h"
#include "fx/filter_effect.h"

namespace {
constexpr char kFilterName[] = "FILTER";
}

Effect* FindFilterEffect() { return EffectRegistry::Program().Find(kFilterName); }

uint32_t FilterBackgroundColor(Effect* filter) {
    // Only the post-processing class has a background; any other effect that happens to be
    // named "FILTER" leaves the frame with the default.
    auto* post = dynamic_cast<FilterEffect*>(filter);
    return post ? post->GetBackgroundColor() : kNoFilterBackground;
}
