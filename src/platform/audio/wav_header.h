/*
 * Builds the header from a frame count alone, taking the rate and channel count from the mixer's
 * constants.
 */
#pragma once
// The 44-byte header of a canonical PCM WAV file holding the mixer's 44100 Hz 16-bit stereo.

#include <cstdint>

#include "platform/audio/audio_output.h"

#pragma pack(push, 1)
// The fields stand in file order without padding, so the struct's bytes are the header itself. The
// size check below does not notice two swapped fields of equal size.
struct WavHeader {
    char riff[4];
    uint32_t riffSize;
    char wave[4];
    char fmt[4];
    uint32_t fmtSize;
    uint16_t format;
    uint16_t channels;
    uint32_t rate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    char data[4];
    uint32_t dataSize;
};
#pragma pack(pop)
static_assert(sizeof(WavHeader) == 44);

constexpr uint16_t kWavFormatPcm = 1;
constexpr uint32_t kWavFmtChunkSize = 16;
constexpr uint16_t kWavBitsPerSample = 16;

// Little-endian host assumed (x86-64 and ARM64 Linux). Sizes past 4 GiB saturate.
inline WavHeader MakeWavHeader(uint64_t frames) {
    const uint16_t blockAlign =
        static_cast<uint16_t>(AudioOutput::kMixChannels * kWavBitsPerSample / 8);
    // One second is 44100 frames of 4 bytes, so dataSize is 176400 and riffSize 176436.
    const uint64_t data = frames * blockAlign;
    // The 36 is the part of the header after riffSize (44 - 8); the cap keeps dataSize + 36 from
    // wrapping.
    const uint32_t dataSize = data > UINT32_MAX - 36 ? UINT32_MAX - 36 : static_cast<uint32_t>(data);
    return WavHeader{{'R', 'I', 'F', 'F'}, dataSize + 36,       {'W', 'A', 'V', 'E'},
                     {'f', 'm', 't', ' '}, kWavFmtChunkSize,    kWavFormatPcm,
                     static_cast<uint16_t>(AudioOutput::kMixChannels), AudioOutput::kMixRate,
                     AudioOutput::kMixRate * blockAlign,        blockAlign,
                     kWavBitsPerSample,    {'d', 'a', 't', 'a'}, dataSize};
}
