#include "app/manager_chain.h"

#include "app/debug_text.h"
#include "music/music_player.h"
#include "platform/base/error_box.h"
#include "render/image_manager.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "script/script_runtime.h"

namespace {
constexpr char kShaderDirectory[] = "data/shaders/";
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
    // The texts file ("data/texts/text.txt", "Error loading data/texts/text.txt") and then the
    // voxelizer ("Error initializing voxelizer") start here once their managers exist.
    return 0;
}

void ReleaseManagerChain() {
    MusicPlayer::StopModule();
    // The texts are released here, before the pictures, once the texts file exists.
    ImageManager::Shutdown();
    DebugText::Shutdown();
    ScriptRuntime::Unload();
    ShaderManager::Shutdown();
    ResourceManager::Shutdown();
}
