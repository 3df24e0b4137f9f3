// Scene text to cache: a generated scene of a few wavy grids (texture coordinates, four
// materials, shared corners to weld) read and written into memory, in bytes of text per
// second; and the materials-only pass over the same text.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/file_system.h"
#include "files/memory_stream.h"
#include "platform/base/error_box.h"
#include "render/shader_manager.h"
#include "scene/scene_build.h"

namespace {

// Measures SceneBuild on a generated text: LoadText writing a cache into memory, and LoadMaterials
// over the same kind of text. LargeScene joins the materials, the meshes from GridMesh and a
// camera into one string, which SceneFiles writes to a scratch directory before it starts the file
// system and the shader manager. A benchmark keeps a SceneFiles for its whole run and takes from
// it the path to read and the byte count for the throughput. No display device is opened here.
constexpr int kMeshes = 4;
constexpr int kMaterials = 4;

int QuietSink(const char*, const char*) { return 1; }

// The trailing space separates the values, so calls can follow one another: 0.5 adds "0.50000 ".
void AppendFloat(std::string* text, float value) {
    char number[32];
    snprintf(number, sizeof number, "%.5f ", value);
    *text += number;
}

// One grid of side × side corners, two triangles per cell, each row band in its own material.
std::string GridMesh(int id, int side) {
    std::string vertices;
    std::string uvs;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            AppendFloat(&vertices, static_cast<float>(x));
            AppendFloat(&vertices, static_cast<float>(y));
            // The grid lies in the first two coordinates and the wave is the third. Position does
            // not depend on id, so the meshes of a scene coincide.
            AppendFloat(&vertices, std::sin(static_cast<float>(x + y) * 0.1f));
            AppendFloat(&uvs, static_cast<float>(x) / static_cast<float>(side));
            AppendFloat(&uvs, static_cast<float>(y) / static_cast<float>(side));
        }
    }
    std::string faces;
    std::string materials;
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            const int a = y * side + x;
            // At side 160 the first cell gives 0 1 160 and 1 161 160. Inner corners are used by
            // several triangles but written once in the vertex list.
            const int quad[6] = {a, a + 1, a + side, a + 1, a + side + 1, a + side};
            for (int corner : quad) faces += std::to_string(corner) + " ";
            // Multiplying before the integer division is what makes the bands; y / side alone
            // would be 0. At side 160, rows 0 to 39 get 0, row 40 gets 160 / 160 = 1, and the last
            // row, 158, gets 632 / 160 = 3, so the result stays below kMaterials.
            const std::string material = std::to_string(y * kMaterials / side) + " ";
            materials += material + material;
        }
    }
    // The face list is used for both index lists, as each corner has exactly one texture
    // coordinate pair, stored in the same order.
    return "<MESH><ID>" + std::to_string(id) + "</ID><NAME>\"Grid" + std::to_string(id) +
           "\"</NAME><POSITION>0.0 0.0 0.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>"
           "<PIVOTPOSITION>0.0 0.0 0.0</PIVOTPOSITION><PIVOTROTATION>0.0 0.0 0.0 1.0</PIVOTROTATION>"
           "<MAXMESH><VERTICES>" + vertices + "</VERTICES><UVVERTICES>" + uvs +
           "</UVVERTICES><COLORVERTICES></COLORVERTICES><FACES><VERTICESINDICES>" + faces +
           "</VERTICESINDICES><TVERTICESINDICES>" + faces + "</TVERTICESINDICES><MATERIALINDICES>" + materials +
           "</MATERIALINDICES></FACES></MAXMESH></MESH>\n";
}

std::string LargeScene(int side) {
    std::string text = "<SCENE><SCENEINFO><FRAMERATE>30</FRAMERATE></SCENEINFO>\n";
    // The ids 0 to 3 have to match the band numbers that GridMesh writes.
    for (int m = 0; m < kMaterials; ++m) {
        text += "<MATERIAL><ID>" + std::to_string(m) + "</ID><NAME>\"Bench" + std::to_string(m) +
                "\"</NAME><DIFFUSETEXTUREID>-1</DIFFUSETEXTUREID><REFLECTIONTEXTUREID>-1</REFLECTIONTEXTUREID>"
                "<DIFFUSECOLOR>0.5 0.5 0.5</DIFFUSECOLOR></MATERIAL>\n";
    }
    for (int id = 1; id <= kMeshes; ++id) text += GridMesh(id, side);
    text += "<CAMERA><ID>100</ID><NAME>\"Camera01\"</NAME><POSITION>0.0 0.0 -50.0</POSITION>"
            "<ROTATION>0.0 0.0 0.0 1.0</ROTATION><FOV>60.0</FOV><NEAR>1.0</NEAR><FAR>1000.0</FAR></CAMERA></SCENE>\n";
    return text;
}

// A scratch directory holding the generated text, with the file system and shaders running.
class SceneFiles {
public:
    explicit SceneFiles(int side) {
        // The process id keeps simultaneous runs apart. Within one process the path is the same
        // each time, so two SceneFiles must not exist at once: the first to go would delete the
        // other's text.
        directory_ = std::filesystem::temp_directory_path() / ("tessaly_scene_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_);
        path_ = (directory_ / "scene.txt").string();
        const std::string text = LargeScene(side);
        bytes_ = text.size();
        // The unnamed stream is closed at the end of this statement, so the text is complete on
        // disk before it is read.
        std::ofstream(path_, std::ios::binary) << text;
        SetMessageSink(QuietSink);
        FileSystem::Init();
        ShaderManager::Init();
    }
    // Stops the services in reverse order and deletes the directory last, once nothing here uses
    // the text any more.
    ~SceneFiles() {
        ShaderManager::Shutdown();
        FileSystem::Shutdown();
        SetMessageSink(nullptr);
        std::filesystem::remove_all(directory_);
    }
    // Points into path_, so it is valid as long as this object lives.
    const char* Path() const { return path_.c_str(); }
    size_t Bytes() const { return bytes_; }

private:
    std::filesystem::path directory_;
    std::string path_;
    size_t bytes_ = 0;
};

// side 160: 4 meshes of 50,562 triangles each, about 200,000 triangles in all.
void BM_SceneTextToCache(benchmark::State& state) {
    // The argument is the grid side. Writing the text happens here, ahead of the timed loop.
    SceneFiles files(static_cast<int>(state.range(0)));
    size_t cacheBytes = 0;
    for (auto _ : state) {
        // A new stream for each pass, so the size taken below is that of one cache and not a
        // running total.
        MemoryStream stream;
        stream.Open("cache", "wb");
        if (SceneBuild::LoadText(files.Path(), &stream) != 0) state.SkipWithError("LoadText failed");
        cacheBytes = stream.Bytes().size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(files.Bytes()));
    state.counters["text_MB"] = static_cast<double>(files.Bytes()) / 1e6;
    state.counters["cache_MB"] = static_cast<double>(cacheBytes) / 1e6;
}
// Side 40 gives 4 * 2 * 39 * 39 = 12,168 triangles, a small scene to set against the large one.
BENCHMARK(BM_SceneTextToCache)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);

// The extra read a cached scene pays to rebuild its materials.
void BM_SceneMaterialsOnly(benchmark::State& state) {
    SceneFiles files(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (SceneBuild::LoadMaterials(files.Path()) != 0) state.SkipWithError("LoadMaterials failed");
    }
    // Counts the whole text, meshes included, although just the materials are wanted, so the rate
    // compares directly with the full conversion.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(files.Bytes()));
}
BENCHMARK(BM_SceneMaterialsOnly)->Arg(160)->Unit(benchmark::kMillisecond);

}  // namespace
