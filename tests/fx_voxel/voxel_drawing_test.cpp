// Cubes on the screen: which cube form a shader gets, the scale wave of "MATRIXSCALE" and the
// world matrix that carries a "STATIC" cache, seen through a camera on the reference device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fx/voxelizer.h"
#include "voxel_test_mesh.h"
#include "materials/materials_fixture.h"
#include "platform/reference/reference.h"
#include "render/render_queue.h"
#include "scene/camera.h"

namespace {

using Cell = std::tuple<int, int, int>;

constexpr uint32_t kBackground = 0x0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFu;

std::vector<Cell>& Cells() {
    static std::vector<Cell> cells;
    return cells;
}

void RecordCell(int32_t x, int32_t y, int32_t z) { Cells().emplace_back(x, y, z); }

std::set<Cell> UniqueCells() { return std::set<Cell>(Cells().begin(), Cells().end()); }

using Geometry = voxeltest::Mesh;
using voxeltest::Triangle;

// Four cells in a row along x at y 0 and z 0: a strip one unit high at z = 0.5.
Geometry Strip() {
    Geometry g;
    g.Add(0, 0, 0.5f);
    g.Add(4, 0, 0.5f);
    g.Add(4, 1, 0.5f);
    g.Add(0, 1, 0.5f);
    g.indices = {0, 1, 2, 0, 2, 3};
    return g;
}

D3DMATRIX World(Vec3 position, Quaternion rotation = {}) { return Matrix4::FromPosRot(position, rotation).ToD3D(); }

Vec3 Transform(const D3DMATRIX& m, Vec3 p) {
    return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
            p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

const char kFlatPass[] = "<COLOR><OP>\"PO_SELECTARG1\"</OP><ARG1>\"PA_DIFFUSE\"</ARG1></COLOR>";
const char kTexturedPass[] =
    "<TEXTURE>\"white\"</TEXTURE><COLOR><OP>\"PO_MODULATE\"</OP><ARG1>\"PA_TEXTURE\"</ARG1>"
    "<ARG2>\"PA_DIFFUSE\"</ARG2></COLOR>";
const char kTexGenPass[] =
    "<TEXTURE>\"white\"</TEXTURE><TEXGEN><TYPE>\"TG_SPHEREREFLECTION\"</TYPE></TEXGEN>"
    "<COLOR><OP>\"PO_MODULATE\"</OP><ARG1>\"PA_TEXTURE\"</ARG1><ARG2>\"PA_DIFFUSE\"</ARG2></COLOR>";
// Scale 2 for the first half of each two-second period, 1 for the second.
const char kScaleTwoThenOne[] =
    "<MATRIXSCALE><WAVE><TYPE>\"WF_SQUARE\"</TYPE><BASE>1.5</BASE><AMPLITUDE>0.5</AMPLITUDE>"
    "<FREQUENCY>0.5</FREQUENCY><OFFSET>0.0</OFFSET></WAVE></MATRIXSCALE>";

class VoxelDrawingTest : public materials::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // True colour: ImageMagick writes a plain white picture as a grey Targa, which the engine
        // does not read.
        ASSERT_EQ(std::system(("convert -size 8x8 xc:white -type TrueColor " +
                               (root_ / "data" / "textures" / "white.tga").string()).c_str()),
                  0);
        ASSERT_EQ(Voxelizer::Init(), 0);
        ASSERT_EQ(DisplayDevice::UpdateTargetSize(), 0);
        Cells().clear();
        Voxelizer::SetCubeSink(RecordCell);
        LookFrom({0.0f, 0.0f, 0.0f});
    }

    void TearDown() override {
        for (Geometry& g : held_) {
            delete g.item.voxelCache;  // its buffers go before the device closes
            g.item.voxelCache = nullptr;
        }
        Voxelizer::SetCubeSink(nullptr);
        Voxelizer::Shutdown();
        DeviceFixture::TearDown();
    }

    // A voxelized shader with one pass of the given keywords, acquired so that its texture loads.
    int32_t VoxelShader(const std::string& name, const std::string& pass, uint32_t flags = 0) {
        WriteFile("data/shaders/" + name + ".txt",
                  "<SHADER><NAME>\"" + name + "\"</NAME><PASS>" + pass + "</PASS></SHADER>");
        EXPECT_EQ(ShaderManager::ParseFile(("data/shaders/" + name + ".txt").c_str()), 0);
        const int32_t index = ShaderManager::Acquire(name.c_str());
        EXPECT_NE(index, -1) << name << (materials::Messages().empty() ? "" : ": " + materials::Messages()[0]);
        if (index != -1) ShaderManager::Get(index)->flags |= kShaderVoxelize | flags;
        return index;
    }

    // Looking down +z from the position, 90 degrees wide: a point at distance d along the view
    // lands 320 / d pixels per unit from the centre.
    void LookFrom(Vec3 position) {
        eye_ = position;
        camera_.Set(position, Quaternion{}, 90.0f, 0.75f, 1.0f, 200.0f);
        camera_.SetViewport(0.0f, 0.0f, 640.0f, 480.0f);
        camera_.Apply();
        camera_.UpdateFrustum();
    }

    // The geometry kept by the fixture, as an item of the shader.
    RenderItem* Hold(Geometry geometry, int32_t shader) {
        held_.push_back(std::move(geometry));
        return held_.back().Item(shader);
    }

    // The item drawn as cubes at the time over the background colour; the back buffer.
    std::vector<uint32_t> DrawFrame(RenderItem* item, float time = 0.0f) {
        SetTime(time);
        IDirect3DDevice8* device = DisplayDevice::GetDevice();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | kBackground, 1.0f, 0);
        device->BeginScene();
        Voxelizer::Draw(item, &camera_.GetView());
        RenderQueue::Flush();
        device->EndScene();
        IDirect3DSurface8* target = nullptr;
        device->GetRenderTarget(&target);
        std::vector<uint32_t> pixels;
        D3DReference::ReadSurface(target, &pixels, nullptr, nullptr);
        target->Release();
        return pixels;
    }

    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] & 0xFFFFFFu;
    }

    // The colour where a world point shows.
    uint32_t AtPoint(const std::vector<uint32_t>& pixels, Vec3 p) {
        const float d = p.z - eye_.z;
        const int x = static_cast<int>(std::lround(320.0f + 320.0f * (p.x - eye_.x) / d));
        const int y = static_cast<int>(std::lround(240.0f - 320.0f * (p.y - eye_.y) / d));
        EXPECT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480) << "off screen: " << x << ", " << y;
        if (x < 0 || x >= 640 || y < 0 || y >= 480) return 0xFFFFFFFFu;
        return At(pixels, x, y);
    }

    // (NumVertices, PrimitiveCount) of every indexed draw since the log was cleared.
    std::vector<std::pair<int, int>> IndexedDraws() {
        std::vector<std::pair<int, int>> draws;
        for (const std::string& line : Calls("DrawIndexedPrimitive ")) {
            unsigned type = 0, minIndex = 0, vertices = 0, start = 0, primitives = 0;
            if (sscanf(line.c_str(), "DrawIndexedPrimitive %u %u %u %u %u", &type, &minIndex, &vertices, &start,
                       &primitives) == 5) {
                draws.emplace_back(static_cast<int>(vertices), static_cast<int>(primitives));
            }
        }
        return draws;
    }

    Camera camera_;
    Vec3 eye_;
    std::deque<Geometry> held_;  // items outlive the test body, so their caches can go in TearDown
};

struct FormCase {
    const char* name;
    const char* pass;
    int verticesPerCube;
};

// One cube at cell (2, 3, 20), 20 to 21 units ahead: its near face spans screen x 352 to 368 and
// y 176 to 192, its far face reaches 350.5 on the left and 194.3 below.
TEST_F(VoxelDrawingTest, TheShaderChoosesTheCubeFormAndEveryFormDrawsAUnitCubeAtItsCell) {
    const FormCase cases[] = {
        {"without a texture: form 0", kFlatPass, 8},
        {"with a texture: form 1", kTexturedPass, 12},
        {"with texture generation: form 2", kTexGenPass, 24},
        {"texture only in the alpha: form 1",
         "<TEXTURE>\"white\"</TEXTURE><COLOR><OP>\"PO_SELECTARG1\"</OP><ARG1>\"PA_DIFFUSE\"</ARG1></COLOR>"
         "<ALPHA><OP>\"PO_SELECTARG1\"</OP><ARG1>\"PA_TEXTURE\"</ARG1></ALPHA>",
         12},
    };
    int n = 0;
    for (const FormCase& c : cases) {
        const int32_t shader = VoxelShader("form" + std::to_string(n++), c.pass);
        RenderItem* one = Hold(Triangle(2, 3, 20.5f, 3.2f, 3, 20.5f, 2, 4.2f, 20.5f), shader);
        Cells().clear();
        ClearLog();
        const auto frame = DrawFrame(one);
        EXPECT_EQ(UniqueCells(), (std::set<Cell>{{2, 3, 20}})) << c.name;
        EXPECT_EQ(IndexedDraws(), (std::vector<std::pair<int, int>>{{c.verticesPerCube, 12}})) << c.name;
        EXPECT_EQ(At(frame, 360, 184), kWhite) << c.name;
        EXPECT_EQ(At(frame, 353, 177), kWhite) << c.name << ": near top-left corner";
        EXPECT_EQ(At(frame, 367, 191), kWhite) << c.name << ": near bottom-right corner";
        EXPECT_EQ(At(frame, 372, 184), kBackground) << c.name << ": right of the cube";
        EXPECT_EQ(At(frame, 346, 184), kBackground) << c.name << ": left of the cube";
        EXPECT_EQ(At(frame, 360, 172), kBackground) << c.name << ": above the cube";
        EXPECT_EQ(At(frame, 360, 197), kBackground) << c.name << ": below the cube";
        EXPECT_EQ(At(frame, 320, 240), kBackground) << c.name;
    }
}

TEST_F(VoxelDrawingTest, AStaticCacheKeepsTheFormOfItsShader) {
    const FormCase cases[] = {{"form 0", kFlatPass, 8}, {"form 1", kTexturedPass, 12}, {"form 2", kTexGenPass, 24}};
    int n = 0;
    for (const FormCase& c : cases) {
        const int32_t shader = VoxelShader("static" + std::to_string(n++), c.pass, kShaderVoxelStatic);
        RenderItem* item = Hold(Strip(), shader);
        item->world = World({-2.0f, 0.0f, 20.0f});
        DrawFrame(item);
        ClearLog();
        const auto frame = DrawFrame(item);
        EXPECT_EQ(IndexedDraws(), (std::vector<std::pair<int, int>>{{4 * c.verticesPerCube, 4 * 12}})) << c.name;
        EXPECT_EQ(AtPoint(frame, {-1.5f, 0.5f, 20.0f}), kWhite) << c.name;
    }
}

// The scale multiplies the positions before the world matrix does (about the item's origin), at
// the current time, once: the cube batch must not be scaled again when it is drawn.
TEST_F(VoxelDrawingTest, MatrixScaleScalesTheItemAboutItsOriginAtTheCurrentTime) {
    const int32_t shader = VoxelShader("scaled", std::string(kFlatPass) + kScaleTwoThenOne);
    // Legs of 3.2 units: no cell centre lies on an edge at either scale.
    RenderItem* item = Hold(Triangle(0, 0, 0.25f, 3.2f, 0, 0.25f, 0, 3.2f, 0.25f), shader);
    item->world = World({0.0f, 0.0f, 10.0f});
    // From behind the origin the picture shows where the cubes are, not only their directions.
    LookFrom({0.0f, 0.0f, -10.0f});
    const auto corner = [](int largest) {
        std::set<Cell> cells;
        for (int i = 0; i <= largest; ++i) {
            for (int j = 0; i + j <= largest; ++j) cells.insert({i, j, 10});
        }
        return cells;
    };

    // Scale 2: the triangle reaches 6.4 units, in the plane z = 10.5 (scaled after the world it
    // would stand at z = 20.5).
    const auto doubled = DrawFrame(item, 0.0f);
    EXPECT_EQ(UniqueCells(), corner(5));
    EXPECT_EQ(At(doubled, 408, 236), kWhite) << "cube (5, 0, 10)";
    EXPECT_EQ(At(doubled, 430, 236), kBackground) << "the cubes were scaled a second time";
    EXPECT_TRUE(ShaderManager::Get(shader)->passes[0].flags & kPassMatrixScale) << "the pass keeps its keyword";
    EXPECT_TRUE(ShaderManager::Get(shader)->flags & kShaderVoxelize);

    // Scale 1 in the second half of the period: six cells at z = 10.25.
    Cells().clear();
    const auto plain = DrawFrame(item, 1.5f);
    EXPECT_EQ(UniqueCells(), corner(2));
    EXPECT_EQ(At(plain, 360, 236), kWhite) << "cube (2, 0, 10)";
    EXPECT_EQ(At(plain, 380, 236), kBackground) << "cube (3, 0, 10) belongs to scale 2 only";
}

// A static cache is built in the item's own space whatever its world matrix, and drawn wherever
// the matrix puts the item at the time of drawing.
TEST_F(VoxelDrawingTest, AStaticCacheIsDrawnWhereTheItemsWorldMatrixPutsIt) {
    const int32_t shader = VoxelShader("carried", kFlatPass, kShaderVoxelStatic);
    RenderItem* item = Hold(Strip(), shader);
    item->world = World({-2.0f, 0.0f, 20.0f});
    ClearLog();
    const auto first = DrawFrame(item);
    EXPECT_EQ(UniqueCells(), (std::set<Cell>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}})) << "in object space";
    EXPECT_TRUE(IndexedDraws().empty()) << "the frame of the build draws nothing";
    ASSERT_NE(item->voxelCache, nullptr);

    const auto fourCubesAt = [&](const std::vector<uint32_t>& frame, const D3DMATRIX& world, const char* name) {
        for (int i = 0; i < 4; ++i) {
            // The centre of each cube's near face, carried by the world matrix.
            EXPECT_EQ(AtPoint(frame, Transform(world, {i + 0.5f, 0.5f, 0.0f})), kWhite) << name << ", cube " << i;
        }
    };
    const struct {
        const char* name;
        D3DMATRIX world;
        std::vector<Vec3> empty;  // world points no cube covers
    } cases[] = {
        {"moved to x -2 and z 20", World({-2.0f, 0.0f, 20.0f}), {{2.5f, 0.5f, 20.0f}, {-2.5f, 0.5f, 20.0f}}},
        {"moved down three units", World({-2.0f, -3.0f, 20.0f}), {{-1.5f, 0.5f, 20.0f}, {2.5f, -2.5f, 20.0f}}},
        {"turned a quarter about z", World({0.0f, 0.0f, 20.0f}, Quaternion::FromAxisAngle(1.5707963f, {0, 0, 1})),
         {{1.5f, 0.5f, 20.0f}, {3.5f, 0.5f, 20.0f}}},
    };
    for (const auto& c : cases) {
        item->world = c.world;
        Cells().clear();
        const auto frame = DrawFrame(item);
        EXPECT_TRUE(Cells().empty()) << c.name << ": drawn from the cache";
        fourCubesAt(frame, c.world, c.name);
        for (const Vec3& p : c.empty) EXPECT_EQ(AtPoint(frame, p), kBackground) << c.name;
    }
    (void)first;
}

}  // namespace
