// The render queue: bucket order, sorting, batching of software-path shaders, the batch split,
// both drawing roads, the polygon counter and the hand-off to the voxelizer.

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "materials_fixture.h"
#include "render/deformers.h"
#include "render/render_queue.h"
#include "render/shader_manager.h"
#include "render/voxel_hand_off.h"

namespace {

using materials::DeviceFixture;

// An element of `triangles` triangles over 3 x triangles vertices, in memory.
struct Element {
    // The item points into these two vectors, and the queue works with the item's address. An
    // Element therefore has to outlive the Flush and must not be copied, since the copy's item
    // would still point at the first one's data.
    std::vector<StandardVertex> vertices;
    std::vector<uint16_t> indices;
    RenderItem item;

    Element(int32_t shader, uint32_t triangles, float distance, uint32_t vertexCount = 0) {
        // A vertex count of 0 stands for three vertices per triangle.
        const uint32_t count = vertexCount ? vertexCount : 3 * triangles;
        vertices.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            vertices[i] = StandardVertex{static_cast<float>(i % 7), static_cast<float>(i % 5), 1.0f, 0, 0, 1,
                                         0xFFFFFFFF, 0, 0};
        }
        // Indices wrap at the vertex count, so they stay in range whatever the two counts are:
        // 21845 triangles over 30 vertices run through 0 to 29 again and again.
        for (uint32_t t = 0; t < 3 * triangles; ++t) indices.push_back(static_cast<uint16_t>(t % count));
        item.shader = shader;
        item.vertices = vertices.data();
        item.indices = indices.data();
        item.vertexCount = count;
        item.triangleCount = triangles;
        item.sortDistance = distance;
    }
};

// The primitive counts of the draws, in order.
std::vector<unsigned> DrawnPrimitives(const std::vector<std::string>& draws) {
    // The tests give their items different triangle counts, so the count in a draw tells which
    // item it was, and this list shows the drawing order.
    std::vector<unsigned> counts;
    for (const std::string& line : draws) {
        std::istringstream in(line);
        std::string name;
        unsigned type, minIndex, numVertices, startIndex, primitives;
        in >> name >> type >> minIndex >> numVertices >> startIndex >> primitives;
        counts.push_back(primitives);
    }
    return counts;
}

class RenderQueueTest : public DeviceFixture {
protected:
    // Writes, parses and acquires a shader in one step. The reference is not given back by the
    // tests; ShaderManager::Shutdown in TearDown clears it.
    int32_t Define(const std::string& name, const std::string& body) {
        WriteFile("data/shaders/" + name + ".txt", "<SHADER><NAME>\"" + name + "\"</NAME>" + body + "</SHADER>");
        EXPECT_EQ(ShaderManager::ParseFile(("data/shaders/" + name + ".txt").c_str()), 0);
        return ShaderManager::Acquire(name.c_str());
    }
    std::vector<unsigned> Flush() {
        // Clearing first limits the result to the draws of this flush. The log is left filled, so
        // a test can go on to look at its locks and SetIndices calls.
        ClearLog();
        RenderQueue::Flush();
        return DrawnPrimitives(Calls("DrawIndexedPrimitive"));
    }
};

TEST_F(RenderQueueTest, BucketsDrawInPriorityOrder) {
    const int32_t last = Define("last", "<PRIORITY>\"PR_LAST\"</PRIORITY><PASS></PASS>");
    const int32_t first = Define("first", "<PRIORITY>\"PR_FIRST\"</PRIORITY><PASS></PASS>");
    const int32_t opaque = Define("opaque", "<PASS></PASS>");
    // All distances are 0 and the shader indexes follow the order last, first, opaque, so the
    // result 1, 3, 15 can come only from the priorities.
    Element a(last, 15, 0), b(first, 1, 0), c(opaque, 3, 0);
    RenderQueue::Submit(&a.item);
    RenderQueue::Submit(&b.item);
    RenderQueue::Submit(&c.item);
    EXPECT_EQ(Flush(), (std::vector<unsigned>{1, 3, 15}));
    // Flush empties the buckets, so items have to be submitted anew for each frame.
    EXPECT_EQ(RenderQueue::Pending(PR_LAST), 0u);
}

TEST_F(RenderQueueTest, OpaqueNearToFarOthersFarToNear) {
    const int32_t opaque = Define("opaque", "<PASS></PASS>");
    const int32_t glass = Define("glass", "<PRIORITY>\"PR_TRANSPARENT\"</PRIORITY><PASS></PASS>");
    // Distances 5, 7 and 10 give the counts 1, 3, 2. Drawing near items first lets the depth test
    // reject what they hide.
    Element far(opaque, 2, 10.0f), near(opaque, 1, 5.0f), mid(opaque, 3, 7.0f);
    RenderQueue::Submit(&far.item);
    RenderQueue::Submit(&near.item);
    RenderQueue::Submit(&mid.item);
    EXPECT_EQ(Flush(), (std::vector<unsigned>{1, 3, 2}));

    // Blended surfaces need what lies behind them drawn first, so the order turns round: 10, 5, -3
    // gives 2, 1, 4. The sign counts, and a negative distance sorts as the nearest.
    Element gFar(glass, 2, 10.0f), gNear(glass, 1, 5.0f), gBehind(glass, 4, -3.0f);
    RenderQueue::Submit(&gNear.item);
    RenderQueue::Submit(&gBehind.item);
    RenderQueue::Submit(&gFar.item);
    EXPECT_EQ(Flush(), (std::vector<unsigned>{2, 1, 4}));
}

TEST_F(RenderQueueTest, WithinABucketShadersGoByIndex) {
    const int32_t one = Define("one", "<PASS></PASS>");
    const int32_t two = Define("two", "<PASS></PASS>");
    // The expected order rests on the table giving the later shader the higher index.
    ASSERT_LT(one, two);
    // The shader index outranks the distance: b goes first although it lies at 50. Within shader
    // two, 0.5 comes before 1.0, which gives 2, 3, 1 and keeps items of one shader together.
    Element a(two, 1, 1.0f), b(one, 2, 50.0f), c(two, 3, 0.5f);
    RenderQueue::Submit(&a.item);
    RenderQueue::Submit(&b.item);
    RenderQueue::Submit(&c.item);
    EXPECT_EQ(Flush(), (std::vector<unsigned>{2, 3, 1}));
}

TEST_F(RenderQueueTest, SoftwarePathShadersShareOneLockAndOneDrawPerPass) {
    // DISTORTNORMAL puts the shader on the software path, where its items are merged: 1 + 2 + 3 =
    // 6 triangles, drawn once for each of the two passes.
    const int32_t wobble = Define("wobble", "<DISTORTNORMAL></DISTORTNORMAL><PASS></PASS><PASS></PASS>");
    const int32_t plain = Define("plain", "<PASS></PASS>");
    Element a(wobble, 1, 1.0f), b(wobble, 2, 2.0f), c(wobble, 3, 3.0f);
    Element d(plain, 1, 1.0f), e(plain, 2, 2.0f), f(plain, 3, 3.0f);
    for (Element* el : {&a, &b, &c}) RenderQueue::Submit(&el->item);
    const uint32_t before = GetPolygonCount();
    EXPECT_EQ(Flush(), (std::vector<unsigned>{6, 6}));
    EXPECT_EQ(Calls("SetIndices").size(), 2u);
    // One append of the whole batch per pass into each dynamic buffer.
    EXPECT_EQ(Calls("VertexBuffer::Lock").size(), 2u);
    EXPECT_EQ(Calls("IndexBuffer::Lock").size(), 2u);
    // Polygons are counted per pass drawn, so 6 triangles in two passes add 12.
    EXPECT_EQ(GetPolygonCount() - before, 12u);
    // In the batch, the second and third items' indices follow the vertices before them:
    // a's 3 vertices shift b's indices by 3, a's and b's 9 shift c's by 9.
    const std::vector<std::string> indexLocks = Calls("IndexBuffer::Lock");
    unsigned serial = 0, offset = 0, bytes = 0;
    // The log line holds the buffer's serial number, then the offset and size of the lock. The
    // first line is the append of pass 0: 6 triangles x 3 = 18 indices.
    ASSERT_EQ(sscanf(indexLocks[0].c_str(), "IndexBuffer::Lock #%u %u %u", &serial, &offset, &bytes), 3);
    ASSERT_EQ(bytes, 18 * sizeof(uint16_t));
    BYTE* data = nullptr;
    IDirect3DIndexBuffer8* dynamicIndices = ResourceManager::GetIndexBuffer(ResourceManager::GetDynamicIndexSlot());
    // Reads back the range that pass 0 wrote, which the append for pass 1 has not overwritten.
    // This lock is logged too, but indexLocks is a copy and doesn't change.
    ASSERT_EQ(dynamicIndices->Lock(offset, bytes, &data, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint16_t> batched(18);
    memcpy(batched.data(), data, bytes);
    dynamicIndices->Unlock();
    std::vector<uint16_t> shifted(18);
    // The items have 3, 6 and 9 vertices with indices counted from 0, so shifting gives 0-2, 3-8
    // and 9-17, one unbroken run.
    for (uint16_t i = 0; i < 18; ++i) shifted[i] = i;
    EXPECT_EQ(batched, shifted);
    // Items of a shader without the software path are drawn one by one, as they are.
    for (Element* el : {&d, &e, &f}) RenderQueue::Submit(&el->item);
    EXPECT_EQ(Flush(), (std::vector<unsigned>{1, 2, 3}));
}

TEST_F(RenderQueueTest, ABatchReachingTheVertexLimitIsSplitBeforeThatItem) {
    const int32_t wobble = Define("wobble", "<DISTORTNORMAL></DISTORTNORMAL><PASS></PASS>");
    {
        Element a(wobble, 1, 1.0f, 32000), b(wobble, 2, 2.0f, 32000);
        RenderQueue::Submit(&a.item);
        RenderQueue::Submit(&b.item);
        EXPECT_EQ(Flush(), (std::vector<unsigned>{1, 2}));   // 32000 + 32000 reaches 64000
    }
    {
        // One vertex less than above keeps the sum under the limit, so both items go out in a
        // single draw of 1 + 2 triangles.
        Element a(wobble, 1, 1.0f, 31999), b(wobble, 2, 2.0f, 32000);
        RenderQueue::Submit(&a.item);
        RenderQueue::Submit(&b.item);
        EXPECT_EQ(Flush(), (std::vector<unsigned>{3}));   // 63999 fits
    }
    {
        // 65536 indices is the other limit: 21845 triangles are 65535 indices.
        Element a(wobble, 21845, 1.0f, 30), b(wobble, 1, 2.0f, 3);
        // The second item would bring the batch to 65538 indices. With only 33 vertices in all,
        // the split can come from the index limit alone.
        RenderQueue::Submit(&a.item);
        RenderQueue::Submit(&b.item);
        EXPECT_EQ(Flush(), (std::vector<unsigned>{21845, 1}));
    }
}

TEST_F(RenderQueueTest, ATwoPassStaticItemIsDrawnAndCountedTwice) {
    const int32_t twice = Define("twice", "<PASS></PASS><PASS><MATRIXSCALE><WAVE><BASE>2.0</BASE></WAVE>"
                                          "</MATRIXSCALE></PASS>");
    Element e(twice, 4, 0.0f);
    const int vb = ResourceManager::CreateVertexBuffer(64 * sizeof(StandardVertex), 0, kStandardVertexFvf,
                                                       D3DPOOL_MANAGED);
    const int ib = ResourceManager::CreateIndexBuffer(64 * sizeof(uint16_t), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED);
    ASSERT_NE(vb, -1);
    ASSERT_NE(ib, -1);
    BYTE* data = nullptr;
    ASSERT_EQ(ResourceManager::GetVertexBuffer(vb)->Lock(0, 0, &data, 0), D3D_OK);
    // The data goes in at vertex 20 and index 30 rather than at the start, so a draw that ignored
    // firstVertex or firstIndex would show.
    memcpy(data + 20 * sizeof(StandardVertex), e.vertices.data(), e.vertices.size() * sizeof(StandardVertex));
    ResourceManager::GetVertexBuffer(vb)->Unlock();
    ASSERT_EQ(ResourceManager::GetIndexBuffer(ib)->Lock(0, 0, &data, 0), D3D_OK);
    memcpy(data + 30 * sizeof(uint16_t), e.indices.data(), e.indices.size() * sizeof(uint16_t));
    ResourceManager::GetIndexBuffer(ib)->Unlock();
    e.item.vertexBuffer = vb;
    e.item.indexBuffer = ib;
    e.item.firstVertex = 20;
    e.item.firstIndex = 30;
    e.item.world._41 = 3.0f;

    RenderQueue::Submit(&e.item);
    const uint32_t before = GetPolygonCount();
    ClearLog();
    RenderQueue::Flush();
    const auto draws = Calls("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0], "DrawIndexedPrimitive 4 20 12 30 4");
    EXPECT_EQ(draws[1], "DrawIndexedPrimitive 4 20 12 30 4");
    EXPECT_EQ(GetPolygonCount() - before, 8u);
    // The item's indices still count from 0, so its place in the shared buffer is passed as the
    // base vertex, the last word of the SetIndices line.
    EXPECT_EQ(Calls("SetIndices")[0].substr(Calls("SetIndices")[0].rfind(' ')), " 20");
    // The matrix-scaled pass draws with Scaling(2) x world.
    D3DMATRIX world;
    // Pass 1 comes last, so its matrix is still on the device. The scaling is applied before the
    // world, which leaves the translation at 3; the other order would double it to 6.
    DisplayDevice::GetDevice()->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world._11, 2.0f);
    EXPECT_EQ(world._41, 3.0f);
    ResourceManager::ReleaseVertexBuffer(vb);
    ResourceManager::ReleaseIndexBuffer(ib);
}

TEST_F(RenderQueueTest, ScaleWavesAndDeformersTakeTheDynamicRoad) {
    const int32_t pulse = Define("pulse", "<PASS><SCALE><WAVE><BASE>0.5</BASE></WAVE></SCALE></PASS>");
    Element e(pulse, 1, 0.0f);
    e.item.vertexBuffer = 0;   // would be static, but the scale moves the vertices
    RenderQueue::Submit(&e.item);
    const auto draws = Flush();
    ASSERT_EQ(draws.size(), 1u);
    // rfind with position 0 tests the start of the line only. Vertices counted from 0 show that
    // the item was written out anew, and the start index is left open.
    EXPECT_EQ(Calls("DrawIndexedPrimitive")[0].rfind("DrawIndexedPrimitive 4 0 3 ", 0), 0u);
}

TEST_F(RenderQueueTest, AnItemTooBigForTheDynamicBuffersIsSkipped) {
    const int32_t plain = Define("plain", "<PASS></PASS>");
    // The big item is the nearer one and comes up first, so the draw of the small one shows that a
    // skipped item doesn't stop the flush. Its triangle is not counted either.
    Element big(plain, 1, 0.0f, 64001), small(plain, 2, 1.0f);
    RenderQueue::Submit(&big.item);
    RenderQueue::Submit(&small.item);
    const uint32_t before = GetPolygonCount();
    EXPECT_EQ(Flush(), (std::vector<unsigned>{2}));
    EXPECT_EQ(GetPolygonCount() - before, 2u);
    ASSERT_EQ(materials::Messages().size(), 1u);
    // A StandardVertex is nine 4-byte fields, 36 bytes, and 64001 x 36 = 2304036. The Spanish text
    // says that so many bytes don't fit in the dynamic vertex buffer and that the object probably
    // has too many polygons.
    EXPECT_EQ(materials::Messages()[0],
              "en VB dinamico no caben 2304036 bytes. Probablemente el objeto tenga demasiados poligonos");
}

TEST_F(RenderQueueTest, MissingAndFreeShadersAreNotQueued) {
    Element none(-1, 1, 0.0f), freeEntry(12345, 1, 0.0f);
    RenderQueue::Submit(&none.item);
    RenderQueue::Submit(&freeEntry.item);
    // Both items are dropped in Submit, before any bucket holds them, so Flush has no bad index to
    // deal with.
    for (int p = 0; p < kPriorityCount; ++p) EXPECT_EQ(RenderQueue::Pending(p), 0u);
    const uint32_t before = GetPolygonCount();
    EXPECT_TRUE(Flush().empty());
    EXPECT_EQ(GetPolygonCount(), before);
}

// The voxelizer entry takes plain function pointers, which can't carry test state, so the calls
// are recorded in these globals. They outlive a test and have to be cleared at its start.
std::vector<RenderItem*> voxelized;
const CameraView* voxelCamera = nullptr;
std::vector<RenderItem*> builtStatic;

void TestVoxelDraw(RenderItem* item, const CameraView* camera) {
    voxelized.push_back(item);
    voxelCamera = camera;
}
void TestVoxelBuild(RenderItem* item) { builtStatic.push_back(item); }

TEST_F(RenderQueueTest, VoxelizeItemsGoToTheVoxelizer) {
    voxelized.clear();
    builtStatic.clear();
    SetVoxelizerEntry({TestVoxelDraw, TestVoxelBuild});
    CameraView camera;
    camera.position[2] = -5.0f;
    // The camera is stored by address and is a local here, so it has to be unset before the test
    // ends.
    SetCurrentCamera(&camera);
    const int32_t cubes = Define("cubes", "<VOXELIZE></VOXELIZE><PASS></PASS>");
    const int32_t plain = Define("plain", "<PASS></PASS>");
    Element a(cubes, 1, 1.0f), b(cubes, 2, 2.0f);
    RenderQueue::Submit(&a.item);
    RenderQueue::Submit(&b.item);
    const uint32_t before = GetPolygonCount();
    // Items of a VOXELIZE shader leave the queue through the entry's first function, one call
    // each. They cause no draw and add nothing to the polygon count.
    EXPECT_TRUE(Flush().empty());
    EXPECT_EQ(GetPolygonCount(), before);
    ASSERT_EQ(voxelized.size(), 2u);
    EXPECT_EQ(voxelized[0], &a.item);
    ASSERT_NE(voxelCamera, nullptr);
    EXPECT_EQ(voxelCamera->position[2], -5.0f);

    // This road uses the entry's second function and asks the shader first, so b, handed over
    // through the plain shader, is ignored.
    ShaderManager::Get(cubes)->HandToVoxelizer(&a.item);
    ShaderManager::Get(plain)->HandToVoxelizer(&b.item);
    ASSERT_EQ(builtStatic.size(), 1u);
    EXPECT_EQ(builtStatic[0], &a.item);

    // With an empty entry the item is dropped: it is neither handed over nor drawn as ordinary
    // triangles, and the recorded list stays at 2.
    SetVoxelizerEntry({});
    SetCurrentCamera(nullptr);
    RenderQueue::Submit(&a.item);
    EXPECT_TRUE(Flush().empty());
    EXPECT_EQ(voxelized.size(), 2u);
}

TEST_F(RenderQueueTest, SpritesTurnToTheCamera) {
    const int32_t sprite = Define("sprite", "<AUTOSPRITE></AUTOSPRITE><PASS></PASS>");
    Element e(sprite, 1, 0.0f);
    // First triangle: P0 origin, P1 along y, P2 along x.
    e.vertices[0] = {0, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0};
    e.vertices[1] = {0, 2, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0};
    e.vertices[2] = {3, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0};
    e.item.world._41 = 7.0f;
    CameraView camera;   // a quarter turn about z
    // Row 0 of M picks R's first row (0, 1, 0) and row 1 its second, (-1, 0, 0), while row 2 turns
    // z into -1. The 9s are the camera's own translation and must not reach the sprite, which
    // keeps its place at x = 7.
    camera.rotation = D3DMATRIX{{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 9, 9, 9, 1}}};
    SetCurrentCamera(&camera);
    // The turned matrix is written into the item itself, so the world it was submitted with is
    // lost afterwards.
    RenderQueue::Submit(&e.item);
    Flush();
    SetCurrentCamera(nullptr);
    // u = x axis, v = y axis, n = v x u = -z: M has rows (1,0,0) (0,1,0) (0,0,-1); M x R.
    EXPECT_FLOAT_EQ(e.item.world._11, 0.0f);
    EXPECT_FLOAT_EQ(e.item.world._12, 1.0f);
    EXPECT_FLOAT_EQ(e.item.world._21, -1.0f);
    EXPECT_FLOAT_EQ(e.item.world._22, 0.0f);
    EXPECT_FLOAT_EQ(e.item.world._33, -1.0f);
    EXPECT_FLOAT_EQ(e.item.world._41, 7.0f);
    EXPECT_FLOAT_EQ(e.item.world._42, 0.0f);
}

TEST_F(RenderQueueTest, ADeformerMovesTheVertices) {
    const int32_t twist = Define("twist", "<PASS></PASS>");
    // The script sets no deformer, so it is put on the table entry by hand. Twist() hands out a
    // shared object that the shader merely points to.
    ShaderManager::Get(twist)->deformer = &Deformers::Twist();
    Element e(twist, 1, 0.0f);
    RenderQueue::Submit(&e.item);
    // This checks only that a deformed item is still drawn once; the positions Twist produces are
    // covered by the deformer tests.
    EXPECT_EQ(Flush().size(), 1u);
    ShaderManager::Get(twist)->deformer = nullptr;
}

}  // namespace
