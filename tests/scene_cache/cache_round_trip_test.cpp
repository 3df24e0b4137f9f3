// A build written by the engine's writer and read back: positions and texture coordinates come
// back within one quantisation step of their element's range, normals within the 8-bit step
// (then unit length), colours exactly, v mirrored; controllers, owners and names survive.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "cache_fixture.h"

namespace {

using cachetest::CacheFixture;

// Writes a SceneBuild with WriteBuild, reads the bytes back with ReadBytes and compares scene_
// with the build, so the writer and the reader are checked against each other and not against
// fixed bytes. RandomElement supplies the geometry, and Range gives the error allowed for it. The
// geometry test compares vertex by vertex with the build it wrote, so writing must leave the build
// as it was.
class CacheRoundTripTest : public CacheFixture {};

// The axes get ranges of their own, so that mixing them up shows: with a spread of 50, x lies in
// -50 to 50, y in -25 to 25 and z in 50 to 150.
MeshElement RandomElement(std::mt19937& random, uint32_t vertexCount, float spread) {
    std::uniform_real_distribution<float> any(-spread, spread);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    MeshElement e;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        float n[3] = {unit(random), unit(random), unit(random)};
        // The added 1e-3 rules out a division by zero. It also leaves the normals a little short
        // of unit length, so the test scales them again before comparing.
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-3f;
        e.vertices.push_back(SourceVertex{any(random), any(random) * 0.5f, any(random) + 100.0f, n[0] / length,
                                          n[1] / length, n[2] / length, static_cast<uint32_t>(random()), unit(random),
                                          unit(random) * 3.0f});
    }
    // Adding 2 to i keeps the test right for fewer than two vertices, where vertexCount - 2 would
    // wrap round.
    for (uint32_t i = 0; i + 2 < vertexCount; ++i) {
        e.indices.push_back(static_cast<uint16_t>(i));
        e.indices.push_back(static_cast<uint16_t>(i + 1));
        e.indices.push_back(static_cast<uint16_t>(i + 2));
    }
    return e;
}

// The width of one field's range as the writer sees it, start values included. An axis with only
// negative values keeps a maximum of about 0, so -5 and -3 give 5, not 2; using 2 would make the
// allowed error too small.
float Range(const MeshElement& e, float SourceVertex::*field) {
    float lo = 3.4e38f, hi = 1.1754944e-38f;
    for (const SourceVertex& v : e.vertices) {
        lo = std::fmin(lo, v.*field);
        hi = std::fmax(hi, v.*field);
    }
    return hi - lo;
}

TEST_F(CacheRoundTripTest, GeometryComesBackWithinTheQuantisationBounds) {
    std::mt19937 random(7);
    SceneBuild build;
    MeshEntry entry;
    entry.source.name = "Teapot";
    // The counts lie on both sides of the change to 16-bit indices at 256, and together they make
    // 1214 * 36 = 43704 bytes of vertices.
    for (uint32_t count : {3u, 255u, 256u, 700u}) entry.source.elements.push_back(RandomElement(random, count, 50.0f));
    strcpy(entry.source.elements[0].shaderName, "");
    build.meshes.push_back(std::move(entry));

    ASSERT_EQ(ReadBytes(WriteBuild(build)), 0) << SceneCache::LastFailure();
    const MeshGeometry& g = *scene_.meshes[0]->geometry;
    EXPECT_EQ(g.name, "TEAPOT");
    ASSERT_NE(g.vertexBuffer, -1) << "1214 vertices take static buffers";
    // Runs on from element to element, since the scene keeps all their vertices in one array.
    size_t at = 0;
    float radius = 0.0f;
    const auto& elements = build.meshes[0].source.elements;
    for (size_t k = 0; k < elements.size(); ++k) {
        const MeshElement& e = elements[k];
        // Bounds belong to an element, so the step does too: an x range near 100 gives about
        // 0.0015. The factor 1.01 below leaves room for float rounding.
        const float step[5] = {Range(e, &SourceVertex::x) / 65535.0f, Range(e, &SourceVertex::y) / 65535.0f,
                               Range(e, &SourceVertex::z) / 65535.0f, Range(e, &SourceVertex::u) / 65535.0f,
                               Range(e, &SourceVertex::v) / 65535.0f};
        for (size_t i = 0; i < e.vertices.size(); ++i, ++at) {
            const SourceVertex& s = e.vertices[i];
            const StandardVertex& d = g.vertices[at];
            ASSERT_NEAR(d.x, s.x, step[0] * 1.01f) << k << "/" << i;
            ASSERT_NEAR(d.y, s.y, step[1] * 1.01f);
            ASSERT_NEAR(d.z, s.z, step[2] * 1.01f + 1e-5f);
            ASSERT_NEAR(d.u, s.u, step[3] * 1.01f);
            ASSERT_NEAR(-d.v, s.v, step[4] * 1.01f) << "v comes back mirrored";
            ASSERT_EQ(d.diffuse, s.diffuse);
            // 8 bits per component, renormalised: close to the unit normal written.
            const float length = std::sqrt(s.nx * s.nx + s.ny * s.ny + s.nz * s.nz);
            ASSERT_NEAR(d.nx, s.nx / length, 3.0f / 127.0f);
            ASSERT_NEAR(d.ny, s.ny / length, 3.0f / 127.0f);
            ASSERT_NEAR(d.nz, s.nz / length, 3.0f / 127.0f);
            ASSERT_NEAR(d.nx * d.nx + d.ny * d.ny + d.nz * d.nz, 1.0f, 1e-5f);
            // Taken from the decoded positions, not the source ones, so that it can be compared
            // exactly with the reader's radius.
            radius = std::fmax(radius, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
        }
        for (size_t i = 0; i < e.indices.size(); ++i) {
            ASSERT_EQ(g.elements[k].indices[i], e.indices[i]);
        }
    }
    EXPECT_EQ(g.radius, radius);
}

TEST_F(CacheRoundTripTest, SceneObjectsSurvive) {
    SceneBuild build;
    MeshEntry root;
    root.source.name = "Root";
    MeshElement tri;
    tri.vertices = {SourceVertex{0, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, SourceVertex{1, 0, 0, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                    SourceVertex{0, 1, 0, 0, 0, 1, 0xFFFFFFFF, 0, 1}};
    tri.indices = {0, 1, 2};
    root.source.elements = {tri};
    root.posRot = PosRot{{1, 2, 3}, {0, 0, 1, 0}};
    // Copied before root is moved into the build, so the child has the same triangle and pose.
    MeshEntry child = root;
    child.source.name = "child";
    child.parent = 0;
    build.meshes = {std::move(root), std::move(child)};
    // Controllers name their owner by id, and these maps turn an id into a list position: 101
    // leads to mesh 1, and 5 to camera 0.
    build.meshIds.Set(100, 0);
    build.meshIds.Set(101, 1);
    SceneCamera camera;
    strcpy(camera.name, "Cam");
    camera.fov = 70;
    build.cameras = {camera};
    build.cameraIds.Set(5, 0);
    SceneLight light;
    light.light.Attenuation1 = 0.25f;
    build.lights = {light};
    build.lightIds.Set(6, 0);
    auto move = std::make_unique<PosRotController>();
    move->frameRate = 30;
    move->samples = {PosRot{{0, 0, 0}, {1, 0, 0, 0}}, PosRot{{0, 5, 0}, {1, 0, 0, 0}}};
    build.posRotControllers.push_back({std::move(move), 101});
    auto zoom = std::make_unique<FloatController>();
    zoom->frameRate = 30;
    zoom->samples = {60, 30};
    build.floatControllers.push_back({std::move(zoom), 5});

    ASSERT_EQ(ReadBytes(WriteBuild(build)), 0);
    ASSERT_EQ(scene_.meshes.size(), 2u);
    EXPECT_EQ(scene_.meshes[1]->geometry->name, "CHILD");
    EXPECT_EQ(scene_.meshes[1]->parent, scene_.meshes[0].get());
    EXPECT_EQ(scene_.meshes[0]->position.y, 2.0f);
    EXPECT_EQ(scene_.meshes[0]->rotation.y, 1.0f);
    ASSERT_NE(scene_.meshes[1]->controller, nullptr);
    EXPECT_EQ(scene_.meshes[1]->controller->samples[1].position.y, 5.0f);
    EXPECT_EQ(scene_.meshes[0]->controller, nullptr);
    EXPECT_STREQ(scene_.cameras[0].name, "Cam");
    EXPECT_EQ(scene_.cameras[0].fov, 70.0f);
    ASSERT_NE(scene_.cameras[0].fovController, nullptr);
    EXPECT_EQ(scene_.cameras[0].fovController->samples[1], 30.0f);
    EXPECT_EQ(scene_.lights[0].light.Attenuation1, 0.25f);
    // The type was never set above, so this is SceneLight's default carried through the file.
    EXPECT_EQ(scene_.lights[0].light.Type, D3DLIGHT_POINT);
}

}  // namespace
