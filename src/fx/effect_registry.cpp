/*
 * Threads the effects into a singly linked list through Effect::next, so enrolling allocates
 * nothing, but an effect can be enrolled only once and in one registry. Of two effects with the
 * same name, Find returns the later enrolled.
 */
#include "fx/effect_registry.h"

#include <cstring>

#include "fx/effect.h"

namespace {
constinit EffectRegistry g_programEffects;
}

EffectRegistry& EffectRegistry::Program() { return g_programEffects; }

void EffectRegistry::Enrol(Effect* effect) {
    effect->next = head_;
    head_ = effect;
}

Effect* EffectRegistry::Find(const char* name) const {
    if (!name) return nullptr;
    for (Effect* e = head_; e; e = e->next) {
        if (strcmp(e->name, name) == 0) return e;
    }
    return nullptr;
}
