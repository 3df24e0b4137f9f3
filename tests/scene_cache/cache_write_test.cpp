// The cache writer, byte for byte: a tiny build written by SceneCache::Write against bytes put
// together by hand from the layout, the owner rules of the controllers, the index width, the
// start values of the bounds, and the warnings for elements too large for 16-bit indices.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cache_file_builder.h"
#include "files/memory_stream.h"
#include "platform/base/error_box.h"
#include "scene/cache_bytes.h"
#include "scene/scene_build.h"
#include "scene/scene_cache.h"

namespace {

using cachetest::Bytes;
using cachetest::PutF;
using cachetest::PutI;
using cachetest::Put16;
using cachetest::Put32;
using cachetest::Put8;

// Compares the bytes that SceneCache::Write produces with bytes put together by hand, or picks
// single fields out of them at offsets worked out from the layout. Warnings take another path:
// Capture is installed as the message sink and appends to the list held here. That list outlives a
// single test, so SetUp empties it before installing the sink, and TearDown removes the sink
// again. No device or shader manager is started, as the writer needs neither.
std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

// Joins caption and text with a colon, so the expected messages further down begin with their
// caption.
int Capture(const char* caption, const char* text) {
    Messages().push_back(std::string(caption) + ": " + text);
    return 1;
}

class CacheWriteTest : public testing::Test {
protected:
    void SetUp() override {
        Messages().clear();
        SetMessageSink(Capture);
    }
    void TearDown() override { SetMessageSink(nullptr); }

    Bytes Write(const SceneBuild& build) {
        MemoryStream stream;
        stream.Open("cache", "wb");
        // An ASSERT cannot stand in a function that returns a value, so after a failed write the
        // bytes still go back to the caller.
        EXPECT_EQ(SceneCache::Write(build, &stream), 0);
        return stream.Bytes();
    }
};

SourceVertex Vertex(float x, float y, float z, float nx, float ny, float nz, uint32_t diffuse, float u, float v) {
    return SourceVertex{x, y, z, nx, ny, nz, diffuse, u, v};
}

// Pose, pivot and parent keep their defaults: position 0, rotation w = 1 and parent -1. The
// expected bytes below count on them.
MeshEntry Entry(const std::string& name, std::vector<MeshElement> elements) {
    MeshEntry entry;
    entry.source.name = name;
    entry.source.elements = std::move(elements);
    return entry;
}

// The expected bytes follow the order of the file: version, meshes, lights, cameras, position and
// rotation controllers, float controllers.
TEST_F(CacheWriteTest, TinySceneFieldByField) {
    SceneBuild build;
    MeshElement element;
    element.vertices = {
        Vertex(0, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0),
        Vertex(2, 0, 0, 1, 0, 0, 0xFF102030, 1, 0.5f),
        Vertex(0, 4, 0, 0, -1, 0, 0x80FFFFFF, 0.5f, 1),
    };
    element.indices = {0, 1, 2};
    strcpy(element.shaderName, "Mat1");
    MeshEntry entry = Entry("Box", {element});
    entry.posRot.position = {1, 2, 3};
    entry.pivot.rotation = {0.5f, 0.5f, 0.5f, 0.5f};
    build.meshes.push_back(std::move(entry));
    // The controllers below name their owners by the ids 7 and 3. The file holds list positions
    // instead, so both owners are written with index 0.
    build.meshIds.Set(7, 0);

    SceneLight light;
    light.light.Type = D3DLIGHT_DIRECTIONAL;
    light.light.Diffuse = {1, 0.5f, 0.25f, 0};
    light.light.Specular = {1, 0.5f, 0.25f, 0};
    light.light.Ambient = {0.1f, 0.2f, 0.3f, 0};
    light.light.Position = {4, 5, 6};
    light.light.Direction = {0, 0, 1};
    light.light.Range = 1000000.0f;
    light.light.Attenuation0 = 1;
    build.lights.push_back(light);
    build.lightIds.Set(9, 0);

    SceneCamera camera;
    camera.position = {0, 0, -10};
    camera.rotation = {1, 0, 0, 0};
    camera.fov = 45;
    camera.nearZ = 1;
    camera.farZ = 1000;
    strcpy(camera.name, "Camera01");
    build.cameras.push_back(camera);
    build.cameraIds.Set(3, 0);

    auto posRot = std::make_unique<PosRotController>();
    posRot->frameRate = 30.0f;
    posRot->samples = {PosRot{{1, 2, 3}, {1, 0, 0, 0}}, PosRot{{4, 5, 6}, {0, 1, 0, 0}}};
    build.posRotControllers.push_back({std::move(posRot), 7});
    auto fov = std::make_unique<FloatController>();
    fov->frameRate = 25;
    fov->samples = {50.0f};
    build.floatControllers.push_back({std::move(fov), 3});

    Bytes e;
    PutI(e, 6);                 // version
    Put32(e, 1);                // meshCount
    Put32(e, 3);                // nameLength
    e.insert(e.end(), {'B', 'o', 'x'});
    Put32(e, 1);                // elementCount
    Put32(e, 3);                // vertexCount
    Put32(e, 3);                // indexCount
    PutF(e, 0); PutF(e, 0); PutF(e, 0);              // boundsMin
    PutF(e, 2); PutF(e, 4); PutF(e, 1.1754944e-38f); // boundsMax: flat z keeps the start value
    // x = 2 and y = 4 are the tops of their ranges and give 65535. Vertex fields are stored in
    // separate runs: all positions, then all normals, all colours and all texture coordinates.
    for (uint16_t q : {0, 0, 0, 65535, 0, 0, 0, 65535, 0}) Put16(e, q);
    // A component n becomes (n + 1) * 127.5 with the fraction dropped: -1 gives 0, 0 gives 127 and
    // 1 gives 255.
    for (uint8_t n : {127, 127, 255, 255, 127, 127, 127, 0, 127}) Put8(e, n);
    Put32(e, 0xFFFFFFFF); Put32(e, 0xFF102030); Put32(e, 0x80FFFFFF);
    PutF(e, 0); PutF(e, 0); PutF(e, 1); PutF(e, 1);  // uMin vMin uMax vMax
    // 0.5 * 65535 is 32767.5 and is stored as 32767: steps are cut, not rounded.
    for (uint16_t q : {0, 0, 65535, 32767, 32767, 65535}) Put16(e, q);
    Put32(e, 4);
    e.insert(e.end(), {'M', 'a', 't', '1'});
    for (uint8_t i : {0, 1, 2}) Put8(e, i);  // fewer than 256 vertices: byte indices
    for (float f : {1, 2, 3, 1, 0, 0, 0}) PutF(e, f);             // position, rotation w x y z
    for (float f : {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f}) PutF(e, f);     // pivot
    PutI(e, -1);                                                    // parent
    Put32(e, 1);                                                    // lightCount
    Put32(e, 3);                                                    // directional
    for (float f : {1.0f, 0.5f, 0.25f, 0.0f, 1.0f, 0.5f, 0.25f, 0.0f, 0.1f, 0.2f, 0.3f, 0.0f}) PutF(e, f);
    for (float f : {4, 5, 6, 0, 0, 1}) PutF(e, f);                  // position, direction
    for (float f : {1000000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}) PutF(e, f);
    Put32(e, 1);                                                    // cameraCount
    for (float f : {0, 0, -10, 1, 0, 0, 0, 45, 1, 1000}) PutF(e, f);
    // A camera name is a fixed field of 256 bytes filled up with zeros, unlike mesh and shader
    // names, which are preceded by their length.
    Bytes name(256, 0);
    memcpy(name.data(), "Camera01", 8);
    e.insert(e.end(), name.begin(), name.end());
    Put32(e, 1);                                                    // posRotCount
    Put32(e, 2);
    // This rate is stored as a float, that of the float controller below as an integer.
    PutF(e, 30.0f);
    for (float f : {1, 2, 3, 1, 0, 0, 0, 4, 5, 6, 0, 1, 0, 0}) PutF(e, f);
    PutI(e, 0); PutI(e, 0);                                         // owner: mesh 0
    Put32(e, 1);                                                    // floatCount
    Put32(e, 1);
    PutI(e, 25);
    PutF(e, 50.0f);
    PutI(e, 2); PutI(e, 0);                                         // owner: camera 0

    const Bytes written = Write(build);
    ASSERT_EQ(written.size(), e.size());
    for (size_t i = 0; i < e.size(); ++i) ASSERT_EQ(written[i], e[i]) << "byte " << i;
    EXPECT_TRUE(Messages().empty());
}

// Offset of the first index of the only element of a one-mesh file with an empty mesh name and
// shader name: the indices follow the vertex data directly.
size_t FirstIndexOffset(uint32_t vertexCount) { return 4 + 4 + 4 + 4 + 8 + 24 + vertexCount * 17u + 16 + 4; }

// The indices stay below 3 and would fit a byte in every case, so the width can come only from the
// vertex count: 255 vertices give one byte, 256 give two.
TEST_F(CacheWriteTest, IndexWidthFollowsTheVertexCount) {
    struct Case {
        uint32_t vertices;
        size_t indexBytes;
    };
    for (const Case c : {Case{3, 1}, Case{255, 1}, Case{256, 2}, Case{300, 2}}) {
        MeshElement element;
        element.vertices.resize(c.vertices, Vertex(0, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0));
        element.indices = {2, 1, 0, 0, 1, 2};
        SceneBuild build;
        build.meshes.push_back(Entry("", {element}));
        const Bytes written = Write(build);
        // A vertex takes 17 bytes: 6 of position, 3 of normal, 4 of colour and 4 of texture
        // coordinates. With 3 vertices the indices start at 48 + 51 + 20 = 119.
        const size_t at = FirstIndexOffset(c.vertices);
        // Indices, PosRot, pivot, parent, then four empty counts.
        ASSERT_EQ(written.size(), at + 6 * c.indexBytes + 56 + 4 + 16) << c.vertices;
        if (c.indexBytes == 1) {
            EXPECT_EQ(Bytes(written.begin() + at, written.begin() + at + 6), (Bytes{2, 1, 0, 0, 1, 2}));
        } else {
            // Stored low byte first: 2 and 1 become 2, 0, 1, 0.
            EXPECT_EQ(Bytes(written.begin() + at, written.begin() + at + 4), (Bytes{2, 0, 1, 0})) << c.vertices;
        }
    }
}

TEST_F(CacheWriteTest, NegativeOnlyAxesKeepTheStartMaximum) {
    MeshElement element;
    element.vertices = {Vertex(-5, -1, 3, 0, 0, 1, 0, -2, -4), Vertex(-3, -1, 3, 0, 0, 1, 0, -1, -3)};
    SceneBuild build;
    build.meshes.push_back(Entry("", {element}));
    const Bytes w = Write(build);
    // With an empty mesh name the bounds follow six 32-bit values: version, mesh count, name
    // length, element count, vertex count and index count.
    CacheReader in(w.data() + 24, w.size() - 24);
    float bounds[6];
    for (float& f : bounds) ASSERT_TRUE(in.F32(&f));
    EXPECT_EQ(bounds[0], -5.0f);
    EXPECT_EQ(bounds[1], -1.0f);
    EXPECT_EQ(bounds[2], 3.0f);
    EXPECT_EQ(bounds[3], 1.1754944e-38f) << "the maximum starts above every negative value";
    EXPECT_EQ(bounds[4], 1.1754944e-38f);
    EXPECT_EQ(bounds[5], 3.0f) << "a single value: its own range of 0";
    uint16_t q[6];
    for (uint16_t& v : q) ASSERT_TRUE(in.U16(&v));
    EXPECT_EQ(q[0], 0);
    // The range runs from -5 to about 0, so -3 lies 2 / 5 of the way up and gives 26214. A range
    // ending at -3 would give 65535.
    EXPECT_EQ(q[3], static_cast<uint16_t>(2.0f * 65535.0f / 5.0f));
    EXPECT_EQ(q[1], 0);
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(q[5], 0) << "range 0 gives 0";
}

// A light takes precedence over a camera and a camera over a mesh. Each map holds a different
// position (1, 2, 3), so the index shows which one won. The build's object lists stay empty: the
// maps alone decide.
TEST_F(CacheWriteTest, PosRotOwnerIsTheLastKindHoldingTheId) {
    struct Case {
        const char* name;
        bool mesh, camera, light;
        int32_t type, index;
    };
    const Case cases[] = {
        {"mesh only", true, false, false, 0, 1},
        {"camera over mesh", true, true, false, 2, 2},
        {"light over camera and mesh", true, true, true, 1, 3},
        {"light only", false, false, true, 1, 3},
        {"nobody", false, false, false, 0, -1},
    };
    for (const Case& c : cases) {
        SceneBuild build;
        if (c.mesh) build.meshIds.Set(42, 1);
        if (c.camera) build.cameraIds.Set(42, 2);
        if (c.light) build.lightIds.Set(42, 3);
        auto controller = std::make_unique<PosRotController>();
        build.posRotControllers.push_back({std::move(controller), 42});
        auto fov = std::make_unique<FloatController>();
        build.floatControllers.push_back({std::move(fov), 42});
        const Bytes w = Write(build);
        // version, 0 meshes, 0 lights, 0 cameras, 1 controller (count 0, rate), owner.
        ASSERT_EQ(w.size(), 16u + 4 + 8 + 8 + 4 + 8 + 8) << c.name;
        // The owner follows 16 bytes of version and three zero counts, 4 of controller count and 8
        // of sample count and rate: 28 in all.
        CacheReader in(w.data() + 28, 8);
        int32_t type, index;
        ASSERT_TRUE(in.I32(&type));
        ASSERT_TRUE(in.I32(&index));
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        // The float controller's owner ends the file. With all three maps filled it is camera 2,
        // while the other controller goes to light 3.
        CacheReader fin(w.data() + w.size() - 8, 8);
        ASSERT_TRUE(fin.I32(&type));
        ASSERT_TRUE(fin.I32(&index));
        EXPECT_EQ(type, c.camera ? 2 : 0) << "float owners are cameras only: " << c.name;
        EXPECT_EQ(index, c.camera ? 2 : -1) << c.name;
    }
}

// 65535 vertices or 20000 faces pass without a message, and one more of either warns. A warning
// does not stop the write, so the size has to match in every case. When both apply, the one about
// vertices comes first.
TEST_F(CacheWriteTest, OversizedElementsWarnAndAreWrittenAllTheSame) {
    struct Case {
        uint32_t vertices, indices;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {65535, 60000, {}},
        {65536, 3, {"ERROR: Malla Big tiene demasiados vertices"}},
        {3, 60003, {"ERROR: Malla Big tiene demasiadas caras (20001)"}},
        {65536, 60003,
         {"ERROR: Malla Big tiene demasiados vertices", "ERROR: Malla Big tiene demasiadas caras (20001)"}},
    };
    for (const Case& c : cases) {
        Messages().clear();
        MeshElement element;
        element.vertices.resize(c.vertices, Vertex(0, 0, 0, 0, 0, 1, 0, 0, 0));
        element.indices.resize(c.indices, 0);
        SceneBuild build;
        build.meshes.push_back(Entry("Big", {element}));
        const Bytes w = Write(build);
        EXPECT_EQ(Messages(), c.messages) << c.vertices << " " << c.indices;
        // With 3 vertices the indices are bytes, and the file comes to 119 + 3 for the name +
        // 60003 + 60 for pose, pivot and parent + 16 for the empty counts = 60201 bytes.
        const size_t indexBytes = c.vertices < 256 ? 1 : 2;
        EXPECT_EQ(w.size(), FirstIndexOffset(c.vertices) + 3 + c.indices * indexBytes + 60 + 16);
    }
}

TEST_F(CacheWriteTest, AStreamThatRefusesBytesFailsTheWrite) {
    // A package member cannot be written: its stream takes nothing.
    class RefusingStream : public MemoryStream {
    public:
        // The result counts items taken, so 0 tells the writer that nothing was stored.
        int Write(const void*, size_t, size_t) override { return 0; }
    } stream;
    // Even an empty build has a version and counts to write, so the refusal is met.
    SceneBuild build;
    EXPECT_EQ(SceneCache::Write(build, &stream), -1);
    EXPECT_EQ(SceneCache::Write(build, nullptr), -1);
}

}  // namespace
