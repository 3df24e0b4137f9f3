/*
 * Turns an item's triangles into cubes by scan conversion and sends them on in batches. Draw and
 * BuildStatic both run PrepareBatch, TransformVertices and VoxelizeItem in that order; each
 * covered cell goes through AddCell and AddCube into a template, and FlushBatch either draws the
 * filled part or, during a static build, keeps a copy of it. All of this works on the one
 * file-wide state, so two items cannot be voxelized at the same time. Init must have built the
 * templates before the first cube is added.
 */
#include "fx/voxelizer.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "fx/voxel_templates.h"
#include "platform/base/demo_time.h"
#include "platform/base/error_box.h"
#include "render/render_queue.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "render/voxel_hand_off.h"
#include "render/wave.h"
#include "scene/scene_math.h"
#include "platform/base/try_allocate.h"

namespace {

constexpr int32_t kNoProducer = -1;

// The batches of one static build, each in its own static buffers with memory copies.
class StaticVoxelCache : public VoxelCache {
public:
    // The item's vertex and index pointers point into the two arrays owned here. Moving a Batch
    // leaves those arrays where they are, so the pointers stay valid when the vector grows.
    struct Batch {
        RenderItem item;
        std::unique_ptr<StandardVertex[]> vertices;
        std::unique_ptr<uint16_t[]> indices;
    };

    ~StaticVoxelCache() override {
        for (Batch& batch : batches) {
            ResourceManager::ReleaseVertexBuffer(batch.item.vertexBuffer);
            ResourceManager::ReleaseIndexBuffer(batch.item.indexBuffer);
        }
    }

    void Draw(const CameraView* camera, int flags) override;
    // BuildStatic deletes the cache the item holds, which may be this very object, so nothing here
    // may touch a member after the call.
    void Rebuild(RenderItem* item) override { Voxelizer::BuildStatic(item); }

    // Cached cubes stand in object space, so the item's current matrix has to reach every batch
    // before each draw.
    void SetWorld(const D3DMATRIX& world) {
        for (Batch& batch : batches) batch.item.world = world;
    }

    std::vector<Batch> batches;
};

struct VoxelizerState {
    // Filled once by Init; afterwards AddCube overwrites corner positions alone. Positions left
    // over from an earlier batch do no harm, as FlushBatch counts just the first cubeCount cubes.
    CubeTemplate templates[kCubeFormCount];
    RenderItem batch;
    // Cubes waiting in the current template, below kMaxBatchCubes whenever AddCube is entered.
    uint32_t cubeCount = 0;
    int32_t cubeForm = 0;
    bool buildingStatic = false;
    std::vector<StaticVoxelCache::Batch> staticBatches;
    // Indexed by the item's vertex number without a check; Voxelizable keeps it in range by
    // refusing items of kMaxVerts vertices or more.
    Vec3 transformed[Voxelizer::kMaxVerts];
    Shader* shader = nullptr;
    // Runs on across batches, unlike cubeCount, because it enforces the limit for the whole item.
    uint32_t cubesThisItem = 0;
    bool maxVertsReported = false;
    Voxelizer::CubeSink sink = nullptr;
};

VoxelizerState state;

D3DMATRIX Identity() { return Matrix4::Identity().ToD3D(); }

Matrix4 FromD3D(const D3DMATRIX& m) {
    Matrix4 out;
    std::memcpy(out.m, &m, sizeof(out.m));
    return out;
}

int32_t CubeFormOf(const Shader& shader) {
    // Generated coordinates are asked about first, so a shader that answers yes to both questions
    // gets form 2.
    if (shader.UsesTexGen()) return 2;
    if (shader.UsesTexture()) return 1;
    return 0;
}

// A copy of the batch in static buffers of its own; false when a buffer cannot be made.
bool KeepStaticBatch(const RenderItem& batch) {
    StaticVoxelCache::Batch copy;
    copy.item = batch;
    const uint32_t indexCount = batch.triangleCount * 3;
    copy.vertices = TryAllocate<StandardVertex>(batch.vertexCount);
    copy.indices = TryAllocate<uint16_t>(indexCount);
    if (!copy.vertices || !copy.indices) return false;
    std::memcpy(copy.vertices.get(), batch.vertices, batch.vertexCount * sizeof(StandardVertex));
    std::memcpy(copy.indices.get(), batch.indices, indexCount * sizeof(uint16_t));

    const uint32_t vertexBytes = batch.vertexCount * sizeof(StandardVertex);
    const uint32_t indexBytes = indexCount * sizeof(uint16_t);
    const int vb = ResourceManager::CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kStandardVertexFvf,
                                                       D3DPOOL_MANAGED);
    const int ib = ResourceManager::CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                      D3DPOOL_MANAGED);
    IDirect3DVertexBuffer8* vertexBuffer = ResourceManager::GetVertexBuffer(vb);
    IDirect3DIndexBuffer8* indexBuffer = ResourceManager::GetIndexBuffer(ib);
    BYTE* data = nullptr;
    // Stays true only if both buffers exist and both locks succeed; any failure leads to the one
    // clean-up below.
    bool filled = vertexBuffer && indexBuffer;
    if (filled && SUCCEEDED(vertexBuffer->Lock(0, vertexBytes, &data, 0))) {
        std::memcpy(data, copy.vertices.get(), vertexBytes);
        vertexBuffer->Unlock();
    } else {
        filled = false;
    }
    if (filled && SUCCEEDED(indexBuffer->Lock(0, indexBytes, &data, 0))) {
        std::memcpy(data, copy.indices.get(), indexBytes);
        indexBuffer->Unlock();
    } else {
        filled = false;
    }
    if (!filled) {
        ResourceManager::ReleaseVertexBuffer(vb);
        ResourceManager::ReleaseIndexBuffer(ib);
        return false;
    }
    copy.item.vertexBuffer = vb;
    copy.item.indexBuffer = ib;
    // Until here the copied item still points at the shared template, whose positions the next
    // batch overwrites.
    copy.item.vertices = copy.vertices.get();
    copy.item.indices = copy.indices.get();
    state.staticBatches.push_back(std::move(copy));
    return true;
}

// Ends a batch and starts the next at cube 0. An item of 3200 cubes passes here three times: twice
// from AddCube with 1500 cubes and once from VoxelizeItem with the last 200. A count of zero, as
// after exactly 3000 cubes, draws and keeps nothing.
void FlushBatch() {
    const CubeTemplate& cubes = state.templates[state.cubeForm];
    const uint32_t n = state.cubeCount;
    RenderItem& batch = state.batch;
    batch.vertexCount = n * GetCubeForm(state.cubeForm).verticesPerCube;
    batch.triangleCount = n * 12;
    batch.vertices = cubes.vertices.data();
    batch.indices = cubes.indices.data();
    if (state.buildingStatic) {
        if (n > 0) KeepStaticBatch(batch);  // a batch whose buffers cannot be made is dropped
    } else if (n > 0) {
        RenderItem* items[] = {&batch};
        DrawItems(state.shader, items, 1, true);
    }
    state.cubeCount = 0;
}

// Writes the cube's corners into the next free slot of the template. Cells are not compared with
// earlier ones, so two triangles covering the same cell give two cubes there and two calls of the
// sink.
void AddCube(int32_t x, int32_t y, int32_t z) {
    if (state.sink) state.sink(x, y, z);
    const CubeForm& form = GetCubeForm(state.cubeForm);
    StandardVertex* v = &state.templates[state.cubeForm].vertices[state.cubeCount * form.verticesPerCube];
    for (uint32_t i = 0; i < form.verticesPerCube; ++i) {
        v[i].x = static_cast<float>(x + form.corners[i][0]);
        v[i].y = static_cast<float>(y + form.corners[i][1]);
        v[i].z = static_cast<float>(z + form.corners[i][2]);
    }
    ++state.cubesThisItem;
    // Flushing as soon as the template is full keeps the next cube's slot inside the vertex array.
    if (++state.cubeCount == kMaxBatchCubes) FlushBatch();
}

// A point in the triangle's plane coordinates: u, v across, w the depth.
struct PlanePoint {
    float u, v, w;
};

enum class Projection { X, Y, Z };

int32_t Round(float x) { return static_cast<int32_t>(std::nearbyint(x)); }

void AddCell(Projection p, int32_t column, int32_t row, float depth) {
    // Floor rather than a plain cast, which would put depths -0.5 and 0.5 both into cell 0; here
    // they land in cells -1 and 0.
    const int32_t w = static_cast<int32_t>(std::floor(depth));
    // Undoes the axis swap of toPlane in VoxelizeTriangle; the two must be changed together.
    switch (p) {
        case Projection::Z: AddCube(column, row, w); break;
        case Projection::X: AddCube(w, row, column); break;
        case Projection::Y: AddCube(column, w, row); break;
    }
}

bool InGrid(const Vec3& p) {
    // The bound keeps the later conversions to int32_t in range and limits how many rows one
    // triangle can span.
    return std::fabs(p.x) < Voxelizer::kMaxCellCoordinate && std::fabs(p.y) < Voxelizer::kMaxCellCoordinate &&
           std::fabs(p.z) < Voxelizer::kMaxCellCoordinate;  // false for NaN too
}

// Every cell whose centre lies inside the triangle projected on its dominant plane gets one
// cube, at the depth of the triangle's plane in that cell.
void VoxelizeTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    if (!InGrid(a) || !InGrid(b) || !InGrid(c)) return;
    // These are twice the triangle's areas as seen along x, y and z. Looking along the axis with
    // the largest one keeps the depth from changing by more than one cell per column or row, which
    // avoids holes in the surface.
    const float nx = std::fabs((b.z - a.z) * (b.y - c.y) - (b.y - a.y) * (b.z - c.z));
    const float ny = std::fabs((b.z - c.z) * (b.x - a.x) - (b.z - a.z) * (b.x - c.x));
    const float nz = std::fabs((b.y - a.y) * (b.x - c.x) - (b.y - c.y) * (b.x - a.x));
    Projection projection = Projection::Y;
    if (nz > nx && nz > ny) {
        projection = Projection::Z;
    } else if (nx > ny && nx > nz) {
        projection = Projection::X;
    }
    auto toPlane = [projection](const Vec3& p) -> PlanePoint {
        switch (projection) {
            case Projection::Z: return {p.x, p.y, p.z};
            case Projection::X: return {p.z, p.y, p.x};
            case Projection::Y: break;
        }
        return {p.x, p.z, p.y};
    };
    PlanePoint A = toPlane(a), B = toPlane(b), C = toPlane(c);
    // Three compare-and-swap steps leave A.v <= B.v <= C.v, which the rows and both halves below
    // rely on.
    if (B.v < A.v) std::swap(A, B);
    if (C.v < B.v) std::swap(B, C);
    if (B.v < A.v) std::swap(A, B);

    const int32_t first = Round(A.v);
    const int32_t last = Round(C.v);
    // No row centre lies between the lowest and highest corner, as with 2.6 and 3.4, which both
    // round to 3. Leaving here also keeps C.v - A.v from being zero in the division below.
    if (first == last) return;
    const int32_t middle = Round(B.v);

    // The long edge A-C at the height of B splits the triangle into two halves.
    const float t = std::fabs((B.v - A.v) / (C.v - A.v));
    const PlanePoint P = {A.u + t * (C.u - A.u), B.v, A.w + t * (C.w - A.w)};
    const PlanePoint& L = P.u < B.u ? P : B;
    const PlanePoint& R = P.u < B.u ? B : P;
    // Depth change per column. The triangle is flat, so one value serves every row of both halves.
    float k = (R.w - L.w) / (R.u - L.u);
    if (!std::isfinite(k)) k = 0.0f;  // a span of no width has no columns to step through

    float uLeft = 0, wLeft = 0, uRight = 0, duLeft = 0, dwLeft = 0, duRight = 0;
    // Sets up the edges from A to L and R. When first equals middle this half crosses no row
    // centre and B.v - A.v may be zero, so the loop sets the edges up at its first row instead.
    if (first != middle) {
        const float d = 1.0f / std::fabs(B.v - A.v);
        duLeft = (L.u - A.u) * d;
        dwLeft = (L.w - A.w) * d;
        duRight = (R.u - A.u) * d;
        // Edges are sampled at row centres: with A.v = 2.3 the first row is 2, its centre 2.5, and
        // s is 0.2.
        const float s = std::fabs(static_cast<float>(first) + 0.5f - A.v);
        uLeft = A.u + s * duLeft;
        wLeft = A.w + s * dwLeft;
        uRight = A.u + s * duRight;
    }
    for (int32_t row = first; row < last; ++row) {
        // From here the edges run from L and R towards C. If middle equals last this is not
        // reached, so C.v - B.v is not zero in the division.
        if (row == middle) {
            const float d = 1.0f / std::fabs(C.v - B.v);
            duLeft = (C.u - L.u) * d;
            dwLeft = (C.w - L.w) * d;
            duRight = (C.u - R.u) * d;
            const float s = std::fabs(static_cast<float>(row) + 0.5f - B.v);
            uLeft = L.u + s * duLeft;
            wLeft = L.w + s * dwLeft;
            uRight = R.u + s * duRight;
        }
        // Columns run from the rounded left edge up to, not including, the rounded right one. For
        // corners (0, 0, 10), (10, 0, 10) and (-1.34, 9.91, 10), row 0 has edges at about -0.07
        // and 9.43, giving columns 0 to 8.
        const int32_t end = Round(uRight);
        int32_t column = Round(uLeft);
        // Moves the depth from the edge itself to the centre of the first column, so each later
        // column needs just one step of k.
        float w = wLeft + (static_cast<float>(column) + 0.5f - uLeft) * k;
        for (; column < end; ++column, w += k) {
            if (state.cubesThisItem >= Voxelizer::kMaxCubesPerItem) return;
            // A cell centre can lie slightly outside the edges and a steep k can then carry the
            // depth far off. The negated comparison also skips NaN, and the loop still advances w.
            if (!(std::fabs(w) < Voxelizer::kMaxCellCoordinate)) continue;
            AddCell(projection, column, row, w);
        }
        uLeft += duLeft;
        wLeft += dwLeft;
        uRight += duRight;
    }
}

void TransformVertices(const RenderItem& item, const Matrix4& matrix) {
    for (uint32_t i = 0; i < item.vertexCount; ++i) {
        const StandardVertex& v = item.vertices[i];
        const auto& m = matrix.m;
        // Row vector times matrix, with the translation in row 3, as Direct3D lays it out.
        state.transformed[i] = {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
                                v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
                                v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2]};
    }
}

// Voxelizes every triangle of the item whose indices stay inside its vertices; with a camera
// position, only those that face it.
void VoxelizeItem(const RenderItem& item, const Vec3* eye) {
    state.cubesThisItem = 0;
    for (uint32_t tri = 0; tri < item.triangleCount; ++tri) {
        // Widened before multiplying, so that a large triangle count cannot wrap the 32-bit
        // product.
        const uint16_t* index = item.indices + 3 * static_cast<size_t>(tri);
        if (index[0] >= item.vertexCount || index[1] >= item.vertexCount || index[2] >= item.vertexCount) continue;
        const Vec3& a = state.transformed[index[0]];
        const Vec3& b = state.transformed[index[1]];
        const Vec3& c = state.transformed[index[2]];
        // Eye and corners must be in the same space. A triangle seen exactly edge-on gives 0 and
        // is kept.
        if (eye && Dot(*eye - a, Cross(c - a, b - a)) < 0.0f) continue;
        VoxelizeTriangle(a, b, c);
        if (state.cubesThisItem >= Voxelizer::kMaxCubesPerItem) break;
    }
    // Sends the last, partly filled batch, also when the cube limit ended the loop early.
    FlushBatch();
}

// Flags a voxelized draw clears on its shader while it runs, so that the cube batches are drawn
// rather than handed back, and a matrix scale already in the positions is not applied twice.
struct ClearedFlags {
    explicit ClearedFlags(Shader* shader) : shader_(shader) {
        shader_->flags &= ~kShaderVoxelize;
        if (shader_->passCount > 0 && (shader_->passes[0].flags & kPassMatrixScale)) {
            // Remembered in matrixScale_, so that the destructor does not give the flag to a pass
            // that lacked it.
            shader_->passes[0].flags &= ~kPassMatrixScale;
            matrixScale_ = true;
        }
    }
    ~ClearedFlags() {
        shader_->flags |= kShaderVoxelize;
        if (matrixScale_) shader_->passes[0].flags |= kPassMatrixScale;
    }
    Shader* shader_;
    bool matrixScale_ = false;
};

// The item's shader when it can be voxelized at all; the MAX_VERTS message the first time an
// item is too large.
Shader* Voxelizable(const RenderItem* item) {
    if (item == nullptr || item->vertices == nullptr || item->indices == nullptr) return nullptr;
    Shader* shader = ShaderManager::Get(item->shader);
    if (shader == nullptr) return nullptr;
    if (item->vertexCount >= Voxelizer::kMaxVerts) {
        // Later items that are too large are refused without a message.
        if (!state.maxVertsReported) {
            state.maxVertsReported = true;
            ErrorBox("MAX_VERTS reached. The Mesh wont be rendered. Contact ardo to get limit increased or use "
                     "smaller meshes\n");
        }
        return nullptr;
    }
    return shader;
}

// Must run before any cube is added: the form chosen here decides which template AddCube writes
// and how FlushBatch counts vertices. The world matrix is identity because the corners are written
// at their final positions; for cached batches SetWorld replaces it.
void PrepareBatch(Shader* shader, int32_t shaderIndex) {
    state.shader = shader;
    state.cubeForm = CubeFormOf(*shader);
    state.cubeCount = 0;
    state.batch.shader = shaderIndex;
    state.batch.world = Identity();
}

void StaticVoxelCache::Draw(const CameraView*, int) {
    if (batches.empty()) return;
    // All batches come from one item, so the first one's shader serves them all.
    Shader* shader = ShaderManager::Get(batches[0].item.shader);
    if (shader == nullptr) return;
    std::vector<RenderItem*> items;
    items.reserve(batches.size());
    for (Batch& batch : batches) items.push_back(&batch.item);
    const bool voxelize = (shader->flags & kShaderVoxelize) != 0;
    shader->flags &= ~kShaderVoxelize;
    DrawItems(shader, items.data(), static_cast<uint32_t>(items.size()), true);
    if (voxelize) shader->flags |= kShaderVoxelize;
}

}  // namespace

namespace Voxelizer {

int Init() {
    for (int32_t form = 0; form < kCubeFormCount; ++form) BuildCubeTemplate(form, state.templates[form]);
    state.cubeCount = 0;
    state.batch = RenderItem{};
    state.batch.shader = ShaderManager::Find(ShaderManager::kNullShaderName);
    state.batch.producerTag = kNoProducer;
    SetVoxelizerEntry(VoxelizerEntry{Draw, BuildStatic});
    return 0;
}

void Shutdown() {
    // Caches already handed to items stay with those items.
    SetVoxelizerEntry(VoxelizerEntry{});
    state.staticBatches.clear();
}

void Draw(RenderItem* item, const CameraView* camera) {
    Shader* shader = Voxelizable(item);
    if (shader == nullptr) return;
    if (item->voxelCache) {
        // Other kinds of VoxelCache have no SetWorld and are drawn as they are.
        if (auto* cache = dynamic_cast<StaticVoxelCache*>(item->voxelCache)) cache->SetWorld(item->world);
        item->voxelCache->Draw(camera, -1);
        return;
    }
    // The first call for a static item only builds its cache; the cubes are drawn from the next
    // call on.
    if (shader->flags & kShaderVoxelStatic) {
        BuildStatic(item);
        return;
    }
    PrepareBatch(shader, item->shader);
    Matrix4 matrix = FromD3D(item->world);
    if (shader->passCount > 0 && (shader->passes[0].flags & kPassMatrixScale)) {
        const float s = EvaluateWave(shader->passes[0].scaleWave, GetTime());
        // The scale goes into the positions before voxelizing, so a pulsing mesh gains and loses
        // cubes while each cube keeps its unit size.
        matrix = Matrix4::Multiply(Matrix4::Scaling(s, s, s), matrix);
    }
    // Made after the scale flag has been read, since it clears that flag, and kept to the end of
    // the function so that the last FlushBatch is covered too.
    const ClearedFlags cleared(shader);
    TransformVertices(*item, matrix);
    Vec3 eye;
    if (camera) eye = {camera->position[0], camera->position[1], camera->position[2]};
    VoxelizeItem(*item, (shader->flags & kShaderVoxelNoCull) ? nullptr : &eye);
}

void BuildStatic(RenderItem* item) {
    Shader* shader = Voxelizable(item);
    if (shader == nullptr || !(shader->flags & kShaderVoxelStatic)) return;
    // The item owns its cache through this plain pointer, so the old one is freed before a new one
    // is built.
    delete item->voxelCache;
    item->voxelCache = nullptr;
    // Makes FlushBatch keep batches instead of drawing them; it has to be reset before the next
    // ordinary Draw.
    state.buildingStatic = true;
    state.staticBatches.clear();
    PrepareBatch(shader, item->shader);
    {
        const ClearedFlags cleared(shader);
        TransformVertices(*item, Matrix4::Identity());
        // No eye is passed: the cache outlives this view, so triangles facing away now are needed
        // as well.
        VoxelizeItem(*item, nullptr);
    }
    auto cache = std::make_unique<StaticVoxelCache>();
    cache->batches = std::move(state.staticBatches);
    state.staticBatches.clear();
    // Stored even when no cube came out. Draw then finds an empty cache and does not voxelize the
    // item again each frame.
    item->voxelCache = cache.release();
    state.buildingStatic = false;
}

// Called during static builds too, but not when a finished cache is drawn, since that adds no
// cubes.
void SetCubeSink(CubeSink sink) { state.sink = sink; }

}  // namespace Voxelizer
