#pragma once
// Numbers keys of a fixed number of 32-bit words in the order they are first seen, comparing
// them bit for bit: the welding of face corners into vertices and the grouping of corners that
// share a position. Open addressing over flat arrays, since a large scene has millions of keys.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

template <size_t Words>
class WeldTable {
public:
    // Empties the table and makes room for up to maxKeys distinct keys.
    void Reset(size_t maxKeys) {
        size_t slots = 16;
        while (slots < maxKeys * 2) slots *= 2;
        slots_.assign(slots, 0);
        // The keys grow as they come: most corners weld, so room for every one would be waste.
        keys_.clear();
        mask_ = slots - 1;
    }

    // The key's number: the one it got when first seen, else the next one (count before the call).
    uint32_t Insert(const uint32_t* key) {
        size_t slot = Hash(key) & mask_;
        for (;;) {
            const uint32_t entry = slots_[slot];
            if (entry == 0) {
                const uint32_t number = Count();
                keys_.insert(keys_.end(), key, key + Words);
                slots_[slot] = number + 1;
                return number;
            }
            if (memcmp(&keys_[(entry - 1) * Words], key, Words * sizeof(uint32_t)) == 0) return entry - 1;
            slot = (slot + 1) & mask_;
        }
    }

    uint32_t Count() const { return static_cast<uint32_t>(keys_.size() / Words); }
    // The words of key number n.
    const uint32_t* Key(uint32_t n) const { return &keys_[static_cast<size_t>(n) * Words]; }

private:
    static size_t Hash(const uint32_t* key) {
        uint64_t hash = 0xCBF29CE484222325ull;
        for (size_t i = 0; i < Words; ++i) hash = (hash ^ key[i]) * 0x100000001B3ull;
        // The products only carry bits upwards; the final mix brings them back to the low bits
        // that pick the slot (floats such as 1.0 and 2.0 differ only in their high bits).
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 33;
        return static_cast<size_t>(hash);
    }

    // Key number + 1 per slot, 0 for an empty slot; the table stays at most half full.
    std::vector<uint32_t> slots_;
    std::vector<uint32_t> keys_;
    size_t mask_ = 0;
};
