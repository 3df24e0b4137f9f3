#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "markup/markup.h"
#include "markup/markup_lexer.h"
#include "platform/base/number_text.h"

namespace {

size_t g_nodeLimit = MarkupDocument::kMaxNodes;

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

// Tag names in a reason are cut here: a name can be as long as the text.
constexpr int kReasonNameLength = 40;

// The line (from 1) of the byte at `at` in text.
size_t LineOf(const char* text, const char* at) {
    size_t line = 1;
    for (const char* p = text; p < at && *p; ++p) line += *p == '\n';
    return line;
}

int ShownLength(size_t length) {
    return length < static_cast<size_t>(kReasonNameLength) ? static_cast<int>(length) : kReasonNameLength;
}

// Why a text was rejected, naming the tags and lines involved.
void DescribeRejection(const char* text, const MarkupToken* closing, const OpenTag* top, const char* lexerStop,
                       char* reason, size_t size) {
    if (closing && !top) {
        snprintf(reason, size, "closing tag </%.*s> on line %zu with no tag open", ShownLength(closing->length),
                 closing->text, LineOf(text, closing->text));
    } else if (closing) {
        snprintf(reason, size, "closing tag </%.*s> on line %zu does not close <%.*s> of line %zu",
                 ShownLength(closing->length), closing->text, LineOf(text, closing->text), ShownLength(top->length),
                 top->name, LineOf(text, top->name));
    } else if (lexerStop) {
        snprintf(reason, size, "unreadable text on line %zu inside <%.*s> of line %zu", LineOf(text, lexerStop),
                 ShownLength(top->length), top->name, LineOf(text, top->name));
    } else {
        snprintf(reason, size, "<%.*s> of line %zu is not closed at the end of the text", ShownLength(top->length),
                 top->name, LineOf(text, top->name));
    }
}

// Builds the tree; false when the text is rejected, with the reason in `reason`. Allocation
// failures surface as bad_alloc. Without a filter every tag is kept.
bool BuildTree(const char* text, MarkupNode& root, MarkupTagFilter filter, char* reason, size_t reasonSize) {
    std::vector<OpenTag> open;
    open.push_back(OpenTag{&root, nullptr, 0});
    MarkupLexer lexer(text);
    bool lexerError = false;
    size_t built = 0;
    for (;;) {
        const MarkupToken token = lexer.Next();
        lexerError = token.kind == MarkupTokenKind::Error;
        if (token.kind == MarkupTokenKind::End || lexerError) break;
        if (token.kind == MarkupTokenKind::CloseTag) {
            if (open.size() == 1) {  // nothing open to close
                DescribeRejection(text, &token, nullptr, nullptr, reason, reasonSize);
                return false;
            }
            if (!ClosesTopTag(token, open.back())) {
                DescribeRejection(text, &token, &open.back(), nullptr, reason, reasonSize);
                return false;
            }
            open.pop_back();
            continue;
        }
        MarkupNode* parent = open.back().node;
        const bool keep = parent && (token.kind != MarkupTokenKind::OpenTag || !filter ||
                                     filter(token.text, token.length, open.size() - 1));
        MarkupNode* added = nullptr;
        if (keep && ++built > g_nodeLimit) {
            snprintf(reason, reasonSize, "more than %zu tags, strings and numbers (at line %zu): a file may hold no more",
                     g_nodeLimit, LineOf(text, token.text));
            return false;
        }
        if (keep) {
            std::unique_ptr<MarkupNode> node = MakeValueNode(token);
            added = node.get();
            parent->children.push_back(std::move(node));
        }
        if (token.kind == MarkupTokenKind::OpenTag) open.push_back(OpenTag{added, token.text, token.length});
    }
    // A lexer error inside a tag leaves it open and so rejects the text; at the top level it
    // only ends the document.
    if (open.size() == 1) return true;
    DescribeRejection(text, nullptr, &open.back(), lexerError ? lexer.Cursor() : nullptr, reason, reasonSize);
    return false;
}

}  // namespace

int MarkupDocument::Parse(const char* text) { return Parse(text, nullptr); }

int MarkupDocument::Parse(const char* text, MarkupTagFilter filter) {
    try {
        return ParseOrThrow(text, filter);
    } catch (const std::bad_alloc&) {
        Fail(MarkupFailure::Rejected, "out of memory");
        return -1;
    }
}

void MarkupDocument::SetNodeLimit(size_t limit) { g_nodeLimit = limit; }

void MarkupDocument::Fail(MarkupFailure failure, const char* reason) {
    failure_ = failure;
    snprintf(reason_, sizeof reason_, "%s", reason);
}

int MarkupDocument::ParseOrThrow(const char* text, MarkupTagFilter filter) {
    Clear();
    failure_ = MarkupFailure::None;
    reason_[0] = '\0';
    auto root = std::make_unique<MarkupNode>();
    if (!BuildTree(text, *root, filter, reason_, sizeof reason_)) {
        failure_ = MarkupFailure::Rejected;
        return -1;
    }
    root_ = std::move(root);
    return 0;
}
