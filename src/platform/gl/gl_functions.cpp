/*
 * Looks up the OpenGL entry points by name into a local table and copies it to the caller only
 * when the required ones were all found; Gl holds the single shared table that drawing code calls
 * through.
 */
#include "platform/gl/gl_functions.h"

namespace D3DGl {

bool LoadGlFunctions(GetProcAddressFn getProcAddress, GlFunctions* out, const char** missing) {
    GlFunctions table;
    bool ok = true;
// The lookups go on after a miss, but ok guards missing so that it keeps the first absent name.
#define TESSALY_GL_LOAD(type, name, symbol)                                          \
    table.name = reinterpret_cast<type>(getProcAddress(symbol));                     \
    if (!table.name && ok) {                                                          \
        ok = false;                                                                   \
        if (missing) *missing = symbol;                                               \
    }
    TESSALY_GL_FUNCTIONS(TESSALY_GL_LOAD)
#undef TESSALY_GL_LOAD
#define TESSALY_GL_LOAD_OPTIONAL(type, name, symbol) table.name = reinterpret_cast<type>(getProcAddress(symbol));
    TESSALY_GL_OPTIONAL_FUNCTIONS(TESSALY_GL_LOAD_OPTIONAL)
#undef TESSALY_GL_LOAD_OPTIONAL
    if (ok) *out = table;
    return ok;
}

GlFunctions& Gl() {
    static GlFunctions table;
    return table;
}

}  // namespace D3DGl
