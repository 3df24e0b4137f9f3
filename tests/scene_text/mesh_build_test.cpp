// The mesh build: elements per material in ascending order, welding on the whole corner key,
// normals summed over faces that share a position, white vertices.

#include <cmath>

#include "scene_text_fixture.h"

namespace {

using namespace scene_text;

// Writes small scenes as text, reads them through the fixture and inspects the mesh sources left
// in its build result. Most cases use two triangles at right angles, with corners A, B, C and A,
// C, D, where A and C lie on the shared edge. Their face normals are (0,0,-1) and (-1,0,0), so a
// shared corner has this constant, negated, in x and z. Two groupings must be kept apart: vertices
// are welded on all their attributes within one material, while normals are summed by position
// alone across the whole mesh.
constexpr float kHalfRoot2 = 0.70710678f;

// An empty shader name stands for an element without a shader, whose shader index must be -1.
struct ElementShape {
    uint32_t vertices;
    uint32_t indices;
    const char* shader;
};

struct WeldCase {
    const char* name;
    MaxMeshText mesh;
    std::vector<ElementShape> elements;
};

// Works on its own copy of the mesh and replaces all four lists, so colours left out are cleared
// rather than kept.
MaxMeshText With(MaxMeshText m, std::string uvs, std::string uvFaces, std::string colors = "",
                 std::string colorFaces = "") {
    m.uvs = std::move(uvs);
    m.uvFaces = std::move(uvFaces);
    m.colors = std::move(colors);
    m.colorFaces = std::move(colorFaces);
    return m;
}

// Two triangles have six corners. Welding both corners of the shared edge leaves 4 vertices, and a
// different attribute at one of them leaves 5: with texture indices 0 1 0 and 2 0 1, corner A has
// 0 and 2 and splits, while C has 0 in both faces and welds. With two materials nothing is shared,
// giving 3 + 3. The index count stays at three per face throughout.
std::vector<WeldCase> WeldCases() {
    return {
        {"SharedEdgeOneMaterial", TwoFaces("5 5"), {{4, 6, "M5"}}},
        {"TwoMaterialsLowestFirst", TwoFaces("7 5"), {{3, 3, "M5"}, {3, 3, "M7"}}},
        {"SameUvAtSharedCornersWelds", With(TwoFaces(), "0.0 0.0 1.0 0.0", "0 1 0 0 0 1"), {{4, 6, "M5"}}},
        {"OtherUvAtASharedCornerSplits", With(TwoFaces(), "0.0 0.0 1.0 0.0 0.5 0.5", "0 1 0 2 0 1"),
         {{5, 6, "M5"}}},
        {"OtherColourAtASharedCornerSplits", With(TwoFaces(), "", "", "1.0 0.0 0.0 0.0 1.0 0.0", "0 0 0 0 1 0"),
         {{5, 6, "M5"}}},
        {"SameColourEverywhereWelds", With(TwoFaces(), "", "", "1.0 0.0 0.0", "0 0 0 0 0 0"), {{4, 6, "M5"}}},
        {"MaterialMinusOneHasNoShader", TwoFaces("-1 -1"), {{4, 6, ""}}},
        {"UnknownMaterialIdTakesTheFirstMaterial", TwoFaces("9 9"), {{4, 6, "M7"}}},
        {"ThreeRunsInAscendingOrder",
         MaxMeshText{"0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0", "0 1 2 0 2 3 0 1 3", "7 -1 5"},
         {{3, 3, ""}, {3, 3, "M5"}, {3, 3, "M7"}}},
    };
}

class WeldTest : public SceneTextTest, public testing::WithParamInterface<WeldCase> {};

TEST_P(WeldTest, ElementsHoldTheWeldedVerticesOfTheirMaterial) {
    const WeldCase& c = GetParam();
    // Material 7 is written before 5 on purpose. Elements must come out sorted by id and not in
    // text order, while an unknown id takes the first material of the text, M7, and not the
    // lowest.
    ASSERT_EQ(Read(SceneText(FlatMaterial("7", "M7") + FlatMaterial("5", "M5") + MeshText("1", "Box", MaxMesh(c.mesh)) +
                         CameraText())),
              0)
        << (Messages().empty() ? "" : Messages()[0]);
    ASSERT_EQ(build_.meshes.size(), 1u);
    const std::vector<MeshElement>& elements = build_.meshes[0].source.elements;
    // Stops here on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(elements.size(), c.elements.size());
    for (size_t e = 0; e < elements.size(); ++e) {
        EXPECT_EQ(elements[e].VertexCount(), c.elements[e].vertices) << e;
        EXPECT_EQ(elements[e].IndexCount(), c.elements[e].indices) << e;
        EXPECT_STREQ(elements[e].shaderName, c.elements[e].shader) << e;
        EXPECT_EQ(elements[e].shaderIndex == -1, c.elements[e].shader[0] == '\0') << e;
        // The colours in the text take part in the weld key but are not copied to the vertex: even
        // the cases with red and green corners end up white.
        for (const SourceVertex& v : elements[e].vertices) EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
        // Indices count from the start of their own element, so each must be below that element's
        // vertex count, not the mesh's total.
        for (uint16_t index : elements[e].indices) EXPECT_LT(index, elements[e].VertexCount());
    }
}

// The case name becomes part of the test name, where googletest accepts only letters, digits and
// underscores; hence names without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, WeldTest, testing::ValuesIn(WeldCases()),
                         [](const testing::TestParamInfo<WeldCase>& info) { return std::string(info.param.name); });

struct Expected {
    float x, y, z, nx, ny, nz;
};

// Positions are copied from the text and must match to within rounding. Normals go through a sum
// and a square root, so they get a small absolute tolerance, which also works for components
// expected to be 0.
void ExpectVertex(const SourceVertex& v, const Expected& e) {
    EXPECT_FLOAT_EQ(v.x, e.x);
    EXPECT_FLOAT_EQ(v.y, e.y);
    EXPECT_FLOAT_EQ(v.z, e.z);
    EXPECT_NEAR(v.nx, e.nx, 1e-6f);
    EXPECT_NEAR(v.ny, e.ny, 1e-6f);
    EXPECT_NEAR(v.nz, e.nz, 1e-6f);
}

TEST_F(SceneTextTest, VerticesAreNumberedInOrderOfFirstUseWithTheSummedNormals) {
    ASSERT_EQ(Read(SceneText(MeshText("1", "Box", MaxMesh(TwoFaces("-1 -1"))) + CameraText())), 0);
    const MeshElement& element = build_.meshes[0].source.elements.at(0);
    // The first face creates 0, 1 and 2; the second finds A and C again as 0 and 2 and adds only D
    // as 3.
    EXPECT_EQ(element.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(element.VertexCount(), 4u);
    // A and C are shared: the normalised sum of (0,0,-1) and (-1,0,0).
    ExpectVertex(element.vertices[0], {0, 0, 0, -kHalfRoot2, 0, -kHalfRoot2});
    ExpectVertex(element.vertices[1], {1, 0, 0, 0, 0, -1});
    ExpectVertex(element.vertices[2], {0, 1, 0, -kHalfRoot2, 0, -kHalfRoot2});
    ExpectVertex(element.vertices[3], {0, 0, 1, -1, 0, 0});
}

// Corners at the same place share a normal even when the faces index different copies of the
// position, and even across materials; the vertices themselves stay apart per element.
TEST_F(SceneTextTest, NormalsFollowThePositionNotItsIndex) {
    // Positions 4 and 5 repeat 0 and 2, and the second face uses the copies. Grouping by index
    // would leave each face its own flat normal; grouping by coordinates gives both the averaged
    // one.
    MaxMeshText m{"0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0", "0 1 2 4 5 3", "1 2"};
    ASSERT_EQ(Read(SceneText(MeshText("1", "Box", MaxMesh(m)) + CameraText())), 0);
    const std::vector<MeshElement>& elements = build_.meshes[0].source.elements;
    ASSERT_EQ(elements.size(), 2u);
    ExpectVertex(elements[0].vertices[0], {0, 0, 0, -kHalfRoot2, 0, -kHalfRoot2});
    ExpectVertex(elements[1].vertices[0], {0, 0, 0, -kHalfRoot2, 0, -kHalfRoot2});
    // Vertex 1 of this element is C, reached through copy 5; it gets the same sum as A although
    // the other face lies in another element.
    ExpectVertex(elements[1].vertices[1], {0, 1, 0, -kHalfRoot2, 0, -kHalfRoot2});
    ExpectVertex(elements[1].vertices[2], {0, 0, 1, -1, 0, 0});
}

TEST_F(SceneTextTest, DifferentTextureCoordinatesKeepTheAveragedNormal) {
    MaxMeshText m = TwoFaces("-1 -1");
    m.uvs = "0.0 0.0 0.25 0.5 0.75 1.0";
    // Corner A has texture index 0 in the first face and 1 in the second, while C has 0 in both.
    // So only A splits, and both of its copies must still carry the summed normal, or a seam would
    // show in the shading.
    m.uvFaces = "0 0 0 1 0 0";
    ASSERT_EQ(Read(SceneText(MeshText("1", "Box", MaxMesh(m)) + CameraText())), 0);
    const MeshElement& element = build_.meshes[0].source.elements.at(0);
    ASSERT_EQ(element.VertexCount(), 5u);
    // The second face's corner A has its own texture coordinates: vertex 3.
    EXPECT_EQ(element.indices, (std::vector<uint16_t>{0, 1, 2, 3, 2, 4}));
    ExpectVertex(element.vertices[3], {0, 0, 0, -kHalfRoot2, 0, -kHalfRoot2});
    EXPECT_FLOAT_EQ(element.vertices[3].u, 0.25f);
    EXPECT_FLOAT_EQ(element.vertices[3].v, 0.5f);
    EXPECT_FLOAT_EQ(element.vertices[0].u, 0.0f);
}

// A face of zero area (two corners at one place, or three in a row) has no normal: it leaves
// the normals of the other faces alone, and a position it alone uses gets the zero vector.
TEST_F(SceneTextTest, FacesOfZeroAreaAddNothingToTheNormals) {
    // The third face has its corners at x = 0, 1 and 2 on one line, and the fourth uses position
    // 5, a copy of position 1, so two of its corners coincide.
    MaxMeshText m{"0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 2.0 0.0 0.0 1.0 0.0 0.0",
                  "0 1 2 0 2 3 0 1 4 1 5 0", "-1 -1 -1 -1"};
    ASSERT_EQ(Read(SceneText(MeshText("1", "Box", MaxMesh(m)) + CameraText())), 0);
    const MeshElement& element = build_.meshes[0].source.elements.at(0);
    // Six positions give five vertices: number 5 has the same coordinates as number 1 and welds
    // with it, so the key holds the place and not the index.
    ASSERT_EQ(element.VertexCount(), 5u);
    ExpectVertex(element.vertices[0], {0, 0, 0, -kHalfRoot2, 0, -kHalfRoot2});
    ExpectVertex(element.vertices[1], {1, 0, 0, 0, 0, -1});
    // Only the flat third face uses this corner, so its sum stays zero. Normalising that would
    // divide by zero, so the zero vector has to be passed through as it is.
    ExpectVertex(element.vertices[4], {2, 0, 0, 0, 0, 0});
    for (const SourceVertex& v : element.vertices) {
        EXPECT_TRUE(std::isfinite(v.nx) && std::isfinite(v.ny) && std::isfinite(v.nz));
    }
}

TEST_F(SceneTextTest, OppositeFacesOnOnePlaceGiveTheZeroNormal) {
    // The second face is the first with its winding reversed, so at each corner (0,0,-1) and
    // (0,0,1) cancel out. Here the sum is zero although neither face is degenerate.
    MaxMeshText m{"0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0", "0 1 2 0 2 1", "-1 -1"};
    ASSERT_EQ(Read(SceneText(MeshText("1", "Box", MaxMesh(m)) + CameraText())), 0);
    for (const SourceVertex& v : build_.meshes[0].source.elements.at(0).vertices) {
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.ny, 0.0f);
        EXPECT_EQ(v.nz, 0.0f);
    }
}

TEST_F(SceneTextTest, AMeshWithoutFacesIsSkippedSilently) {
    const std::string faceless =
        Tag("MESH", Tag("ID", "3") + MaxMesh(MaxMeshText{"0.0 0.0 0.0", "", ""}));
    // The mesh without faces comes first, so if it still took a place in the list, Box would be at
    // position 1 and the id lookup below would show it.
    ASSERT_EQ(Read(SceneText(faceless + MeshText("1", "Box", MaxMesh(TwoFaces())) + CameraText())), 0);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(build_.meshes.size(), 1u);
    EXPECT_EQ(build_.meshes[0].source.name, "Box");
    EXPECT_EQ(build_.meshIds.Find(3), -1);
    EXPECT_EQ(build_.meshIds.Find(1), 0);
}

TEST_F(SceneTextTest, MeshTransformsKeepTheirQuaternionsWFirst) {
    const std::string mesh =
        Tag("MESH", Tag("ID", "1") + Tag("NAME", "\"Box\"") + Tag("POSITION", "1.0 2.0 3.0") +
                        Tag("ROTATION", "0.1 0.2 0.3 0.9") + Tag("PIVOTPOSITION", "4.0 5.0 6.0") +
                        Tag("PIVOTROTATION", "0.5 0.6 0.7 0.8") + MaxMesh(TwoFaces()));
    // The text gives x, y, z and then w, so 0.9 and 0.8 must land in w. All the numbers within a
    // rotation differ, so a swapped component is noticed. The pivot rotation is not of unit
    // length, which shows that the values are stored as read, without normalising.
    ASSERT_EQ(Read(SceneText(mesh + CameraText())), 0);
    const MeshEntry& entry = build_.meshes.at(0);
    EXPECT_EQ(entry.posRot.position.z, 3.0f);
    EXPECT_EQ(entry.posRot.rotation.w, 0.9f);
    EXPECT_EQ(entry.posRot.rotation.x, 0.1f);
    EXPECT_EQ(entry.posRot.rotation.z, 0.3f);
    EXPECT_EQ(entry.pivot.position.x, 4.0f);
    EXPECT_EQ(entry.pivot.rotation.w, 0.8f);
    EXPECT_EQ(entry.pivot.rotation.y, 0.6f);
}

// The parent is a position in the mesh list, not an id from the text; -1 means none.
struct ParentCase {
    const char* name;
    const char* parentId;  // null: no PARENTID tag
    int32_t parent;
};

class ParentTest : public SceneTextTest, public testing::WithParamInterface<ParentCase> {};

TEST_P(ParentTest, ParentIdsBecomeListPositions) {
    const ParentCase& c = GetParam();
    // A missing tag and an id of 0 are separate cases in the text, though both must end as no
    // parent.
    const std::string extra = c.parentId ? Tag("PARENTID", c.parentId) : "";
    ASSERT_EQ(Read(SceneText(MeshText("40", "Root", MaxMesh(TwoFaces())) + MeshText("41", "Child", MaxMesh(TwoFaces()), extra) +
                         CameraText())),
              0);
    EXPECT_EQ(build_.meshes.at(0).parent, -1);
    // Id 40 becomes position 0, and a mesh naming its own id 41 gets its own position 1. Zero, a
    // missing tag and the unknown id 99 all give -1 without failing the read.
    EXPECT_EQ(build_.meshes.at(1).parent, c.parent);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParentTest,
                         testing::Values(ParentCase{"NamesAMesh", "40", 0}, ParentCase{"NamesItself", "41", 1},
                                         ParentCase{"Zero", "0", -1}, ParentCase{"Absent", nullptr, -1},
                                         ParentCase{"NamesNoMesh", "99", -1}),
                         [](const testing::TestParamInfo<ParentCase>& info) { return std::string(info.param.name); });

}  // namespace
