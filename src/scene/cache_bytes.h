#pragma once
// Little-endian fields without padding, as the scene cache stores them. The writer appends to a
// block in memory that goes to the stream in one piece; the reader walks a block read whole
// from the stream and refuses to step past its end, so every count can be checked against the
// bytes that are really there before anything is allocated for it.

#include <cstddef>
#include <cstdint>
#include <vector>

class Stream;

class CacheWriter {
public:
    void U8(uint8_t value) { bytes.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value);
    void Bytes(const void* data, size_t size);
    // Room for `size` more bytes, so long runs of small fields do not regrow the block.
    void Reserve(size_t size) { bytes.reserve(bytes.size() + size); }

    const std::vector<uint8_t>& Block() const { return bytes; }
    // Writes the block: 0, or -1 when the stream takes fewer bytes than asked.
    int WriteTo(Stream* stream) const;

private:
    std::vector<uint8_t> bytes;
};

class CacheReader {
public:
    CacheReader(const uint8_t* data, size_t size) : cursor(data), end(data + size) {}

    // Each gives false, and leaves the value alone, when the field runs past the end.
    bool U8(uint8_t* value);
    bool U16(uint16_t* value);
    bool U32(uint32_t* value);
    bool I32(int32_t* value);
    bool F32(float* value);
    bool Bytes(void* data, size_t size);
    // The next `size` bytes, read in place; null when there are fewer.
    const uint8_t* Take(size_t size);

    size_t Remaining() const { return static_cast<size_t>(end - cursor); }
    // True when `count` records of at least `bytesEach` bytes can still follow.
    bool CanHold(uint64_t count, uint64_t bytesEach) const {
        return bytesEach == 0 || count <= Remaining() / bytesEach;
    }

private:
    const uint8_t* cursor;
    const uint8_t* end;
};

// Decoding helpers for fields already known to be in a block.
inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
float LoadF32(const uint8_t* p);

// Encoding helpers for fixed-size records filled at their fields' offsets.
inline void StoreU32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}
void StoreF32(uint8_t* p, float value);
