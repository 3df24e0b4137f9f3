#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "markup/markup.h"
#include "markup/markup_lexer.h"
#include "platform/base/number_text.h"

namespace {

char* CopyText(const MarkupToken& token) {
    char* text = static_cast<char*>(malloc(token.length + 1));
    if (!text) throw std::bad_alloc();
    memcpy(text, token.text, token.length);
    text[token.length] = '\0';
    return text;
}

std::unique_ptr<MarkupNode> MakeValueNode(const MarkupToken& token) {
    auto node = std::make_unique<MarkupNode>();
    switch (token.kind) {
        case MarkupTokenKind::OpenTag:
            node->kind = MarkupKind::Tag;
            node->text = CopyText(token);
            break;
        case MarkupTokenKind::String:
            node->kind = MarkupKind::String;
            node->text = CopyText(token);
            break;
        case MarkupTokenKind::Int:
            node->kind = MarkupKind::Int;
            node->intValue = TextToInt(std::string(token.text, token.length).c_str());
            break;
        default:
            node->kind = MarkupKind::Float;
            node->floatValue = TextToFloat(std::string(token.text, token.length).c_str());
            break;
    }
    return node;
}

// A tag on the stack of open tags; node is null for a tag that the filter left out.
struct OpenTag {
    MarkupNode* node;
    const char* name;
    size_t length;
};

bool ClosesTopTag(const MarkupToken& token, const OpenTag& top) {
    if (token.length == 0) return true;  // "</>" closes whatever is open
    return top.length == token.length && memcmp(top.name, token.text, token.length) == 0;
}

// Builds the tree; false when the text is rejected. Allocation failures surface as bad_alloc.
// Without a filter every tag is kept.
bool BuildTree(const char* text, MarkupNode& root, MarkupTagFilter filter) {
    std::vector<OpenTag> open;
    open.push_back(OpenTag{&root, nullptr, 0});
    MarkupLexer lexer(text);
    for (;;) {
        const MarkupToken token = lexer.Next();
        if (token.kind == MarkupTokenKind::End || token.kind == MarkupTokenKind::Error) break;
        if (token.kind == MarkupTokenKind::CloseTag) {
            if (open.size() == 1) return false;  // nothing open to close
            if (!ClosesTopTag(token, open.back())) return false;
            open.pop_back();
            continue;
        }
        MarkupNode* parent = open.back().node;
        const bool keep = parent && (token.kind != MarkupTokenKind::OpenTag || !filter ||
                                     filter(token.text, token.length, open.size() - 1));
        MarkupNode* added = nullptr;
        if (keep) {
            std::unique_ptr<MarkupNode> node = MakeValueNode(token);
            added = node.get();
            parent->children.push_back(std::move(node));
        }
        if (token.kind == MarkupTokenKind::OpenTag) open.push_back(OpenTag{added, token.text, token.length});
    }
    // A lexer error inside a tag leaves it open and so rejects the text; at the top level it
    // only ends the document.
    return open.size() == 1;
}

}  // namespace

int MarkupDocument::Parse(const char* text) { return Parse(text, nullptr); }

int MarkupDocument::Parse(const char* text, MarkupTagFilter filter) {
    try {
        return ParseOrThrow(text, filter);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int MarkupDocument::ParseOrThrow(const char* text, MarkupTagFilter filter) {
    Clear();
    auto root = std::make_unique<MarkupNode>();
    if (!BuildTree(text, *root, filter)) return -1;
    root_ = std::move(root);
    return 0;
}
