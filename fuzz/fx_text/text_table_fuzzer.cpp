// Reads arbitrary bytes as the texts file; a record found again must count its characters right.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fx/text_table.h"
#include "platform/base/error_box.h"

namespace {
int DiscardMessage(const char*, const char*) { return 1; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageSink(DiscardMessage);
    const std::string text(reinterpret_cast<const char*>(data), size);  // stops at the first zero byte
    if (TextTable::Parse(text.c_str()) != 0) {
        if (TextTable::Count() != 0) __builtin_trap();  // a failed read keeps no texts
        return 0;
    }
    if (const TextRecord* record = TextTable::Find("A")) {
        size_t characters = 0;
        for (const auto& item : record->items) {
            if (item->kind == kTextCharacters) characters += item->characters.size();
        }
        if (characters != static_cast<size_t>(record->characterCount)) __builtin_trap();
    }
    TextTable::Release();
    return 0;
}
