/*
 * Starts the engine parts a scene needs, one stage after another, and shuts them down in reverse.
 * g_started holds the last stage reached: OpenSceneSession raises it after each success and
 * CloseSceneSession reads it to know what to undo. A failed open undoes nothing itself. The state
 * is global, so one session can be open at a time.
 */
#include "app/commands/scene_session.h"


#include "app/commands/command.h"
#include "files/file_system.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "platform/disk/disk.h"

namespace {

constexpr char kPackageName[] = "data.dat";
constexpr uint32_t kSessionWidth = static_cast<uint32_t>(DisplayDevice::kVirtualWidth);
constexpr uint32_t kSessionHeight = static_cast<uint32_t>(DisplayDevice::kVirtualHeight);
constexpr uint32_t kSessionBits = 32;

// The order is the order of starting, and CloseSceneSession compares with >=, so a new stage must
// go in at its own place. At kDevice, for example, the device and the files are released but
// neither manager is touched.
enum Started { kNothing, kFiles, kDirect3D, kDevice, kResources, kShaders };
Started g_started = kNothing;

}  // namespace

int OpenSceneSession(const char* demoDirectory, const char* commandName) {
    // This comes first because the package name is relative to the demo directory.
    // CloseSceneSession does not return to the earlier directory.
    if (!EnterDiskDirectory(demoDirectory)) {
        CommandFailed(commandName, "cannot enter the demo directory %s", demoDirectory);
        return -1;
    }
    FileSystem::Init();
    FileSystem::AddPackage(kPackageName);  // a demo without a package uses its loose files
    g_started = kFiles;
    if (DisplayDevice::Startup() != 0) {
        CommandFailed(commandName, "the graphics device cannot be made");
        return -1;
    }
    g_started = kDirect3D;
    if (DisplayDevice::Open(nullptr, kSessionWidth, kSessionHeight, kSessionBits, false, false,
                            DisplayDevice::AlphaTextureModeFilter, DisplayDevice::kAlphaTextureFilterName, false,
                            false, false) != 0) {
        CommandFailed(commandName, "the graphics device cannot be opened");
        return -1;
    }
    g_started = kDevice;
    if (ResourceManager::Init() != 0) {
        CommandFailed(commandName, "the resource manager cannot start");
        return -1;
    }
    g_started = kResources;
    if (ShaderManager::Init() != 0) {
        CommandFailed(commandName, "the shader manager cannot start");
        return -1;
    }
    // Set before the scripts are parsed, so that a script error still gets the shader manager shut
    // down.
    g_started = kShaders;
    if (ShaderManager::ParseDirectory(ShaderManager::kShaderDirectory) != 0) {
        CommandFailed(commandName, "the shader scripts of %s do not parse", ShaderManager::kShaderDirectory);
        return -1;
    }
    return 0;
}

void CloseSceneSession() {
    if (g_started >= kShaders) ShaderManager::Shutdown();
    if (g_started >= kResources) ResourceManager::Shutdown();
    if (g_started >= kDevice) DisplayDevice::Close();
    if (g_started >= kDirect3D) DisplayDevice::Shutdown();
    if (g_started >= kFiles) FileSystem::Shutdown();
    // Makes a second call do nothing.
    g_started = kNothing;
}
