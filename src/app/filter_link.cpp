#include "app/filter_link.h"

#include "fx/effect.h"
#include "fx/effect_registry.h"

namespace {
constexpr char kFilterName[] = "FILTER";
}

Effect* FindFilterEffect() { return EffectRegistry::Program().Find(kFilterName); }

uint32_t FilterBackgroundColor(Effect* filter) {
    // The post-processing effect class is not part of this program yet: an effect that is
    // only named "FILTER" has no background of its own.
    (void)filter;
    return kNoFilterBackground;
}
