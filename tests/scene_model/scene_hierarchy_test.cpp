// The mesh hierarchy at any depth: parents linked in one pass exactly as one SetParent per mesh
// would link them, and chains far deeper than the call stack drawn with every mesh in place.

#include <cstdint>
#include <vector>

#include "scene_fixture.h"

namespace {

using scenetest::SceneFixture;

constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

class SceneHierarchyTest : public SceneFixture {
protected:
    void AddMeshes(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            Mesh* mesh = scene_.AddMesh();
            mesh->geometry = std::make_unique<MeshGeometry>();
            mesh->geometry->name = "M" + std::to_string(i);
        }
    }

    // Each mesh's parent as a list position (-1 none) and each attached list as positions.
    std::vector<int32_t> ParentPositions(const Scene& scene) {
        std::vector<int32_t> out;
        for (const auto& mesh : scene.meshes) out.push_back(PositionOf(scene, mesh->parent));
        return out;
    }

    std::vector<std::vector<int32_t>> AttachedPositions(const Scene& scene) {
        std::vector<std::vector<int32_t>> out;
        for (const auto& mesh : scene.meshes) {
            std::vector<int32_t> list;
            for (Drawable* d : mesh->attached) list.push_back(PositionOf(scene, d ? d->AsMesh() : nullptr));
            out.push_back(list);
        }
        return out;
    }

    static int32_t PositionOf(const Scene& scene, const Mesh* mesh) {
        for (size_t i = 0; i < scene.meshes.size(); ++i) {
            if (scene.meshes[i].get() == mesh) return static_cast<int32_t>(i);
        }
        return -1;
    }
};

struct LinkCase {
    const char* name;
    std::vector<int32_t> parents;
};

// Loops of every shape: the mesh that would close each loop is the one left without a parent.
std::vector<LinkCase> LinkCases() {
    return {
        {"Chain", {-1, 0, 1, 2}},
        {"Siblings", {-1, 0, 0, 0}},
        {"ParentListedAfterTheChild", {2, 2, -1, 0}},
        {"OwnParent", {0, -1, 1}},
        {"TwoMeshLoop", {1, 0}},
        {"LoopWithATail", {-1, 3, 1, 2, 3}},
        {"TwoLoops", {1, 2, 0, 4, 3, -1}},
        {"OutOfTheList", {7, -5, 0, 100}},
        {"LoopClosedByTheFirstMesh", {2, 0, 1}},
    };
}

class LinkParentsTest : public SceneHierarchyTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkParentsTest, LinksAsSetParentInListOrderWould) {
    const std::vector<int32_t>& parents = GetParam().parents;
    Scene expected;
    for (size_t i = 0; i < parents.size(); ++i) expected.AddMesh();
    for (size_t i = 0; i < parents.size(); ++i) {
        if (parents[i] < 0 || static_cast<size_t>(parents[i]) >= parents.size()) continue;
        expected.SetParent(expected.meshes[i].get(), expected.meshes[static_cast<size_t>(parents[i])].get());
    }
    AddMeshes(parents.size());
    scene_.LinkParents(parents);
    EXPECT_EQ(ParentPositions(scene_), ParentPositions(expected));
    EXPECT_EQ(AttachedPositions(scene_), AttachedPositions(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkParentsTest, testing::ValuesIn(LinkCases()),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(SceneHierarchyTest, LinkParentsMatchesSetParentOnManySmallScenes) {
    uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        const size_t count = 1 + next() % 9;
        std::vector<int32_t> parents(count);
        for (int32_t& p : parents) p = static_cast<int32_t>(next() % (count + 2)) - 1;
        Scene expected;
        for (size_t i = 0; i < count; ++i) expected.AddMesh();
        for (size_t i = 0; i < count; ++i) {
            if (parents[i] < 0 || static_cast<size_t>(parents[i]) >= count) continue;
            expected.SetParent(expected.meshes[i].get(), expected.meshes[static_cast<size_t>(parents[i])].get());
        }
        scene_.Clear();
        AddMeshes(count);
        scene_.LinkParents(parents);
        ASSERT_EQ(ParentPositions(scene_), ParentPositions(expected)) << "round " << round;
        ASSERT_EQ(AttachedPositions(scene_), AttachedPositions(expected)) << "round " << round;
    }
}

// A chain of `depth` squares: the root stands left of the axis, every other mesh at its parent's
// place, so the chain shows as one square there and nothing at the centre. The links between
// root and leaf are specks, to keep the frame cheap.
void MakeDeepChain(Scene& scene, size_t depth) {
    std::vector<int32_t> parents(depth);
    for (size_t i = 0; i < depth; ++i) {
        Mesh* mesh = scene.AddMesh();
        const bool end = i == 0 || i + 1 == depth;
        scenetest::MakeSquare(mesh, "LINK", end ? 1.0f : 0.01f, kGreen);
        parents[i] = static_cast<int32_t>(i) - 1;
    }
    scene.meshes[0]->position = {-5.0f, 0.0f, 0.0f};
    scene.LinkParents(parents);
}

TEST_F(SceneHierarchyTest, ChainDeeperThanTheCallStackDrawsEveryMeshInPlace) {
    AddCamera();
    const size_t depth = 35000;
    MakeDeepChain(scene_, depth);
    const std::vector<uint32_t> frame = DrawFrame(0.0f);
    EXPECT_EQ(Pixel(frame, 320 - 160, 240), 0x00FF00u) << "the chain at its root's place";
    EXPECT_EQ(Pixel(frame, 320, 240), kBlue) << "the leaf did not lose its way up";
    const Mesh& leaf = *scene_.meshes.back();
    EXPECT_FLOAT_EQ(leaf.worldPosition.x, -5.0f);
    EXPECT_EQ(leaf.parent, scene_.meshes[depth - 2].get());
    EXPECT_EQ(PendingItems(), 0u) << "every element was flushed";
}

TEST_F(SceneHierarchyTest, SixtyThousandLevelsLinkAndDraw) {
    AddCamera();
    MakeDeepChain(scene_, 60000);
    const std::vector<uint32_t> frame = DrawFrame(0.0f);
    EXPECT_EQ(Pixel(frame, 320 - 160, 240), 0x00FF00u);
    EXPECT_EQ(Pixel(frame, 320, 240), kBlue);
}

// Children posed through their parents in a branching tree, at every depth, with a hidden
// branch skipped whole: the walk visits what the call-per-level walk visited.
TEST_F(SceneHierarchyTest, BranchingTreePosesEveryChildThroughItsParent) {
    AddCamera();
    Mesh* root = AddSquare("ROOT", {1.0f, 0.0f, 0.0f}, 0.2f, kGreen);
    root->rotation = Quaternion::FromAxisAngle(1.5707963f, {0.0f, 0.0f, 1.0f});
    Mesh* a = AddSquare("A", {1.0f, 0.0f, 0.0f}, 0.2f, kGreen);
    Mesh* b = AddSquare("B", {0.0f, 1.0f, 0.0f}, 0.2f, kGreen);
    Mesh* a1 = AddSquare("A1", {2.0f, 0.0f, 0.0f}, 0.2f, kGreen);
    Mesh* hidden = AddSquare("*H", {0.0f, 0.0f, 1.0f}, 0.2f, kGreen);
    Mesh* underHidden = AddSquare("UH", {0.0f, 0.0f, 1.0f}, 0.2f, kGreen);
    hidden->visible = false;
    scene_.LinkParents({-1, 0, 0, 1, 1, 4});
    underHidden->worldPosition = {99.0f, 99.0f, 99.0f};
    DrawFrame(0.0f);
    for (Mesh* mesh : {a, b, a1}) {
        const Matrix4 expect = Matrix4::Multiply(Matrix4::FromPosRot(mesh->position, mesh->rotation), mesh->parent->world);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(mesh->world.m[i][j], expect.m[i][j]) << mesh->geometry->name;
        }
    }
    // The quarter turn about z takes the child's x to y: A stands at (1, 1), A1 at (1, 3).
    EXPECT_NEAR(a1->worldPosition.x, 1.0f, 1e-5f);
    EXPECT_NEAR(a1->worldPosition.y, 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(underHidden->worldPosition.x, 99.0f) << "nothing under a hidden mesh is posed";
}

}  // namespace
