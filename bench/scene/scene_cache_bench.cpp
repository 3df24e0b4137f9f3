// Loading a 100,000-triangle scene from its binary cache on the reference device: the cache
// is generated here (a grid of meshes of several materials), written once, and read again and
// again, from memory and from a disk file.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "files/file_system.h"
#include "files/memory_stream.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "scene/scene.h"
#include "scene/scene_build.h"
#include "scene/scene_cache.h"

namespace {

// Scenes of about 100,000 triangles are turned into cache bytes once, and the timing loops then
// measure only how fast those bytes become a Scene again. Two benchmarks take their bytes from
// MakeCache, which builds the meshes directly; the third writes a scene text and lets the text
// loader produce the cache. An Engine supplies the device, managers and file system and is created
// before any cache is made. Each Scene is declared after the Engine and cleared before it ends, so
// its resources go while the managers still run.
constexpr uint32_t kMeshes = 20;
constexpr uint32_t kElementsPerMesh = 2;
constexpr uint32_t kGridSide = 36;       // 35 x 35 quads: 2450 triangles per element, 98,000 in all
constexpr uint32_t kExtraGridSide = 33;  // 2048 more: 100,048 triangles

// A wavy grid with its normals and texture coordinates, one element of one material.
MeshElement Grid(uint32_t side, float offset, const char* shader) {
    MeshElement e;
    for (uint32_t j = 0; j < side; ++j) {
        for (uint32_t i = 0; i < side; ++i) {
            // The offset only moves the grid along x. Elements at 0 and 40 cover 0 to 35 and 40 to
            // 75, so they do not overlap, and the extra one at 100 lies beyond both.
            const float x = static_cast<float>(i) + offset;
            const float z = static_cast<float>(j);
            const float y = std::sin(x * 0.3f) * std::cos(z * 0.2f);
            e.vertices.push_back(SourceVertex{x, y, z, 0.0f, 1.0f, 0.0f, 0xFFFFFFFF, x / side, z / side});
        }
    }
    // Written as j + 1 < side because side - 1 would wrap around for an unsigned side of 0.
    for (uint32_t j = 0; j + 1 < side; ++j) {
        for (uint32_t i = 0; i + 1 < side; ++i) {
            // The casts are lossless as long as side * side is at most 65,536; a side of 36 ends
            // at index 1295.
            const uint16_t a = static_cast<uint16_t>(j * side + i);
            const uint16_t b = static_cast<uint16_t>(a + 1);
            const uint16_t c = static_cast<uint16_t>(a + side);
            const uint16_t d = static_cast<uint16_t>(c + 1);
            // For the first quad of a 36-wide grid a, b, c, d are 0, 1, 36, 37, giving the
            // triangles 0, 36, 1 and 1, 36, 37. They share the edge b-c and have the same winding.
            for (uint16_t k : {a, c, b, b, c, d}) e.indices.push_back(k);
        }
    }
    strncpy(e.shaderName, shader, sizeof e.shaderName - 1);
    return e;
}

// Builds the scene in memory, writes it through the real cache writer and returns the bytes. The
// triangle count is taken from the index lists, so it follows the constants above without a second
// formula.
std::vector<uint8_t> MakeCache(uint32_t* triangles) {
    SceneBuild build;
    *triangles = 0;
    for (uint32_t m = 0; m < kMeshes; ++m) {
        MeshEntry entry;
        entry.source.name = "Mesh" + std::to_string(m);
        for (uint32_t k = 0; k < kElementsPerMesh; ++k) entry.source.elements.push_back(Grid(kGridSide, k * 40.0f, ""));
        if (m == 0) entry.source.elements.push_back(Grid(kExtraGridSide, 100.0f, ""));
        for (const MeshElement& e : entry.source.elements) *triangles += e.IndexCount() / 3;
        // Mesh 0 is the root, marked by -1, and the others hang from it, so a parent comes before
        // its children in the list.
        entry.parent = m == 0 ? -1 : 0;
        build.meshes.push_back(std::move(entry));
    }
    SceneCamera camera;
    strcpy(camera.name, "Camera01");
    build.cameras.push_back(camera);
    MemoryStream stream;
    stream.Open("cache", "wb");
    SceneCache::Write(build, &stream);
    return stream.Bytes();
}

// Everything a scene load needs, for the length of one benchmark. Members of the calling function
// declared after it are destroyed before it.
class Engine {
public:
    Engine() {
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        // The file system starts outside the checked chain. In the chain each step runs only if
        // the one before it returned 0, so the managers find an open device.
        FileSystem::Init();
        ok_ = DisplayDevice::Startup() == 0 &&
              DisplayDevice::Open(nullptr, 640, 480, 32, false, false, nullptr, "", false, true, false) == 0 &&
              ResourceManager::Init() == 0 && ShaderManager::Init() == 0;
    }
    ~Engine() {
        // Reverse of the start order, with the file system last because it was started first.
        ShaderManager::Shutdown();
        ResourceManager::Shutdown();
        DisplayDevice::Close();
        DisplayDevice::Shutdown();
        FileSystem::Shutdown();
    }
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
};

void BM_CacheLoadFromMemory(benchmark::State& state) {
    Engine engine;
    if (!engine.Ok()) return state.SkipWithError("no device");
    uint32_t triangles = 0;
    const std::vector<uint8_t> bytes = MakeCache(&triangles);
    Scene scene;
    for (auto _ : state) {
        // A new stream per iteration starts reading at the first byte. It is given the address of
        // bytes, which stays unchanged for the whole loop.
        MemoryStream stream(bytes.data(), bytes.size());
        // The same scene receives each read, so handling the contents of the previous load is part
        // of the measured time after the first iteration.
        if (SceneCache::Read(&scene, &stream) != 0) return state.SkipWithError("the cache does not read");
        benchmark::DoNotOptimize(scene.meshes.data());
    }
    scene.Clear();
    state.counters["triangles"] = triangles;
    state.counters["cache_bytes"] = static_cast<double>(bytes.size());
    // The product is formed in 64 bits, since many iterations over a large cache can pass the
    // 32-bit range.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CacheLoadFromMemory)->Unit(benchmark::kMillisecond);

void BM_CacheLoadFromDisk(benchmark::State& state) {
    Engine engine;
    if (!engine.Ok()) return state.SkipWithError("no device");
    uint32_t triangles = 0;
    const std::vector<uint8_t> bytes = MakeCache(&triangles);
    char path[] = "/tmp/tessaly_scene_bench_XXXXXX";
    // mkstemp creates the file and fills in its unique name. Only the name is wanted, so the
    // descriptor is closed and the file opened again for buffered writing.
    const int fd = mkstemp(path);
    if (fd < 0) return state.SkipWithError("no scratch file");
    close(fd);
    FILE* file = fopen(path, "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    Scene scene;
    for (auto _ : state) {
        // Opening and closing are inside the loop and count as load time. The file was written
        // just before, so the system usually serves it from its page cache and the result shows
        // the file layer more than the drive.
        Stream* stream = FileSystem::Open(path, "rb");
        // The null test comes first, so Read is not called without a stream.
        if (!stream || SceneCache::Read(&scene, stream) != 0) {
            FileSystem::Close(stream);
            // This exit skips the cleanup after the loop, so it removes the scratch file itself.
            remove(path);
            return state.SkipWithError("the cache does not read");
        }
        FileSystem::Close(stream);
    }
    scene.Clear();
    remove(path);
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_CacheLoadFromDisk)->Unit(benchmark::kMillisecond);

// The same kind of scene as a scene text with flat-colour materials, written to a scratch
// directory: the scene effect reads the text's materials before the cache, so that the
// materials exist as in the run that wrote it.
std::string MakeSceneText(uint32_t* triangles) {
    // Material ids run from 0 to 7 and are the numbers that the face lists below refer to.
    constexpr uint32_t kMaterials = 8;
    constexpr uint32_t kTextGridSide = 50;
    constexpr uint32_t kTextExtraGridSide = 46;
    std::string text = "<SCENE>\n";
    for (uint32_t m = 0; m < kMaterials; ++m) {
        text += "<MATERIAL><ID>" + std::to_string(m) + "</ID><NAME>\"Paint" + std::to_string(m) +
                "\"</NAME><DIFFUSETEXTUREID>-1</DIFFUSETEXTUREID><REFLECTIONTEXTUREID>-1</REFLECTIONTEXTUREID>"
                "<DIFFUSECOLOR>0.5 0.25 1.0</DIFFUSECOLOR></MATERIAL>\n";
    }
    *triangles = 0;
    // The longest entry is a vertex such as "49.0000 -0.9999 49.0000 ", 24 characters and the
    // terminator, so 32 bytes are enough. Larger grids or more decimals need this checked again.
    char number[32];
    for (uint32_t mesh = 0; mesh < kMeshes + 1; ++mesh) {
        // 20 grids of 49 x 49 quads and one of 45 x 45: 100,090 triangles.
        const uint32_t side = mesh < kMeshes ? kTextGridSide : kTextExtraGridSide;
        // Mesh ids start at 1 while the names count from 0, so the mesh named Mesh0 has id 1.
        text += "<MESH><ID>" + std::to_string(mesh + 1) + "</ID><NAME>\"Mesh" + std::to_string(mesh) +
                "\"</NAME><POSITION>0.0 0.0 0.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>"
                "<PIVOTPOSITION>0.0 0.0 0.0</PIVOTPOSITION><PIVOTROTATION>0.0 0.0 0.0 1.0</PIVOTROTATION>"
                "<MAXMESH><VERTICES>";
        for (uint32_t j = 0; j < side; ++j) {
            for (uint32_t i = 0; i < side; ++i) {
                snprintf(number, sizeof number, "%.4f %.4f %.4f ", static_cast<double>(i),
                         static_cast<double>(std::sin(i * 0.3f) * std::cos(j * 0.2f)), static_cast<double>(j));
                text += number;
            }
        }
        text += "</VERTICES><UVVERTICES></UVVERTICES><COLORVERTICES></COLORVERTICES><FACES><VERTICESINDICES>";
        // Collected apart because the format lists all vertex indices first and the material
        // indices after them; both lists are filled in one pass.
        std::string materials;
        for (uint32_t j = 0; j + 1 < side; ++j) {
            for (uint32_t i = 0; i + 1 < side; ++i) {
                const uint32_t a = j * side + i, b = a + 1, c = a + side, d = c + 1;
                snprintf(number, sizeof number, "%u %u %u ", a, c, b);
                text += number;
                snprintf(number, sizeof number, "%u %u %u ", b, c, d);
                text += number;
                // One number per triangle, and both halves of a quad get the same one. The sum i +
                // j makes diagonal stripes: quads (0, 0) and (1, 0) get materials 0 and 1, and (8,
                // 0) gets 0 again, so each mesh uses all eight.
                materials += std::to_string((i + j) % kMaterials) + " " + std::to_string((i + j) % kMaterials) + " ";
                *triangles += 2;
            }
        }
        text += "</VERTICESINDICES><MATERIALINDICES>" + materials + "</MATERIALINDICES></FACES></MAXMESH></MESH>\n";
    }
    // Id 100 stays clear of the mesh ids, which end at 21.
    text += "<CAMERA><ID>100</ID><NAME>\"Camera01\"</NAME><POSITION>0.0 0.0 -10.0</POSITION>"
            "<ROTATION>0.0 0.0 0.0 1.0</ROTATION><FOV>60.0</FOV><NEAR>1.0</NEAR><FAR>1000.0</FAR></CAMERA>\n</SCENE>\n";
    return text;
}

// Load as the scene effect does it: the text's texture and material steps, then the cache.
void BM_CacheLoadWithMaterials(benchmark::State& state) {
    char directory[] = "/tmp/tessaly_scene_bench_XXXXXX";
    if (!mkdtemp(directory)) return state.SkipWithError("no scratch directory");
    char previous[4096];
    // The scene text is opened by a relative name, so the scratch directory becomes the current
    // one. The old directory is kept to return to at the end.
    if (!getcwd(previous, sizeof previous) || chdir(directory) != 0) return state.SkipWithError("no scratch directory");
    uint32_t triangles = 0;
    const std::string text = MakeSceneText(&triangles);
    FILE* file = fopen("scene.txt", "wb");
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    {
        // The inner block ends the engine's life before the directory it worked in is left and
        // removed.
        Engine engine;
        MemoryStream cache;
        cache.Open("cache", "wb");
        // One call reads the text and writes the cache into the stream. It runs before the loop,
        // so building from text is not timed. The engine is tested first because the build needs
        // it.
        if (!engine.Ok() || SceneBuild::LoadText("scene.txt", &cache) != 0) {
            state.SkipWithError("the scene text does not build");
        } else {
            const std::vector<uint8_t> bytes = cache.Bytes();
            Scene scene;
            for (auto _ : state) {
                // Each iteration repeats the order of a real load: the materials from the text,
                // then the cache. The measured time is the sum of both.
                if (SceneBuild::LoadMaterials("scene.txt") != 0) {
                    state.SkipWithError("the materials do not read");
                    // Leaves the loop but not the function, so the scene is still cleared and the
                    // scratch directory still removed below.
                    break;
                }
                MemoryStream stream(bytes.data(), bytes.size());
                if (SceneCache::Read(&scene, &stream) != 0) {
                    state.SkipWithError("the cache does not read");
                    break;
                }
            }
            // Must come inside this block, while the engine's managers are running.
            scene.Clear();
            state.counters["triangles"] = triangles;
            state.counters["text_bytes"] = static_cast<double>(text.size());
        }
    }
    // The order matters: the relative name works only from inside the scratch directory, and rmdir
    // removes only an empty directory. The directory's own path is absolute, so it is still found
    // after going back.
    remove("scene.txt");
    if (chdir(previous) != 0) state.SkipWithError("cannot go back");
    rmdir(directory);
}
BENCHMARK(BM_CacheLoadWithMaterials)->Unit(benchmark::kMillisecond);

}  // namespace
