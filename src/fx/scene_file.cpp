#include "fx/scene_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "files/file_system.h"
#include "files/memory_stream.h"
#include "files/path.h"
#include "fx/command_words.h"
#include "platform/base/error_box.h"
#include "platform/base/message_origin.h"
#include "platform/base/trace.h"
#include "scene/scene_cache.h"

namespace {

constexpr char kSceneDirectory[] = "data/scenes/";
constexpr char kCacheDirectory[] = "data/scenesbin/";
constexpr char kCacheExtension[] = ".3PX";

struct ScenePaths {
    char text[kMaxPath];
    char cache[kMaxPath];
};

bool Print(char (&destination)[kMaxPath], const char* first, const char* second, const char* third) {
    const int length = snprintf(destination, sizeof destination, "%s%s%s", first, second, third);
    return length >= 0 && static_cast<size_t>(length) < sizeof destination;
}

// The text path and, beside the other caches, the cache path named after the text's base name.
bool MakePaths(const char* word, ScenePaths* paths) {
    char base[kMaxPath];
    return Print(paths->text, kSceneDirectory, word, "") && PathBaseName(base, paths->text) == 0 &&
           Print(paths->cache, kCacheDirectory, base, kCacheExtension);
}

// MakePaths, saying why a name that does not fit a path fails.
bool MakePathsOrSay(const char* word, ScenePaths* paths) {
    if (MakePaths(word, paths)) return true;
    ErrorBox("Error loading %s%s (the name is too long: a path holds at most %zu characters)", kSceneDirectory, word,
             kMaxPath - 1);
    return false;
}

bool Exists(const char* path) {
    Stream* stream = FileSystem::Open(path, "rb");
    if (!stream) return false;
    FileSystem::Close(stream);
    return true;
}

// Writes the cache file, making its folder when a fresh demo has none. False, leaving no
// file behind, when the disk does not take all of it.
bool SaveCache(const char* path, const std::vector<uint8_t>& bytes) {
    if (FileSystem::MakeDirectory(kCacheDirectory) != 0) return false;
    Stream* out = FileSystem::Open(path, "wb");
    if (!out) return false;
    const bool written = bytes.empty() || FileSystem::Write(bytes.data(), bytes.size(), 1, out) == 1;
    const bool flushed = out->Flush() == 0;
    FileSystem::Close(out);
    if (written && flushed) return true;
    FileSystem::Remove(path);
    return false;
}

}  // namespace

int LoadSceneFile(const char* text, Scene* scene, bool* loaded, SceneTextOptions options) {
    CommandWords words(text);
    char word[CommandWords::kWordSize];
    if (!words.Next(word)) return -1;
    ScenePaths paths;
    if (!MakePathsOrSay(word, &paths)) return -1;
    *loaded = false;
    const bool hasText = Exists(paths.text);
    // What goes wrong from here is the scene's: its text, or its cache when only that is there.
    const MessageOriginScope textOrigin(hasText ? paths.text : nullptr);

    if (Stream* cache = FileSystem::Open(paths.cache, "rb")) {
        const MessageOriginScope cacheOrigin(hasText ? paths.text : paths.cache);
        // Materials made from the text's MATERIAL tags live only in the run that made them; made
        // again here, the names the cache holds find the same shaders as in that run.
        if (!hasText) {
            Trace("Scene text %s not found: the materials of %s are found by shader name\n", paths.text, paths.cache);
        } else if (SceneBuild::LoadMaterials(paths.text) != 0) {
            Trace("Materials of %s could not be read: the materials of %s are found by shader name\n", paths.text,
                  paths.cache);
        }
        const int read = SceneCache::Read(scene, cache);
        FileSystem::Close(cache);
        if (read == 0) {
            *loaded = true;
            scene->RegisterVoxelElements();
            return 0;
        }
        // An unreadable cache goes; the text, when there is one, makes it again right away.
        FileSystem::Remove(paths.cache);
        Trace("Removed unreadable scene cache %s (%s)\n", paths.cache, SceneCache::LastFailure());
        if (!hasText) {
            ErrorBox("Scene cache %s cannot be read (%s) and there is no %s to make it from", paths.cache,
                     SceneCache::LastFailure(), paths.text);
            return -1;
        }
    }

    MemoryStream built;
    built.Open(paths.cache, "wb");
    if (SceneBuild::LoadText(paths.text, &built, options) != 0) return -1;
    if (!SaveCache(paths.cache, built.Bytes())) {
        Trace("Scene cache %s could not be written: %s is read from memory\n", paths.cache, paths.text);
    }
    built.Open(paths.cache, "rb");
    if (SceneCache::Read(scene, &built) != 0) {
        FileSystem::Remove(paths.cache);
        return -1;
    }
    *loaded = true;
    scene->RegisterVoxelElements();
    return 0;
}

void RemoveSceneCache(const char* text) {
    CommandWords words(text);
    char word[CommandWords::kWordSize];
    ScenePaths paths;
    if (words.Next(word) && MakePaths(word, &paths)) FileSystem::Remove(paths.cache);
}

int RebuildSceneFile(const char* word, Scene* scene, SceneTextOptions options) {
    ScenePaths paths;
    if (!word || !MakePathsOrSay(word, &paths)) return -1;
    // Written to memory first: a text that no longer reads leaves the old cache as it was.
    MemoryStream built;
    built.Open(paths.cache, "wb");
    if (SceneBuild::LoadText(paths.text, &built, options) != 0) return -1;
    built.Open(paths.cache, "rb");
    if (SceneCache::Read(scene, &built) != 0) return -1;
    if (!SaveCache(paths.cache, built.Bytes())) {
        Trace("Scene cache %s could not be written: %s is read from memory\n", paths.cache, paths.text);
    }
    return 0;
}

bool SceneFileIs(const char* word, const char* textPath) {
    ScenePaths paths;
    if (!word || !textPath || !MakePaths(word, &paths)) return false;
    char mine[kMaxPath];
    char changed[kMaxPath];
    return NormalizePath(mine, paths.text) == 0 && NormalizePath(changed, textPath) == 0 && strcmp(mine, changed) == 0;
}
