#pragma once
// The most one reader takes from one file, loose or packaged, checked against the file's size
// before anything is allocated for it. Each is far above what a real demo holds and far below
// what would put the machine at risk: a small package with a huge member is refused at once.

#include <cstddef>

struct ReadLimit {
    size_t bytes;
    const char* what;  // the kind of file, for the message that refuses one
};

constexpr size_t kMegabyte = size_t{1} << 20;

// Text files parsed whole: a timeline script is a few kilobytes; a scene text of a detailed
// model, or a texts file, a few megabytes.
inline constexpr ReadLimit kScriptReadLimit = {64 * kMegabyte, "script"};
inline constexpr ReadLimit kMarkupReadLimit = {64 * kMegabyte, "markup file"};
// A scene cache is smaller than its text (quantised geometry), and its records expand in memory
// by a few times their size.
inline constexpr ReadLimit kSceneCacheReadLimit = {64 * kMegabyte, "scene cache"};
// Music is held whole while it plays: an hour of 320 kbit/s MP3 is about 140 MB.
inline constexpr ReadLimit kMusicReadLimit = {256 * kMegabyte, "music file"};
