/*
 * Turns free text into names the engine and the markup accept; uniqueness is a separate step that
 * records each result in the caller's set.
 */
#include "scene/import_names.h"

#include <cctype>

#include "platform/base/text_case.h"
#include "scene/import_text.h"

namespace SceneImport {

std::string BaseName(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The range test drops bytes a locale may count as letters, so a two-byte UTF-8 character
        // becomes two underscores.
        out += isalnum(u) && u < 0x80 ? UpperAscii(c) : '_';
    }
    return out.substr(0, kMaxName);
}

std::string Unique(const std::string& base, std::set<std::string>* taken) {
    std::string name = base;
    // The suffix comes after any cut to kMaxName, so the result can be longer than that.
    for (int k = 2; taken->count(name); ++k) name = base + "_" + std::to_string(k);
    taken->insert(name);
    return name;
}

std::string ObjectName(const std::string& name, const std::string& fallback) {
    std::string out = QuotableName(name.substr(0, kMaxName));
    if (out.empty()) out = fallback;
    if (out[0] == '*') out[0] = '_';
    return out;
}

std::string PathStem(const std::string& path) {
    size_t start = path.find_last_of("/\\");
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = path.find_last_of('.');
    // A dot before the last separator belongs to a folder: "v1.2/wood" gives "wood".
    if (end == std::string::npos || end < start) end = path.size();
    return path.substr(start, end - start);
}

}  // namespace SceneImport
