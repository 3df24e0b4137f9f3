// A cache the writer stored before its record offsets had names: it reads back field for field,
// and the writer of today stores the same build byte for byte.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cache_fixture.h"
#include "written_before_build.h"

namespace {

using cachetest::CacheFixture;

// Both tests start from the same stored bytes, one from the writing side and one from the reading
// side. A writer and a reader changed together in the same wrong way would still agree with each
// other, but not with this file.
class CacheWrittenBeforeTest : public CacheFixture {
protected:
    // Binary mode keeps every byte as stored. A file that cannot be opened gives an empty vector
    // rather than an error, so each caller asserts on the size or on the read's result before
    // using the bytes.
    static std::vector<uint8_t> Fixture() {
        std::ifstream in(std::string(TESSALY_SOURCE) + "/tests/scene_cache/fixtures/written_before.3px", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(CacheWrittenBeforeTest, TheWriterStoresTheSameBytes) {
    const std::vector<uint8_t> before = Fixture();
    ASSERT_EQ(before.size(), 711u);
    EXPECT_EQ(WriteBuild(cachetest::WrittenBeforeBuild()), before);
}

TEST_F(CacheWrittenBeforeTest, EveryFieldReadsBackInItsPlace) {
    ASSERT_EQ(ReadBytes(Fixture()), 0) << SceneCache::LastFailure();

    ASSERT_EQ(scene_.meshes.size(), 1u);
    const Mesh& mesh = *scene_.meshes[0];
    // The build names this mesh "Wing"; the name comes back in upper case.
    EXPECT_EQ(mesh.geometry->name, "WING");
    EXPECT_EQ(mesh.position.x, 1.0f);
    EXPECT_EQ(mesh.position.z, 3.0f);
    EXPECT_EQ(mesh.rotation.w, 0.5f);
    EXPECT_EQ(mesh.pivotPosition.y, -2.0f);
    EXPECT_EQ(mesh.pivotRotation.x, 1.0f);
    ASSERT_EQ(mesh.geometry->ElementCount(), 1u);
    const RenderItem& item = mesh.geometry->elements[0];
    ASSERT_EQ(item.vertexCount, 3u);
    EXPECT_EQ(item.vertices[1].x, 4.0f);
    EXPECT_EQ(item.vertices[2].z, 3.0f);
    EXPECT_EQ(item.vertices[1].diffuse, 0x80405060u);
    // The build gives this vertex v = 2.0. The sign is turned, giving -2.0; a mirror of the form 1
    // - v would give -1.0.
    EXPECT_EQ(item.vertices[2].v, -2.0f) << "stored v is mirrored";

    ASSERT_EQ(scene_.lights.size(), 1u);
    const D3DLIGHT8& light = scene_.lights[0].light;
    EXPECT_EQ(light.Type, D3DLIGHT_SPOT);
    EXPECT_EQ(light.Diffuse.r, 0.11f);
    EXPECT_EQ(light.Diffuse.a, 0.14f);
    EXPECT_EQ(light.Specular.g, 0.22f);
    EXPECT_EQ(light.Ambient.b, 0.33f);
    EXPECT_EQ(light.Position.x, 41.0f);
    EXPECT_EQ(light.Position.z, 43.0f);
    EXPECT_EQ(light.Direction.y, 0.52f);
    EXPECT_EQ(light.Range, 61.0f);
    EXPECT_EQ(light.Falloff, 62.0f);
    EXPECT_EQ(light.Attenuation0, 63.0f);
    EXPECT_EQ(light.Attenuation1, 64.0f);
    EXPECT_EQ(light.Attenuation2, 65.0f);
    EXPECT_EQ(light.Theta, 0.66f);
    EXPECT_EQ(light.Phi, 0.67f);

    ASSERT_EQ(scene_.cameras.size(), 1u);
    const SceneCamera& camera = scene_.cameras[0];
    EXPECT_EQ(camera.position.y, 72.0f);
    EXPECT_EQ(camera.rotation.w, 0.8f);
    EXPECT_EQ(camera.rotation.x, 0.6f);
    EXPECT_EQ(camera.fov, 74.0f);
    EXPECT_EQ(camera.nearZ, 0.75f);
    EXPECT_EQ(camera.farZ, 760.0f);
    EXPECT_STREQ(camera.name, "Camera.Left");

    ASSERT_EQ(scene_.posRotControllers.size(), 1u);
    const PosRotController* walk = scene_.posRotControllers[0].get();
    EXPECT_EQ(walk->frameRate, 12.5f);
    ASSERT_EQ(walk->SampleCount(), 2u);
    EXPECT_EQ(walk->samples[1].position.z, 86.0f);
    EXPECT_EQ(walk->samples[1].rotation.y, 1.0f);
    // The build names the walk's owner by ID 20, which its light map takes to index 0. The scene's
    // list holds the controller and the light points at that same object, so comparing addresses
    // proves the link.
    EXPECT_EQ(scene_.lights[0].controller, walk) << "owned by the light";
    ASSERT_EQ(scene_.floatControllers.size(), 1u);
    EXPECT_EQ(scene_.floatControllers[0]->frameRate, 24);
    EXPECT_EQ(scene_.floatControllers[0]->samples[2], 93.0f);
    EXPECT_EQ(camera.fovController, scene_.floatControllers[0].get()) << "owned by the camera";
}

}  // namespace
