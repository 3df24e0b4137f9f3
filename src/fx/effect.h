#pragma once
// The interface of every named effect: the script loads, starts, stops, commands and shuts
// effects by name, and the frame passes call them in layer order. Effects are static objects
// that enrol in a registry when they are constructed and stay there for the whole run.

#include <cstdint>

#include "fx/effect_registry.h"

// One line of an effect's editor help: the syntax of a command or load text and what it does.
struct HelpEntry {
    const char* syntax;
    const char* description;
};

class Effect {
public:
    // Layers 0 to kLayerCount - 1 are drawn; an effect on any other layer never is.
    static constexpr int32_t kLayerCount = 16;

    // Keeps the name pointer (not copied) and enrols as the registry's new head.
    explicit Effect(const char* name, EffectRegistry& registry = EffectRegistry::Program());
    virtual ~Effect();

    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // 0 on success, nonzero on failure. The text is the rest of the FXLOAD line, upper-cased.
    virtual int Load(const char* text) = 0;
    // Releases what Load acquired; harmless on an effect that was never loaded.
    virtual int Shut() = 0;
    // Shut, then Load with the text.
    virtual int Reload(const char* text);
    virtual int Start(float time) = 0;
    virtual int Stop() = 0;
    virtual int Reset() = 0;
    virtual int SetSuspended(int32_t value);
    virtual int BeginFrame(float time);
    virtual int BeginPass(float time);
    // 1 keeps the effect running; 0 means it has finished and leaves the active list.
    virtual int Render(float time);
    virtual int EndPass(float time);
    virtual int EndFrame(float time);
    virtual int BeginLayer(int32_t layer, float time);
    virtual int EndLayer(int32_t layer, float time);
    // The base knows "LAYER n"; every other word is left to the effect classes. Returns 0.
    virtual int Command(float time, const char* text);
    // Editor help dialogs: 0 when the edit was confirmed (buffer updated), -1 otherwise.
    virtual int EditCommand(char* buffer, int32_t size);
    virtual int EditLoad(char* buffer, int32_t size);
    // The help table and its number of entries.
    virtual int32_t GetLoadHelp(const HelpEntry** table);
    virtual int32_t GetCommandHelp(const HelpEntry** table);

    Effect* next = nullptr;  // registry link
    const char* name;        // static literal, not owned
    int32_t layer = 0;
    int32_t suspended = 0;   // nonzero: skipped by the frame passes that test it
};
