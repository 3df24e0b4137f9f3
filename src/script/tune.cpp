/*
 * Keeps the script's tunes in a singly linked list that owns them, in order of creation, and reads
 * music files whole into memory. Create appends an empty tune, Load fills it, and DeleteAll
 * destroys the tunes, each freeing its own data and name.
 */
#include "script/tune.h"

#include <cstring>
#include <new>

#include "files/file_system.h"
#include "platform/base/error_box.h"

namespace {

Tune* g_first = nullptr;
Tune* g_last = nullptr;

// The size of a stream, or -1; the stream is left at its start.
int32_t StreamSize(Stream* stream) {
    if (FileSystem::Seek(stream, 0, kSeekEnd) != 0) return -1;
    const int32_t size = FileSystem::Tell(stream);
    if (size < 0) return -1;
    if (FileSystem::Seek(stream, 0, kSeekStart) != 0) return -1;
    return size;
}

}  // namespace

Tune::~Tune() {
    Free();
    delete[] name;
}

// The old data is dropped before the file is opened, so a failed load leaves the tune without
// data. The block is handed to the tune only after a complete read; until then each error path
// frees it and closes the stream.
int Tune::Load(const char* path) {
    Free();
    Stream* stream = FileSystem::Open(path, "rb");
    if (!stream) {
        ErrorBox("Error file not found %s", path);
        return -1;
    }
    const int32_t length = StreamSize(stream);
    if (length < 0) {
        FileSystem::Close(stream);
        return -1;
    }
    uint8_t* block = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
    if (!block) {
        FileSystem::Close(stream);
        return -1;
    }
    if (FileSystem::Read(block, static_cast<size_t>(length), 1, stream) != 1) {
        ErrorBox("Error reading %s", path);
        FileSystem::Close(stream);
        delete[] block;
        return -1;
    }
    FileSystem::Close(stream);
    data = block;
    size = static_cast<uint32_t>(length);
    return 0;
}

void Tune::Free() {
    delete[] data;
    data = nullptr;
    file.clear();
}

namespace TuneList {

Tune* Find(const char* name) {
    if (!name) return nullptr;
    for (Tune* t = g_first; t; t = t->next) {
        if (strcmp(t->name, name) == 0) return t;
    }
    return nullptr;
}

// Does not look for an existing tune of that name; Find would return the older one. The name is
// copied, so the caller's text may go away.
Tune* Create(const char* name) {
    const size_t length = strlen(name);
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy) return nullptr;
    memcpy(copy, name, length + 1);
    Tune* tune = new (std::nothrow) Tune;
    if (!tune) {
        delete[] copy;
        return nullptr;
    }
    tune->name = copy;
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
    // Both ends are cleared, or the next Create would append to a deleted tune.
    g_first = nullptr;
    g_last = nullptr;
}

}  // namespace TuneList
