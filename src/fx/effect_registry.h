#pragma once
// Every effect of a program, newest first, found by exact name. The program's registry is
// constant-initialised, so effects defined in any translation unit can enrol during static
// construction without depending on the order in which units are initialised. Tests build
// registries of their own.

class Effect;

class EffectRegistry {
public:
    constexpr EffectRegistry() = default;
    EffectRegistry(const EffectRegistry&) = delete;
    EffectRegistry& operator=(const EffectRegistry&) = delete;

    // The registry of the program's static effect instances.
    static EffectRegistry& Program();

    // Links the effect in as the new head (so iteration runs in reverse enrolment order).
    void Enrol(Effect* effect);

    // First effect whose name equals the given one byte for byte; null when none does.
    Effect* Find(const char* name) const;

    // Start of the walk over every effect; continue through Effect::next.
    Effect* First() const { return head_; }

private:
    Effect* head_ = nullptr;
};
