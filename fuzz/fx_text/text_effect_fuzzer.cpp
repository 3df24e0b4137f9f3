// Any bytes as a text effect's life: lines starting with '<' make up the texts file (read
// first), "@LOAD name" and "@SHUT" load and shut the font, every other line is a command
// (SETFONT, SETTARGET, SETTEXT, FADEIN...) at a growing time; then the text is rendered at a
// few times on the reference device. A scratch demo directory holds a font (glyphs A, T and
// CHAR_98) and a stage scene with the object PANEL and a camera.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/d3d/device_choice.h"
#include "files/file_system.h"
#include "fx/effect_registry.h"
#include "fx/font_effect.h"
#include "fx/scene_effect.h"
#include "fx/text_effect.h"
#include "fx/text_table.h"
#include "platform/base/demo_time.h"
#include "platform/base/error_box.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "render/texture_manager.h"

namespace {

constexpr float kCommandStep = 0.5f;
const float kRenderTimes[] = {-1.0f, 0.0f, 0.25f, 3.0f, 1.0e6f};

#define TESSALY_MESH(id, name, x1, z1)                                                                        \
    "<MESH><ID>" id "</ID><NAME>\"" name "\"</NAME><POSITION>0.0 0.0 0.0</POSITION>"                           \
    "<ROTATION>0.0 0.0 0.0 1.0</ROTATION><PIVOTPOSITION>0.0 0.0 0.0</PIVOTPOSITION>"                           \
    "<PIVOTROTATION>0.0 0.0 0.0 1.0</PIVOTROTATION><MAXMESH><VERTICES>0.0 0.0 0.0 " x1 " 0.0 0.0 " x1 " 0.0 " z1 \
    " 0.0 0.0 " z1 "</VERTICES><UVVERTICES></UVVERTICES><COLORVERTICES></COLORVERTICES><FACES>"                \
    "<VERTICESINDICES>0 1 2 0 2 3</VERTICESINDICES><MATERIALINDICES>1 1</MATERIALINDICES></FACES></MAXMESH></MESH>"

#define TESSALY_MATERIAL(name)                                                                          \
    "<MATERIAL><ID>1</ID><NAME>\"" name "\"</NAME><DIFFUSETEXTUREID>-1</DIFFUSETEXTUREID>"              \
    "<REFLECTIONTEXTUREID>-1</REFLECTIONTEXTUREID><DIFFUSECOLOR>1.0 1.0 1.0</DIFFUSECOLOR></MATERIAL>"

constexpr char kFont[] = "<SCENE>" TESSALY_MATERIAL("GLYPH") TESSALY_MESH("1", "A", "1.0", "1.0")
    TESSALY_MESH("2", "T", "1.0", "2.0") TESSALY_MESH("3", "CHAR_98", "2.0", "1.0") "</SCENE>";

// PANEL moves along x over two seconds.
constexpr char kStage[] = "<SCENE><SCENEINFO><FRAMERATE>1</FRAMERATE></SCENEINFO>" TESSALY_MATERIAL("STAGE")
    TESSALY_MESH("1", "PANEL", "0.1", "0.1")
    "<CAMERA><ID>9</ID><NAME>\"CAM\"</NAME><POSITION>0.0 10.0 0.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>"
    "<FOV>60.0</FOV><NEAR>1.0</NEAR><FAR>100.0</FAR></CAMERA>"
    "<CONTROLLER><TYPE>\"POSROT\"</TYPE><OWNERID>1</OWNERID><DATA><SAMPLES>"
    "-5.0 0.0 0.0 0.0 0.0 0.0 1.0 -3.0 0.0 0.0 0.0 0.0 0.7071 0.7071 -1.0 0.0 1.0 0.0 0.0 1.0 0.0"
    "</SAMPLES></DATA></CONTROLLER></SCENE>";

int QuietSink(const char*, const char*) { return 1; }
int AcceptEveryMode(uint32_t) { return 1; }

void WriteFile(const char* path, const void* bytes, size_t size) {
    FILE* file = fopen(path, "wb");
    if (!file) abort();
    fwrite(bytes, 1, size, file);
    fclose(file);
}

char g_demo[] = "/tmp/tessaly_text_fuzz_XXXXXX";

EffectRegistry& Registry() {
    static EffectRegistry registry;
    return registry;
}

SceneEffect& Stage() {
    static SceneEffect stage("ESCENA_00", Registry());
    return stage;
}

FontEffect& Font() {
    static FontEffect font("FONT_00", Registry());
    return font;
}

// The demo directory with both scenes, an open display and the stage loaded.
void StartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    if (!mkdtemp(g_demo) || chdir(g_demo) != 0 || system("mkdir -p data/scenes data/textures data/shaders") != 0) {
        abort();
    }
    WriteFile("data/scenes/font.txt", kFont, sizeof kFont - 1);
    WriteFile("data/scenes/stage.txt", kStage, sizeof kStage - 1);
    FileSystem::Init();
    D3DReference::RegisterDevice();
    if (DisplayDevice::Startup() != 0 ||
        DisplayDevice::Open(nullptr, 640, 480, 32, false, false, AcceptEveryMode, "", false, false, false) != 0 ||
        ResourceManager::Init() != 0 || TextureManager::Init() != 0 || ShaderManager::Init() != 0 ||
        DisplayDevice::UpdateTargetSize() != 0 || Stage().Load("STAGE.TXT") != 0) {
        abort();
    }
    Stage().Start(0.0f);
}

// Back to a text effect as constructed: every input starts from nothing.
void Forget(TextEffect* text) {
    text->font = nullptr;
    text->target = nullptr;
    text->objectName[0] = '\0';
    text->textId.clear();
    text->hasText = false;
    text->fadeStart = text->fadeDuration = 0.0f;
    text->fadeIn = text->fadeOut = false;
    text->scale = 1.0f;
    text->layer = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageSink(QuietSink);
    char previous[4096];
    if (!getcwd(previous, sizeof previous)) abort();
    StartOnce();
    if (chdir(g_demo) != 0) abort();
    static TextEffect text("TEXT_00", Registry());
    static TextEffect other("TEXT_01", Registry());
    Forget(&text);
    Font().Load("FONT.TXT");

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string texts;
    std::string commands;
    size_t start = 0;
    while (start < input.size()) {
        const size_t end = input.find('\n', start);
        const std::string line = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        (line.empty() || line[0] != '<' ? commands : texts) += line + "\n";
        start = end == std::string::npos ? input.size() : end + 1;
    }
    TextTable::Parse(texts.c_str());

    text.Load("");
    text.Start(0.0f);
    float time = 0.0f;
    start = 0;
    while (start < commands.size()) {
        const size_t end = commands.find('\n', start);
        const std::string line = commands.substr(start, end - start);
        if (line.rfind("@LOAD ", 0) == 0) {
            Font().Load(line.c_str() + 6);
        } else if (line == "@SHUT") {
            Font().Shut();
        } else if (line == "@START") {
            text.Start(time);
        } else {
            text.Command(time, line.c_str());
        }
        time += kCommandStep;
        start = end + 1;
    }
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    for (const float t : kRenderTimes) {
        SetTime(t);
        device->BeginScene();
        if (text.Render(t) != 1) __builtin_trap();  // a text keeps running whatever it lacks
        device->EndScene();
    }
    FinishDeviceDrawing();  // this input's drawing, not a later one's, fills now
    TextTable::Release();
    if (chdir(previous) != 0) abort();
    return 0;
}
