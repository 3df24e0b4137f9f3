// The voxelizer on the reference device: the cells a triangle fills, culling, batches of
// cubes, the vertex limit, static caches and the "VOXEL" showcase.

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <tuple>
#include <vector>

#include "cube_form_tables.h"
#include "voxel_test_mesh.h"
#include "fx/effect_registry.h"
#include "fx/voxel_effect.h"
#include "fx/voxel_templates.h"
#include "fx/voxelizer.h"
#include "materials/materials_fixture.h"
#include "platform/reference/reference.h"
#include "render/render_queue.h"

namespace {

using Cell = std::tuple<int, int, int>;
using materials::Messages;

// The cube sink is a free function with no link to the fixture, so the cells go into this one
// function-local static list. It outlives each test, and every Draw appends to it, so a test that
// draws more than once must clear it between draws whose cells it wants apart.
std::vector<Cell>& Cells() {
    static std::vector<Cell> cells;
    return cells;
}

void RecordCell(int32_t x, int32_t y, int32_t z) { Cells().emplace_back(x, y, z); }

using voxeltest::Mesh;
using voxeltest::Triangle;

class VoxelizerTest : public materials::DeviceFixture {
protected:
    // The device comes up before the voxelizer and TearDown undoes this in reverse, taking the
    // sink away first. The list is cleared here because it still holds the cells of the test
    // before.
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_EQ(Voxelizer::Init(), 0);
        Cells().clear();
        Voxelizer::SetCubeSink(RecordCell);
    }

    void TearDown() override {
        Voxelizer::SetCubeSink(nullptr);
        Voxelizer::Shutdown();
        DeviceFixture::TearDown();
    }

    // A shader that voxelizes, with the extra flags given.
    int32_t VoxelShader(const char* name, uint32_t flags) {
        // The file describes a shader with one empty pass. The voxel flags are not in this text:
        // they are set on the registered shader after parsing, so Find must succeed before Get is
        // used. The returned index is what Mesh::Item expects.
        WriteFile("data/shaders/" + std::string(name) + ".txt",
                  "<SHADER><NAME>\"" + std::string(name) + "\"</NAME><PASS></PASS></SHADER>");
        EXPECT_EQ(ShaderManager::ParseFile(("data/shaders/" + std::string(name) + ".txt").c_str()), 0);
        const int32_t index = ShaderManager::Find(name);
        ShaderManager::Get(index)->flags |= kShaderVoxelize | flags;
        return index;
    }

    // Primitive counts of the indexed draws since the log was cleared.
    std::vector<int> DrawnTriangles() {
        // The primitive count is the last word of a logged call, so the text after the last space
        // is parsed. A line ending in " 12" gives 12. Counts keep the order of the draws, which
        // the batch test relies on.
        std::vector<int> counts;
        for (const std::string& line : Calls("DrawIndexedPrimitive")) {
            counts.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
        }
        return counts;
    }

    CameraView eye_;  // at the origin
};

// One flat triangle and the layer it must land in; axis is 0 for x, 1 for y and 2 for z, matching
// the order of a Cell.
struct PlaneCase {
    const char* name;
    Mesh mesh;
    int axis;    // the coordinate every cube shares
    int value;
};

TEST_F(VoxelizerTest, ATriangleFillsOneLayerOfCellsAcrossItsDominantPlane) {
    // Cell numbers round down, not towards zero: the plane y = -2.5 belongs to cell -3, where
    // truncation would give -2. A plane lying on a cell border, such as z = 10, belongs to the
    // cell that starts there.
    const PlaneCase cases[] = {
        {"plane_z_10", Triangle(0, 0, 10, 4, 0, 10, 0, 4, 10), 2, 10},
        {"plane_x_5", Triangle(5, 0, 0, 5, 6, 0, 5, 0, 6), 0, 5},
        {"plane_y_minus_3", Triangle(0, -2.5f, 0, 6, -2.5f, 0, 0, -2.5f, 6), 1, -3},
    };
    const int32_t shader = VoxelShader("nocull", kShaderVoxelNoCull);
    // The case is copied because Item changes the mesh and the table is const. Item also stores
    // pointers into the mesh's own vectors, so the copy has to live until Draw returns.
    for (PlaneCase c : cases) {
        Cells().clear();
        Voxelizer::Draw(c.mesh.Item(shader), &eye_);
        ASSERT_FALSE(Cells().empty()) << c.name;
        for (const Cell& cell : Cells()) {
            const int coordinate[3] = {std::get<0>(cell), std::get<1>(cell), std::get<2>(cell)};
            EXPECT_EQ(coordinate[c.axis], c.value) << c.name;
        }
    }
}

TEST_F(VoxelizerTest, CellsAreThoseWhoseCentresTheTriangleCoversOnce) {
    const int32_t shader = VoxelShader("nocull", kShaderVoxelNoCull);
    Mesh mesh = Triangle(0, 0, 10.5f, 6, 0, 10.5f, 0, 6, 10.5f);
    Voxelizer::Draw(mesh.Item(shader), &eye_);
    const std::set<Cell> unique(Cells().begin(), Cells().end());
    // The set drops duplicates, so equal sizes prove that no cell was reported twice.
    EXPECT_EQ(unique.size(), Cells().size());
    // The centres (i + 0.5, j + 0.5) strictly inside x + y < 6 are those with i + j <= 4.
    EXPECT_TRUE(unique.count({0, 0, 10}));
    // Cell (4, 0) has its centre at (4.5, 0.5), sum 5, inside the slanted edge; (3, 3) below has
    // the sum 7 and is outside. Cells with i + j = 5 have centres exactly on that edge, and the
    // test leaves them open.
    EXPECT_TRUE(unique.count({4, 0, 10}));
    EXPECT_TRUE(unique.count({0, 4, 10}));
    EXPECT_TRUE(unique.count({2, 2, 10}));
    EXPECT_FALSE(unique.count({3, 3, 10}));
    EXPECT_FALSE(unique.count({-1, 0, 10}));
    EXPECT_FALSE(unique.count({0, 6, 10}));
}

TEST_F(VoxelizerTest, ATriangleLowerThanHalfACellGivesNoCubes) {
    const int32_t shader = VoxelShader("nocull", kShaderVoxelNoCull);
    // The triangle is 20 wide but spans only y = 0.1 to 0.4. The nearest row of centres is at y =
    // 0.5, so it covers none, and no draw call may be issued for an empty result either.
    Mesh mesh = Triangle(0, 0.1f, 10, 20, 0.2f, 10, 5, 0.4f, 10);
    Voxelizer::Draw(mesh.Item(shader), &eye_);
    EXPECT_TRUE(Cells().empty());
    EXPECT_TRUE(DrawnTriangles().empty());
}

TEST_F(VoxelizerTest, TrianglesSeenFromBehindAreSkippedUnlessNoCull) {
    const int32_t cull = VoxelShader("cull", 0);
    const int32_t nocull = VoxelShader("nocull", kShaderVoxelNoCull);
    Mesh facing = Triangle(0, 0, 10, 4, 0, 10, 0, 4, 10);
    // The same corners with the last two swapped, which reverses the winding. Drawing it again
    // with the no-cull shader shows that its facing, and not its shape, is what made the first
    // attempt yield nothing.
    Mesh behind = Triangle(0, 0, 10, 0, 4, 10, 4, 0, 10);
    Voxelizer::Draw(facing.Item(cull), &eye_);
    EXPECT_FALSE(Cells().empty());
    Cells().clear();
    Voxelizer::Draw(behind.Item(cull), &eye_);
    EXPECT_TRUE(Cells().empty());
    Voxelizer::Draw(behind.Item(nocull), &eye_);
    EXPECT_FALSE(Cells().empty());
}

TEST_F(VoxelizerTest, CubesAreDrawnInBatchesOf1500) {
    const int32_t shader = VoxelShader("nocull", kShaderVoxelNoCull);
    // A strip one cell high and 1501 long, as two triangles.
    Mesh strip;
    strip.Add(0, 0, 10.5f);
    strip.Add(1501, 0, 10.5f);
    strip.Add(1501, 1, 10.5f);
    strip.Add(0, 1, 10.5f);
    strip.indices = {0, 1, 2, 0, 2, 3};
    // Setting up the fixture and shader may have logged calls, so the log is emptied to leave just
    // the draws of this item.
    ClearLog();
    Voxelizer::Draw(strip.Item(shader), &eye_);
    // The shared diagonal crosses y = 0.5 at x = 750.5, exactly the centre of cell 750. A total of
    // 1501 therefore also shows that a centre on an edge common to two triangles is counted once,
    // neither twice nor not at all.
    EXPECT_EQ(Cells().size(), 1501u);
    // A cube has 12 triangles. The 1501 cubes split into a full batch of 1500, which is 18000
    // triangles, and a second draw with the one cube left over.
    EXPECT_EQ(DrawnTriangles(), (std::vector<int>{1500 * 12, 12}));
    // The flags cleared for the drawing are back.
    EXPECT_TRUE(ShaderManager::Get(shader)->flags & kShaderVoxelize);
}

TEST_F(VoxelizerTest, ItemsOf4000VerticesAreNotDrawnAndReportedOnce) {
    const int32_t shader = VoxelShader("nocull", kShaderVoxelNoCull);
    Mesh mesh = Triangle(0, 0, 10, 4, 0, 10, 0, 4, 10);
    // The padding repeats vertex 0 and no index refers to it, so the shape stays the same and just
    // the count changes. 3999 is the highest count still drawn. Resizing can move the vertex
    // storage, which is why Item is called again after each resize.
    mesh.vertices.resize(3999, mesh.vertices[0]);
    Voxelizer::Draw(mesh.Item(shader), &eye_);
    EXPECT_FALSE(Cells().empty());
    EXPECT_TRUE(Messages().empty());

    Cells().clear();
    mesh.vertices.resize(4000, mesh.vertices[0]);
    Voxelizer::Draw(mesh.Item(shader), &eye_);
    // The second draw of the refused item must add no further message.
    Voxelizer::Draw(mesh.Item(shader), &eye_);
    EXPECT_TRUE(Cells().empty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "MAX_VERTS reached. The Mesh wont be rendered. Contact ardo to get limit increased or use smaller "
              "meshes\n");
}

TEST_F(VoxelizerTest, AStaticItemDrawsFromItsCacheFromTheSecondFrameOn) {
    const int32_t shader = VoxelShader("static", kShaderVoxelStatic | kShaderVoxelNoCull);
    Mesh mesh = Triangle(0, 0, 10.5f, 6, 0, 10.5f, 0, 6, 10.5f);
    // The cache hangs on the render item, so both frames have to pass the same item for the second
    // to find what the first built.
    RenderItem* item = mesh.Item(shader);
    ClearLog();
    Voxelizer::Draw(item, &eye_);
    // The first frame voxelizes and fills the cache without drawing; the cubes appear one frame
    // later. The sink still reports the cells in that frame, which gives the count the second draw
    // is checked against.
    EXPECT_TRUE(DrawnTriangles().empty());
    ASSERT_NE(item->voxelCache, nullptr);
    const size_t cubes = Cells().size();
    EXPECT_GT(cubes, 0u);

    Cells().clear();
    Voxelizer::Draw(item, &eye_);
    EXPECT_TRUE(Cells().empty());  // nothing voxelized again
    EXPECT_EQ(DrawnTriangles(), (std::vector<int>{static_cast<int>(cubes * 12)}));
    delete item->voxelCache;  // releases the cache's buffers before the device closes
    item->voxelCache = nullptr;
}

TEST_F(VoxelizerTest, HugeAndBrokenTrianglesStayBounded) {
    const int32_t shader = VoxelShader("nocull", kShaderVoxelNoCull);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These three inputs must give no cubes at all, so the list needs no clearing between them: an
    // extent of two million units, a NaN coordinate, and an index of 7 in a mesh of three
    // vertices.
    Mesh huge = Triangle(-1e6f, -1e6f, 10, 1e6f, -1e6f, 10, 0, 1e6f, 10);
    Voxelizer::Draw(huge.Item(shader), &eye_);
    EXPECT_TRUE(Cells().empty());
    Mesh broken = Triangle(0, 0, nan, 4, 0, 10, 0, 4, 10);
    Voxelizer::Draw(broken.Item(shader), &eye_);
    EXPECT_TRUE(Cells().empty());
    Mesh outside = Triangle(0, 0, 10, 4, 0, 10, 0, 4, 10);
    outside.indices = {0, 1, 7};
    Voxelizer::Draw(outside.Item(shader), &eye_);
    EXPECT_TRUE(Cells().empty());
    // A large but legal triangle stops at the per-item budget.
    Mesh large = Triangle(0, 0, 10.5f, 2000, 0, 10.5f, 0, 2000, 10.5f);
    Voxelizer::Draw(large.Item(shader), &eye_);
    // About two million centres lie inside this triangle (2000 * 2000 / 2), so reaching exactly
    // the limit shows that filling was cut off partway, unlike the huge triangle, which is dropped
    // whole.
    EXPECT_EQ(Cells().size(), Voxelizer::kMaxCubesPerItem);
}

TEST(CubeTemplates, EveryCubeReusesItsFormsTrianglesAtItsOwnVertices) {
    for (int32_t form = 0; form < kCubeFormCount; ++form) {
        const voxeltest::ExpectedForm& expected = *voxeltest::kExpectedForms[form];
        const CubeForm& table = GetCubeForm(form);
        // An assertion and not an expectation, since this count bounds the loops below and is the
        // stride from one cube to the next.
        ASSERT_EQ(table.verticesPerCube, expected.verticesPerCube) << "form " << form;
        const uint32_t per = expected.verticesPerCube;
        for (uint32_t v = 0; v < per; ++v) {
            const voxeltest::FormVertex& e = expected.vertices[v];
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_EQ(table.corners[v][axis], e.corner[axis]) << "form " << form << " corner " << v;
            }
        }
        CubeTemplate cubes;
        BuildCubeTemplate(form, cubes);
        ASSERT_EQ(cubes.vertices.size(), kMaxBatchCubes * per);
        ASSERT_EQ(cubes.indices.size(), kMaxBatchCubes * kCubeIndexCount);
        int wrong = 0;  // one message per form is enough to show a fault
        for (uint32_t cube = 0; cube < kMaxBatchCubes; ++cube) {
            for (uint32_t i = 0; i < kCubeIndexCount; ++i) {
                // Cube n uses the form's indices shifted by n * per; with 24 vertices per cube,
                // index 5 of cube 2 would be 53. The counter rises only on a mismatch, because &&
                // evaluates it last, and its old value of 0 lets just the first one print. The
                // vertex loop shares the counter.
                if (cubes.indices[cube * kCubeIndexCount + i] != expected.indices[i] + cube * per && wrong++ == 0) {
                    ADD_FAILURE() << "form " << form << " cube " << cube << " index " << i;
                }
            }
            for (uint32_t v = 0; v < per; ++v) {
                const StandardVertex& got = cubes.vertices[cube * per + v];
                const voxeltest::FormVertex& e = expected.vertices[v];
                const bool same = got.nx == e.normal[0] && got.ny == e.normal[1] && got.nz == e.normal[2] &&
                                  got.u == e.uv[0] && got.v == e.uv[1] && got.diffuse == 0xFFFFFFFFu;
                if (!same && wrong++ == 0) ADD_FAILURE() << "form " << form << " cube " << cube << " vertex " << v;
            }
        }
        EXPECT_EQ(wrong, 0) << "form " << form;
    }
    // Fixed values for one form, checked apart from the table of expected forms, so an error
    // present in both that table and the templates would still show here.
    CubeTemplate form2;
    BuildCubeTemplate(2, form2);
    // The face x = 0 carries (1, 0, 0); the face z = 1 points out along +z.
    EXPECT_EQ(form2.vertices[8].nx, 1.0f);
    EXPECT_EQ(form2.vertices[4].nz, 1.0f);
    EXPECT_EQ(form2.vertices[23].u, 1.0f);
}

TEST_F(VoxelizerTest, TheVoxelShowcaseDrawsItsSliceInTheUpperRight) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    constexpr D3DCOLOR kBlue = 0xFF0000FFu;
    ASSERT_EQ(DisplayDevice::UpdateTargetSize(), 0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Blue marks the pixels nothing has drawn on, and depth is reset to the far value 1.0 so that
    // nothing left in the buffer can hide the slice.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0);
    EffectRegistry registry;
    VoxelEffect voxel("VOXEL", registry);
    EXPECT_EQ(voxel.Render(0.0f), 1);
    device->EndScene();
    IDirect3DSurface8* target = nullptr;
    device->GetRenderTarget(&target);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(D3DReference::ReadSurface(target, &pixels, nullptr, nullptr));
    target->Release();
    // Pixels are stored row by row, 640 to a row, so (426, 120) is element 77226. The top byte is
    // forced to 0xFF because the comparison with kBlue should depend on colour and not on the
    // alpha the target holds.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 640 + x] | 0xFF000000u; };
    EXPECT_NE(at(426, 120), kBlue);  // radius 5 at 0.85 rad
    EXPECT_EQ(at(200, 400), kBlue);  // the lower left stays empty
    EXPECT_EQ(at(330, 250), kBlue);  // below the slice's lower rim
}

}  // namespace
