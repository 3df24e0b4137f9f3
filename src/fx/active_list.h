#pragma once
// The started effects in start order. An effect is in the list at most once; starting it
// again moves it to the end, so it draws last (on top) within its layer. The list owns its
// nodes, never the effects.

#include <cstdint>

class Effect;

struct ActiveNode {
    Effect* effect;
    ActiveNode* next;
};

class ActiveList {
public:
    constexpr ActiveList() = default;
    ~ActiveList();
    ActiveList(const ActiveList&) = delete;
    ActiveList& operator=(const ActiveList&) = delete;

    // The list of the program's running script.
    static ActiveList& Program();

    // Removes the effect when present, then appends it. -1 when no node could be allocated
    // (the effect is then not in the list).
    int Add(Effect* effect);
    // Unlinks and frees the node holding the effect; nothing when it is absent.
    void Remove(Effect* effect);
    void Clear();

    bool Contains(const Effect* effect) const;
    int32_t Count() const;

    // Walk in start order: First(), then node->next.
    const ActiveNode* First() const { return head_; }

private:
    ActiveNode* head_ = nullptr;
    ActiveNode* tail_ = nullptr;
};
