#pragma once
// A module read from memory with the library's messages and errors silenced: a broken module
// simply fails to open.

#include <libopenmpt/libopenmpt.h>

#include <cstddef>
#include <cstdint>

inline openmpt_module* OpenSilentModule(const uint8_t* data, size_t size) {
    if (!data || size == 0) return nullptr;
    int error = 0;
    return openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
                                              nullptr, &error, nullptr, nullptr);
}
