/*
 * Decides whether a changed file belongs to a loaded picture by reducing both paths to a
 * comparable stem. Each is normalized and loses its extension, and the changed one also loses a
 * pair suffix. A null or unusable path gives false.
 */
#include "render/picture_change.h"

#include <string>

#include "files/path.h"

namespace {

constexpr const char* kPairSuffixes[] = {"@rgb", "@alpha"};

std::string Normalized(const char* path) {
    char normal[kMaxPath];
    if (NormalizePath(normal, path) != 0) return "";
    return normal;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool ChangeAffectsPicture(const char* loadName, const char* changedPath) {
    if (!loadName || !changedPath) return false;
    std::string loaded = Normalized(loadName);
    std::string changed = Normalized(changedPath);
    if (loaded.empty() || changed.empty()) return false;
    // Compare without extensions: a name given with one may still read a pair beside it.
    char stem[kMaxPath];
    if (PathStripExtension(stem, changed.c_str()) != 0) return false;
    changed = stem;
    const size_t slash = loaded.rfind('/');
    const size_t dot = loaded.rfind('.');
    // A dot counts only after the last slash, so "a.b/wall" keeps its directory intact while
    // "a/wall.tga" becomes "a/wall".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) loaded.resize(dot);
    for (const char* suffix : kPairSuffixes) {
        if (EndsWith(changed, suffix)) changed.resize(changed.size() - std::string(suffix).size());
    }
    return changed == loaded;
}
