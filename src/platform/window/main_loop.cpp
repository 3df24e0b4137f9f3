/*
 * Repeats step until it returns 0, then runs end once: in a blocking loop on the desktop, from a
 * per-frame callback in a page.
 */
#include "platform/window/main_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace MainLoop {

#ifdef __EMSCRIPTEN__

namespace {
// Kept here because the browser's callback takes no arguments.
Step g_step = nullptr;
End g_end = nullptr;

void Tick() {
    if (g_step() != 0) return;
    // Cancelled first, so that no further frame calls step after end.
    emscripten_cancel_main_loop();
    g_end();
    EM_ASM({
        if (Module["onDemoEnd"]) Module["onDemoEnd"]();
    });
}
}  // namespace

void Run(Step step, End end) {
    g_step = step;
    g_end = end;
    // 0 frames a second: the browser's own display rate (requestAnimationFrame).
    emscripten_set_main_loop(Tick, 0, 0);
}

#else

void Run(Step step, End end) {
    while (step() != 0) {
    }
    end();
}

#endif

}  // namespace MainLoop
