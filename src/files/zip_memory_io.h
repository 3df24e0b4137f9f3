#pragma once
// Zip reading over bytes in memory instead of a file: minizip's I/O callbacks over one shared
// byte buffer, each opened reader with a position of its own. Packages held in memory open
// several readers at once without touching the disk.

#include <ioapi.h>

#include <cstdint>
#include <memory>
#include <vector>

using ZipBytes = std::shared_ptr<const std::vector<uint8_t>>;

// Fills functions for unzOpen2_64 over bytes; the bytes must outlive every reader opened with
// them (the caller keeps its ZipBytes alive). The file name given to unzOpen2_64 is ignored.
void FillMemoryZipFunctions(zlib_filefunc64_def* functions, const ZipBytes& bytes);
