#pragma once
// A tracker module (MOD, S3M, XM, IT and the other formats libopenmpt reads) rendered at the
// mixer's 44100 Hz stereo. Reports every new order and row to its MUSICPOS syncs while it
// renders, in small slices so that no row goes by unreported.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audio/channel.h"

struct openmpt_module;

class ModuleChannel final : public Channel {
public:
    // Null when the bytes are not a module.
    static std::unique_ptr<ModuleChannel> Create(const uint8_t* data, size_t size);
    ~ModuleChannel() override;

    uint32_t Mix(int32_t* acc, uint32_t frames) override;
    bool IsModule() const override { return true; }
    uint32_t Rate() const override;
    uint32_t Flags() const override { return loop ? BASS_MUSIC_LOOP : 0; }
    int SetPosition(uint32_t pos) override;
    uint32_t Position() override;
    uint32_t LengthBytes() override;
    void Rewind() override;

    // Looping is the module's own business: it jumps back to its restart position.
    void SetLooping(bool looping);

private:
    ModuleChannel() = default;
    void ReportRow(int32_t order, int32_t row);

    openmpt_module* module_ = nullptr;
    int32_t reportedOrder_ = -1;
    int32_t reportedRow_ = -1;
};
