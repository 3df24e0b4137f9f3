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

bool ClosesTopTag(const MarkupToken& token, const MarkupNode& top) {
    if (token.length == 0) return true;  // "</>" closes whatever is open
    return strlen(top.text) == token.length && memcmp(top.text, token.text, token.length) == 0;
}

// Builds the tree; false when the text is rejected. Allocation failures surface as bad_alloc.
bool BuildTree(const char* text, MarkupNode& root) {
    std::vector<MarkupNode*> open;
    open.push_back(&root);
    MarkupLexer lexer(text);
    for (;;) {
        const MarkupToken token = lexer.Next();
        if (token.kind == MarkupTokenKind::End || token.kind == MarkupTokenKind::Error) break;
        if (token.kind == MarkupTokenKind::CloseTag) {
            if (open.size() == 1) return false;  // nothing open to close
            if (!ClosesTopTag(token, *open.back())) return false;
            open.pop_back();
            continue;
        }
        std::unique_ptr<MarkupNode> node = MakeValueNode(token);
        MarkupNode* added = node.get();
        open.back()->children.push_back(std::move(node));
        if (token.kind == MarkupTokenKind::OpenTag) open.push_back(added);
    }
    // A lexer error inside a tag leaves it open and so rejects the text; at the top level it
    // only ends the document.
    return open.size() == 1;
}

}  // namespace

int MarkupDocument::Parse(const char* text) {
    Clear();
    try {
        auto root = std::make_unique<MarkupNode>();
        if (!BuildTree(text, *root)) return -1;
        root_ = std::move(root);
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}
