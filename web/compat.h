#pragma once
// Included before every C++ file of the browser build: what Debian's emscripten C++ library
// (a snapshot from early 2022) does not have yet of the C++20 the engine is written in.

#ifdef __cplusplus
#include <version>

#ifndef __cpp_lib_bit_cast
#include <cstring>
#include <type_traits>

namespace std {

template <class To, class From>
To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>);
    To to;
    memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace std
#endif
#endif
