/*
 * Holds the table of channels and mixes the playing ones into 16-bit stereo. AddChannel puts a
 * channel in a slot and returns a handle made of slot number and generation, which FindChannel
 * checks before it gives the pointer back. Mix takes the lock, cuts the request into blocks and
 * has MixBlock sum the channels in 32 bits before clamping. The table functions do not lock by
 * themselves; their callers hold Lock() around them.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Frames mixed per pass through the channels; bounds the accumulator.
constexpr uint32_t kMixBlockFrames = 1024;
constexpr uint32_t kSlotMask = 0xFFFF;
constexpr uint32_t kGenerationShift = 16;

struct MixerState {
    std::recursive_mutex mutex;
    bool initialised = false;
    OutputState output = OutputState::Stopped;
    std::vector<std::unique_ptr<Channel>> slots;
    // One count per slot, raised at each use and kept when the slot is emptied, so old handles
    // stop matching after reuse.
    std::vector<uint16_t> generations;
    int32_t acc[kMixBlockFrames * 2];
    std::atomic<uint64_t> framesMixed{0};
};

// Never destroyed: effects that free their streams in static destructors may call in after
// every other static is gone.
MixerState& State() {
    static MixerState& state = *new MixerState;
    return state;
}

int16_t Clamp16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// One block: every playing channel adds itself; a channel that runs out either starts over
// (a looping stream) or stops and calls its end syncs.
void MixBlock(MixerState& s, int16_t* out, uint32_t frames) {
    int32_t* acc = s.acc;
    memset(acc, 0, sizeof(int32_t) * frames * 2);
    // Goes by index because an end sync may add a channel and grow the vector.
    for (size_t i = 0; i < s.slots.size(); ++i) {
        Channel* ch = s.slots[i].get();
        if (!ch || ch->state != ChannelState::Playing) continue;
        uint32_t done = ch->Mix(acc, frames);
        if (done < frames && ch->loop && !ch->IsModule()) {
            ch->Rewind();
            // Fills the block from where the first call stopped. If the stream ended exactly with
            // the previous block, done is 0 and the whole block comes from its start.
            done += ch->Mix(acc + static_cast<size_t>(done) * 2, frames - done);
        }
        if (done < frames) {
            // Set before the syncs run, so that a procedure that starts the channel again is not
            // overruled.
            ch->state = ChannelState::Stopped;
            ch->FireSyncs(BASS_SYNC_END, 0);
        }
    }
    // Two channels at 30000 sum to 60000 and come out as 32767.
    for (uint32_t i = 0; i < frames * 2; ++i) out[i] = Clamp16(acc[i]);
}

}  // namespace

std::recursive_mutex& Mixer::Lock() { return State().mutex; }

bool Mixer::IsInitialised() { return State().initialised; }
void Mixer::SetInitialised(bool initialised) { State().initialised = initialised; }
OutputState Mixer::GetOutputState() { return State().output; }
void Mixer::SetOutputState(OutputState state) { State().output = state; }
std::vector<std::unique_ptr<Channel>>& Mixer::Slots() { return State().slots; }

uint32_t Mixer::AddChannel(std::unique_ptr<Channel> channel) {
    MixerState& s = State();
    auto freeSlot = std::find(s.slots.begin(), s.slots.end(), nullptr);
    size_t index = static_cast<size_t>(freeSlot - s.slots.begin());
    if (freeSlot == s.slots.end()) {
        if (s.slots.size() >= kMaxChannels) return 0;
        s.slots.emplace_back();
        s.generations.push_back(0);
        index = s.slots.size() - 1;
    }
    uint16_t& generation = s.generations[index];
    // The first channel in slot 0 gets handle 0x00010001, the next one there 0x00020001.
    generation = static_cast<uint16_t>(generation + 1);
    if (generation == 0) generation = 1;
    s.slots[index] = std::move(channel);
    return (static_cast<uint32_t>(generation) << kGenerationShift) |
           static_cast<uint32_t>(index + 1);
}

Channel* Mixer::FindChannel(uint32_t handle) {
    MixerState& s = State();
    const uint32_t slot = handle & kSlotMask;
    if (slot == 0 || slot > s.slots.size()) return nullptr;
    if (s.generations[slot - 1] != (handle >> kGenerationShift)) return nullptr;
    // Null when the slot was emptied but not reused, as its generation still matches then.
    return s.slots[slot - 1].get();
}

bool Mixer::RemoveChannel(uint32_t handle) {
    if (!FindChannel(handle)) return false;
    State().slots[(handle & kSlotMask) - 1].reset();
    return true;
}

void Mixer::RemoveAllChannels() {
    for (auto& slot : State().slots) slot.reset();
}

void Mixer::Mix(int16_t* out, uint32_t frames) {
    MixerState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Counted before the state check, so the count also advances while silence is written.
    s.framesMixed += frames;
    if (s.output != OutputState::Running) {
        memset(out, 0, sizeof(int16_t) * frames * 2);
        return;
    }
    while (frames > 0) {
        const uint32_t n = std::min(frames, kMixBlockFrames);
        MixBlock(s, out, n);
        out += static_cast<size_t>(n) * 2;
        frames -= n;
    }
}

uint64_t Mixer::FramesMixed() { return State().framesMixed; }
void Mixer::ResetFramesMixed() { State().framesMixed = 0; }
