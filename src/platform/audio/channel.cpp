/*
 * Keeps the syncs of one channel, each a procedure waiting for one type of event, and calls those
 * that match when an event is reported. AddSync returns the handle that RemoveSync takes, and
 * FireSyncs hands each procedure the self value from the latest AddSync.
 */
#include "platform/audio/channel.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<uint32_t> g_nextSync{1};

// A MUSICPOS parameter half of 0xFFFF matches any value.
bool HalfMatches(uint32_t wanted, uint32_t actual) {
    return wanted == kPackedHalfMask || wanted == actual;
}
}  // namespace

HSYNC Channel::AddSync(uint32_t type, uint32_t param, SYNCPROC proc, uint32_t user,
                       uint32_t self) {
    HSYNC handle = g_nextSync.fetch_add(1);
    // After 0xFFFFFFFF the counter wraps to 0, which is skipped so that no sync gets handle 0.
    if (handle == 0) handle = g_nextSync.fetch_add(1);
    self_ = self;
    syncs_.push_back(Sync{handle, type, param, proc, user});
    return handle;
}

bool Channel::RemoveSync(HSYNC handle) {
    const auto it = std::find_if(syncs_.begin(), syncs_.end(),
                                 [handle](const Sync& s) { return s.handle == handle; });
    if (it == syncs_.end()) return false;
    syncs_.erase(it);
    return true;
}

bool Channel::HasSyncs(uint32_t type) const {
    return std::any_of(syncs_.begin(), syncs_.end(),
                       [type](const Sync& s) { return s.type == type; });
}

void Channel::FireSyncs(uint32_t type, uint32_t data) {
    // Index loop: a sync procedure may add or remove syncs of this channel.
    for (size_t i = 0; i < syncs_.size(); ++i) {
        // A copy, since a procedure that adds a sync can make the vector reallocate under a
        // reference.
        const Sync s = syncs_[i];
        if (s.type != type) continue;
        // A param of 0xFFFF0002 fires at every row of order 2.
        if (type == BASS_SYNC_MUSICPOS &&
            (!HalfMatches(s.param & kPackedHalfMask, data & kPackedHalfMask) ||
             !HalfMatches(s.param >> kPackedRowShift, data >> kPackedRowShift))) {
            continue;
        }
        s.proc(s.handle, self_, data, s.user);
    }
}
