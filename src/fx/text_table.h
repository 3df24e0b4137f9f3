#pragma once
// The texts of the demo, read once at start-up from the texts file. The script refers to a text
// by its ID; a text is a list of items: runs of characters, line breaks and colour changes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TextItemKind : int32_t {
    kTextCharacters = 0,
    kTextLineBreak = 1,
    kTextColor = 2,
};

struct TextItem {
    int32_t kind = kTextCharacters;
    uint32_t color = 0;        // 0x00RRGGBB, for kTextColor
    std::string characters;    // for kTextCharacters
};

// Most characters a text keeps: a full 640x480 screen of 8x8-pixel characters (80 columns,
// 60 lines). A longer text could not be read on screen anyway, and every character costs a
// glyph draw per frame; the texts file reader cuts a longer text there and says so.
constexpr int32_t kMaxTextCharacters = 80 * 60;

struct TextRecord {
    std::string id;            // letter case as in the file
    std::vector<std::unique_ptr<TextItem>> items;
    int32_t characterCount = 0;  // sum of the lengths of the character runs, at most kMaxTextCharacters
};

namespace TextTable {

// True when the texts file that Load would read is there (on disk or in a package).
bool FileExists(const char* path);
// Reads the texts file: path without its extension plus the start-up's texts extension. The
// table is replaced. A text longer than kMaxTextCharacters keeps its first characters, with one
// message; what follows the cut is dropped. 0, or -1 when the file cannot be read or parsed (the table is then empty).
int Load(const char* path);
// The same from the texts file's contents already in memory.
int Parse(const char* text);
// Reads the texts file again while the demo runs: the new records replace the table only
// when the whole file reads; otherwise the old ones stay. 0 / -1.
int Reload(const char* path);
// Frees every record and empties the table.
void Release();
// Bumped whenever the records are freed or replaced (Load, Parse, Reload, Release): a text
// effect that keeps a record's address looks it up again when this has changed.
uint32_t Generation();
// The first record, in file order, whose id equals id exactly; null when none does.
const TextRecord* Find(const char* id);
// Number of records held.
int32_t Count();

}  // namespace TextTable
