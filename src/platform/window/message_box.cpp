#include "platform/window/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/window/main_window.h"

int WindowMessageSink(const char* caption, const char* text) {
    SDL_Window* owner = static_cast<SDL_Window*>(MainWindow::Handle());
    // The cursor is hidden during the demo; the box needs it.
    const int cursorWas = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    const int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, owner);
    SDL_ShowCursor(cursorWas);
    // Whoever runs the program from a terminal sees the message there too.
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    return shown == 0 ? 1 : 0;
}
