#pragma once
// The binary scene cache (.3PX): a scene build written compactly once, and read back into a
// run-time Scene at every load. Geometry is quantised (positions and texture coordinates to 16
// bits across each element's bounds, normal components to 8 bits); materials are kept by
// shader name; controllers and their owners by list position.

#include <cstdint>

class Scene;
class Stream;
struct SceneBuild;

namespace SceneCache {

// Shown when a cache of another layout version is read.
constexpr char kOldVersionMessage[] =
    "El .3px es de una version antigua. Borra todos los .3px y reexportalos por favor\n";
// Warnings of the writer for elements that 16-bit indices cannot serve.
constexpr char kTooManyVerticesMessage[] = "Malla %s tiene demasiados vertices";
constexpr char kTooManyFacesMessage[] = "Malla %s tiene demasiadas caras (%i)";
constexpr uint32_t kMaxElementVertices = 65535;
constexpr uint32_t kMaxElementIndices = 60000;

// Meshes whose vertices take this many bytes or more get static buffers; smaller ones are
// drawn from system memory.
constexpr uint32_t kStaticBufferBytes = 32768;

// Writes the build into a stream opened for writing: 0, or -1 when the stream takes fewer
// bytes than asked.
int Write(const SceneBuild& build, Stream* stream);

// Clears the scene and fills it from a stream opened for reading: 0, or -1 for a cache of
// another version (after its message), a damaged one or a failed buffer. A failed read leaves
// the scene cleared.
int Read(Scene* scene, Stream* stream);

// Why the last Read failed, in a few words ("" after a success).
const char* LastFailure();

}  // namespace SceneCache
