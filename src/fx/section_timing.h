#pragma once
// A profiling hook: a program that wants to know where a frame's time goes registers a timer,
// and the frame passes call it around each effect's drawing and each post-processing pass.
// Without a timer a section costs one load and one untaken branch.

#include <cstdint>

namespace SectionTiming {

enum class Kind : uint8_t {
    kEffect,    // one effect's Render, named by the effect
    kPostPass,  // one pass of the post-processing filter, named by the pass
};

// Called with begin true as a section starts and false as it ends. Names are static texts,
// so the timer may keep the pointers. Sections do not nest.
using Timer = void (*)(Kind kind, const char* name, bool begin);

inline Timer registered = nullptr;

// Registers the timer (null: none). Set it between frames, not while one is drawn.
inline void SetTimer(Timer timer) { registered = timer; }

// Times its own lifetime as one section.
class Scope {
public:
    Scope(Kind kind, const char* name) : kind_(kind), name_(name) {
        if (registered) registered(kind_, name_, true);
    }
    ~Scope() {
        if (registered) registered(kind_, name_, false);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Kind kind_;
    const char* name_;
};

}  // namespace SectionTiming
