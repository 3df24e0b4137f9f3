/*
 * Packs fields into a growing byte block and reads them back from one, low byte first whatever the
 * machine's own order. The writers append to the same block, and the readers advance one cursor
 * through Take, so fields must be read in the order and widths in which they were written.
 */
#include "scene/cache_bytes.h"

#include <bit>
#include <cstring>

#include "files/stream.h"

void CacheWriter::U16(uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void CacheWriter::U32(uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    bytes.insert(bytes.end(), b, b + 4);
}

void CacheWriter::F32(float value) { U32(std::bit_cast<uint32_t>(value)); }

void CacheWriter::Bytes(const void* data, size_t size) {
    if (size == 0) return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

int CacheWriter::WriteTo(Stream* stream) const {
    if (!stream) return -1;
    if (bytes.empty()) return 0;
    // With an element size of 1 the result counts bytes, so a short write shows up here.
    return stream->Write(bytes.data(), 1, bytes.size()) == static_cast<int>(bytes.size()) ? 0 : -1;
}

float LoadF32(const uint8_t* p) { return std::bit_cast<float>(LoadU32(p)); }

void StoreF32(uint8_t* p, float value) { StoreU32(p, std::bit_cast<uint32_t>(value)); }

const uint8_t* CacheReader::Take(size_t size) {
    // Comparing with what remains, rather than moving the cursor first, keeps a huge size from
    // overflowing the pointer; a refused field leaves the cursor in place.
    if (size > Remaining()) return nullptr;
    const uint8_t* p = cursor;
    cursor += size;
    return p;
}

bool CacheReader::U8(uint8_t* value) {
    const uint8_t* p = Take(1);
    if (!p) return false;
    *value = p[0];
    return true;
}

bool CacheReader::U16(uint16_t* value) {
    const uint8_t* p = Take(2);
    if (!p) return false;
    *value = LoadU16(p);
    return true;
}

bool CacheReader::U32(uint32_t* value) {
    const uint8_t* p = Take(4);
    if (!p) return false;
    *value = LoadU32(p);
    return true;
}

bool CacheReader::I32(int32_t* value) {
    uint32_t raw;
    if (!U32(&raw)) return false;
    *value = static_cast<int32_t>(raw);
    return true;
}

bool CacheReader::F32(float* value) {
    const uint8_t* p = Take(4);
    if (!p) return false;
    *value = LoadF32(p);
    return true;
}

bool CacheReader::Bytes(void* data, size_t size) {
    const uint8_t* p = Take(size);
    if (!p) return false;
    // A zero size may come with a null data pointer, which memcpy must not get.
    if (size) memcpy(data, p, size);
    return true;
}
