/*
 * Fills a Scene from the binary cache in a stream. The stream is loaded whole and parsed into
 * views, and then meshes, parents, lights, cameras and controllers are copied out in that order,
 * because parents and controllers name their targets by list position and need the lists complete.
 * A step that fails leaves its reason in one shared string, and Read turns every failure into a
 * cleared scene and -1.
 */
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "files/whole_file.h"
#include "platform/base/error_box.h"
#include "platform/base/text_case.h"
#include "platform/base/trace.h"
#include "render/shader_manager.h"
#include "scene/cache_bytes.h"
#include "scene/cache_geometry.h"
#include "scene/cache_layout.h"
#include "scene/scene.h"
#include "scene/scene_cache.h"

namespace {

// Holds a pointer and no copy, so a text assigned here must outlive the read. It is shared by all
// scenes: the next Read of any scene replaces it.
const char* g_lastFailure = "";

// Where one mesh's vertices and indices must fit a 32-bit buffer size.
constexpr uint64_t kMaxBufferBytes = UINT32_MAX;

// Takes seven floats, the position in f[0] to f[2] and the rotation in f[3] to f[6].
PosRot LoadPosRot(const float* f) { return PosRot{{f[0], f[1], f[2]}, {f[3], f[4], f[5], f[6]}}; }

// Components lie 4 bytes apart in the order r, g, b, a, as StoreColor writes them.
D3DCOLORVALUE LoadColor(const uint8_t* p) { return {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8), LoadF32(p + 12)}; }
D3DVECTOR LoadVector(const uint8_t* p) { return {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)}; }

// Reads what StorePosRot wrote. The rotation's first float is w, followed by x, y and z, so both
// functions must change together.
PosRot LoadPosRotBytes(const uint8_t* p) {
    const uint8_t* position = p + kPosRotPosition;
    const uint8_t* rotation = p + kPosRotRotation;
    return PosRot{{LoadF32(position), LoadF32(position + 4), LoadF32(position + 8)},
                  {LoadF32(rotation), LoadF32(rotation + 4), LoadF32(rotation + 8), LoadF32(rotation + 12)}};
}

// The name comes with a length, so it is copied into a string to gain the terminator that
// Acquire's C string needs. Length 0 is how the writer marks faces without a material.
int32_t AcquireShader(const CacheElementView& e) {
    if (e.shaderNameLength == 0) return ShaderManager::Acquire(ShaderManager::kNullShaderName);
    const std::string name(e.shaderName, e.shaderNameLength);
    return ShaderManager::Acquire(name.c_str());
}

// The geometry of one mesh: decoded copies, static buffers for the larger ones, one render item
// per element pointing into them. 0, or -1 when its buffers cannot be made.
int BuildGeometry(const CacheMeshView& view, MeshGeometry* geometry) {
    // The writer keeps the spelling of the scene text, so the upper-casing is done here at every
    // load.
    geometry->name = UpperCased(std::string(view.name, view.nameLength));
    // Both arrays get their final size here. The render items below keep raw pointers into them,
    // so a later resize would leave those pointers dangling.
    geometry->vertices.resize(view.vertexTotal);
    geometry->indices.resize(view.indexTotal);
    geometry->radius = DecodeMeshVertices(view, geometry->vertices.data(), geometry->indices.data());
    // This must come before the element loop, which copies the buffer pointers into each item. The
    // casts to 32 bits rely on ReadMeshes having checked the totals first.
    if (WantsStaticBuffers(view.vertexTotal) &&
        CreateStaticBuffers(geometry->vertices.data(), static_cast<uint32_t>(view.vertexTotal),
                            geometry->indices.data(), static_cast<uint32_t>(view.indexTotal), &geometry->vertexBuffer,
                            &geometry->indexBuffer) != 0) {
        return -1;
    }
    geometry->elements.resize(view.elements.size());
    uint32_t firstVertex = 0;
    uint32_t firstIndex = 0;
    // The elements lie one after another in the shared arrays. If the first has 100 vertices and
    // 300 indices, the second starts at vertex 100 and index 300.
    for (size_t i = 0; i < view.elements.size(); ++i) {
        const CacheElementView& e = view.elements[i];
        RenderItem& item = geometry->elements[i];
        item.shader = AcquireShader(e);
        Trace("Loading meshelement with %i vertices and %i faces\n", static_cast<int>(e.vertexCount),
              static_cast<int>(e.indexCount / 3));
        item.vertexBuffer = geometry->vertexBuffer;
        item.indexBuffer = geometry->indexBuffer;
        // Each item gets both addresses: pointers into the decoded copies, and start positions
        // counted from the beginning of the mesh's arrays.
        item.vertices = geometry->vertices.data() + firstVertex;
        item.indices = geometry->indices.data() + firstIndex;
        item.firstVertex = firstVertex;
        item.vertexCount = e.vertexCount;
        item.firstIndex = firstIndex;
        item.triangleCount = e.indexCount / 3;
        firstVertex += e.vertexCount;
        firstIndex += e.indexCount;
    }
    return 0;
}

// A mesh joins the scene before its geometry is built, so a failure halfway leaves a partial list
// behind. Read clears it.
int ReadMeshes(const CacheFileView& file, Scene* scene) {
    scene->meshes.reserve(file.meshes.size());
    for (const CacheMeshView& view : file.meshes) {
        // Tested before anything is allocated for the mesh, because BuildGeometry narrows both
        // totals to 32 bits.
        if (view.vertexTotal * sizeof(StandardVertex) > kMaxBufferBytes ||
            view.indexTotal * sizeof(uint16_t) > kMaxBufferBytes) {
            g_lastFailure = "a mesh too large for its buffers";
            return -1;
        }
        Mesh* mesh = scene->AddMesh();
        mesh->geometry = std::make_unique<MeshGeometry>();
        if (BuildGeometry(view, mesh->geometry.get()) != 0) {
            g_lastFailure = "static buffers could not be made";
            return -1;
        }
        const PosRot pose = LoadPosRot(view.posRot);
        mesh->position = pose.position;
        mesh->rotation = pose.rotation;
        const PosRot pivot = LoadPosRot(view.pivot);
        mesh->pivotPosition = pivot.position;
        mesh->pivotRotation = pivot.rotation;
    }
    return 0;
}

// Parents are list positions; one out of the list, or one that would close a loop of parents,
// leaves the mesh without a parent so that drawing never walks in circles.
void ResolveParents(const CacheFileView& file, Scene* scene) {
    // Runs after all meshes exist, since a parent may stand later in the list than its child.
    // Position i means the same mesh in both lists because ReadMeshes adds one mesh per view to a
    // cleared scene.
    std::vector<int32_t> parents(scene->meshes.size(), -1);
    for (size_t i = 0; i < parents.size(); ++i) parents[i] = file.meshes[i].parent;
    scene->LinkParents(parents);
    for (const auto& mesh : scene->meshes) {
        // A mesh whose name starts with '*' is loaded like the others but starts hidden. The empty
        // test guards the look at the first character.
        if (!mesh->geometry->name.empty() && mesh->geometry->name[0] == '*') mesh->visible = false;
    }
}

// Direct3D 8's light record, field by field.
void ReadLights(const CacheFileView& file, Scene* scene) {
    scene->lights.resize(file.lightCount);
    for (uint32_t i = 0; i < file.lightCount; ++i) {
        // Records have a fixed size, so record i starts i * kLightRecordBytes into the block.
        // Reading each field at its named offset keeps the file layout independent of the
        // structure's layout in memory.
        const uint8_t* p = file.lights + i * kLightRecordBytes;
        D3DLIGHT8& light = scene->lights[i].light;
        light.Type = static_cast<D3DLIGHTTYPE>(LoadU32(p + kLightType));
        light.Diffuse = LoadColor(p + kLightDiffuse);
        light.Specular = LoadColor(p + kLightSpecular);
        light.Ambient = LoadColor(p + kLightAmbient);
        light.Position = LoadVector(p + kLightPosition);
        light.Direction = LoadVector(p + kLightDirection);
        light.Range = LoadF32(p + kLightRange);
        light.Falloff = LoadF32(p + kLightFalloff);
        light.Attenuation0 = LoadF32(p + kLightAttenuation0);
        light.Attenuation1 = LoadF32(p + kLightAttenuation1);
        light.Attenuation2 = LoadF32(p + kLightAttenuation2);
        light.Theta = LoadF32(p + kLightTheta);
        light.Phi = LoadF32(p + kLightPhi);
    }
}

// Fills in the static pose and lens values only; ReadControllers attaches the animation
// afterwards.
void ReadCameras(const CacheFileView& file, Scene* scene) {
    scene->cameras.resize(file.cameraCount);
    for (uint32_t i = 0; i < file.cameraCount; ++i) {
        const uint8_t* p = file.cameras + i * kCameraRecordBytes;
        SceneCamera& camera = scene->cameras[i];
        const PosRot pose = LoadPosRotBytes(p + kCameraPosRot);
        camera.position = pose.position;
        camera.rotation = pose.rotation;
        camera.fov = LoadF32(p + kCameraFov);
        camera.nearZ = LoadF32(p + kCameraNear);
        camera.farZ = LoadF32(p + kCameraFar);
        // The copy below takes the whole field, so an array of another size would be overrun or
        // left partly unfilled.
        static_assert(sizeof camera.name == kCameraNameBytes);
        memcpy(camera.name, p + kCameraName, kCameraNameBytes);
        camera.name[kCameraNameBytes - 1] = '\0';  // a name that fills the field is cut, never run past
    }
}

// Owners are stored in lists parallel to the controllers, so entry i of one belongs to entry i of
// the other. A controller whose owner cannot be found still joins the scene but drives nothing.
void ReadControllers(const CacheFileView& file, Scene* scene) {
    // Counts already checked against the file's bytes: reserved once, never doubled on the way.
    scene->posRotControllers.reserve(file.posRotControllers.size());
    scene->floatControllers.reserve(file.floatControllers.size());
    for (size_t i = 0; i < file.posRotControllers.size(); ++i) {
        const CacheControllerView& view = file.posRotControllers[i];
        PosRotController* c = scene->AddPosRotController();
        c->frameRate = LoadF32(view.frameRate);
        c->samples.resize(view.sampleCount);
        for (uint32_t s = 0; s < view.sampleCount; ++s) {
            c->samples[s] = LoadPosRotBytes(view.samples + s * kPosRotSampleBytes);
        }
        const CacheOwner owner = file.posRotOwners[i];
        // A negative index means no owner. It has to be caught before the cast, which would turn
        // -1 into a huge position.
        if (owner.index < 0) continue;
        const size_t index = static_cast<size_t>(owner.index);
        // The index is checked against the list that its type names, as a position valid for
        // meshes may lie past the end of the lights.
        if (owner.type == kOwnerMesh && index < scene->meshes.size()) scene->meshes[index]->SetController(c);
        if (owner.type == kOwnerLight && index < scene->lights.size()) scene->lights[index].SetController(c);
        if (owner.type == kOwnerCamera && index < scene->cameras.size()) scene->cameras[index].SetController(c);
    }
    for (size_t i = 0; i < file.floatControllers.size(); ++i) {
        const CacheControllerView& view = file.floatControllers[i];
        FloatController* c = scene->AddFloatController();
        // The writer stores this rate as an integer, while the rate of a pose controller is a
        // float; the two loads cannot be swapped.
        c->frameRate = static_cast<int32_t>(LoadU32(view.frameRate));
        c->samples.resize(view.sampleCount);
        for (uint32_t s = 0; s < view.sampleCount; ++s) c->samples[s] = LoadF32(view.samples + kWordBytes * s);
        const CacheOwner owner = file.floatOwners[i];
        // Float controllers drive only a camera's field of view. If two name the same camera, the
        // later one stays attached.
        if (owner.type == kOwnerCamera && owner.index >= 0 && static_cast<size_t>(owner.index) < scene->cameras.size()) {
            scene->cameras[static_cast<size_t>(owner.index)].fovController = c;
        }
    }
}

// The views give raw pointers to the data, so the loaded bytes stay alive here until the last copy
// is done.
int ReadFromStream(Scene* scene, Stream* stream) {
    WholeFile whole;
    switch (ReadWholeStream(stream, kSceneCacheReadLimit, nullptr, &whole)) {
        case WholeFileStatus::Read:
            break;
        case WholeFileStatus::TooLarge:
            g_lastFailure = "larger than a scene cache may be";
            return -1;
        case WholeFileStatus::NoMemory:
            g_lastFailure = "out of memory";
            return -1;
        default:
            g_lastFailure = "the stream cannot be read";
            return -1;
    }
    CacheFileView file;
    const char* failure = nullptr;
    // Only a cache of another version brings up a message box; the other failures are just
    // recorded for LastFailure.
    switch (ParseCacheFile(whole.bytes.get(), whole.size, &file, &failure)) {
        case CacheParseResult::WrongVersion:
            g_lastFailure = "another version";
            ErrorBox("%s", SceneCache::kOldVersionMessage);
            return -1;
        case CacheParseResult::Corrupt:
            g_lastFailure = failure;
            return -1;
        case CacheParseResult::Ok:
            break;
    }
    // Meshes are the only step that can return a failure once the file has parsed; the later ones
    // skip owners they cannot match.
    if (ReadMeshes(file, scene) != 0) return -1;
    ResolveParents(file, scene);
    ReadLights(file, scene);
    ReadCameras(file, scene);
    ReadControllers(file, scene);
    return 0;
}

}  // namespace

namespace SceneCache {

// Clearing first matters beyond tidiness: list positions in the file count from 0, so leftover
// objects would shift every parent and owner.
int Read(Scene* scene, Stream* stream) {
    scene->Clear();
    g_lastFailure = "";
    // A scene as large as the cap allows still fits in memory many times over; one that does
    // not is a failed read like any other, never an end of the run.
    try {
        if (ReadFromStream(scene, stream) == 0) return 0;
    } catch (const std::bad_alloc&) {
        g_lastFailure = "out of memory";
    }
    // Reached by a returned failure and by a caught allocation failure alike, with the scene
    // possibly half filled.
    scene->Clear();
    return -1;
}

// The text stays until the next Read begins; asking for it does not reset it.
const char* LastFailure() { return g_lastFailure; }

}  // namespace SceneCache
