/*
 * Carries out the library's calls on the mixer's channels: a handle is looked up and its channel
 * changed or read under the mixer's lock. Loaders read and parse their source before taking that
 * lock, then add the channel only if the mixer is still initialised. BASS_Init and BASS_Free work
 * in two locked steps with the output opened or closed between them, unlocked. Playing, pausing
 * and stopping are changes of channel state, kept apart from the state of the whole output.
 */
#include "platform/audio/bass_api.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/module_channel.h"
#include "platform/audio/mp3_channel.h"
#include "platform/audio/output_selection.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Largest file the loaders read from disk; our music files are a few megabytes.
constexpr long kMaxFileBytes = 256L * 1024 * 1024;

// The bytes a load call names: a memory block (mem 1) or a whole file (mem 0), less offset
// bytes, at most length bytes when length is not 0. False when nothing is left.
bool ReadSource(int mem, const void* file, uint32_t offset, uint32_t length,
                std::vector<uint8_t>& fromDisk, const uint8_t*& data, size_t& size) {
    if (!file) return false;
    if (mem) {
        // A memory block has no end that could be found here, so 0 cannot mean "the rest" as it
        // does for a file.
        if (length == 0) return false;
        data = static_cast<const uint8_t*>(file) + offset;
        // length counts from the offset on, so the caller's block must hold offset + length bytes.
        size = length;
        return true;
    }
    FILE* f = fopen(static_cast<const char*>(file), "rb");
    if (!f) return false;
    long total = -1;
    // If the seek fails, total stays -1 and the range check below refuses the file.
    if (fseek(f, 0, SEEK_END) == 0) total = ftell(f);
    bool ok = total > 0 && total <= kMaxFileBytes && offset < static_cast<uint64_t>(total) &&
              fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
    if (ok) {
        size_t n = static_cast<size_t>(total) - offset;
        // A length past the end is cut to what is there: with 1000 bytes and offset 100, length 0
        // or 5000 gives 900 and length 200 gives 200.
        if (length != 0 && length < n) n = length;
        fromDisk.resize(n);
        ok = fread(fromDisk.data(), 1, n, f) == n;
    }
    fclose(f);
    if (!ok) return false;
    // data points into fromDisk, so it is valid only as long as that buffer lives.
    data = fromDisk.data();
    size = fromDisk.size();
    return true;
}

// Null for an unknown handle and also for a channel of another type, so a stream handle given to a
// module call is refused.
template <typename T>
T* Find(uint32_t handle) {
    return dynamic_cast<T*>(Mixer::FindChannel(handle));
}

}  // namespace

int BASS_Init(int device, uint32_t, uint32_t, void*) {
    {
        Guard lock(Mixer::Lock());
        if (Mixer::IsInitialised()) return BASS_FALSE;
        // Claimed before the lock is dropped, so a second BASS_Init arriving while the output
        // opens is refused.
        Mixer::SetInitialised(true);
        Mixer::SetOutputState(OutputState::Stopped);
    }
    // Without the lock: a device's thread holds its own lock while it mixes under ours.
    const bool opened = AudioOutput::OpenSelected(device);
    Guard lock(Mixer::Lock());
    if (!opened) {
        // Gives the claim back, so a later BASS_Init can try again.
        Mixer::SetInitialised(false);
        return BASS_FALSE;
    }
    Mixer::SetOutputState(OutputState::Running);
    return BASS_TRUE;
}

void BASS_Free() {
    {
        Guard lock(Mixer::Lock());
        if (!Mixer::IsInitialised()) return;
        // The mixer stays marked as initialised until the end, which keeps a BASS_Init from
        // opening an output while this one closes.
        Mixer::SetOutputState(OutputState::Stopped);
    }
    // Without the lock: closing waits for the output's thread, which mixes under it.
    AudioOutput::CloseCurrent();
    Guard lock(Mixer::Lock());
    // Comes after the close, so a channel added by a load that finished meanwhile is removed too.
    Mixer::RemoveAllChannels();
    Mixer::SetInitialised(false);
}

int BASS_Start() {
    Guard lock(Mixer::Lock());
    if (!Mixer::IsInitialised()) return BASS_FALSE;
    Mixer::SetOutputState(OutputState::Running);
    Mixer::ForEachChannel([](Channel& ch) {
        // Undoes BASS_Pause only: stopped channels stay stopped, and those held by
        // BASS_ChannelPause wait for their own resume or play call.
        if (ch.state == ChannelState::Paused && !ch.heldAlone) ch.state = ChannelState::Playing;
    });
    return BASS_TRUE;
}

int BASS_Stop() {
    Guard lock(Mixer::Lock());
    if (!Mixer::IsInitialised()) return BASS_FALSE;
    Mixer::SetOutputState(OutputState::Stopped);
    Mixer::ForEachChannel([](Channel& ch) { ch.state = ChannelState::Stopped; });
    return BASS_TRUE;
}

int BASS_Pause() {
    Guard lock(Mixer::Lock());
    if (!Mixer::IsInitialised()) return BASS_FALSE;
    Mixer::SetOutputState(OutputState::Paused);
    Mixer::ForEachChannel([](Channel& ch) {
        // A channel already held alone keeps its heldAlone mark, so a BASS_Pause and BASS_Start
        // pair does not set it going.
        if (ch.state == ChannelState::Playing) ch.state = ChannelState::Paused;
    });
    return BASS_TRUE;
}

HMUSIC BASS_MusicLoad(int mem, const void* file, uint32_t offset, uint32_t length,
                      uint32_t flags) {
    std::vector<uint8_t> fromDisk;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!ReadSource(mem, file, offset, length, fromDisk, data, size)) return 0;
    // Parsed outside the lock: loading must not hold up the mixing thread.
    std::unique_ptr<ModuleChannel> channel = ModuleChannel::Create(data, size);
    if (!channel) return 0;
    // Needs no lock: no other thread can reach the channel before it is added.
    channel->SetLooping((flags & BASS_MUSIC_LOOP) != 0);
    Guard lock(Mixer::Lock());
    // Checked only now because BASS_Free may have run during the parse. The channel is then
    // destroyed after the lock is released, being declared before it.
    if (!Mixer::IsInitialised()) return 0;
    return Mixer::AddChannel(std::move(channel));
}

void BASS_MusicFree(HMUSIC handle) {
    Guard lock(Mixer::Lock());
    if (Find<ModuleChannel>(handle)) Mixer::RemoveChannel(handle);
}

int BASS_MusicPlayEx(HMUSIC handle, uint32_t pos, int flags, int) {
    Guard lock(Mixer::Lock());
    ModuleChannel* module = Find<ModuleChannel>(handle);
    if (!module) return BASS_FALSE;
    // Order 2, row 16 arrives as 0x00100002. BASS_POS_CURRENT has all bits set and must be caught
    // before it is taken for a position.
    if (pos != BASS_POS_CURRENT) module->SetPosition(pos);
    // Each play call sets looping anew, replacing what the load asked for.
    module->SetLooping((static_cast<uint32_t>(flags) & BASS_MUSIC_LOOP) != 0);
    // Only the channel changes; an output halted by BASS_Stop or BASS_Pause needs BASS_Start as
    // well.
    module->state = ChannelState::Playing;
    module->heldAlone = false;
    return BASS_TRUE;
}

HSTREAM BASS_StreamCreateFile(int mem, const void* file, uint32_t offset, uint32_t length,
                              uint32_t flags) {
    std::vector<uint8_t> fromDisk;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!ReadSource(mem, file, offset, length, fromDisk, data, size)) return 0;
    const bool mono = (flags & BASS_SAMPLE_MONO) != 0;
    // A file read from the disk is the channel's to keep; a memory block stays the caller's.
    std::unique_ptr<Mp3Channel> channel =
        mem ? Mp3Channel::Create(data, size, mono) : Mp3Channel::Create(std::move(fromDisk), mono);
    if (!channel) return 0;
    channel->loop = (flags & BASS_SAMPLE_LOOP) != 0;
    Guard lock(Mixer::Lock());
    if (!Mixer::IsInitialised()) return 0;
    return Mixer::AddChannel(std::move(channel));
}

void BASS_StreamFree(HSTREAM handle) {
    Guard lock(Mixer::Lock());
    if (Find<Mp3Channel>(handle)) Mixer::RemoveChannel(handle);
}

int BASS_StreamPlay(HSTREAM handle, int flush, uint32_t flags) {
    Guard lock(Mixer::Lock());
    Mp3Channel* stream = Find<Mp3Channel>(handle);
    if (!stream) return BASS_FALSE;
    // Without flush the stream goes on from where it stands, also after a stop or a seek.
    if (flush) stream->Rewind();
    stream->loop = (flags & BASS_SAMPLE_LOOP) != 0;
    stream->state = ChannelState::Playing;
    stream->heldAlone = false;
    return BASS_TRUE;
}

uint32_t BASS_StreamGetLength(HSTREAM handle) {
    Guard lock(Mixer::Lock());
    Mp3Channel* stream = Find<Mp3Channel>(handle);
    return stream ? stream->LengthBytes() : 0xFFFFFFFF;
}

HSYNC BASS_ChannelSetSync(uint32_t handle, uint32_t type, uint32_t param, SYNCPROC proc,
                          uint32_t user) {
    Guard lock(Mixer::Lock());
    Channel* ch = Mixer::FindChannel(handle);
    if (!ch || !proc) return 0;
    // Position syncs need a module; end syncs are accepted on either kind of channel.
    if (type == BASS_SYNC_MUSICPOS && !ch->IsModule()) return 0;
    if (type != BASS_SYNC_MUSICPOS && type != BASS_SYNC_END) return 0;
    return ch->AddSync(type, param, proc, user, handle);
}

int BASS_ChannelRemoveSync(uint32_t handle, HSYNC sync) {
    Guard lock(Mixer::Lock());
    Channel* ch = Mixer::FindChannel(handle);
    return ch && ch->RemoveSync(sync) ? BASS_TRUE : BASS_FALSE;
}

int BASS_ChannelGetAttributes(uint32_t handle, uint32_t* freq, uint32_t* volume, int* pan) {
    constexpr uint32_t kFullVolume = 100;
    Guard lock(Mixer::Lock());
    Channel* ch = Mixer::FindChannel(handle);
    // The out-values are left untouched for a bad handle, so callers should set them beforehand.
    if (!ch) return BASS_FALSE;
    if (freq) *freq = ch->Rate();
    if (volume) *volume = kFullVolume;
    if (pan) *pan = 0;
    return BASS_TRUE;
}

uint32_t BASS_ChannelGetFlags(uint32_t handle) {
    Guard lock(Mixer::Lock());
    Channel* ch = Mixer::FindChannel(handle);
    // The bad-handle value has every flag bit set, so testing single flags would read it as 8-bit
    // mono.
    return ch ? ch->Flags() : 0xFFFFFFFF;
}

int BASS_ChannelSetPosition(uint32_t handle, uint32_t pos) {
    Guard lock(Mixer::Lock());
    Channel* ch = Mixer::FindChannel(handle);
    // The channel interprets pos: a byte offset for a stream, packed order and row for a module.
    return ch ? ch->SetPosition(pos) : BASS_FALSE;
}

uint32_t BASS_ChannelGetPosition(uint32_t handle) {
    Guard lock(Mixer::Lock());
    Channel* ch = Mixer::FindChannel(handle);
    return ch ? ch->Position() : 0xFFFFFFFF;
}

uint32_t BASS_ChannelIsActive(uint32_t handle) {
    Guard lock(Mixer::Lock());
    Channel* ch = Mixer::FindChannel(handle);
    if (!ch) return BASS_ACTIVE_STOPPED;
    switch (ch->state) {
        case ChannelState::Playing: return BASS_ACTIVE_PLAYING;
        case ChannelState::Paused: return BASS_ACTIVE_PAUSED;
        case ChannelState::Stopped: break;
    }
    return BASS_ACTIVE_STOPPED;
}

int BASS_ChannelPause(uint32_t handle) {
    Guard lock(Mixer::Lock());
    Channel* ch = Mixer::FindChannel(handle);
    // A channel already paused by BASS_Pause is refused and not marked as held, so BASS_Start
    // still resumes it.
    if (!ch || ch->state != ChannelState::Playing) return BASS_FALSE;
    ch->state = ChannelState::Paused;
    ch->heldAlone = true;
    return BASS_TRUE;
}

int BASS_ChannelResume(uint32_t handle) {
    Guard lock(Mixer::Lock());
    Channel* ch = Mixer::FindChannel(handle);
    // Accepts either sort of pause. The output's own state is not touched.
    if (!ch || ch->state != ChannelState::Paused) return BASS_FALSE;
    ch->state = ChannelState::Playing;
    ch->heldAlone = false;
    return BASS_TRUE;
}
