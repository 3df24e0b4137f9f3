/*
 * Walks the chunk headers of a binary glTF stream and checks each claimed length against the bytes
 * that remain, skipping over the chunk data. Input without the magic is passed with 0, as it is
 * not this format. The walk is bounded by the length in the header, which may be less than the
 * file size.
 */
#include "platform/model/glb_check.h"

#include <cstring>

namespace {

// magic, version, total length; then each chunk: length, type, data (glTF 2.0).
constexpr uint64_t kHeaderBytes = 12;
constexpr uint64_t kChunkHeaderBytes = 8;
// The only version the import library reads as binary glTF.
constexpr uint32_t kGlbVersion = 2;

// Each byte is widened before its shift, so the result does not depend on the machine's byte
// order: 12 1 0 0 gives 12 + 256 = 268.
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool ReadAt(std::istream& in, uint64_t offset, uint8_t* out, size_t size) {
    // An earlier short read leaves the stream failed, and seeking would then do nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<size_t>(in.gcount()) == size;
}

int Refuse(std::string* why, const std::string& reason) {
    *why = reason;
    return -1;
}

}  // namespace

int CheckGlbLayout(std::istream& in, uint64_t fileSize, std::string* why) {
    uint8_t header[kHeaderBytes];
    if (fileSize < sizeof kGlbMagic || !ReadAt(in, 0, header, sizeof kGlbMagic)) return 0;
    if (memcmp(header, kGlbMagic, sizeof kGlbMagic) != 0) return 0;
    if (fileSize < kHeaderBytes || !ReadAt(in, 0, header, kHeaderBytes)) {
        return Refuse(why, "the binary glTF header is cut short");
    }
    const uint32_t version = Le32(header + 4);
    const uint64_t length = Le32(header + 8);
    if (version != kGlbVersion) {
        return Refuse(why, "binary glTF version " + std::to_string(version) + " is not read (only 2)");
    }
    if (length > fileSize) {
        return Refuse(why, "the binary glTF header gives a length of " + std::to_string(length) +
                               " bytes, beyond the file's " + std::to_string(fileSize));
    }
    // A length of exactly 12 is accepted: the loop below finds no chunks.
    if (length < kHeaderBytes) return Refuse(why, "the binary glTF header gives a length shorter than itself");
    uint64_t offset = kHeaderBytes;
    while (offset < length) {
        uint8_t chunk[kChunkHeaderBytes];
        // The loop condition keeps offset below length, so the subtraction cannot wrap.
        if (length - offset < kChunkHeaderBytes || !ReadAt(in, offset, chunk, sizeof chunk)) {
            return Refuse(why, "a binary glTF chunk header is cut short at byte " + std::to_string(offset));
        }
        const uint64_t chunkLength = Le32(chunk);
        // With length 100 and offset 12, 88 bytes remain and 80 may be data: a claim of 80 ends
        // the walk at 100, a claim of 81 is refused. The check above makes sure the 8 can be
        // subtracted.
        if (chunkLength > length - offset - kChunkHeaderBytes) {
            return Refuse(why, "a binary glTF chunk at byte " + std::to_string(offset) + " claims " +
                                   std::to_string(chunkLength) + " bytes, beyond the end of the file (" +
                                   std::to_string(length) + " bytes)");
        }
        offset += kChunkHeaderBytes + chunkLength;
    }
    return 0;
}
