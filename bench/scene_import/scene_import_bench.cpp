// The model import as `tessaly scene import` runs it, without the child process around it:
// the library reads the file, the model goes to bytes and back, and the conversion writes the
// scene text. Throughput is in bytes of model file per second.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/model/model_bytes.h"
#include "platform/model/model_import.h"
#include "scene/scene_import.h"

namespace {

void ImportOnce(const std::string& path, benchmark::State& state) {
    Model model;
    std::string why;
    if (ImportModel(path.c_str(), ModelImportOptions(), &model, &why) != 0) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<uint8_t> bytes;
    SerializeModel(model, &bytes);
    Model back;
    if (ParseModel(bytes.data(), bytes.size(), &back, &why) != 0) {
        state.SkipWithError(why.c_str());
        return;
    }
    SceneImport::Result result;
    if (SceneImport::Convert(back, {"bench"}, &result, &why) != 0) state.SkipWithError(why.c_str());
    benchmark::DoNotOptimize(result.text.data());
}

void RunImport(benchmark::State& state, const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    for (auto _ : state) ImportOnce(path, state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
}

// A real glTF 2.0 binary model of the library's tests: 1.8 MB, many nodes and meshes.
void BM_ImportGlbEngine(benchmark::State& state) {
    RunImport(state, "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb");
}
BENCHMARK(BM_ImportGlbEngine)->Unit(benchmark::kMillisecond);

std::string& TerrainPath() {
    static std::string path = "/tmp/tessaly_import_bench_" + std::to_string(getpid()) + ".obj";
    return path;
}

// A large OBJ terrain, written once (and removed at exit): 512 x 512 quads, 524,288 triangles
// (split into 27 meshes).
void BM_ImportObjTerrain(benchmark::State& state) {
    static const std::string path = [] {
        const std::string file = TerrainPath();
        std::atexit([] { std::remove(TerrainPath().c_str()); });
        std::ofstream out(file);
        constexpr int kSide = 512;
        for (int y = 0; y <= kSide; ++y) {
            for (int x = 0; x <= kSide; ++x) out << "v " << x << " " << ((x * 7 + y * 13) % 17) * 0.1 << " " << y << "\n";
        }
        for (int y = 0; y <= kSide; ++y) {
            for (int x = 0; x <= kSide; ++x) out << "vt " << x / double(kSide) << " " << y / double(kSide) << "\n";
        }
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const int a = y * (kSide + 1) + x + 1;
                const int b = a + kSide + 1;
                out << "f " << a << "/" << a << " " << b << "/" << b << " " << b + 1 << "/" << b + 1 << " " << a + 1
                    << "/" << a + 1 << "\n";
            }
        }
        return file;
    }();
    RunImport(state, path);
}
BENCHMARK(BM_ImportObjTerrain)->Unit(benchmark::kMillisecond);

}  // namespace
