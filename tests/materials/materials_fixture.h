/*
 * Prepares and removes the surroundings a test of shaders, textures or drawing needs, in two
 * layers. The lower layer sets up the content folder, the file system, a message sink that stores
 * texts in a shared list, and the time at 0. The upper layer adds the device and the managers on
 * top and takes them down in reverse. It also compares the number of live device objects before
 * and after, so a test that leaves one unreleased fails in TearDown. A derived fixture with its
 * own SetUp or TearDown has to call the base version.
 */
#pragma once
// A scratch content directory (data/shaders, data/textures) made current for the test, the
// message sink captured, and optionally an open reference device with the resource and shader
// managers running and the device's call log on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/temp_tree.h"
#include "platform/base/demo_time.h"
#include "platform/base/error_box.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"

namespace materials {

// The static lives inside an inline function, so all source files of one program share the same
// list. SetUp empties it before each test.
inline std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

// Keeps the second argument only; the first is ignored.
inline int CaptureMessage(const char*, const char* text) {
    Messages().push_back(text);
    return 1;
}

inline int AcceptEveryMode(uint32_t) { return 1; }

class ContentFixture : public testing::Test {
protected:
    void SetUp() override {
        tree_.emplace();
        root_ = tree_->Root();
        tree_->MakeDirectory("data/shaders");
        tree_->MakeDirectory("data/textures");
        tree_->Enter();
        FileSystem::Init();
        Messages().clear();
        SetMessageSink(CaptureMessage);
        SetTime(0.0f);
    }

    void TearDown() override {
        // The shutdown below runs without the capture, and the tree goes last, after the file
        // system that worked in it.
        SetMessageSink(nullptr);
        FileSystem::Shutdown();
        tree_.reset();
    }

    void WriteFile(const std::string& relative, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on return.
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }

    // A picture made by ImageMagick under data/textures.
    void MakeTexture(const std::string& file, const std::string& colour = "red", int size = 8) {
        const std::string command = "convert -size " + std::to_string(size) + "x" + std::to_string(size) + " xc:" +
                                    colour + " " + (root_ / "data" / "textures" / file).string();
        // A failed ASSERT leaves only this helper; the calling test carries on without the
        // picture.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::optional<TempTree> tree_;
    std::filesystem::path root_;
};

// The content directory plus an open 640x480 windowed reference device, the ResourceManager
// and the ShaderManager.
class DeviceFixture : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        // Taken before Startup, so whatever the device and managers create is counted against it.
        liveBefore_ = D3DReference::LiveObjectCount();
        ASSERT_EQ(DisplayDevice::Startup(), 0);
        ASSERT_EQ(DisplayDevice::Open(nullptr, 640, 480, 32, false, false, AcceptEveryMode, "", false, false, false),
                  0);
        ASSERT_EQ(ResourceManager::Init(), 0);
        ASSERT_EQ(ShaderManager::Init(), 0);
        D3DReference::EnableCallLog(DisplayDevice::GetDevice(), true);
        // Drops the calls made during setup, so a test sees only its own.
        D3DReference::ClearCallLog(DisplayDevice::GetDevice());
    }

    void TearDown() override {
        ShaderManager::Shutdown();
        ResourceManager::Shutdown();
        DisplayDevice::Close();
        DisplayDevice::Shutdown();
        EXPECT_EQ(D3DReference::LiveObjectCount(), liveBefore_) << D3DReference::LiveObjectReport();
        ContentFixture::TearDown();
    }

    const std::vector<std::string>& CallLog() { return D3DReference::GetCallLog(DisplayDevice::GetDevice()); }
    void ClearLog() { D3DReference::ClearCallLog(DisplayDevice::GetDevice()); }

    // Log lines that start with prefix, in order.
    std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : CallLog()) {
            if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
        }
        return found;
    }

    int liveBefore_ = 0;
};

}  // namespace materials
