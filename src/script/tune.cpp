/*
 * Keeps the tunes in one program-wide linked list, appended at the tail so that walking it gives
 * creation order. The list owns them: pointers from Find, Create or First end with DeleteAll.
 */
#include "script/tune.h"

#include <cstring>

#include "files/whole_file.h"
#include "platform/base/try_allocate.h"
#include "music/music_file.h"

namespace {

Tune* g_first = nullptr;
Tune* g_last = nullptr;

}  // namespace

int Tune::Load(const char* path) {
    // The old data goes first, so a failed read leaves the tune without any.
    Free();
    WholeFile file;
    if (ReadMusicFile(path, &file) != 0) return -1;
    size = static_cast<uint32_t>(file.size);
    data = std::move(file.bytes);
    return 0;
}

void Tune::Free() {
    data.reset();
    file.clear();
}

namespace TuneList {

Tune* Find(const char* name) {
    if (!name) return nullptr;
    for (Tune* t = g_first; t; t = t->next) {
        if (strcmp(t->name.get(), name) == 0) return t;
    }
    return nullptr;
}

Tune* Create(const char* name) {
    const size_t length = strlen(name);
    std::unique_ptr<char[]> copy = TryAllocate<char>(length + 1);
    // Both allocations are checked before linking, so a failure leaves the list unchanged. Names
    // are not checked for duplicates; Find returns the earliest.
    if (!copy) return nullptr;
    memcpy(copy.get(), name, length + 1);
    Tune* tune = TryMake<Tune>().release();  // the list owns it
    if (!tune) return nullptr;
    tune->name = std::move(copy);
    if (g_last) g_last->next = tune; else g_first = tune;
    g_last = tune;
    return tune;
}

Tune* First() { return g_first; }

void DeleteAll() {
    Tune* tune = g_first;
    while (tune) {
        Tune* const following = tune->next;
        delete tune;
        tune = following;
    }
    g_first = nullptr;
    g_last = nullptr;
}

}  // namespace TuneList
