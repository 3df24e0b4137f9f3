#include "fx/text_table.h"

#include <cstring>

#include "files/file_system.h"
#include "files/path.h"
#include "markup/markup.h"
#include "platform/base/error_box.h"
#include "platform/base/handle_table.h"
#include "platform/base/setup_settings.h"
#include "render/truncate.h"

namespace {

constexpr char kDefaultTextExtension[] = ".txt";
constexpr int32_t kMaxTextPath = 256;

using RecordTable = HandleTable<std::unique_ptr<TextRecord>>;

RecordTable records(1);
uint32_t generation = 0;

// A colour component, 0..1, written with or without a '.'; a missing one, or anything that is
// not a number, counts as 0.
float ColorComponent(const MarkupNode& color, size_t index) {
    float value = 0.0f;
    if (index < color.children.size()) NodeFloat(*color.children[index], &value);
    return value;
}

// The length of text, or limit when it is longer; reads no byte past either.
size_t BoundedLength(const char* text, int32_t limit) {
    size_t length = 0;
    while (length < static_cast<size_t>(limit) && text[length] != '\0') ++length;
    return length;
}

// The characters a DATA child writes: a string its own, any tag but COLOR and BR its name;
// null for the rest.
const char* ItemCharacters(const MarkupNode& node) {
    if (node.IsTag("COLOR") || node.IsTag("BR") || !node.HoldsText()) return nullptr;
    return node.text;
}

// One DATA child as an item; a run of characters keeps at most room of them.
std::unique_ptr<TextItem> ReadItem(const MarkupNode& node, int32_t room) {
    auto item = std::make_unique<TextItem>();
    if (node.IsTag("COLOR")) {
        item->kind = kTextColor;
        // Clamped channels: a sum of shifted bytes would otherwise carry into the alpha the text
        // effect adds.
        item->color = UnitToByte(ColorComponent(node, 0)) * 65536u +
                      UnitToByte(ColorComponent(node, 1)) * 256u + UnitToByte(ColorComponent(node, 2));
    } else if (node.IsTag("BR")) {
        item->kind = kTextLineBreak;
    } else if (const char* characters = ItemCharacters(node)) {
        item->characters.assign(characters, BoundedLength(characters, room));
    } else {
        return nullptr;  // a bare number carries no text
    }
    return item;
}

// Characters of a DATA tag before any cut.
size_t DataCharacters(const MarkupNode& data) {
    size_t count = 0;
    for (const auto& child : data.children) {
        if (const char* characters = ItemCharacters(*child)) count += std::strlen(characters);
    }
    return count;
}

// Builds one record from a TEXT tag; null (after the message) when it has no ID.
std::unique_ptr<TextRecord> ReadRecord(const MarkupNode& text) {
    const MarkupNode* id = text.FindChild("ID");
    if (id == nullptr) {
        ErrorBox("El texto tiene que tener <ID>\"nombretexto\"</ID>");
        return nullptr;
    }
    auto record = std::make_unique<TextRecord>();
    if (!id->children.empty() && id->children[0]->kind == MarkupKind::String &&
        id->children[0]->text != nullptr) {
        record->id = id->children[0]->text;
    }
    const MarkupNode* data = text.FindChild("DATA");
    if (data == nullptr) return record;
    const size_t total = DataCharacters(*data);
    const bool cut = total > static_cast<size_t>(kMaxTextCharacters);
    if (cut) {
        ErrorBox("text %s has %zu characters: only the first %d are shown", record->id.c_str(), total,
                 kMaxTextCharacters);
    }
    for (const auto& child : data->children) {
        if (cut && record->characterCount == kMaxTextCharacters) break;
        std::unique_ptr<TextItem> item = ReadItem(*child, kMaxTextCharacters - record->characterCount);
        if (item == nullptr) continue;
        if (item->kind == kTextCharacters) {
            record->characterCount += static_cast<int32_t>(item->characters.size());
        }
        record->items.push_back(std::move(item));
    }
    return record;
}

// The file actually read: the path's stem with the start-up's texts extension.
bool TextsFileName(const char* path, char (&name)[kMaxTextPath]) {
    if (path == nullptr || PathStripExtension(name, path) != 0) return false;
    const char* extension =
        SetupSettings.textExtension != nullptr ? SetupSettings.textExtension : kDefaultTextExtension;
    if (std::strlen(name) + std::strlen(extension) >= sizeof(name)) return false;
    std::strcat(name, extension);
    return true;
}

// Every TEXT tag at the top of the document, in file order, becomes a record of the table.
int Read(const MarkupDocument& document, RecordTable& table = records) {
    if (document.Root() == nullptr) return -1;
    for (const auto& child : document.Root()->children) {
        if (!child->IsTag("TEXT")) continue;
        std::unique_ptr<TextRecord> record = ReadRecord(*child);
        if (record != nullptr) table.Add(std::move(record));
    }
    return 0;
}

}  // namespace

namespace TextTable {

bool FileExists(const char* path) {
    char name[kMaxTextPath];
    if (!TextsFileName(path, name)) return false;
    Stream* stream = FileSystem::Open(name, "rb");
    if (stream == nullptr) return false;
    FileSystem::Close(stream);
    return true;
}

int Load(const char* path) {
    Release();
    char name[kMaxTextPath];
    if (!TextsFileName(path, name)) return -1;
    MarkupDocument document;
    if (document.LoadFile(name) != 0) return -1;
    return Read(document);
}

int Parse(const char* text) {
    Release();
    MarkupDocument document;
    if (text == nullptr || document.Parse(text) != 0) return -1;
    return Read(document);
}

int Reload(const char* path) {
    char name[kMaxTextPath];
    if (!TextsFileName(path, name)) return -1;
    MarkupDocument document;
    RecordTable fresh(1);
    if (document.LoadFile(name) != 0 || Read(document, fresh) != 0) return -1;
    records = std::move(fresh);
    ++generation;
    return 0;
}

void Release() {
    records = RecordTable(1);
    ++generation;
}

uint32_t Generation() { return generation; }

const TextRecord* Find(const char* id) {
    if (id == nullptr) return nullptr;
    for (int32_t i = records.First(); i != HandleTable<std::unique_ptr<TextRecord>>::kNone;
         i = records.Next(i)) {
        const TextRecord* record = records.Get(i)->get();
        if (record->id == id) return record;
    }
    return nullptr;
}

int32_t Count() { return records.Count(); }

}  // namespace TextTable
