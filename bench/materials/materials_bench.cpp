// Materials and drawing: a frame's flush of many items, the dynamic road's vertex transform and
// reading a megabyte of shader scripts.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "platform/base/demo_time.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "render/render_queue.h"
#include "render/resource_manager.h"
#include "render/shader_manager.h"
#include "render/vertex_transform.h"
#include "markup/markup.h"

namespace {

constexpr int kItems = 10000;
constexpr int kShaders = 20;
constexpr int kQuadVertices = 4;
constexpr int kQuadIndices = 6;

// Agrees to whatever mode it is asked about, so opening the display needs no choice from a user.
int AcceptEveryMode(uint32_t) { return 1; }

// A running device with the managers and 20 shaders: every fourth one on the software path,
// priorities spread over the buckets.
struct Stage {
    Stage() {
        // The adapter is chosen first, then the device opened, then the managers started; the
        // destructor takes them down in the opposite order.
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        DisplayDevice::Startup();
        DisplayDevice::Open(nullptr, 640, 480, 32, false, false, AcceptEveryMode, "", false, false, false);
        ResourceManager::Init();
        ShaderManager::Init();
        const char* priorities[] = {"PR_FIRST", "PR_OPAQUE", "PR_ADDITIVE", "PR_TRANSPARENT", "PR_LAST"};
        for (int s = 0; s < kShaders; ++s) {
            // The steps of 5 and 4 share no factor, so the five shaders with DISTORTNORMAL (0, 4,
            // 8, 12, 16) fall on five different priorities instead of crowding into one.
            const std::string text = "<SHADER><NAME>\"bench" + std::to_string(s) + "\"</NAME><PRIORITY>\"" +
                                     priorities[s % 5] + "\"</PRIORITY>" + (s % 4 == 0 ? "<DISTORTNORMAL></DISTORTNORMAL>" : "") +
                                     "<PASS><CULL>\"CULL_NONE\"</CULL></PASS></SHADER>";
            MarkupDocument document;
            document.Parse(text.c_str());
            // The document lives for one turn of the loop, so only the number ParseShader returns
            // is kept, not the parsed element.
            shaders.push_back(ShaderManager::ParseShader(document.Root()->children[0].get()));
        }
    }
    ~Stage() {
        ShaderManager::Shutdown();
        ResourceManager::Shutdown();
        DisplayDevice::Close();
        DisplayDevice::Shutdown();
    }
    std::vector<int32_t> shaders;
};

// Items of one quad each, placed outside the view so the device's cost stays in its vertex
// stage: what is measured is the queue, the passes and the dynamic road.
void BM_FlushItems(benchmark::State& state) {
    Stage stage;
    std::vector<StandardVertex> vertices(kQuadVertices);
    for (int i = 0; i < kQuadVertices; ++i) {
        // Bit 0 of i picks x and bit 1 picks y, which gives the corners (5, 0), (6, 0), (5, 1) and
        // (6, 1).
        vertices[i] = StandardVertex{5.0f + static_cast<float>(i & 1), static_cast<float>(i >> 1), 0.5f, 0, 0, 1,
                                     0xFFFFFFFF, 0, 0};
    }
    const uint16_t indices[kQuadIndices] = {0, 1, 2, 1, 3, 2};
    std::vector<RenderItem> items(kItems);
    for (int i = 0; i < kItems; ++i) {
        // Neighbouring items get different shaders, 500 items to each, so submission order offers
        // the queue no ready-made groups.
        items[i].shader = stage.shaders[static_cast<size_t>(i) % kShaders];
        // All items point to the same four vertices and six indices, which therefore have to
        // outlive the last flush.
        items[i].vertices = vertices.data();
        items[i].indices = indices;
        items[i].vertexCount = kQuadVertices;
        items[i].triangleCount = 2;
        // Scatters the distances: 0, 919, 838, 757 and so on. 7919 shares no factor with 1000, so
        // each value from 0 to 999 occurs ten times, and equal distances occur too.
        items[i].sortDistance = static_cast<float>((i * 7919) % 1000);
    }
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    device->BeginScene();
    for (auto _ : state) {
        // Items are handed over by address, so the vector must not grow or move between Submit and
        // Flush.
        for (RenderItem& item : items) RenderQueue::Submit(&item);
        RenderQueue::Flush();
    }
    device->EndScene();
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_FlushItems)->Unit(benchmark::kMillisecond);

void BM_DynamicRoadTransform(benchmark::State& state) {
    const uint32_t count = kBatchVertexLimit - 1;
    std::vector<StandardVertex> source(count), destination(count);
    for (uint32_t i = 0; i < count; ++i) {
        source[i] = StandardVertex{static_cast<float>(i), 1.0f, 2.0f, 0, 1, 0, 0xFFFFFFFF, 0.5f, 0.5f};
    }
    D3DMATRIX world = ScalingMatrix(1.5f);
    // _41 is the x translation in Direct3D's row-vector layout, so the matrix has an offset as
    // well as a scale.
    world._41 = 3.0f;
    for (auto _ : state) {
        TransformVertices(destination.data(), source.data(), count, world);
        // Nothing reads the destination, so these two calls keep the compiler from dropping the
        // transform's writes.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DynamicRoadTransform)->Unit(benchmark::kMicrosecond);

void BM_DistortedTransform(benchmark::State& state) {
    const uint32_t count = kBatchVertexLimit - 1;
    std::vector<StandardVertex> source(count), destination(count);
    const D3DMATRIX world = IdentityMatrix();
    for (auto _ : state) {
        // Runs over the same number of vertices as the plain transform above, which lets the two
        // times be set side by side.
        DistortVertices(destination.data(), source.data(), count, world, 1.25f);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DistortedTransform)->Unit(benchmark::kMicrosecond);

// One shader of a typical script: two passes using most keywords.
std::string ScriptShader(int n) {
    // Shader names are unique through n, while the texture names repeat after 50, so many shaders
    // refer to the same texture.
    return "<SHADER>\n  <NAME>\"script_shader_" + std::to_string(n) +
           "\"</NAME>\n  <PRIORITY>\"PR_ADDITIVE\"</PRIORITY>\n"
           "  <PASS>\n    <TEXTURE>\"textures/rock_" + std::to_string(n % 50) +
           "\"</TEXTURE>\n    <MIP>\"MIP_LINEAR\"</MIP>\n"
           "    <BLEND><SRC>\"BL_SRCALPHA\"</SRC><DST>\"BL_INVSRCALPHA\"</DST></BLEND>\n"
           "    <COLOR><OP>\"PO_MODULATE\"</OP><ARG1>\"PA_TEXTURE\"</ARG1><ARG2>\"PA_DIFFUSE\"</ARG2></COLOR>\n"
           "    <LIGHTING><DIFFUSE>0.8 0.8 0.8</DIFFUSE><AMBIENT>0.2 0.2 0.2</AMBIENT><POWER>8.0</POWER></LIGHTING>\n"
           "    <TFACTORALPHA><WAVE><TYPE>\"WF_SIN\"</TYPE><BASE>0.5</BASE><AMPLITUDE>0.5</AMPLITUDE>"
           "<FREQUENCY>0.25</FREQUENCY><OFFSET>0.0</OFFSET></WAVE></TFACTORALPHA>\n"
           "  </PASS>\n  <PASS>\n    <TEXTURE>\"textures/env\"</TEXTURE>\n"
           "    <TEXGEN><TYPE>\"TG_SPHEREREFLECTION\"</TYPE></TEXGEN>\n    <CULL>\"CULL_NONE\"</CULL>\n"
           "    <BLEND><SRC>\"BL_ONE\"</SRC><DST>\"BL_ONE\"</DST></BLEND><NOZWRITE></NOZWRITE>\n"
           "  </PASS>\n</SHADER>\n";
}

void BM_ParseShaderScripts(benchmark::State& state) {
    // The process ID in the name keeps two runs at once from overwriting each other's script.
    const std::string path = "/tmp/tessaly_materials_bench_" + std::to_string(getpid()) + ".txt";
    std::string text;
    // Whole shaders are added until the text reaches 1 MiB, so it ends slightly above that and
    // never in the middle of a shader.
    for (int n = 0; text.size() < (1u << 20); ++n) text += ScriptShader(n);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is parsed.
    std::ofstream(path, std::ios::binary) << text;
    FileSystem::Init();
    for (auto _ : state) {
        // The manager is started and shut down within each timed pass, so no pass meets the
        // shaders of the one before; the cost of both calls is part of the result.
        ShaderManager::Init();
        if (ShaderManager::ParseFile(path.c_str()) != 0) state.SkipWithError("parse failed");
        ShaderManager::Shutdown();
    }
    FileSystem::Shutdown();
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseShaderScripts)->Unit(benchmark::kMillisecond);

}  // namespace
