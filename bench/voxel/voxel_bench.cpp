// Cubes per second through Voxelizer::Draw on the reference device at 640x480: the "VOXEL"
// showcase's slice, walls of cubes voxelized every frame (rasterizing the triangles, filling
// the batches and drawing them), and the same walls drawn from a static cube cache. The clear
// before each draw is not timed. One raster thread, so the figures do not depend on how many
// cores are free.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/d3d/device_choice.h"
#include "fx/voxelizer.h"
#include "platform/base/error_box.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "render/render_item.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "scene/camera.h"

namespace {

constexpr uint32_t kScreenWidth = 640;
constexpr uint32_t kScreenHeight = 480;
constexpr D3DCOLOR kOrange = 0x00FF8040u;

int QuietSink(const char*, const char*) { return 1; }

uint64_t& CubeCount() {
    static uint64_t cubes = 0;
    return cubes;
}

void CountCube(int32_t, int32_t, int32_t) { ++CubeCount(); }

// A windowed 640x480 display with the managers and the voxelizer started, and a camera at the
// origin looking along +z with a 90 degree field of view, for the length of one benchmark.
class Stage {
public:
    Stage() {
        SetMessageSink(QuietSink);
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        D3DReference::SetRasterThreads(1);
        ok_ = DisplayDevice::Startup() == 0 &&
              DisplayDevice::Open(nullptr, kScreenWidth, kScreenHeight, 32, false, false, nullptr, "", false, true,
                                  false) == 0 &&
              ResourceManager::Init() == 0 && ShaderManager::Init() == 0 && DisplayDevice::UpdateTargetSize() == 0 &&
              Voxelizer::Init() == 0;
        camera_.Set(Vec3{}, Quaternion{}, 90.0f, 0.75f, 1.0f, 400.0f);
        camera_.SetViewport(0.0f, 0.0f, static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight));
        if (ok_) {
            DisplayDevice::GetDevice()->BeginScene();
            camera_.Apply();
            camera_.UpdateFrustum();
        }
    }
    ~Stage() {
        if (ok_) DisplayDevice::GetDevice()->EndScene();
        Voxelizer::Shutdown();
        ShaderManager::Shutdown();
        ResourceManager::Shutdown();
        DisplayDevice::Close();
        DisplayDevice::Shutdown();
        SetMessageSink(nullptr);
    }
    bool Ok() const { return ok_; }
    const CameraView* View() const { return &camera_.GetView(); }

    // A flat-colour shader that voxelizes, with the extra flags given.
    static int32_t VoxelShader(const char* name, uint32_t flags) {
        const int32_t index = ShaderManager::Create(name, ShaderKind::FlatColor, nullptr, nullptr, kOrange);
        if (Shader* shader = ShaderManager::Get(index)) shader->flags |= kShaderVoxelize | flags;
        return index;
    }

    static void Clear() {
        DisplayDevice::GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000020u, 1.0f, 0);
    }

private:
    bool ok_ = false;
    Camera camera_;
};

struct Mesh {
    std::vector<StandardVertex> vertices;
    std::vector<uint16_t> indices;
    RenderItem item;

    void Add(float x, float y, float z) { vertices.push_back({x, y, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0}); }
    RenderItem* Item(int32_t shader) {
        item.shader = shader;
        item.vertices = vertices.data();
        item.indices = indices.data();
        item.vertexCount = static_cast<uint32_t>(vertices.size());
        item.triangleCount = static_cast<uint32_t>(indices.size() / 3);
        return &item;
    }
};

// A square wall of side x side cells facing the camera, `far` times as far away as it is wide:
// at 1 it covers the middle half of the screen's width whatever its side (the cost is in the
// pixels), at 4 an eighth (the cost is in the cubes' vertices and triangles).
Mesh Wall(int side, int far) {
    const float half = static_cast<float>(side) / 2.0f;
    const float distance = static_cast<float>(side * far) + 0.5f;
    Mesh mesh;
    mesh.Add(-half, -half, distance);
    mesh.Add(half, -half, distance);
    mesh.Add(half, half, distance);
    mesh.Add(-half, half, distance);
    mesh.indices = {0, 1, 2, 0, 2, 3};  // facing the camera: culling keeps both
    return mesh;
}

// The "VOXEL" effect's triangle at 0.5 s: a slice of about 98 degrees of a disc of radius 10.
Mesh ShowcaseSlice() {
    constexpr float kTime = 0.5f;
    Mesh mesh;
    mesh.Add(0.0f, 0.0f, 10.0f);
    mesh.Add(10.0f * std::cos(kTime + 1.705f), 10.0f * std::sin(kTime + 1.705f), 10.0f);
    mesh.Add(10.0f * std::cos(kTime), 10.0f * std::sin(kTime), 10.0f);
    mesh.indices = {0, 2, 1};
    return mesh;
}

// Draws the item once per iteration after an untimed clear; reports cubes per draw and per second.
void DrawCubes(benchmark::State& state, const Stage& stage, RenderItem* item) {
    CubeCount() = 0;
    Voxelizer::SetCubeSink(CountCube);
    Voxelizer::BuildStatic(item);  // a static item is built here; others ignore it
    Voxelizer::Draw(item, stage.View());
    Voxelizer::SetCubeSink(nullptr);
    const uint64_t cubes = CubeCount();
    if (cubes == 0) {
        state.SkipWithError("the item gave no cubes");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Stage::Clear();
        state.ResumeTiming();
        Voxelizer::Draw(item, stage.View());
        FinishDeviceDrawing();  // the device may draw later than it is called
    }
    state.counters["cubes"] = static_cast<double>(cubes);
    state.counters["cubes_per_s"] =
        benchmark::Counter(static_cast<double>(cubes), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ShowcaseSlice(benchmark::State& state) {
    Stage stage;
    if (!stage.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    Mesh mesh = ShowcaseSlice();
    DrawCubes(state, stage, mesh.Item(ShaderManager::Find(ShaderManager::kNullShaderName)));
}

void BM_WallEveryFrame(benchmark::State& state) {
    Stage stage;
    if (!stage.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    Mesh mesh = Wall(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    DrawCubes(state, stage, mesh.Item(Stage::VoxelShader("WALL", 0)));
}

void BM_WallFromStaticCache(benchmark::State& state) {
    Stage stage;
    if (!stage.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    Mesh mesh = Wall(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    RenderItem* item = mesh.Item(Stage::VoxelShader("WALL_STATIC", kShaderVoxelStatic));
    DrawCubes(state, stage, item);
    delete item->voxelCache;
    item->voxelCache = nullptr;
}

}  // namespace

BENCHMARK(BM_ShowcaseSlice)->Unit(benchmark::kMicrosecond);
// Arguments: the wall's side in cells, its distance in sides.
BENCHMARK(BM_WallEveryFrame)->Args({16, 1})->Args({48, 1})->Args({96, 1})->Args({96, 4})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WallFromStaticCache)
    ->Args({16, 1})
    ->Args({48, 1})
    ->Args({96, 1})
    ->Args({96, 4})
    ->Unit(benchmark::kMicrosecond);
