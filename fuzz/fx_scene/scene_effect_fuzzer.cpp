// Any bytes as the load text of a scene effect (first line; a leading '!' reloads instead, a
// leading '#' makes the rest of the line the scene's cache before loading it) and
// its commands (each further line, at a growing time), then rendered at a few times on the
// reference device. A scratch demo directory holds one scene text, SCENE.TXT, whose cache the
// first load writes and later ones read.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/d3d/device_choice.h"
#include "files/file_system.h"
#include "fx/effect_registry.h"
#include "fx/scene_effect.h"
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

// Two cameras, a light, a textured and a flat material, a parent and an animated child.
constexpr char kScene[] =
    "<SCENE><SCENEINFO><FRAMERATE>10</FRAMERATE></SCENEINFO>"
    "<TEXTURE><ID>1</ID><FILE>\"blue.tga\"</FILE></TEXTURE>"
    "<MATERIAL><ID>5</ID><NAME>\"FLAT\"</NAME><DIFFUSETEXTUREID>-1</DIFFUSETEXTUREID>"
    "<REFLECTIONTEXTUREID>-1</REFLECTIONTEXTUREID><DIFFUSECOLOR>1.0 0.5 0.0</DIFFUSECOLOR></MATERIAL>"
    "<MATERIAL><ID>6</ID><NAME>\"PAINT\"</NAME><DIFFUSETEXTUREID>1</DIFFUSETEXTUREID>"
    "<REFLECTIONTEXTUREID>-1</REFLECTIONTEXTUREID><DIFFUSECOLOR>0.0 0.0 0.0</DIFFUSECOLOR></MATERIAL>"
    "<MESH><ID>1</ID><NAME>\"A\"</NAME><POSITION>0.0 0.0 0.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>"
    "<PIVOTPOSITION>0.0 0.0 0.0</PIVOTPOSITION><PIVOTROTATION>0.0 0.0 0.0 1.0</PIVOTROTATION>"
    "<MAXMESH><VERTICES>-1.0 0.0 -1.0 1.0 0.0 -1.0 1.0 0.0 1.0 -1.0 0.0 1.0</VERTICES>"
    "<UVVERTICES>0.0 0.0 1.0 0.0 1.0 1.0 0.0 1.0</UVVERTICES><COLORVERTICES></COLORVERTICES>"
    "<FACES><VERTICESINDICES>0 1 2 0 2 3</VERTICESINDICES><TVERTICESINDICES>0 1 2 0 2 3</TVERTICESINDICES>"
    "<MATERIALINDICES>5 6</MATERIALINDICES></FACES></MAXMESH></MESH>"
    "<MESH><ID>2</ID><NAME>\"B\"</NAME><POSITION>2.0 0.0 0.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>"
    "<PIVOTPOSITION>0.0 0.0 0.0</PIVOTPOSITION><PIVOTROTATION>0.0 0.0 0.0 1.0</PIVOTROTATION><PARENTID>1</PARENTID>"
    "<MAXMESH><VERTICES>0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0</VERTICES><UVVERTICES></UVVERTICES>"
    "<COLORVERTICES></COLORVERTICES><FACES><VERTICESINDICES>0 1 2</VERTICESINDICES>"
    "<MATERIALINDICES>5</MATERIALINDICES></FACES></MAXMESH></MESH>"
    "<CAMERA><ID>9</ID><NAME>\"CAM1\"</NAME><POSITION>0.0 10.0 0.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>"
    "<FOV>60.0</FOV><NEAR>1.0</NEAR><FAR>100.0</FAR></CAMERA>"
    "<CAMERA><ID>10</ID><NAME>\"CAM2\"</NAME><POSITION>5.0 10.0 2.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>"
    "<FOV>90.0</FOV><NEAR>1.0</NEAR><FAR>50.0</FAR></CAMERA>"
    "<LIGHT><ID>20</ID><TYPE>\"OMNI\"</TYPE><POSITION>0.0 5.0 5.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>"
    "</LIGHT>"
    "<CONTROLLER><TYPE>\"POSROT\"</TYPE><OWNERID>2</OWNERID><DATA><SAMPLES>"
    "2.0 0.0 0.0 0.0 0.0 0.0 1.0 2.0 0.0 1.0 0.0 0.0 0.7071 0.7071 2.0 0.0 0.0 0.0 0.0 1.0 0.0"
    "</SAMPLES></DATA></CONTROLLER>"
    "</SCENE>";

int QuietSink(const char*, const char*) { return 1; }
int AcceptEveryMode(uint32_t) { return 1; }

void WriteFile(const char* path, const void* bytes, size_t size) {
    FILE* file = fopen(path, "wb");
    if (!file) abort();
    fwrite(bytes, 1, size, file);
    fclose(file);
}

// The scratch demo directory; each input runs inside it and goes back to where libFuzzer reads
// its corpus from.
char g_demo[] = "/tmp/tessaly_scene_fuzz_XXXXXX";

// The demo directory with the scene text and its texture, and an open display.
void StartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    if (!mkdtemp(g_demo) || chdir(g_demo) != 0 || system("mkdir -p data/scenes data/textures data/shaders") != 0) {
        abort();
    }
    WriteFile("data/scenes/scene.txt", kScene, sizeof kScene - 1);
    // An 8x8 uncompressed 24-bit Targa, all blue.
    unsigned char tga[18 + 8 * 8 * 3] = {0, 0, 2};
    tga[12] = 8;
    tga[14] = 8;
    tga[16] = 24;
    tga[17] = 0x20;
    for (int i = 0; i < 64; ++i) tga[18 + 3 * i] = 0xFF;
    WriteFile("data/textures/blue.tga", tga, sizeof tga);
    FileSystem::Init();
    D3DReference::RegisterDevice();
    if (DisplayDevice::Startup() != 0 ||
        DisplayDevice::Open(nullptr, 640, 480, 32, false, false, AcceptEveryMode, "", false, false, false) != 0 ||
        ResourceManager::Init() != 0 || TextureManager::Init() != 0 || ShaderManager::Init() != 0 ||
        DisplayDevice::UpdateTargetSize() != 0) {
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageSink(QuietSink);
    char previous[4096];
    if (!getcwd(previous, sizeof previous)) abort();
    StartOnce();
    if (chdir(g_demo) != 0) abort();
    static EffectRegistry registry;
    static SceneEffect effect("ESCENA_00", registry);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t firstLine = text.find('\n');
    const std::string load = text.substr(0, firstLine);
    if (!load.empty() && load[0] == '!') {
        effect.Reload(load.c_str() + 1);
    } else if (!load.empty() && load[0] == '#') {
        // The rest of the line replaces the scene's cache: a damaged cache is removed and rebuilt.
        if (system("mkdir -p data/scenesbin") != 0) abort();
        WriteFile("data/scenesbin/scene.3px", load.data() + 1, load.size() - 1);
        effect.Load("SCENE.TXT");
    } else {
        effect.Load(load.c_str());
    }
    effect.Start(0.0f);
    float time = 0.0f;
    size_t start = firstLine == std::string::npos ? text.size() : firstLine + 1;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string command = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        effect.Command(time, command.c_str());
        time += kCommandStep;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    for (const float t : kRenderTimes) {
        SetTime(t);
        device->BeginScene();
        effect.Render(t);
        device->EndScene();
    }
    FinishDeviceDrawing();  // this input's drawing, not a later one's, fills now
    effect.Shut();
    if (chdir(previous) != 0) abort();
    return 0;
}
