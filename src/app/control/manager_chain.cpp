/*
 * Brings the content managers up one after another and takes them down again. A failed start
 * returns at once and undoes nothing, so whatever had started stays up until ReleaseManagerChain
 * runs. Texts are the lenient step: a missing file counts as success, a file that fails to load
 * does not.
 */
#include "app/control/manager_chain.h"

#include "app/shell/debug_text.h"
#include "fx/text_table.h"
#include "fx/voxelizer.h"
#include "music/music_player.h"
#include "platform/base/error_box.h"
#include "platform/base/message_origin.h"
#include "platform/base/trace.h"
#include "render/image_manager.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "script/script_runtime.h"

namespace {
constexpr char kShaderDirectory[] = "data/shaders/";
constexpr char kTextsFile[] = "data/texts/text.txt";

// A demo that writes no text needs no texts file; one that is there must load.
int LoadTexts() {
    if (!TextTable::FileExists(kTextsFile)) {
        Trace("No texts file %s: starting with no texts\n", kTextsFile);
        return 0;
    }
    // Stays in scope until the function returns, so it spans both the load and the error message
    // below.
    const MessageOriginScope origin(kTextsFile);
    if (TextTable::Load(kTextsFile) != 0) {
        ErrorBox("Error loading %s", kTextsFile);
        return -1;
    }
    return 0;
}
}

int StartManagerChain() {
    if (ResourceManager::Init() != 0) {
        MessageBox("Error", "Error initiating ResourceManager. Quitting");
        return -1;
    }
    if (ShaderManager::Init() != 0) {
        ErrorBox("Error initializing Shader Manager");
        return -1;
    }
    if (ShaderManager::ParseDirectory(kShaderDirectory) != 0) {
        ErrorBox("Error parsing shaders");
        return -1;
    }
    if (DebugText::Init() != 0) {
        ErrorBox("Error initializing debug text. Have you textures/DEBUG_00.TGA?");
        return -1;
    }
    if (ImageManager::Init() != 0) {
        ErrorBox("Error initializing image manager");
        return -1;
    }
    // LoadTexts has already shown its own message, so none is added here.
    if (LoadTexts() != 0) return -1;
    if (Voxelizer::Init() != 0) {
        ErrorBox("Error initializing voxelizer");
        return -1;
    }
    return 0;
}

// Runs the full list however far StartManagerChain got, so each call may meet a manager that never
// started.
void ReleaseManagerChain() {
    MusicPlayer::StopModule();
    Voxelizer::Shutdown();
    TextTable::Release();
    ImageManager::Shutdown();
    DebugText::Shutdown();
    // No step of StartManagerChain matches this one; the script goes while shaders and resources
    // are still up.
    ScriptRuntime::Unload();
    ShaderManager::Shutdown();
    ResourceManager::Shutdown();
}
