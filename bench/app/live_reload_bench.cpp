// What an author waits for after saving under `tessaly --watch`: the reload of a changed
// shader script (30 shaders, the scene's material among them, swapped in place) and of a
// changed scene text of about 100,000 triangles (built again, its cache written, swapped),
// through the same path the watch takes, in a demo started as playing starts it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/control/live_reload.h"
#include "app/commands/offline_run.h"
#include "app/shell/play_options.h"
#include "fx/effect_instances.h"
#include "platform/base/error_box.h"

namespace {

// 40 meshes of 2450 triangles make 98,000, the figure the scene benchmark reports as its triangle
// count.
constexpr int kMeshes = 40;
constexpr int kGridSide = 36;  // 35 x 35 quads: 2450 triangles a mesh
constexpr int kShaders = 30;
constexpr char kShaderFile[] = "data/shaders/bench.txt";
constexpr char kSceneFile[] = "data/scenes/big.txt";
constexpr float kNow = 1.0f;

// Swallows each message and answers 1, so nothing is shown and nobody has to respond while the
// benchmark runs.
int QuietSink(const char*, const char*) { return 1; }

std::string Tag(const std::string& name, const std::string& body) { return "<" + name + ">" + body + "</" + name + ">"; }

// Builds one grid as scene text. The index shifts x by a whole grid width, so the meshes lie side
// by side: mesh 0 spans x 0 to 35 and mesh 1 starts at 36. IDs run from 1, names from GRID0. The
// height only scales the sine wave, so changing it moves vertices and leaves the topology alone.
std::string GridMesh(int index, float height) {
    std::string vertices, uvs, faces, materials;
    char number[96];
    for (int j = 0; j < kGridSide; ++j) {
        for (int i = 0; i < kGridSide; ++i) {
            const float x = static_cast<float>(i + index * kGridSide);
            snprintf(number, sizeof number, "%.4f %.4f %.4f ", x, height * std::sin(x * 0.3f), static_cast<float>(j));
            vertices += number;
            snprintf(number, sizeof number, "%.4f %.4f ", static_cast<float>(i) / kGridSide,
                     static_cast<float>(j) / kGridSide);
            uvs += number;
        }
    }
    // Both loops stop one short of the last row and column, because each quad also reaches for the
    // vertex to its right and the row after it.
    for (int j = 0; j + 1 < kGridSide; ++j) {
        for (int i = 0; i + 1 < kGridSide; ++i) {
            // Vertices are numbered row by row, 36 to a row. For i = 0, j = 1 the corner is 36,
            // and the quad becomes the triangles 36 72 37 and 37 72 73.
            const int a = j * kGridSide + i;
            snprintf(number, sizeof number, "%d %d %d %d %d %d ", a, a + kGridSide, a + 1, a + 1, a + kGridSide,
                     a + kGridSide + 1);
            faces += number;
            // One entry for each of the quad's two triangles. The 5 must stay equal to the
            // material ID that BigScene writes.
            materials += "5 5 ";
        }
    }
    // The same face list serves positions and texture coordinates, since both were written in the
    // same vertex order.
    return Tag("MESH", Tag("ID", std::to_string(index + 1)) + Tag("NAME", "\"GRID" + std::to_string(index) + "\"") +
                           Tag("POSITION", "0.0 0.0 0.0") + Tag("ROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("PIVOTPOSITION", "0.0 0.0 0.0") + Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("MAXMESH", Tag("VERTICES", vertices) + Tag("UVVERTICES", uvs) + Tag("COLORVERTICES", "") +
                                              Tag("FACES", Tag("VERTICESINDICES", faces) + Tag("TVERTICESINDICES", faces) +
                                                               Tag("MATERIALINDICES", materials))));
}

// The one material is named BENCH0, like the first shader Shaders writes, which ties the scene to
// the script being reloaded. The camera's ID of 1000 keeps clear of the mesh IDs 1 to 40.
std::string BigScene(float height) {
    std::string text = "<SCENE>" + Tag("MATERIAL", Tag("ID", "5") + Tag("NAME", "\"BENCH0\"") +
                                                       Tag("DIFFUSETEXTUREID", "-1") + Tag("REFLECTIONTEXTUREID", "-1") +
                                                       Tag("DIFFUSECOLOR", "1.0 0.5 0.0"));
    for (int m = 0; m < kMeshes; ++m) text += GridMesh(m, height);
    text += Tag("CAMERA", Tag("ID", "1000") + Tag("NAME", "\"CAM\"") + Tag("POSITION", "700.0 -60.0 20.0") +
                              Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("FOV", "60.0") + Tag("NEAR", "1.0") +
                              Tag("FAR", "2000.0"));
    return text + "</SCENE>";
}

// The tint is printed with three decimals, so the texts for 0.5 and 0.75 have the same length and
// the byte count Demo takes once holds for both.
std::string Shaders(float tint) {
    std::string text;
    char rgb[64];
    snprintf(rgb, sizeof rgb, "%.3f 0.5 0.25", tint);
    for (int s = 0; s < kShaders; ++s) {
        text += "<SHADER><NAME>\"BENCH" + std::to_string(s) + "\"</NAME><PRIORITY>\"PR_OPAQUE\"</PRIORITY>" +
                "<PASS><CULL>\"CULL_NONE\"</CULL><COLOR><OP>\"PO_SELECTARG1\"</OP><ARG1>\"PA_TFACTOR\"</ARG1></COLOR>" +
                "<TFACTORCOLOR><RGB>" + rgb + "</RGB></TFACTORCOLOR></PASS>" +
                "<PASS><TFACTORALPHA><WAVE><TYPE>\"WF_SIN\"</TYPE><BASE>0.5</BASE><AMPLITUDE>0.5</AMPLITUDE>"
                "<FREQUENCY>1.0</FREQUENCY><OFFSET>0.0</OFFSET></WAVE></TFACTORALPHA></PASS></SHADER>\n";
    }
    return text;
}

void WriteFile(const char* path, const std::string& bytes) {
    FILE* file = fopen(path, "wb");
    if (!file) abort();
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// A demo showing the big scene, started as playing starts it (without the watch: the
// benchmark names the changed file itself).
struct Demo {
    size_t sceneBytes = 0;
    size_t shaderBytes = 0;

    Demo() {
        LinkEffectInstances();
        char pattern[] = "/tmp/tessaly_reload_bench_XXXXXX";
        // mkdtemp fills in the X characters in place, so pattern then holds the real directory.
        // Moving into it must come before the writes below, whose paths are relative.
        if (!mkdtemp(pattern) || chdir(pattern) != 0 ||
            system("mkdir -p data/scenes data/shaders data/textures") != 0) {
            abort();
        }
        // An 18-byte TGA header: uncompressed true colour, 24 bits a pixel, rows from the top.
        // Width and height are little-endian pairs, so a 1 in the high byte means 256. White
        // pixels follow.
        std::string tga(18, '\0');
        tga[2] = 2;
        tga[13] = 1;  // 256 x 256
        tga[15] = 1;
        tga[16] = 24;
        tga[17] = 0x20;
        tga += std::string(256 * 256 * 3, '\xFF');
        WriteFile("data/textures/debug_00.tga", tga);
        WriteFile("data/script.txt", "FXLOAD ESCENA_00 BIG.TXT\r\nFXSTART ESCENA_00\r\nSYNCTIME 1000\r\n");
        const std::string scene = BigScene(1.0f);
        sceneBytes = scene.size();
        WriteFile(kSceneFile, scene);
        const std::string shaders = Shaders(0.5f);
        shaderBytes = shaders.size();
        WriteFile(kShaderFile, shaders);
        // Set before start-up, so that messages raised during it are already kept quiet.
        SetMessageSink(QuietSink);
        PlayOptions options;
        options.demoDirectory = pattern;
        if (OfflineStartUp(options, "bench", AudioOutputKind::Null, nullptr) != 0) abort();
        LiveReload::Begin(false);
    }
    // Undoes the constructor in reverse: live reload ends while the demo it works on is still
    // running.
    ~Demo() {
        LiveReload::End();
        OfflineShutDown();
    }
};

// The demo is built at the first call and shared by both benchmarks, so start-up happens once and
// outside their timed loops. It is taken down when the process exits.
Demo& Shared() {
    static Demo demo;
    return demo;
}

void BM_ReloadChangedShaderScript(benchmark::State& state) {
    Demo& demo = Shared();
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The tint alternates 0.5, 0.75, 0.5 within a run, so each reload after the first finds
        // text that differs from the one before. Building and writing it happens with the clock
        // stopped.
        WriteFile(kShaderFile, Shaders((flip++ % 2) ? 0.75f : 0.5f));
        state.ResumeTiming();
        if (LiveReload::Apply({kShaderFile}, kNow) != 0) state.SkipWithError("reload failed");
    }
    state.counters["shaders"] = kShaders;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * demo.shaderBytes));
}

void BM_ReloadChangedScene(benchmark::State& state) {
    Demo& demo = Shared();
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Heights of 1 and 2 alternate. Both give one digit before the point, so the file length
        // stays equal to sceneBytes and the byte rate below is right for either text.
        WriteFile(kSceneFile, BigScene((flip++ % 2) ? 2.0f : 1.0f));
        state.ResumeTiming();
        if (LiveReload::Apply({kSceneFile}, kNow) != 0) state.SkipWithError("reload failed");
    }
    state.counters["triangles"] = kMeshes * (kGridSide - 1) * (kGridSide - 1) * 2;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * demo.sceneBytes));
}

}  // namespace

BENCHMARK(BM_ReloadChangedShaderScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadChangedScene)->Unit(benchmark::kMillisecond);
