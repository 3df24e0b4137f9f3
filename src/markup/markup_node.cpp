#include <cstdlib>
#include <cstring>

#include "markup/markup.h"

MarkupNode::~MarkupNode() {
    if (HoldsText()) free(text);
    FreeChildren(this);
}

// Frees the subtree under top without recursion and without allocating (it also runs when
// memory has run out): the walk goes down through the last child of each node, keeping the way
// back up in the value cell of the nodes it stands in, and frees each node once it has no
// children left. A node so emptied has no text and no children, so its own destructor is trivial.
void MarkupNode::FreeChildren(MarkupNode* top) {
    MarkupNode* node = top;
    while (node) {
        if (node->children.empty()) {
            if (node == top) return;
            MarkupNode* const parent = node->up;
            parent->children.pop_back();  // node itself
            node = parent;
            continue;
        }
        MarkupNode* const child = node->children.back().get();
        if (child->children.empty()) {
            node->children.pop_back();
            continue;
        }
        if (child->HoldsText()) free(child->text);
        child->kind = MarkupKind::Root;
        child->up = node;
        node = child;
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
