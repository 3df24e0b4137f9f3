#include "platform/window/library_versions.h"

#include <SDL.h>

#include <cstdio>

void AppendWindowLibraryVersions(std::vector<std::string>* lines) {
    SDL_version linked;
    SDL_GetVersion(&linked);
    SDL_version built;
    SDL_VERSION(&built);
    char text[96];
    if (linked.major == built.major && linked.minor == built.minor && linked.patch == built.patch) {
        snprintf(text, sizeof(text), "SDL2 %d.%d.%d", linked.major, linked.minor, linked.patch);
    } else {
        // A different library found at run time than the one built against is worth saying.
        snprintf(text, sizeof(text), "SDL2 %d.%d.%d (built with %d.%d.%d)", linked.major, linked.minor, linked.patch,
                 built.major, built.minor, built.patch);
    }
    lines->push_back(text);
}
