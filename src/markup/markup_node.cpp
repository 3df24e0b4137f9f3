#include <cstdlib>
#include <cstring>

#include "markup/markup.h"

MarkupNode::~MarkupNode() {
    if (HoldsText()) free(text);
    // Deep documents must not recurse once per level: detach the subtree and free it from a list.
    std::vector<std::unique_ptr<MarkupNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<MarkupNode> node = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<MarkupNode>& child : node->children) pending.push_back(std::move(child));
        node->children.clear();
    }
}

bool MarkupNode::IsTag(const char* name) const {
    return kind == MarkupKind::Tag && text && strcmp(text, name) == 0;
}

MarkupNode* MarkupNode::FindChild(const char* name) const {
    for (const std::unique_ptr<MarkupNode>& child : children) {
        if (child->IsTag(name)) return child.get();
    }
    return nullptr;
}
