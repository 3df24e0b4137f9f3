// What a scene effect's Load costs for a 100,000-triangle scene whose cache exists: with its
// scene text beside it (the texture and material steps run again before the cache is read, so
// the materials look as in the run that wrote the cache) and without it (cache alone).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/file_system.h"
#include "fx/effect_registry.h"
#include "fx/scene_effect.h"
#include "platform/base/error_box.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "render/texture_manager.h"
#include "scene/scene_build.h"

namespace {

// Times a SceneEffect on a generated scene: Reload from the text, Load with the text present, Load
// with the text renamed away, and the materials pass alone. GridMesh and BigScene compose the text
// from nested Tag calls, and Setup writes it with a small texture into a scratch directory, starts
// the services and loads once so that the cache exists. Shared builds that Setup on its first
// call, and the benchmarks then work on the same effect and files. Each must therefore leave the
// text under its usual name for the next.
constexpr int kMeshes = 41;
constexpr int kGridSide = 36;  // 35 x 35 quads: 2450 triangles a mesh, 100,450 in all
// Relative to the scratch directory that Setup makes current, so it is valid only after Shared()
// has run.
constexpr char kText[] = "data/scenes/big.txt";
constexpr char kHiddenText[] = "data/scenes/big.away";

// Drops the message and returns 1, so nothing is shown during a run.
int QuietSink(const char*, const char*) { return 1; }
int AcceptEveryMode(uint32_t) { return 1; }

// Adds no spaces and escapes nothing: Tag("ID", "5") gives <ID>5</ID>. Quotes around names and
// files are supplied by the caller.
std::string Tag(const std::string& name, const std::string& body) { return "<" + name + ">" + body + "</" + name + ">"; }

// A wavy grid mesh; every other mesh uses the flat material, the rest the textured one.
std::string GridMesh(int index) {
    std::string vertices;
    std::string uvs;
    // The longest use is six face indices of up to four digits, each with a space: 30 characters
    // and a terminator.
    char number[64];
    for (int j = 0; j < kGridSide; ++j) {
        for (int i = 0; i < kGridSide; ++i) {
            // Shifting by whole grid widths keeps the meshes apart: mesh 0 covers x from 0 to 35,
            // mesh 1 from 36 to 71, and mesh 40 ends at 1475.
            const float x = static_cast<float>(i + index * kGridSide);
            const float z = static_cast<float>(j);
            snprintf(number, sizeof number, "%.4f %.4f %.4f ", x, std::sin(x * 0.3f) * std::cos(z * 0.2f), z);
            vertices += number;
            snprintf(number, sizeof number, "%.4f %.4f ", static_cast<float>(i) / kGridSide,
                     static_cast<float>(j) / kGridSide);
            uvs += number;
        }
    }
    std::string faces;
    std::string materials;
    // These are the material ids that BigScene declares, 5 for FLAT and 6 for PAINT. Counting from
    // 0, the 21 even meshes are flat and the 20 odd ones textured.
    const char* material = index % 2 ? "6 " : "5 ";
    for (int j = 0; j + 1 < kGridSide; ++j) {
        for (int i = 0; i + 1 < kGridSide; ++i) {
            const int a = j * kGridSide + i;
            // The first quad gives 0 36 1 and 1 36 37, two triangles sharing the edge from 1 to
            // 36.
            snprintf(number, sizeof number, "%d %d %d %d %d %d ", a, a + kGridSide, a + 1, a + 1, a + kGridSide,
                     a + kGridSide + 1);
            faces += number;
            // Added twice, since the list holds one material per triangle and a quad has two.
            materials += material;
            materials += material;
        }
    }
    // The same index list serves positions and texture coordinates, because both were written once
    // per corner in the same order. Mesh ids 1 to 41 overlap with texture 1 and materials 5 and 6,
    // so an id is unique only among items of its own kind.
    return Tag("MESH", Tag("ID", std::to_string(index + 1)) + Tag("NAME", "\"GRID" + std::to_string(index) + "\"") +
                           Tag("POSITION", "0.0 0.0 0.0") + Tag("ROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("PIVOTPOSITION", "0.0 0.0 0.0") + Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("MAXMESH", Tag("VERTICES", vertices) + Tag("UVVERTICES", uvs) +
                                              Tag("COLORVERTICES", "") +
                                              Tag("FACES", Tag("VERTICESINDICES", faces) +
                                                               Tag("TVERTICESINDICES", faces) +
                                                               Tag("MATERIALINDICES", materials))));
}

std::string BigScene() {
    // The texture comes first, then the materials, of which PAINT refers to texture 1, then the
    // meshes that refer to the materials.
    std::string text = "<SCENE>" + Tag("TEXTURE", Tag("ID", "1") + Tag("FILE", "\"tiles.tga\"")) +
                       Tag("MATERIAL", Tag("ID", "5") + Tag("NAME", "\"FLAT\"") + Tag("DIFFUSETEXTUREID", "-1") +
                                           Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", "1.0 0.5 0.0")) +
                       Tag("MATERIAL", Tag("ID", "6") + Tag("NAME", "\"PAINT\"") + Tag("DIFFUSETEXTUREID", "1") +
                                           Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", "0.0 0.0 0.0"));
    for (int m = 0; m < kMeshes; ++m) text += GridMesh(m);
    text += Tag("CAMERA", Tag("ID", "1000") + Tag("NAME", "\"CAM\"") + Tag("POSITION", "700.0 -60.0 20.0") +
                              Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("FOV", "60.0") + Tag("NEAR", "1.0") +
                              Tag("FAR", "2000.0"));
    return text + "</SCENE>";
}

// The file is closed on return, so its content is ready for the next reader; a path that cannot be
// opened ends the program.
void WriteFile(const char* path, const std::string& bytes) {
    FILE* file = fopen(path, "wb");
    if (!file) abort();
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

struct Setup {
    EffectRegistry registry;
    // Declared after the registry because its initializer takes it; members are built in this
    // order and destroyed in reverse.
    SceneEffect effect{"ESCENA_00", registry};
    size_t textBytes = 0;

    Setup() {
        SetMessageSink(QuietSink);
        char pattern[] = "/tmp/tessaly_scene_bench_XXXXXX";
        // The chdir has to precede the mkdir, whose relative paths the shell resolves in the
        // directory it inherits. The process stays there, as the benchmarks use relative paths
        // too.
        if (!mkdtemp(pattern) || chdir(pattern) != 0 || system("mkdir -p data/scenes data/textures") != 0) abort();
        const std::string text = BigScene();
        textBytes = text.size();
        WriteFile(kText, text);
        // An 18-byte header, zero where not set below, followed by 8 * 8 * 3 = 192 bytes of equal
        // pixels, 210 bytes in all.
        std::string tga(18, '\0');
        tga[2] = 2;
        tga[12] = 8;
        tga[14] = 8;
        tga[16] = 24;
        tga[17] = 0x20;
        tga += std::string(8 * 8 * 3, '\x80');
        WriteFile("data/textures/tiles.tga", tga);
        FileSystem::Init();
        if (DisplayDevice::Startup() != 0 ||
            DisplayDevice::Open(nullptr, 640, 480, 32, false, false, AcceptEveryMode, "", false, false, false) != 0 ||
            ResourceManager::Init() != 0 || TextureManager::Init() != 0 || ShaderManager::Init() != 0 ||
            DisplayDevice::UpdateTargetSize() != 0) {
            abort();
        }
        if (effect.Load("BIG.TXT") != 0) abort();  // writes the cache
    }
};

Setup& Shared() {
    // Built on the first call, from whichever benchmark runs first. The benchmarks call this ahead
    // of their loops, so the set-up is not timed.
    static Setup setup;
    return setup;
}

// Counts what the effect holds after its last load, not what the generator meant to write, so a
// scene that came out smaller shows in the counter.
void CountScene(benchmark::State& state, const Setup& setup) {
    uint64_t triangles = 0;
    for (const auto& mesh : setup.effect.scene.meshes) {
        for (const RenderItem& item : mesh->geometry->elements) triangles += item.triangleCount;
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["text_MB"] = static_cast<double>(setup.textBytes) / 1.0e6;
}

void BM_TextToCache(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        // The cache already exists at this point, from the load in Setup; this is the one
        // benchmark here that calls Reload instead of Load.
        if (setup.effect.Reload("BIG.TXT") != 0) state.SkipWithError("reload failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setup.textBytes));
    CountScene(state, setup);
}

void BM_CacheLoadWithMaterials(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        if (setup.effect.Load("BIG.TXT") != 0) state.SkipWithError("load failed");
    }
    CountScene(state, setup);
}

void BM_CacheLoadWithoutText(benchmark::State& state) {
    Setup& setup = Shared();
    // Done once, outside the timed loop. The loop has no early exit, so the rename back below is
    // reached, and the benchmarks that run later find the text again.
    if (rename(kText, kHiddenText) != 0) abort();
    for (auto _ : state) {
        if (setup.effect.Load("BIG.TXT") != 0) state.SkipWithError("load failed");
    }
    if (rename(kHiddenText, kText) != 0) abort();
    CountScene(state, setup);
}

void BM_MaterialsReadAlone(benchmark::State& state) {
    // Called for its effects alone: the scratch directory, the text in it and the running
    // managers.
    Shared();
    for (auto _ : state) benchmark::DoNotOptimize(SceneBuild::LoadMaterials(kText));
}

}  // namespace

BENCHMARK(BM_TextToCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheLoadWithMaterials)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheLoadWithoutText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaterialsReadAlone)->Unit(benchmark::kMillisecond);
