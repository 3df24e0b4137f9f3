// Parses arbitrary bytes as a markup document and walks the tree it gives; a filtered parse of
// the same bytes must accept or reject them alike, and its numbers must read as either kind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "markup/markup.h"

namespace {

// Keeps tags with an even name length, at even depths only.
bool KeepSome(const char*, size_t length, size_t depth) { return length % 2 == 0 && depth % 2 == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // stops at the first zero byte
    MarkupDocument doc;
    MarkupDocument filtered;
    const int result = doc.Parse(text.c_str());
    if (filtered.Parse(text.c_str(), KeepSome) != result || (result == 0) != (filtered.Root() != nullptr)) {
        __builtin_trap();
    }
    if (result != 0) {
        if (doc.Root()) __builtin_trap();  // a rejected text keeps no tree
        return 0;
    }
    std::vector<const MarkupNode*> pending = {doc.Root()};
    while (!pending.empty()) {
        const MarkupNode* node = pending.back();
        pending.pop_back();
        if (node->kind == MarkupKind::Tag) {
            const MarkupNode* first = node->FindChild(node->text);
            if (first && !first->IsTag(node->text)) __builtin_trap();
        }
        // Every number reads as either kind, whatever its value (undefined conversions stop the run).
        int32_t asInt = 0;
        float asFloat = 0.0f;
        const bool number = node->kind == MarkupKind::Int || node->kind == MarkupKind::Float;
        if (NodeInt(*node, &asInt) != number || NodeFloat(*node, &asFloat) != number) __builtin_trap();
        for (const auto& child : node->children) pending.push_back(child.get());
    }
    return 0;
}
