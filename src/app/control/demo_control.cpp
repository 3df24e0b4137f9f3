#include "app/control/demo_control.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/shell/debug_text.h"
#include "app/control/filter_link.h"
#include "app/control/manager_chain.h"
#include "files/file_system.h"
#include "files/path.h"
#include "files/whole_file.h"
#include "fx/active_list.h"
#include "fx/effect.h"
#include "fx/frame_passes.h"
#include "music/music_player.h"
#include "platform/d3d/device_choice.h"
#include "platform/base/demo_time.h"
#include "platform/base/error_box.h"
#include "platform/base/message_origin.h"
#include "platform/base/trace.h"
#include "platform/window/clock.h"
#include "render/display_device.h"
#include "render/render_queue.h"
#include "script/script_parser.h"
#include "script/script_runtime.h"
#include "platform/disk/disk.h"

namespace {

constexpr uint32_t kFpsInterval = 1000;  // milliseconds between frame-rate updates
constexpr uint32_t kPreloadClearColor = 0xFFFFFFFF;
constexpr int kStatusX = 0;
constexpr int kStatusY = 16;
constexpr int kStatusLineHeight = 16;
// A reload that failed says why on the last line of the screen, cut to fit its width.
constexpr int kReloadNoteY = 472;
// The player's note (paused, holding the end) stands on the line above the reload note.
constexpr int kPlayerNoteY = 456;

std::string g_playerNote;
std::string g_reloadNote;
constexpr int kReloadNoteLength = 78;
constexpr int32_t kLowLayerEnd = 8;  // layers below this one are drawn around the FILTER's hooks
constexpr char kDataDirectory[] = "Data/";

// Frame statistics for the status line.
int32_t g_frameCounter = 0;
uint32_t g_lastTick = 0;
float g_framesPerSecond = 0.0f;
uint32_t g_previousPolygons = 0;

// The whole back buffer: the last frame's scene may have left its viewport set, and a Clear
// reaches only the viewport.
void ClearTargets(IDirect3DDevice8* device, uint32_t colour) {
    DisplayDevice::SetWholeTargetViewport();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
}

void UpdateFramesPerSecond() {
    const uint32_t now = Clock::Milliseconds();
    const uint32_t elapsed = now - g_lastTick;
    if (elapsed > kFpsInterval) {
        g_framesPerSecond = static_cast<float>(g_frameCounter) * 1000.0f / static_cast<float>(elapsed);
        g_frameCounter = 0;
        g_lastTick = now;
    }
}

void DrawStatusLine(float time, int32_t polygons) {
    // Shown upper-cased by the debug font: "TIME: 1.50 60 FPS / POLIS 120 / GL", the device last.
    DebugText::Printf(kStatusX, kStatusY, "Time: %.2f %.0f fps / Polis %i / %s", static_cast<double>(time),
                      static_cast<double>(g_framesPerSecond), polygons, DeviceName(ChosenDevice()));
    int y = kStatusY + kStatusLineHeight;
    for (const ActiveNode* node = ActiveList::Program().First(); node; node = node->next) {
        DebugText::Printf(kStatusX, y, "%s Layer: %i", node->effect->name, node->effect->layer);
        y += kStatusLineHeight;
    }
}

}  // namespace

void DemoControl::SetPlayerNote(const char* note) { g_playerNote = note ? note : ""; }
void DemoControl::SetReloadNote(const char* note) { g_reloadNote = note ? note : ""; }

int DemoControl::Init(void* window, int32_t width, int32_t height, int32_t bitsPerPixel, bool needStencil,
                      bool fullscreen, bool antialias, bool vsync, bool adjustWindow) {
    // The chosen resolution sizes the window or picks the full-screen mode; none chosen (0)
    // keeps the window as it is, or takes the desktop's own mode.
    const bool chosen = width > 0 && height > 0;
    if (DisplayDevice::Open(static_cast<HWND>(window), chosen ? static_cast<uint32_t>(width) : 0,
                            chosen ? static_cast<uint32_t>(height) : 0, static_cast<uint32_t>(bitsPerPixel),
                            needStencil, fullscreen, DisplayDevice::AlphaTextureModeFilter,
                            DisplayDevice::kAlphaTextureFilterName, antialias, vsync, adjustWindow) != 0) {
        ErrorBox("Error initializing display");
        return -1;
    }
    if (MusicPlayer::Init(window) != 0) {
        MessageBox("Error", "Couldn't start music sys. Quitting");
        return -1;
    }
    return 0;
}

int DemoControl::LoadScript(const char* scriptPath) {
    char directory[kMaxPath];
    if (PathDirectory(directory, scriptPath) != 0) directory[0] = '\0';
    char enter[kMaxPath] = ".";
    if (directory[0] != '\0') {
        // The script sits in "Data/": the demo's own directory is the one above it.
        directory[strlen(directory) - 1] = '\0';
        if (PathDirectory(enter, directory) != 0 || enter[0] == '\0') strcpy(enter, ".");
    }
    if (!EnterDiskDirectory(enter)) {
        ErrorBox("Failed to change dir");
        return -1;
    }
    char fileName[kMaxPath];
    if (PathFileName(fileName, scriptPath) != 0) fileName[0] = '\0';
    // "Data/" and a file name of up to kMaxPath - 1 characters always fit.
    char path[sizeof kDataDirectory + kMaxPath];
    snprintf(path, sizeof path, "%s%s", kDataDirectory, fileName);
    if (StartManagers() != 0) {
        MessageBox("Error", "Error initiating demo infrastructure");
        return -1;
    }
    if (ReadScript(path) != 0) {
        MessageBox("Error", "Error loading script");
        return -1;
    }
    return 0;
}

int DemoControl::StartManagers() {
    ReleaseManagers();
    return StartManagerChain();
}

int DemoControl::ReleaseManagers() {
    ReleaseManagerChain();
    return 0;
}

int DemoControl::ReadScript(const char* path) {
    WholeFile file;
    switch (ReadWholeFile(path, kScriptReadLimit, &file)) {
        case WholeFileStatus::Read:
            return ScriptParser::Parse(file.Text(), false, true) == -1 ? -1 : 0;
        case WholeFileStatus::Missing:
            ErrorBox("File not found %s", path);
            return -1;
        case WholeFileStatus::Unreadable:
            ErrorBox("Error reading script from %s", path);
            return -1;
        default:
            return -1;  // over the cap or out of memory, already said
    }
}

int DemoControl::Preload() {
    if (DisplayDevice::CheckDevice() != 0) return 0;
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    RenderQueue::Flush();
    DisplayDevice::UpdateTargetSize();
    device->BeginScene();
    for (const ScriptCommandNode* node = ScriptRuntime::FirstCommand(); node; node = node->next) {
        const ScriptCommand& command = *node->command;
        if (command.opcode != kOpFxLoad || !command.effect) continue;
        Effect* effect = command.effect;
        const MessageOriginScope origin(command.line);
        if (effect->Load(command.text ? command.text.get() : "") != 0) return -1;
        effect->Start(0.0f);
        effect->Render(0.0f);
        effect->Stop();
    }
    ClearTargets(device, kPreloadClearColor);
    device->EndScene();
    return 0;
}

int DemoControl::Frame(float time) {
    SetTime(time);
    const int step = ScriptRuntime::Step();
    if (step == -1) {
        MessageBox("Error", "Script Runtime Error");
        return -1;
    }
    if (step == 0) return 0;
    BeginFramePass(0, Effect::kLayerCount, time);
    if (DisplayDevice::CheckDevice() != 0) return 1;
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    DisplayDevice::BeginScreen();
    DisplayDevice::UpdateTargetSize();
    DisplayDevice::SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    DisplayDevice::SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    DisplayDevice::SetRenderState(D3DRS_ALPHAREF, 0);
    DisplayDevice::SetRenderState(D3DRS_DITHERENABLE, TRUE);

    Effect* filter = FindFilterEffect();
    ClearTargets(device, FilterBackgroundColor(filter));
    device->BeginScene();
    RenderQueue::Flush();
    if (filter) filter->BeginPass(time);
    for (int32_t layer = 0; layer < kLowLayerEnd; ++layer) {
        if (filter) filter->BeginLayer(layer, time);
        LayerPass(layer, layer + 1);
        if (filter) filter->EndLayer(layer, time);
    }
    if (filter) {
        filter->Render(time);
        filter->EndPass(time);
    }
    LayerPass(kLowLayerEnd, Effect::kLayerCount);
    DisplayDevice::UpdateTargetSize();

    UpdateFramesPerSecond();
    const int32_t polygons = static_cast<int32_t>(GetPolygonCount() - g_previousPolygons);
    // The status lines span the screen, whatever viewport a scene of the top layers left.
    DisplayDevice::SetWholeTargetViewport();
    if (ScriptRuntime::StatusDisplay()) DrawStatusLine(time, polygons);
    if (!g_playerNote.empty()) {
        DebugText::Printf(kStatusX, kPlayerNoteY, "%.*s", kReloadNoteLength, g_playerNote.c_str());
    }
    if (!g_reloadNote.empty()) {
        DebugText::Printf(kStatusX, kReloadNoteY, "%.*s", kReloadNoteLength, g_reloadNote.c_str());
    }
    g_previousPolygons = GetPolygonCount();
    ++g_frameCounter;

    // The box-sized screen goes into the back buffer between black bars.
    DisplayDevice::FinishScreen();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    EndFramePass(0, Effect::kLayerCount, time);
    return 1;
}

int DemoControl::RunToTime(float time) {
    Trace("DemoControl::RunToTime(%f)\n", static_cast<double>(time));
    Reset();
    ScriptRuntime::SetCatchUp(true);
    const int result = Frame(time);
    ScriptRuntime::SetCatchUp(false);
    return result;
}

int DemoControl::Reset() {
    Trace("DemoControl::Reset()\n");
    ScriptRuntime::Reset();
    return 0;
}

int DemoControl::Shutdown() {
    ReleaseManagers();
    MusicPlayer::Shutdown();
    DisplayDevice::Close();
    return 0;
}

float DemoControl::FramesPerSecond() { return g_framesPerSecond; }
