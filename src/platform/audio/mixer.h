#pragma once
// The mixer behind the audio calls: the channel table, the whole-output state and the mix of
// every playing channel into 44100 Hz 16-bit stereo. One recursive lock guards it all, so a
// sync procedure called while mixing may call back into the library.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/channel.h"

enum class OutputState : uint8_t { Stopped, Running, Paused };

namespace Mixer {

// Most channels that can exist at once (handles keep the slot in their low 16 bits).
constexpr uint32_t kMaxChannels = 0xFFFF;

std::recursive_mutex& Lock();

bool IsInitialised();
void SetInitialised(bool initialised);
OutputState GetOutputState();
void SetOutputState(OutputState state);

// The calls below expect the lock to be held.
uint32_t AddChannel(std::unique_ptr<Channel> channel);  // 0 when the table is full
Channel* FindChannel(uint32_t handle);                  // null for a stale or bad handle
bool RemoveChannel(uint32_t handle);
void RemoveAllChannels();
// Applies f to every channel.
template <typename F>
void ForEachChannel(F f);
std::vector<std::unique_ptr<Channel>>& Slots();

// Mixes frames stereo frames into out; silence while the output is not running. Takes the
// lock itself: the outputs call it from their own threads.
void Mix(int16_t* out, uint32_t frames);
uint64_t FramesMixed();
void ResetFramesMixed();

}  // namespace Mixer

template <typename F>
void Mixer::ForEachChannel(F f) {
    for (auto& slot : Slots()) {
        if (slot) f(*slot);
    }
}
