// From scene text to cache bytes: the file is walked field by field with the layout's sizes.

#include <cstring>

#include "files/memory_stream.h"
#include "render/shader_manager.h"
#include "scene/scene.h"
#include "scene/scene_cache.h"
#include "scene_text_fixture.h"

namespace {

using namespace scene_text;

// Reads little-endian fields of a cache file in order; a read past the end fails the test.
class Cursor {
public:
    // Keeps a reference, so the byte vector must outlive the cursor and stay unchanged while it is
    // read.
    explicit Cursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // A read past the end leaves the value at 0, because the failed assertion returns from Take
    // alone and not from here.
    uint32_t U32() {
        uint32_t value = 0;
        Take(&value, 4);
        return value;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // The bits are copied rather than converted: a stored 3F800000 has to come back as 1.0, not as
    // a large number.
    float F32() {
        const uint32_t bits = U32();
        float value;
        memcpy(&value, &bits, 4);
        return value;
    }
    // For a counted string the caller reads the length first, as in Text(U32()); a fixed field is
    // read with its full size, padding included.
    std::string Text(size_t length) {
        std::string text(length, '\0');
        Take(text.data(), length);
        return text;
    }
    void Skip(size_t count) { Take(nullptr, count); }
    // Cannot wrap below zero, as Take checks the count before it moves the position.
    size_t Left() const { return bytes_.size() - position_; }

private:
    // Returns nothing because ASSERT_LE needs a void function. On failure the position stays put
    // and the test runs on with zeros, so the first failure reported is the one to look at. A null
    // out only moves the position.
    void Take(void* out, size_t count) {
        ASSERT_LE(count, Left());
        if (out) memcpy(out, bytes_.data() + position_, count);
        position_ += count;
    }

    const std::vector<uint8_t>& bytes_;
    size_t position_ = 0;
};

class SceneTextCacheTest : public SceneTextTest {
protected:
    // The stream has to be open for writing before LoadText gets it. The result is that of
    // LoadText, and the bytes stay in stream_ for the test.
    int Load(const std::string& text) {
        WriteFile(kScenePath, text);
        stream_.Open("cache", "wb");
        return SceneBuild::LoadText(kScenePath, &stream_);
    }

    MemoryStream stream_;
};

TEST_F(SceneTextCacheTest, ASceneTextBecomesItsCache) {
    const std::string posRot = Tag("CONTROLLER", Tag("TYPE", "\"POSROT\"") + Tag("OWNERID", "100") +
                                                     Tag("DATA", Tag("SAMPLES", "1.0 2.0 3.0 0.0 0.0 0.0 1.0 "
                                                                                "4.0 5.0 6.0 0.0 0.0 0.0 -1.0")));
    const std::string fov = Tag("CONTROLLER", Tag("TYPE", "\"FLOAT\"") + Tag("OWNERID", "100") +
                                                  Tag("DATA", Tag("SAMPLES", "50.0 60.0")));
    ASSERT_EQ(Load(SceneText(FlatMaterial("5", "Paint") + MeshText("1", "Box", MaxMesh(TwoFaces("5 5"))) +
                         MeshText("2", "Lid", MaxMesh(TwoFaces("-1 5")), Tag("PARENTID", "1")) + CameraText() +
                         Tag("LIGHT", Tag("ID", "3") + Tag("TYPE", "\"OMNI\"") + Tag("POSITION", "7.0 8.0 9.0")) +
                         posRot + fov)),
              0);
    EXPECT_TRUE(Messages().empty());

    Cursor in(stream_.Bytes());
    EXPECT_EQ(in.I32(), 6);
    ASSERT_EQ(in.U32(), 2u);
    // The faces of Box share one material and so form one element, where the common edge leaves 4
    // vertices. Those of Lid use two materials and are split into two elements of 3. The parent is
    // the index 0 of Box, not its ID 1.
    const struct {
        const char* name;
        std::vector<uint32_t> vertexCounts;
        std::vector<std::string> shaders;
        int32_t parent;
    } meshes[] = {{"Box", {4}, {"PAINT"}, -1}, {"Lid", {3, 3}, {"", "PAINT"}, 0}};
    for (const auto& mesh : meshes) {
        EXPECT_EQ(in.Text(in.U32()), mesh.name);
        ASSERT_EQ(in.U32(), mesh.vertexCounts.size());
        for (size_t e = 0; e < mesh.vertexCounts.size(); ++e) {
            const uint32_t v = in.U32();
            const uint32_t n = in.U32();
            EXPECT_EQ(v, mesh.vertexCounts[e]);
            // Four vertices mean two joined triangles, hence 6 indices; a lone triangle has 3.
            EXPECT_EQ(n, mesh.vertexCounts[e] == 4 ? 6u : 3u);
            // The sizes grow with the vertex count: for the 4 vertices of Box this passes 24 + 24
            // + 12 = 60 bytes, and the skip after the colours 16 + 16 = 32.
            in.Skip(24 + v * 6 + v * 3);
            // The meshes have no colour list, so every vertex has to come out opaque white.
            for (uint32_t i = 0; i < v; ++i) EXPECT_EQ(in.U32(), 0xFFFFFFFFu);
            in.Skip(16 + v * 4);
            // The shader is stored by name, not by index; a face whose material ID is -1 leaves
            // the name empty.
            EXPECT_EQ(in.Text(in.U32()), mesh.shaders[e]);
            in.Skip(n);  // fewer than 256 vertices: byte indices
        }
        in.Skip(56);
        EXPECT_EQ(in.I32(), mesh.parent);
    }
    ASSERT_EQ(in.U32(), 1u);
    // The size of one D3DLIGHT8 record.
    in.Skip(104);
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.F32(), 1.0f);  // position x
    in.Skip(8 + 16 + 12);
    // Nine characters are compared so that the terminating zero is checked too. The name fills a
    // fixed 256 bytes, with no length in front.
    EXPECT_EQ(in.Text(256).substr(0, 9), std::string("Camera01\0", 9));

    ASSERT_EQ(in.U32(), 1u);
    ASSERT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.F32(), 30.0f);
    // Passes the seven floats of the first sample and the position of the second, which leaves the
    // cursor at the second rotation.
    in.Skip(7 * 4 + 12);
    // The text gives this rotation as 0 0 0 -1. Reading 1.0 first shows both the turned sign and
    // that the cache stores w ahead of x, y and z.
    EXPECT_EQ(in.F32(), 1.0f);  // the second rotation, turned to the side of the first
    in.Skip(12);
    EXPECT_EQ(in.I32(), 2);  // owned by camera 0
    EXPECT_EQ(in.I32(), 0);

    ASSERT_EQ(in.U32(), 1u);
    ASSERT_EQ(in.U32(), 2u);
    // The float track keeps its rate as an integer, while the position track above keeps it as a
    // float.
    EXPECT_EQ(in.I32(), 30);
    EXPECT_EQ(in.F32(), 50.0f);
    EXPECT_EQ(in.F32(), 60.0f);
    EXPECT_EQ(in.I32(), 2);
    EXPECT_EQ(in.I32(), 0);
    // Nothing may be left over; a field added to the layout without a matching read above would
    // show here.
    EXPECT_EQ(in.Left(), 0u);
}

TEST_F(SceneTextCacheTest, AFailedReadWritesNothing) {
    // The mesh itself is fine, so the read gets through it and fails only for want of a camera. By
    // then the stream is already open, and it still has to be empty.
    EXPECT_EQ(Load(SceneText(MeshText("1", "Box", MaxMesh(TwoFaces())))), -1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Scene doesnt have a camera!!!");
    EXPECT_TRUE(stream_.Bytes().empty());
}

// The run-time scene read back from the cache holds the text's meshes (names upper-cased),
// geometry within the quantisation steps, the material shaders, the hierarchy and the owners.
TEST_F(SceneTextCacheTest, TheCacheReadsBackAsTheTextsScene) {
    // The UV indices split corner A: it has UV 0 in the first face and UV 1 in the second. Corner
    // C has UV 1 in both and stays shared, so the mesh has 5 vertices instead of 4.
    MaxMeshText uv = TwoFaces("5 5");
    uv.uvs = "0.0 0.0 1.0 0.5";
    uv.uvFaces = "0 1 1 1 1 0";
    ASSERT_EQ(Load(SceneText(FlatMaterial("5", "Paint") + MeshText("1", "Box", MaxMesh(uv)) +
                         MeshText("2", "Lid", MaxMesh(TwoFaces("-1 -1")), Tag("PARENTID", "1")) + CameraText() +
                         Tag("LIGHT", Tag("ID", "3") + Tag("POSITION", "7.0 8.0 9.0")) +
                         Tag("CONTROLLER", Tag("TYPE", "\"POSROT\"") + Tag("OWNERID", "3") +
                                               Tag("DATA", Tag("SAMPLES", "1.0 2.0 3.0 0.0 0.0 0.0 1.0"))))),
              0);
    MemoryStream in(stream_.Bytes().data(), stream_.Bytes().size());
    ::Scene scene;
    ASSERT_EQ(SceneCache::Read(&scene, &in), 0) << SceneCache::LastFailure();
    ASSERT_EQ(scene.meshes.size(), 2u);
    const MeshGeometry& box = *scene.meshes[0]->geometry;
    EXPECT_EQ(box.name, "BOX");
    ASSERT_EQ(box.ElementCount(), 1u);
    EXPECT_EQ(box.elements[0].shader, ShaderManager::Find("PAINT"));
    ASSERT_EQ(box.vertices.size(), 5u);
    // In order of first use: A, B, C, then A again with its other UV, then D.
    const float corners[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}};
    for (size_t i = 0; i < 5; ++i) {
        // The box is one unit wide on each axis, so a 16-bit step is 1/65535.
        EXPECT_NEAR(box.vertices[i].x, corners[i][0], 1.0f / 65535) << i;
        EXPECT_NEAR(box.vertices[i].y, corners[i][1], 1.0f / 65535) << i;
        EXPECT_NEAR(box.vertices[i].z, corners[i][2], 1.0f / 65535) << i;
        EXPECT_EQ(box.vertices[i].diffuse, 0xFFFFFFFFu);
    }
    // The second copy of A, with the UV pair 1.0 0.5.
    EXPECT_NEAR(box.vertices[3].u, 1.0f, 1e-4f);
    EXPECT_NEAR(box.vertices[3].v, -0.5f, 1e-4f);  // v is mirrored for drawing
    // The mean of the two face normals, (0,0,-1) and (-1,0,0), at unit length. This copy of A
    // belongs to the first face only, so the UV split must not break the smoothing across the
    // edge.
    EXPECT_NEAR(box.vertices[0].nx, -0.7071f, 0.01f);
    EXPECT_NEAR(box.vertices[0].nz, -0.7071f, 0.01f);
    // The empty shader name in the cache turns into the null shader on reading.
    EXPECT_EQ(scene.meshes[1]->geometry->elements[0].shader, ShaderManager::GetNullShader());
    EXPECT_EQ(scene.meshes[1]->parent, scene.meshes[0].get());
    ASSERT_EQ(scene.cameras.size(), 1u);
    EXPECT_STREQ(scene.cameras[0].name, "Camera01");
    ASSERT_EQ(scene.lights.size(), 1u);
    EXPECT_EQ(scene.lights[0].light.Position.y, 8.0f);
    ASSERT_EQ(scene.posRotControllers.size(), 1u);
    // The owner ID 3 is that of the light, so the link survives as a pointer to the scene's own
    // controller.
    EXPECT_EQ(scene.lights[0].controller, scene.posRotControllers[0].get());
}

}  // namespace
