// Any bytes as a model file whose binary glTF lengths are checked before the import library
// reads it: the check ends with an answer, reading only within the bytes.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/model/glb_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string why;
    CheckGlbLayout(in, size, &why);
    return 0;
}
