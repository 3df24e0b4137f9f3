#pragma once
// The reference device with the resource and shader managers started, and helpers to read a
// cache from bytes or to write a build and read it back.

#include <gtest/gtest.h>

#include <vector>

#include "files/memory_stream.h"
#include "render/shader_manager.h"
#include "render_core/core_fixture.h"
#include "scene/scene.h"
#include "scene/scene_build.h"
#include "scene/scene_cache.h"

namespace cachetest {

using coretest::Messages;

class CacheFixture : public coretest::CoreFixture {
protected:
    void SetUp() override {
        coretest::CoreFixture::SetUp();
        ASSERT_EQ(ShaderManager::Init(), 0);
    }

    void TearDown() override {
        scene_.Clear();
        ShaderManager::Shutdown();
        coretest::CoreFixture::TearDown();
    }

    int ReadBytes(const std::vector<uint8_t>& bytes) {
        MemoryStream stream(bytes.data(), bytes.size());
        return SceneCache::Read(&scene_, &stream);
    }

    std::vector<uint8_t> WriteBuild(const SceneBuild& build) {
        MemoryStream stream;
        stream.Open("cache", "wb");
        EXPECT_EQ(SceneCache::Write(build, &stream), 0);
        return stream.Bytes();
    }

    Scene scene_;
};

}  // namespace cachetest
