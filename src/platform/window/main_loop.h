#pragma once
// The player's main loop, run the host's way. On a desktop, step runs until it returns 0 and
// then end runs, all before RunMainLoop returns. In a browser page the page's event loop owns
// the thread: RunMainLoop returns at once, step runs once per display frame from then on, and
// end runs after the step that returned 0 (then the page is told, through its onDemoEnd).

namespace MainLoop {

using Step = int (*)();
using End = void (*)();

void Run(Step step, End end);

}  // namespace MainLoop
