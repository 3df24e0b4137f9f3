// Reading caches into a Scene: files from the layout put together by hand (as another writer
// would make them) and files written by the engine's writer, read back within the quantisation
// bounds; index widths, the static buffer threshold, mirrored v, radius, names, hierarchy,
// lights, cameras, controllers and their owners.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstring>
#include <memory>
#include <string>

#include "cache_file_builder.h"
#include "cache_fixture.h"
#include "render/resource_manager.h"

namespace {

using namespace cachetest;

// Checks SceneCache::Read from the outside: a test fills a FileRecord, Encode turns it into bytes,
// and ReadBytes parses those into the fixture's scene_, which is then compared with values worked
// out by hand. One test takes its bytes from SeedFile instead. Several tests read into the same
// scene_ more than once, so they depend on each read replacing what the one before left.
// Successful reads are asserted before the scene is indexed, because the later checks reach
// straight into its lists.
class CacheReadTest : public CacheFixture {};

TEST_F(CacheReadTest, ElementsBecomeRenderItemsLaidOutOneAfterAnother) {
    ASSERT_NE(ShaderManager::Create("GOLD", ShaderKind::FlatColor, nullptr, nullptr, 0xFFCC00), -1);
    FileRecord file;
    file.meshes.push_back(OneMesh("Box01", {Triangle("GOLD"), Strip(5), Triangle("")}));
    ASSERT_EQ(ReadBytes(Encode(file)), 0) << SceneCache::LastFailure();
    ASSERT_EQ(scene_.meshes.size(), 1u);
    const MeshGeometry& g = *scene_.meshes[0]->geometry;
    EXPECT_EQ(g.name, "BOX01") << "names are upper-cased";
    ASSERT_EQ(g.ElementCount(), 3u);
    EXPECT_EQ(g.vertices.size(), 11u);
    EXPECT_EQ(g.indices.size(), 15u);
    struct Expected {
        int32_t shader;
        uint32_t firstVertex, vertexCount, firstIndex, triangleCount;
    };
    // Each row starts where the one before ends. The strip has 5 vertices and 3 triangles, so the
    // third element begins at vertex 3 + 5 = 8 and at index 3 + 9 = 12.
    const Expected expected[] = {
        {ShaderManager::Find("GOLD"), 0, 3, 0, 1},
        {ShaderManager::GetNullShader(), 3, 5, 3, 3},  // an empty name draws with "NULL"
        {ShaderManager::GetNullShader(), 8, 3, 12, 1},
    };
    for (size_t i = 0; i < 3; ++i) {
        const RenderItem& item = g.elements[i];
        EXPECT_EQ(item.shader, expected[i].shader) << i;
        EXPECT_EQ(item.firstVertex, expected[i].firstVertex) << i;
        EXPECT_EQ(item.vertexCount, expected[i].vertexCount) << i;
        EXPECT_EQ(item.firstIndex, expected[i].firstIndex) << i;
        EXPECT_EQ(item.triangleCount, expected[i].triangleCount) << i;
        // The items point into the mesh's own arrays, so those arrays must not be resized once the
        // pointers are set.
        EXPECT_EQ(item.vertices, g.vertices.data() + expected[i].firstVertex) << i;
        EXPECT_EQ(item.indices, g.indices.data() + expected[i].firstIndex) << i;
        EXPECT_EQ(item.vertexBuffer, -1) << "small meshes stay in system memory";
        EXPECT_EQ(item.indexBuffer, -1);
    }
    // Index 3 is the first of the strip and index 14 the last of the third element. Counted over
    // the whole mesh they would be 3 and 10.
    EXPECT_EQ(g.indices[3], 0) << "indices stay element-local";
    EXPECT_EQ(g.indices[14], 2);
    EXPECT_TRUE(scene_.meshes[0]->visible);
    EXPECT_EQ(scene_.meshes[0]->parent, nullptr);
    EXPECT_TRUE(Messages().empty());
}

// The reader has to pick the width from the vertex count, as the writer does. With 256 vertices
// the highest index, 255, would still fit a byte, yet the file holds 16-bit indices; a wrong
// choice would misread them and everything after them.
TEST_F(CacheReadTest, IndexWidthChangesAt256Vertices) {
    for (uint32_t count : {255u, 256u, 1000u}) {
        FileRecord file;
        ElementRecord e = Strip(count);
        // One more triangle that uses the last vertex, so that the highest index is present: 254,
        // 255 and 999, the last of which needs both bytes.
        e.indices.push_back(static_cast<uint16_t>(count - 1));
        e.indices.push_back(static_cast<uint16_t>(count - 2));
        e.indices.push_back(0);
        file.meshes.push_back(OneMesh("S", {e}));
        ASSERT_EQ(ReadBytes(Encode(file)), 0) << count << ": " << SceneCache::LastFailure();
        const MeshGeometry& g = *scene_.meshes[0]->geometry;
        ASSERT_EQ(g.indices.size(), e.indices.size());
        for (size_t i = 0; i < e.indices.size(); ++i) ASSERT_EQ(g.indices[i], e.indices[i]) << count << " at " << i;
    }
}

// A stored step q decodes to min + (max - min) * q / 65535, so 0 gives the lower bound and 65535
// the upper. The two vertices take both ends of x, and vertex a takes an inner step of v.
TEST_F(CacheReadTest, DecodesQuantisedFieldsAsTheLayoutSays) {
    FileRecord file;
    ElementRecord e;
    e.boundsMin[0] = -2;
    e.boundsMax[0] = 6;
    e.boundsMin[1] = 5;
    e.boundsMax[1] = 5;  // every y is 5
    e.boundsMin[2] = 0;
    e.boundsMax[2] = 1.1754944e-38f;  // a flat mesh at z = 0
    e.uvMin[0] = 0;
    e.uvMax[0] = 2;
    e.uvMin[1] = -1;
    e.uvMax[1] = 3;
    QVertex a;
    a.p[0] = 65535;
    a.n[0] = 255;
    // No byte stands for exactly 0: 127 * 2 / 255 - 1 is about -0.0039, so a normal along an axis
    // decodes slightly tilted.
    a.n[1] = 127;
    a.n[2] = 127;
    a.color = 0x80112233;
    a.uv[0] = 65535;
    a.uv[1] = 16384;
    QVertex b;
    b.p[0] = 0;
    b.p[2] = 65535;
    // Three zero bytes decode to (-1, -1, -1), of length sqrt(3), so each component ends at about
    // -0.577.
    b.n[0] = 0;
    b.n[1] = 0;
    b.n[2] = 0;
    e.vertices = {a, b};
    file.meshes.push_back(OneMesh("Q", {e}));
    ASSERT_EQ(ReadBytes(Encode(file)), 0) << SceneCache::LastFailure();
    const std::vector<StandardVertex>& v = scene_.meshes[0]->geometry->vertices;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FLOAT_EQ(v[0].x, 6.0f);
    EXPECT_EQ(v[1].x, -2.0f);
    EXPECT_EQ(v[0].y, 5.0f) << "an axis of range 0 decodes to its value";
    EXPECT_EQ(v[1].y, 5.0f);
    EXPECT_EQ(v[0].z, 0.0f);
    EXPECT_LT(std::fabs(v[1].z), 1e-37f) << "the flat axis stays at 0";
    // Normal bytes 255, 127, 127 give (1, -1/255, -1/255), then unit length.
    const float c = 127.0f * (2.0f / 255.0f) - 1.0f;
    const float length = std::sqrt(1.0f + 2 * c * c);
    EXPECT_FLOAT_EQ(v[0].nx, 1.0f / length);
    EXPECT_FLOAT_EQ(v[0].ny, c / length);
    EXPECT_FLOAT_EQ(v[1].nx, -1.0f / std::sqrt(3.0f));
    EXPECT_NEAR(v[0].nx * v[0].nx + v[0].ny * v[0].ny + v[0].nz * v[0].nz, 1.0f, 1e-6f);
    EXPECT_EQ(v[0].diffuse, 0x80112233u);
    EXPECT_FLOAT_EQ(v[0].u, 2.0f);
    EXPECT_FLOAT_EQ(v[0].v, -(-1.0f + 4.0f * 16384.0f / 65535.0f)) << "v is mirrored";
    EXPECT_EQ(v[1].u, 0.0f);
    EXPECT_EQ(v[1].v, 1.0f) << "stored -1 is drawn at 1";
    // Measured from the mesh's origin, not from the centre of its bounds: vertex 0 at (6, 5, 0)
    // gives sqrt(61), about 7.81, and vertex 1 at (-2, 5, 0) only sqrt(29).
    EXPECT_FLOAT_EQ(scene_.meshes[0]->geometry->radius, std::sqrt(36.0f + 25.0f));
}

// The radius covers the vertices of all the mesh's elements. ORIGIN has one vertex at 0 and must
// give exactly 0; FAR puts that same element first, so its radius can come only from the second.
TEST_F(CacheReadTest, RadiusIsTheFarthestVertexAndNeverNegative) {
    FileRecord file;
    ElementRecord e;
    e.boundsMin[0] = e.boundsMin[1] = e.boundsMin[2] = 0;
    e.boundsMax[0] = e.boundsMax[1] = e.boundsMax[2] = 0;
    e.vertices = {QVertex{}};
    ElementRecord far = Triangle();
    far.boundsMin[0] = -3;
    far.boundsMax[0] = 1;
    far.boundsMin[1] = 0;
    far.boundsMax[1] = 4;
    far.boundsMin[2] = 0;
    far.boundsMax[2] = 0;
    file.meshes.push_back(OneMesh("ORIGIN", {e}));
    file.meshes.push_back(OneMesh("FAR", {e, far}));
    ASSERT_EQ(ReadBytes(Encode(file)), 0) << SceneCache::LastFailure();
    EXPECT_EQ(scene_.meshes[0]->geometry->radius, 0.0f);
    // Triangle corners (-3,0,0), (1,0,0), (-3,4,0): the farthest is 5 away.
    EXPECT_FLOAT_EQ(scene_.meshes[1]->geometry->radius, 5.0f);
}

// The slot must be a live one; the caller asserts beforehand that it is not -1.
D3DVERTEXBUFFER_DESC VertexDesc(int32_t slot) {
    D3DVERTEXBUFFER_DESC d{};
    ResourceManager::GetVertexBuffer(slot)->GetDesc(&d);
    return d;
}

// A vertex takes 36 bytes: six floats of position and normal, a 32-bit colour and two floats of
// texture coordinates. So 910 vertices make 32760 bytes and stay in system memory, while 911 make
// 32796. Index bytes do not count, or the 910 case would pass the limit too.
TEST_F(CacheReadTest, StaticBuffersFrom32768BytesOfVertices) {
    struct Case {
        std::vector<uint32_t> elementVertices;
        bool buffers;
    };
    const Case cases[] = {
        {{910}, false},      // 32760 bytes
        {{911}, true},       // 32796 bytes
        {{455, 455}, false},
        {{455, 456}, true},  // the sum of the elements counts
        {{3}, false},
    };
    for (const Case& c : cases) {
        FileRecord file;
        MeshRecord mesh;
        uint32_t total = 0;
        uint32_t indexTotal = 0;
        for (uint32_t n : c.elementVertices) {
            mesh.elements.push_back(Strip(n));
            total += n;
            indexTotal += static_cast<uint32_t>(mesh.elements.back().indices.size());
        }
        file.meshes.push_back(mesh);
        ASSERT_EQ(ReadBytes(Encode(file)), 0) << total;
        const MeshGeometry& g = *scene_.meshes[0]->geometry;
        if (!c.buffers) {
            EXPECT_EQ(g.vertexBuffer, -1) << total;
            EXPECT_EQ(g.indexBuffer, -1) << total;
            continue;
        }
        ASSERT_NE(g.vertexBuffer, -1) << total;
        ASSERT_NE(g.indexBuffer, -1) << total;
        for (const RenderItem& item : g.elements) {
            EXPECT_EQ(item.vertexBuffer, g.vertexBuffer);
            EXPECT_EQ(item.indexBuffer, g.indexBuffer);
        }
        const D3DVERTEXBUFFER_DESC vd = VertexDesc(g.vertexBuffer);
        EXPECT_EQ(vd.Size, total * 36u);
        EXPECT_EQ(vd.FVF, 0x152u);
        EXPECT_EQ(vd.Pool, D3DPOOL_MANAGED);
        D3DINDEXBUFFER_DESC id{};
        ResourceManager::GetIndexBuffer(g.indexBuffer)->GetDesc(&id);
        EXPECT_EQ(id.Size, indexTotal * 2u);
        EXPECT_EQ(id.Format, D3DFMT_INDEX16);
        BYTE* data = nullptr;
        // An offset and size of 0 lock the whole buffer. Both locks share data, so the vertices
        // are compared and unlocked before the index buffer is locked.
        ASSERT_EQ(ResourceManager::GetVertexBuffer(g.vertexBuffer)->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(memcmp(data, g.vertices.data(), vd.Size), 0) << "the buffer holds the drawn vertices";
        ResourceManager::GetVertexBuffer(g.vertexBuffer)->Unlock();
        ASSERT_EQ(ResourceManager::GetIndexBuffer(g.indexBuffer)->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(memcmp(data, g.indices.data(), id.Size), 0);
        ResourceManager::GetIndexBuffer(g.indexBuffer)->Unlock();
    }
}

// Parents are list positions, not names: every mesh here is called M. A position outside the list,
// a mesh's own position or a link that would close a loop leaves the mesh without a parent, and
// the read still succeeds.
TEST_F(CacheReadTest, HierarchyFromListPositions) {
    struct Case {
        const char* name;
        std::vector<int32_t> parents;
        std::vector<int32_t> expected;  // parent positions after reading, -1 for none
    };
    // In the loop of two, mesh 0 gets parent 1 first; mesh 1 then names 0, whose chain already
    // leads back to 1, so that link is dropped. In the loop of three only the link of mesh 2 goes.
    const Case cases[] = {
        {"no parents", {-1, -1}, {-1, -1}},
        {"a chain", {-1, 0, 1}, {-1, 0, 1}},
        {"a parent later in the list", {2, -1, -1}, {2, -1, -1}},
        {"itself", {0}, {-1}},
        {"past the list", {-1, 2}, {-1, -1}},
        {"below -1", {-7, 0}, {-1, 0}},
        {"a loop of two is cut where it closes", {1, 0}, {1, -1}},
        {"a loop of three", {1, 2, 0}, {1, 2, -1}},
    };
    for (const Case& c : cases) {
        FileRecord file;
        for (int32_t p : c.parents) file.meshes.push_back(OneMesh("M", {Triangle()}, p));
        ASSERT_EQ(ReadBytes(Encode(file)), 0) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Mesh* parent = scene_.meshes[i]->parent;
            const Mesh* expected =
                c.expected[i] == -1 ? nullptr : scene_.meshes[static_cast<size_t>(c.expected[i])].get();
            EXPECT_EQ(parent, expected) << c.name << ": mesh " << i;
            if (expected) {
                // The parent pointer and the parent's attached list record the same link and have
                // to agree.
                size_t listed = 0;
                for (const Drawable* d : expected->attached) listed += d == scene_.meshes[i].get();
                EXPECT_EQ(listed, 1u) << c.name << ": a child is attached to its parent once";
            }
        }
    }
}

// Both children name mesh 0, so their order in attached follows their order in the file. Reading
// does not pass invisibility down: A is visible under a hidden parent.
TEST_F(CacheReadTest, ChildrenAreAttachedInMeshOrder) {
    FileRecord file;
    file.meshes.push_back(OneMesh("*HIDDEN", {Triangle()}));
    file.meshes.push_back(OneMesh("A", {Triangle()}, 0));
    file.meshes.push_back(OneMesh("B", {Triangle()}, 0));
    ASSERT_EQ(ReadBytes(Encode(file)), 0);
    const Mesh& root = *scene_.meshes[0];
    EXPECT_FALSE(root.visible) << "a name beginning with '*' is read invisible";
    EXPECT_TRUE(scene_.meshes[1]->visible);
    ASSERT_EQ(root.attached.size(), 2u);
    EXPECT_EQ(root.attached[0], scene_.meshes[1].get());
    EXPECT_EQ(root.attached[1], scene_.meshes[2].get());
    EXPECT_EQ(scene_.FindMesh("*HIDDEN"), &root);
}

// A light record is a 32-bit type and 25 floats in the field order of D3DLIGHT8. The floats count
// up from first, so a value tells its own place: with first = 10, Specular.r is the fifth float,
// 14, and Phi the last, 34.
std::vector<uint8_t> LightBytes(uint32_t type, float first) {
    std::vector<uint8_t> b;
    Put32(b, type);
    for (int i = 0; i < 25; ++i) PutF(b, first + static_cast<float>(i));
    return b;
}

TEST_F(CacheReadTest, LightsCamerasAndTransforms) {
    FileRecord file;
    MeshRecord mesh = OneMesh("M", {Triangle()});
    // Position, then the rotation with w first. Only y is negative, so a reader that expected x
    // first would put the -0.5 in z.
    const float pose[7] = {1, 2, 3, 0.5f, 0.5f, -0.5f, 0.5f};
    const float pivot[7] = {4, 5, 6, 0, 1, 0, 0};
    memcpy(mesh.posRot, pose, sizeof pose);
    memcpy(mesh.pivot, pivot, sizeof pivot);
    file.meshes.push_back(mesh);
    file.lights = {LightBytes(3, 10.0f), LightBytes(1, 100.0f)};
    CameraRecord cam;
    const float camPose[7] = {0, 0, -10, 1, 0, 0, 0};
    memcpy(cam.posRot, camPose, sizeof camPose);
    cam.fov = 45;
    cam.nearZ = 2;
    cam.farZ = 500;
    cam.name = "Camera01";
    CameraRecord full;
    full.name = std::string(256, 'x');  // no terminator in the field
    file.cameras = {cam, full};
    ASSERT_EQ(ReadBytes(Encode(file)), 0);

    const Mesh& m = *scene_.meshes[0];
    EXPECT_EQ(m.position.x, 1.0f);
    EXPECT_EQ(m.position.z, 3.0f);
    EXPECT_EQ(m.rotation.w, 0.5f);
    EXPECT_EQ(m.rotation.y, -0.5f);
    EXPECT_EQ(m.pivotPosition.y, 5.0f);
    EXPECT_EQ(m.pivotRotation.x, 1.0f);

    ASSERT_EQ(scene_.lights.size(), 2u);
    const D3DLIGHT8& l = scene_.lights[0].light;
    EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(l.Diffuse.r, 10.0f);
    EXPECT_EQ(l.Diffuse.a, 13.0f);
    EXPECT_EQ(l.Specular.r, 14.0f);
    EXPECT_EQ(l.Ambient.r, 18.0f);
    EXPECT_EQ(l.Position.x, 22.0f);
    EXPECT_EQ(l.Direction.z, 27.0f);
    EXPECT_EQ(l.Range, 28.0f);
    EXPECT_EQ(l.Phi, 34.0f);
    EXPECT_EQ(scene_.lights[1].light.Type, D3DLIGHT_POINT);
    EXPECT_EQ(scene_.lights[1].controller, nullptr);

    ASSERT_EQ(scene_.cameras.size(), 2u);
    const SceneCamera& c = scene_.cameras[0];
    EXPECT_EQ(c.position.z, -10.0f);
    EXPECT_EQ(c.rotation.w, 1.0f);
    EXPECT_EQ(c.fov, 45.0f);
    EXPECT_EQ(c.nearZ, 2.0f);
    EXPECT_EQ(c.farZ, 500.0f);
    EXPECT_STREQ(c.name, "Camera01");
    EXPECT_EQ(c.controller, nullptr);
    EXPECT_EQ(c.fovController, nullptr);
    EXPECT_EQ(strlen(scene_.cameras[1].name), 255u) << "a full name field is cut to fit its terminator";
}

// Owner types are 0 for a mesh, 1 for a light and 2 for a camera, and the index counts within that
// list; -1 means no owner. With two cameras, (2, 1) is the second and (2, 7) is past the list. An
// owner that cannot be found does not fail the read.
TEST_F(CacheReadTest, ControllersGoToTheirOwners) {
    FileRecord file;
    file.meshes = {OneMesh("A", {Triangle()}), OneMesh("B", {Triangle()})};
    file.lights = {LightBytes(1, 0)};
    file.cameras = {CameraRecord{}, CameraRecord{}};
    auto posRot = [](int32_t type, int32_t index, float x) {
        ControllerRecord c;
        c.rateBits = FloatBits(30.0f);
        // Two samples of seven floats, position and then rotation w x y z. The second moves the 1
        // from w to x, so a wrong stride or order shows.
        c.samples = {x, 0, 0, 1, 0, 0, 0, x + 1, 0, 0, 0, 1, 0, 0};
        c.ownerType = type;
        c.ownerIndex = index;
        return c;
    };
    file.posRot = {posRot(0, 1, 10), posRot(1, 0, 20), posRot(2, 1, 30), posRot(0, -1, 40),
                   posRot(0, 2, 50),  // past the meshes: ignored
                   posRot(3, 0, 60),  // unknown type: ignored
                   posRot(2, 7, 70)};
    ControllerRecord fov;
    // A float controller stores its rate as an integer; the other kind stores the bits of a float.
    fov.rateBits = 25;
    fov.samples = {40, 50, 60};
    fov.ownerType = 2;
    fov.ownerIndex = 0;
    // Given to a mesh, or to camera 2 of two, the same controller is kept but attached to nothing.
    ControllerRecord meshFov = fov;
    meshFov.ownerType = 0;
    ControllerRecord farFov = fov;
    farFov.ownerIndex = 2;
    file.floats = {fov, meshFov, farFov};
    ASSERT_EQ(ReadBytes(Encode(file)), 0) << SceneCache::LastFailure();

    ASSERT_EQ(scene_.posRotControllers.size(), 7u) << "every controller is kept, owned or not";
    ASSERT_EQ(scene_.floatControllers.size(), 3u);
    // The scene owns the controllers and the objects hold plain pointers to them, so a controller
    // has to live as long as the object it moves.
    const PosRotController* c1 = scene_.posRotControllers[0].get();
    EXPECT_EQ(c1->frameRate, 30.0f);
    ASSERT_EQ(c1->SampleCount(), 2u);
    EXPECT_EQ(c1->samples[1].position.x, 11.0f);
    EXPECT_EQ(c1->samples[1].rotation.x, 1.0f);
    EXPECT_EQ(scene_.meshes[0]->controller, nullptr);
    EXPECT_EQ(scene_.meshes[1]->controller, c1);
    EXPECT_EQ(scene_.lights[0].controller, scene_.posRotControllers[1].get());
    EXPECT_EQ(scene_.cameras[1].controller, scene_.posRotControllers[2].get());
    EXPECT_EQ(scene_.cameras[0].controller, nullptr);
    const FloatController* f = scene_.floatControllers[0].get();
    EXPECT_EQ(f->frameRate, 25);
    ASSERT_EQ(f->SampleCount(), 3u);
    EXPECT_EQ(f->samples[2], 60.0f);
    EXPECT_EQ(scene_.cameras[0].fovController, f);
    EXPECT_EQ(scene_.cameras[1].fovController, nullptr);
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector and
// no error, hence the check on the first seed.
std::vector<uint8_t> SeedFile(const char* name) {
    const std::string path = std::string(TESSALY_SOURCE) + "/fuzz/seeds/scene_cache/" + name;
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files written by a separate script from the layout alone (the fuzzer's seeds).
TEST_F(CacheReadTest, CachesFromAnotherWriterLoad) {
    const std::vector<uint8_t> hierarchy = SeedFile("hierarchy.3px");
    ASSERT_FALSE(hierarchy.empty());
    ASSERT_EQ(ReadBytes(hierarchy), 0) << SceneCache::LastFailure();
    ASSERT_EQ(scene_.meshes.size(), 2u);
    EXPECT_FALSE(scene_.meshes[0]->visible);
    EXPECT_EQ(scene_.meshes[1]->parent, scene_.meshes[0].get());
    EXPECT_EQ(scene_.meshes[1]->geometry->ElementCount(), 2u);
    EXPECT_EQ(scene_.meshes[1]->geometry->elements[1].vertexCount, 300u);
    // A strip of 300 vertices has 298 triangles. The last, number 297, ends at index 3 * 297 + 2 =
    // 893 with vertex 299, which no byte can hold.
    EXPECT_EQ(scene_.meshes[1]->geometry->elements[1].indices[3 * 297 + 2], 299) << "16-bit indices";
    EXPECT_EQ(scene_.lights.size(), 2u);
    EXPECT_STREQ(scene_.cameras[1].name, "B");
    EXPECT_EQ(scene_.meshes[1]->controller, scene_.posRotControllers[0].get());
    EXPECT_EQ(scene_.cameras[0].fovController, scene_.floatControllers[0].get());

    ASSERT_EQ(ReadBytes(SeedFile("static_buffers.3px")), 0) << SceneCache::LastFailure();
    EXPECT_NE(scene_.meshes[0]->geometry->vertexBuffer, -1) << "911 vertices";
    ASSERT_EQ(ReadBytes(SeedFile("triangle.3px")), 0) << SceneCache::LastFailure();
    EXPECT_EQ(scene_.meshes[0]->geometry->elements[0].shader, ShaderManager::GetNullShader());
    // Emptied so that the count below covers the failed read alone.
    Messages().clear();
    EXPECT_EQ(ReadBytes(SeedFile("old_version.3px")), -1);
    EXPECT_EQ(Messages().size(), 1u);
}

// 1000 vertices make 36000 bytes, so the first read takes static buffers that the second has to
// give up before the scene holds its own.
TEST_F(CacheReadTest, ReadingAgainReplacesTheScene) {
    FileRecord file;
    file.meshes = {OneMesh("A", {Strip(1000)}), OneMesh("B", {Triangle()})};
    ASSERT_EQ(ReadBytes(Encode(file)), 0);
    file.meshes.pop_back();
    ASSERT_EQ(ReadBytes(Encode(file)), 0);
    EXPECT_EQ(scene_.meshes.size(), 1u);
    scene_.Clear();
    // The fixture's teardown checks that no buffer outlives the scene.
}

}  // namespace
