// Characters per second of a text effect drawn through the reference device at 640x480: four
// lines of 40 characters in a font of 5x7 block glyphs (every glyph 20 blocks, 40 triangles),
// each character submitted and flushed on its own as the text effect does.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d/device_choice.h"
#include "files/file_system.h"
#include "fx/effect_registry.h"
#include "fx/font_effect.h"
#include "fx/scene_effect.h"
#include "fx/text_effect.h"
#include "fx/text_table.h"
#include "platform/base/error_box.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "render/texture_manager.h"

namespace {

// Writes a font scene and a stage scene as tagged text into a scratch directory, loads them
// through the scene and font effects, and times frames in which one text effect draws four lines
// over the stage. Setup does the one-time work in a fixed order: files, display and managers,
// scenes and texts, then the commands that tie the text to its font and target. Each frame is
// cleared to black and rendered at the same effect time. One untimed frame is read back first, so
// the benchmark reports an error if no pixel was lit.
constexpr int kBlocksPerGlyph = 20;
constexpr int kGlyphColumns = 5;
constexpr char kLine[] = "THE QUICK BROWN FOX JUMPS OVER THE LAZY ";  // 40 characters
constexpr int kLines = 4;

int QuietSink(const char*, const char*) { return 1; }
int AcceptEveryMode(uint32_t) { return 1; }

// The body goes in unescaped, so calls can be nested to build a tree from the inside out; an empty
// body still gives an opening and a closing tag.
std::string Tag(const std::string& name, const std::string& body) { return "<" + name + ">" + body + "</" + name + ">"; }

// A glyph of kBlocksPerGlyph unit squares in a 5-wide grid, standing in the x-z plane.
std::string GlyphMesh(int id, char code) {
    std::string vertices;
    std::string faces;
    std::string materials;
    char number[96];
    for (int b = 0; b < kBlocksPerGlyph; ++b) {
        const float x = static_cast<float>(b % kGlyphColumns);
        const float z = static_cast<float>(b / kGlyphColumns);
        // Squares are 0.9 wide at a spacing of 1.0, which leaves a gap between neighbours. Block 7
        // has x = 2 and z = 1, so its corners run from (2.0, 1.0) to (2.9, 1.9).
        snprintf(number, sizeof number, "%.1f 0.0 %.1f %.1f 0.0 %.1f %.1f 0.0 %.1f %.1f 0.0 %.1f ", x, z, x + 0.9f, z,
                 x + 0.9f, z + 0.9f, x, z + 0.9f);
        vertices += number;
        // Blocks share no vertices, so block b owns indices 4b to 4b + 3: block 7 starts at 28 and
        // gives triangles 28 29 30 and 28 30 31.
        const int v = b * 4;
        snprintf(number, sizeof number, "%d %d %d %d %d %d ", v, v + 1, v + 2, v, v + 2, v + 3);
        faces += number;
        // One material index per triangle, hence two per block; 1 is the ID that Material()
        // writes.
        materials += "1 1 ";
    }
    return Tag("MESH", Tag("ID", std::to_string(id)) + Tag("NAME", std::string("\"") + code + "\"") +
                           Tag("POSITION", "0.0 0.0 0.0") + Tag("ROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("PIVOTPOSITION", "0.0 0.0 0.0") + Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("MAXMESH", Tag("VERTICES", vertices) + Tag("UVVERTICES", "") +
                                              Tag("COLORVERTICES", "") +
                                              Tag("FACES", Tag("VERTICESINDICES", faces) +
                                                               Tag("MATERIALINDICES", materials))));
}

std::string Material(const char* name) {
    return Tag("MATERIAL", Tag("ID", "1") + Tag("NAME", std::string("\"") + name + "\"") +
                               Tag("DIFFUSETEXTUREID", "-1") + Tag("REFLECTIONTEXTUREID", "-1") +
                               Tag("DIFFUSECOLOR", "1.0 1.0 1.0"));
}

std::string FontScene() {
    std::string text = "<SCENE>" + Material("GLYPH");
    // The character doubles as the mesh ID, so A is 65 and Z is 90. There is no mesh for the
    // space.
    for (char c = 'A'; c <= 'Z'; ++c) text += GlyphMesh(c, c);
    return text + "</SCENE>";
}

// A panel far enough from the camera for four lines of 40 glyphs to fill the screen.
std::string StageScene() {
    return "<SCENE>" + Material("STAGE") +
           Tag("MESH", Tag("ID", "1") + Tag("NAME", "\"PANEL\"") + Tag("POSITION", "-150.0 0.0 -20.0") +
                           Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("PIVOTPOSITION", "0.0 0.0 0.0") +
                           Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("MAXMESH", Tag("VERTICES", "0.0 0.0 0.0 1.0 0.0 0.0 1.0 0.0 1.0") +
                                              Tag("UVVERTICES", "") + Tag("COLORVERTICES", "") +
                                              Tag("FACES", Tag("VERTICESINDICES", "0 1 2") +
                                                               Tag("MATERIALINDICES", "1")))) +
           Tag("CAMERA", Tag("ID", "9") + Tag("NAME", "\"CAM\"") + Tag("POSITION", "0.0 300.0 0.0") +
                             Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("FOV", "60.0") + Tag("NEAR", "1.0") +
                             Tag("FAR", "1000.0")) +
           "</SCENE>";
}

void WriteFile(const char* path, const std::string& bytes) {
    FILE* file = fopen(path, "wb");
    if (!file) abort();
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// The registry is declared before the effects because members are constructed in declaration order
// and each effect receives it in its initialiser.
struct Setup {
    EffectRegistry registry;
    SceneEffect stage{"ESCENA_00", registry};
    FontEffect font{"FONT_00", registry};
    TextEffect text{"TEXT_00", registry};
    int64_t characters = 0;

    Setup() {
        SetMessageSink(QuietSink);
        char pattern[] = "/tmp/tessaly_text_bench_XXXXXX";
        // mkdtemp fills in the X's in place, so the pattern must be a writable array. The relative
        // paths below depend on the chdir having succeeded.
        if (!mkdtemp(pattern) || chdir(pattern) != 0 || system("mkdir -p data/scenes data/textures") != 0) abort();
        WriteFile("data/scenes/font.txt", FontScene());
        WriteFile("data/scenes/stage.txt", StageScene());
        std::string data;
        // The break goes before each line except the first, giving four quoted strings and three
        // breaks.
        for (int line = 0; line < kLines; ++line) data += std::string(line ? "<BR></BR>" : "") + "\"" + kLine + "\"";
        const std::string texts = Tag("TEXT", Tag("ID", "\"BENCH\"") + Tag("DATA", data));
        // sizeof counts the terminating zero, so this is 4 * (41 - 1) = 160, spaces included.
        characters = static_cast<int64_t>(kLines) * (sizeof kLine - 1);
        FileSystem::Init();
        // The calls run left to right and stop at the first non-zero result, so their order here
        // is the start-up order.
        if (DisplayDevice::Startup() != 0 ||
            DisplayDevice::Open(nullptr, 640, 480, 32, false, false, AcceptEveryMode, "", false, false, false) != 0 ||
            ResourceManager::Init() != 0 || TextureManager::Init() != 0 || ShaderManager::Init() != 0 ||
            DisplayDevice::UpdateTargetSize() != 0) {
            abort();
        }
        if (font.Load("FONT.TXT") != 0 || stage.Load("STAGE.TXT") != 0 || TextTable::Parse(texts.c_str()) != 0) abort();
        stage.Start(0.0f);
        // The names must match those given above: the effects' constructor names, the stage's
        // PANEL mesh and the BENCH text ID.
        if (text.Command(0.0f, "SETFONT FONT_00") != 0 || text.Command(0.0f, "SETTARGET ESCENA_00 PANEL") != 0 ||
            text.Command(0.0f, "SETTEXT BENCH") != 0 || text.Command(0.0f, "SETSCALE 1.2") != 0 ||
            text.Command(0.0f, "FADEIN 0") != 0) {
            abort();
        }
    }
};

// The time is fixed at 1.0, so every iteration asks for the same picture. The clear is part of the
// timed work.
void RenderFrame(IDirect3DDevice8* device, TextEffect* text) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    benchmark::DoNotOptimize(text->Render(1.0f));
    device->EndScene();
}

// Share of the frame the text covers, so a text that draws nothing is not timed as fast.
double LitShare(IDirect3DDevice8* device) {
    IDirect3DSurface8* target = nullptr;
    device->GetRenderTarget(&target);
    std::vector<uint32_t> pixels;
    D3DReference::ReadSurface(target, &pixels, nullptr, nullptr);
    // GetRenderTarget added a reference to the surface, which has to be given back once the pixels
    // are copied.
    target->Release();
    size_t lit = 0;
    // The mask drops alpha, because the clear colour 0xFF000000 is non-zero as a whole and would
    // count every background pixel as lit.
    for (const uint32_t p : pixels) lit += (p & 0xFFFFFFu) != 0;
    return pixels.empty() ? 0.0 : static_cast<double>(lit) / static_cast<double>(pixels.size());
}

void BM_TextEffectRender(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count; the
    // static keeps the setup to a single run.
    static Setup setup;
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    RenderFrame(device, &setup.text);
    const double lit = LitShare(device);
    // After this call the timed loop below runs no iterations.
    if (lit == 0.0) state.SkipWithError("the text drew nothing");
    for (auto _ : state) {
        RenderFrame(device, &setup.text);
        FinishDeviceDrawing();  // the device may draw later than it is called
    }
    // Counting characters instead of frames makes the reported items per second characters per
    // second, 160 for each iteration.
    state.SetItemsProcessed(state.iterations() * setup.characters);
    state.counters["characters"] = static_cast<double>(setup.characters);
    state.counters["triangles_per_glyph"] = 2.0 * kBlocksPerGlyph;
    state.counters["lit_share"] = lit;
}

}  // namespace

BENCHMARK(BM_TextEffectRender)->Unit(benchmark::kMillisecond);
