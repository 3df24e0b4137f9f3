// Drawing a synthetic 100,000-triangle scene at 640x480 on the reference device: lit, two
// lights, the meshes filling the screen. Large meshes keep static buffers as the cache gives
// them; the small-mesh variant streams everything from system memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3d/device_choice.h"
#include "platform/base/demo_time.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "scene/scene.h"

namespace {

// The triangle budget is fixed and the benchmark argument, the cells along one side of a mesh,
// decides how many meshes share it. Stage opens the device, then fills a Scene with a camera, two
// lights and enough grids from MakeGrid to reach the budget. DrawScene then clears, draws and
// finishes one frame per iteration. Comparing the runs therefore shows the cost of many small
// draws against few large ones. The scene must be cleared before the managers and the device shut
// down.
constexpr uint32_t kSceneTriangles = 100000;
// Meshes whose vertices take this many bytes or more get static buffers.
constexpr uint32_t kStaticBytes = 32768;

int AcceptEveryMode(uint32_t) { return 1; }

// A wavy grid of cells x cells quads (two triangles each), side `size`, in the xy plane.
void MakeGrid(Mesh* mesh, int index, int cells, float size, int32_t shader) {
    // The corners run from -size/2 to +size/2 on both axes, so the mesh is centred on its own
    // origin and can be placed by its position alone.
    auto g = std::make_unique<MeshGeometry>();
    g->name = "GRID" + std::to_string(index);
    const int side = cells + 1;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const float x = (static_cast<float>(i) / cells - 0.5f) * size;
            const float y = (static_cast<float>(j) / cells - 0.5f) * size;
            // The remainder is 0 to 4, so the height lies between 0 and 0.04 * size: enough to
            // make the surface uneven without changing its outline.
            const float z = 0.05f * size * static_cast<float>((i * 7 + j * 3) % 5) / 5.0f;
            g->vertices.push_back({x, y, z, 0.0f, 0.3f, -0.95f, 0xFFC0C0C0, 0.0f, 0.0f});
            // Largest distance of a vertex from the mesh origin, so a sphere of this radius around
            // the origin encloses the grid.
            g->radius = std::max(g->radius, std::sqrt(x * x + y * y + z * z));
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // Indices are 16 bits wide, which limits cells to 255 (256 * 256 vertices). With 50
            // cells the highest index is 51 * 51 - 1 = 2600.
            const auto at = [side](int a, int b) { return static_cast<uint16_t>(b * side + a); };
            // Both triangles share the diagonal from (i, j + 1) to (i + 1, j) and wind the same
            // way, so culling treats them alike.
            g->indices.insert(g->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1),
                                                 at(i + 1, j + 1)});
        }
    }
    RenderItem item;
    item.shader = shader;
    // These pointers refer to the vectors inside the geometry. The vectors must not grow from here
    // on; moving the unique_ptr at the end leaves them valid.
    item.vertices = g->vertices.data();
    item.indices = g->indices.data();
    item.vertexCount = static_cast<uint32_t>(g->vertices.size());
    item.triangleCount = static_cast<uint32_t>(g->indices.size() / 3);
    const uint32_t vertexBytes = item.vertexCount * sizeof(StandardVertex);
    // With nine four-byte values per vertex, 50 cells give 2601 * 36 = 93,636 bytes and take this
    // branch, while 10 cells give 121 * 36 = 4,356 bytes and keep only the system memory pointers.
    if (vertexBytes >= kStaticBytes) {
        const uint32_t indexBytes = static_cast<uint32_t>(g->indices.size() * sizeof(uint16_t));
        // Direct3D keeps a system memory copy of managed buffers, so one fill is enough.
        g->vertexBuffer = ResourceManager::CreateVertexBuffer(vertexBytes, 0, kStandardVertexFvf, D3DPOOL_MANAGED);
        g->indexBuffer = ResourceManager::CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED);
        BYTE* data = nullptr;
        if (IDirect3DVertexBuffer8* vb = ResourceManager::GetVertexBuffer(g->vertexBuffer)) {
            vb->Lock(0, vertexBytes, &data, 0);
            std::memcpy(data, g->vertices.data(), vertexBytes);
            vb->Unlock();
        }
        if (IDirect3DIndexBuffer8* ib = ResourceManager::GetIndexBuffer(g->indexBuffer)) {
            ib->Lock(0, indexBytes, &data, 0);
            std::memcpy(data, g->indices.data(), indexBytes);
            ib->Unlock();
        }
        item.vertexBuffer = g->vertexBuffer;
        item.indexBuffer = g->indexBuffer;
    }
    g->elements.push_back(item);
    mesh->geometry = std::move(g);
}

struct Stage {
    explicit Stage(int cells) {
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        DisplayDevice::Startup();
        DisplayDevice::Open(nullptr, 640, 480, 32, false, false, AcceptEveryMode, "", false, false, false);
        DisplayDevice::UpdateTargetSize();
        ResourceManager::Init();
        ShaderManager::Init();
        device = DisplayDevice::GetDevice();

        SceneCamera camera;
        camera.position = {0.0f, 0.0f, -20.0f};
        // The grids lie near z = 0, 20 units in front of the camera. A 60 degree angle spans 2 *
        // 20 * tan 30 = 23.1 units there, just under the 24 units of the mesh layout.
        camera.rotation = Quaternion::FromAxisAngle(-kQuarterTurn, {1.0f, 0.0f, 0.0f});
        camera.fov = 60.0f;
        camera.nearZ = 1.0f;
        camera.farZ = 200.0f;
        std::strcpy(camera.name, "Camera01");
        scene.cameras.push_back(camera);
        for (int i = 0; i < 2; ++i) {
            SceneLight light;
            light.light.Type = D3DLIGHT_DIRECTIONAL;
            light.light.Diffuse = {0.7f, 0.7f, 0.7f, 1.0f};
            // The lights differ only in the sign of x, so they come from the left and the right.
            light.light.Direction = {i ? 0.3f : -0.3f, -0.2f, 1.0f};
            scene.lights.push_back(light);
        }
        // Meshes on a square layout covering the view.
        const uint32_t perMesh = 2u * static_cast<uint32_t>(cells) * static_cast<uint32_t>(cells);
        // Rounds up so that the budget is reached: 50 cells give 5,000 triangles and 20 meshes, 10
        // cells give 200 triangles and 500 meshes.
        const int meshCount = static_cast<int>((kSceneTriangles + perMesh - 1) / perMesh);
        // Becomes the smallest square side that holds all meshes: 5 for 20 meshes, 23 for 500.
        int across = 1;
        while (across * across < meshCount) ++across;
        const float size = 24.0f / across;
        for (int m = 0; m < meshCount; ++m) {
            Mesh* mesh = scene.AddMesh();
            MakeGrid(mesh, m, cells, size, ShaderManager::Acquire(ShaderManager::kNullShaderName));
            // Column m % across and row m / across, shifted by half a cell to the centre and by 12
            // to centre the layout. With across = 5 the size is 4.8 and mesh 0 sits at 2.4 - 12 =
            // -9.6.
            mesh->position = {(static_cast<float>(m % across) + 0.5f) * size - 12.0f,
                              (static_cast<float>(m / across) + 0.5f) * size - 12.0f, 0.0f};
            triangles += perMesh;
        }
    }
    ~Stage() {
        // The scene member is destroyed only after this body has run, so it is emptied here while
        // the managers are still up.
        scene.Clear();
        ShaderManager::Shutdown();
        ResourceManager::Shutdown();
        DisplayDevice::Close();
        DisplayDevice::Shutdown();
    }
    Scene scene;
    IDirect3DDevice8* device = nullptr;
    uint32_t triangles = 0;
};

void DrawScene(benchmark::State& state) {
    Stage stage(static_cast<int>(state.range(0)));
    float t = 0.0f;
    for (auto _ : state) {
        SetTime(t);
        // The step is fixed and independent of the real speed, so a slow and a fast machine draw
        // the same sequence of times.
        t += 0.02f;
        stage.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        stage.device->BeginScene();
        stage.scene.Draw(false);
        stage.device->EndScene();
        FinishDeviceDrawing();  // the device may draw later than it is called
    }
    // kIsRate divides by the elapsed time. The registration asks for real time, so work done on
    // other threads is included.
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = stage.triangles;
    state.counters["meshes"] = static_cast<double>(stage.scene.meshes.size());
}
// 50 x 50 cells: 5,000 triangles per mesh, static buffers. 10 x 10: 200 triangles per mesh,
// system memory.
BENCHMARK(DrawScene)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
