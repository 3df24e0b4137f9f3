#include "files/zip_memory_io.h"
#include "platform/base/try_allocate.h"

#include <cstring>

namespace {

// One opened reader: where it stands in the shared bytes.
struct MemoryCursor {
    const std::vector<uint8_t>* bytes;
    uint64_t position;
};

voidpf OpenMemory(voidpf opaque, const void* /*name*/, int mode) {
    // Read-only: a package is never written through these functions.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    // The library closes it through CloseMemory.
    return TryMake<MemoryCursor>(static_cast<const std::vector<uint8_t>*>(opaque), uint64_t{0}).release();
}

uLong ReadMemory(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
    auto* cursor = static_cast<MemoryCursor*>(stream);
    const uint64_t length = cursor->bytes->size();
    if (cursor->position >= length) return 0;
    const uint64_t left = length - cursor->position;
    const uLong n = left < size ? static_cast<uLong>(left) : size;
    memcpy(buffer, cursor->bytes->data() + cursor->position, n);
    cursor->position += n;
    return n;
}

uLong WriteMemory(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/, uLong /*size*/) {
    return 0;
}

ZPOS64_T TellMemory(voidpf /*opaque*/, voidpf stream) {
    return static_cast<MemoryCursor*>(stream)->position;
}

// Like fseek: a position past the end is allowed (reads there give nothing).
long SeekMemory(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
    auto* cursor = static_cast<MemoryCursor*>(stream);
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = cursor->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = cursor->bytes->size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    const uint64_t target = base + offset;
    if (target < base) return -1;
    cursor->position = target;
    return 0;
}

int CloseMemory(voidpf /*opaque*/, voidpf stream) {
    delete static_cast<MemoryCursor*>(stream);
    return 0;
}

int ErrorMemory(voidpf /*opaque*/, voidpf /*stream*/) {
    return 0;
}

}  // namespace

void FillMemoryZipFunctions(zlib_filefunc64_def* functions, const ZipBytes& bytes) {
    functions->zopen64_file = OpenMemory;
    functions->zread_file = ReadMemory;
    functions->zwrite_file = WriteMemory;
    functions->ztell64_file = TellMemory;
    functions->zseek64_file = SeekMemory;
    functions->zclose_file = CloseMemory;
    functions->zerror_file = ErrorMemory;
    functions->opaque = const_cast<std::vector<uint8_t>*>(bytes.get());
}
