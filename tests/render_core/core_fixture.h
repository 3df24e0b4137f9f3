/*
 * Builds the test environment in two layers: a scratch directory with message capture, and on top
 * of it an open display with its managers. Messages sent by the code under test pass through the
 * sink into one shared list, which tests read back as "caption: text". The display layer records
 * the count of live device objects before startup and compares it after shutdown, so a test that
 * keeps a reference fails in TearDown. Startup order matters, and teardown undoes it backwards.
 */
#pragma once
// A 640x480 windowed display on the reference device with the resource and image managers
// started, a scratch directory to work in, captured messages and helpers to write pictures
// and read the back buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/file_system.h"
#include "files/temp_tree.h"
#include "platform/base/error_box.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "render/image_manager.h"
#include "render/resource_manager.h"
#include "render/texture_manager.h"

namespace coretest {

// A local static of an inline function is one list for the whole program, so it outlives each test
// and SetUp has to clear it.
inline std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

inline int CaptureMessage(const char* caption, const char* text) {
    Messages().push_back(std::string(caption) + ": " + text);
    return 1;
}

// Uncompressed top-down Targa, 32 bits with alpha or 24 without.
inline void WriteTga(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb,
                     bool alpha) {
    // The 18-byte header starts as zeros, so only the fields that differ are set. Sizes are stored
    // low byte first: a width of 640 (0x280) becomes 0x80, 0x02.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = static_cast<char>(alpha ? 32 : 24);
    // 0x20 marks the first row as the top one; the low bits give the number of alpha bits per
    // pixel.
    bytes[17] = static_cast<char>(0x20 | (alpha ? 8 : 0));
    for (uint32_t c : argb) {
        // Targa stores blue first, so the word is written from its low byte upwards.
        bytes += static_cast<char>(c);
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c >> 16);
        if (alpha) bytes += static_cast<char>(c >> 24);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<uint32_t> Flat(uint32_t width, uint32_t height, uint32_t argb) {
    // Widened before multiplying, so the product is not limited to 32 bits.
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, argb);
}

inline int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Scratch directory and message capture only.
class ScratchFixture : public testing::Test {
protected:
    void SetUp() override {
        tree_.emplace();
        dir_ = tree_->Root().string();
        tree_->MakeDirectory("data/textures");
        tree_->MakeDirectory("data/images");
        tree_->Enter();
        FileSystem::Init();
        Messages().clear();
        SetMessageSink(CaptureMessage);
    }

    void TearDown() override {
        SetMessageSink(nullptr);
        FileSystem::Shutdown();
        tree_.reset();
    }

    std::optional<TempTree> tree_;
    std::string dir_;
};

// The display open on the default reference adapter, managers started.
class CoreFixture : public ScratchFixture {
protected:
    void SetUp() override {
        ScratchFixture::SetUp();
        D3DReference::SetAdapter(Adapter());
        // Taken before Startup, so that everything the display creates has to be gone again by the
        // check in TearDown.
        baseline_ = D3DReference::LiveObjectCount();
        ASSERT_EQ(DisplayDevice::Startup(), 0);
        ASSERT_EQ(DisplayDevice::Open(nullptr, 640, 480, 32, false, false, DisplayDevice::AlphaTextureModeFilter,
                                      DisplayDevice::kAlphaTextureFilterName, false, true, false),
                  0);
        ASSERT_EQ(ResourceManager::Init(), 0);
        ASSERT_EQ(TextureManager::Init(), 0);
        ASSERT_EQ(ImageManager::Init(), 0);
        ASSERT_EQ(DisplayDevice::UpdateTargetSize(), 0);
        device_ = DisplayDevice::GetDevice();
    }

    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when no device may have been
        // fetched yet. Unbinding stage 0 makes the device drop its reference to a texture the test
        // left there.
        if (device_) {
            device_->SetTexture(0, nullptr);
        }
        ImageManager::Shutdown();
        TextureManager::Shutdown();
        ResourceManager::Shutdown();
        DisplayDevice::Close();
        DisplayDevice::Shutdown();
        EXPECT_EQ(D3DReference::LiveObjectCount(), baseline_) << D3DReference::LiveObjectReport();
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        ScratchFixture::TearDown();
    }

    // SetUp asks for this before the display starts, so a derived fixture can override it to test
    // another adapter.
    virtual D3DReference::AdapterDescription Adapter() { return D3DReference::DefaultAdapter(); }

    std::vector<uint32_t> BackBuffer() {
        IDirect3DSurface8* target = nullptr;
        device_->GetRenderTarget(&target);
        std::vector<uint32_t> pixels;
        D3DReference::ReadSurface(target, &pixels, nullptr, nullptr);
        // GetRenderTarget adds a reference; without this release the live object count in TearDown
        // would not match.
        target->Release();
        return pixels;
    }

    uint32_t Pixel(const std::vector<uint32_t>& pixels, int x, int y) {
        // Rows are 640 pixels wide, so (10, 2) is index 1290. The mask drops alpha, leaving
        // 0x00RRGGBB to compare with.
        return pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] & 0x00FFFFFFu;
    }

    void Clear(uint32_t colour) {
        // A count of zero with no rectangles clears the whole target, colour and depth together.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    }

    IDirect3DDevice8* device_ = nullptr;
    int baseline_ = 0;
};

}  // namespace coretest
