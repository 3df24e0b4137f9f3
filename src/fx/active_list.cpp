/*
 * Keeps a singly linked list with head and tail pointers, so appending needs no walk, while
 * removal and lookup go node by node.
 */
#include "fx/active_list.h"
#include "platform/base/try_allocate.h"


namespace {
// Constant-initialised, so constructors of static objects in other files can already use it.
constinit ActiveList g_programActive;
}

ActiveList& ActiveList::Program() { return g_programActive; }

ActiveList::~ActiveList() { Clear(); }

int ActiveList::Add(Effect* effect) {
    Remove(effect);
    ActiveNode* node = TryMake<ActiveNode>(effect, nullptr).release();  // the list owns it
    if (!node) return -1;
    if (tail_) tail_->next = node; else head_ = node;
    tail_ = node;
    return 0;
}

void ActiveList::Remove(Effect* effect) {
    ActiveNode* previous = nullptr;
    for (ActiveNode* node = head_; node; previous = node, node = node->next) {
        if (node->effect != effect) continue;
        if (previous) previous->next = node->next; else head_ = node->next;
        // With A then B listed, removing B moves tail_ back to A; removing a lone A leaves both
        // pointers null, which Add needs to set head_ again.
        if (tail_ == node) tail_ = previous;
        delete node;
        return;
    }
}

void ActiveList::Clear() {
    ActiveNode* node = head_;
    while (node) {
        // Read before the delete, which takes the link with it.
        ActiveNode* const following = node->next;
        delete node;
        node = following;
    }
    head_ = nullptr;
    tail_ = nullptr;
}

bool ActiveList::Contains(const Effect* effect) const {
    for (const ActiveNode* node = head_; node; node = node->next) {
        if (node->effect == effect) return true;
    }
    return false;
}

int32_t ActiveList::Count() const {
    int32_t count = 0;
    for (const ActiveNode* node = head_; node; node = node->next) ++count;
    return count;
}
