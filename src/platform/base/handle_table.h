#pragma once
// The indexed table in which every manager keeps its objects. An index stays valid for the
// life of its entry, freed entries are reused first, and the used entries form a list in
// insertion order (or newest first, for tables that link at the front).

#include <cstdint>
#include <utility>
#include <vector>

enum class HandleLink : uint8_t { Back, Front };

template <typename T>
class HandleTable {
public:
    static constexpr int32_t kNone = -1;

    explicit HandleTable(int32_t capacity = 1, HandleLink link = HandleLink::Back) : link_(link) {
        Grow(capacity > 0 ? capacity : 1);
    }

    // Takes the first free entry (growing by the current capacity when none is free) and
    // links it into the used list. Returns its index.
    int32_t Add(T value) {
        if (firstFree_ == kNone) Grow(Capacity());
        const int32_t index = firstFree_;
        Entry& e = entries_[index];
        firstFree_ = e.next;
        e.value = std::move(value);
        e.inUse = true;
        if (link_ == HandleLink::Back) {
            e.prev = last_;
            e.next = kNone;
            if (last_ != kNone) entries_[last_].next = index; else first_ = index;
            last_ = index;
        } else {
            e.prev = kNone;
            e.next = first_;
            if (first_ != kNone) entries_[first_].prev = index; else last_ = index;
            first_ = index;
        }
        ++count_;
        return index;
    }

    // Unlinks the entry, drops its payload and puts it at the front of the free list.
    // Returns false for -1, an index out of range or a free entry.
    bool Remove(int32_t index) {
        if (!IsUsed(index)) return false;
        Entry& e = entries_[index];
        if (e.prev != kNone) entries_[e.prev].next = e.next; else first_ = e.next;
        if (e.next != kNone) entries_[e.next].prev = e.prev; else last_ = e.prev;
        e.value = T{};
        e.inUse = false;
        e.prev = kNone;
        e.next = firstFree_;
        firstFree_ = index;
        --count_;
        return true;
    }

    // Removes every used entry, first to last.
    void Clear() {
        while (first_ != kNone) Remove(first_);
    }

    bool IsUsed(int32_t index) const {
        return index >= 0 && index < Capacity() && entries_[index].inUse;
    }

    // The payload of a used entry, or null for a free entry or -1.
    T* Get(int32_t index) { return IsUsed(index) ? &entries_[index].value : nullptr; }
    const T* Get(int32_t index) const { return IsUsed(index) ? &entries_[index].value : nullptr; }

    // Walk of the used list: First(), then Next(i) until kNone.
    int32_t First() const { return first_; }
    int32_t Last() const { return last_; }
    int32_t Next(int32_t index) const { return IsUsed(index) ? entries_[index].next : kNone; }
    int32_t Prev(int32_t index) const { return IsUsed(index) ? entries_[index].prev : kNone; }

    int32_t Capacity() const { return static_cast<int32_t>(entries_.size()); }
    int32_t Count() const { return count_; }
    int32_t FirstFree() const { return firstFree_; }

private:
    struct Entry {
        T value{};
        bool inUse = false;
        int32_t next = kNone;
        int32_t prev = kNone;
    };

    // Only called when no entry is free: the new entries become the free list, in index order.
    void Grow(int32_t extra) {
        const int32_t oldCapacity = Capacity();
        entries_.resize(static_cast<size_t>(oldCapacity) + static_cast<size_t>(extra));
        for (int32_t i = oldCapacity; i < Capacity(); ++i) {
            entries_[i].next = (i + 1 < Capacity()) ? i + 1 : kNone;
        }
        firstFree_ = oldCapacity;
    }

    std::vector<Entry> entries_;
    HandleLink link_;
    int32_t count_ = 0;
    int32_t first_ = kNone;
    int32_t last_ = kNone;
    int32_t firstFree_ = kNone;
};
