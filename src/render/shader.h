#pragma once
// The system's material: a named list of rendering passes plus shader-wide properties.

#include <cstdint>
#include <memory>

#include "platform/d3d/d3d8_types.h"
#include "render/wave.h"

struct RenderItem;
class VertexDeformer;

// ShaderPass::flags
constexpr uint32_t kPassColorWave = 1u << 0;
constexpr uint32_t kPassAlphaWave = 1u << 1;
constexpr uint32_t kPassScaleVertices = 1u << 2;   // "SCALE": the static road is refused
constexpr uint32_t kPassScaleWave = 1u << 3;       // "SCALE": positions pushed along normals
constexpr uint32_t kPassNoZWrite = 1u << 4;
constexpr uint32_t kPassMatrixScale = 1u << 5;

// Shader::flags
constexpr uint32_t kShaderSoftwarePath = 1u << 0;
constexpr uint32_t kShaderVoxelize = 1u << 1;
constexpr uint32_t kShaderVoxelNoCull = 1u << 2;
constexpr uint32_t kShaderVoxelStatic = 1u << 3;

// ShaderPass::texGen
constexpr int32_t kTexGenPassThrough = 0;
constexpr int32_t kTexGenSphereReflection = 1;
constexpr int32_t kTexGenCameraReflection = 2;

// Drawing priorities: the render queue draws buckets 0 to 15 in rising order.
constexpr int32_t PR_FIRST = 0;
constexpr int32_t PR_OPAQUE = 3;
constexpr int32_t PR_ADDITIVE = 6;
constexpr int32_t PR_ADDITIVE2 = 7;
constexpr int32_t PR_ADDITIVE3 = 8;
constexpr int32_t PR_TRANSPARENT = 12;
constexpr int32_t PR_TRANSPARENT2 = 13;
constexpr int32_t PR_TRANSPARENT3 = 14;
constexpr int32_t PR_LAST = 15;
constexpr int32_t kPriorityCount = 16;

struct ShaderPass {
    D3DSHADEMODE shadeMode = D3DSHADE_GOURAUD;
    D3DFILLMODE fillMode = D3DFILL_SOLID;
    uint32_t flags = 0;
    int32_t texGen = kTexGenPassThrough;
    std::unique_ptr<char[]> textureName;  // null for none
    int32_t texture = -1;          // NamedTexture index while the shader is acquired
    D3DBLEND srcBlend = D3DBLEND_ONE;
    D3DBLEND destBlend = D3DBLEND_ZERO;
    DWORD colorArg1 = D3DTA_TEXTURE;
    DWORD colorArg2 = D3DTA_DIFFUSE;
    D3DTEXTUREOP colorOp = D3DTOP_MODULATE;
    DWORD alphaArg1 = D3DTA_DIFFUSE;
    DWORD alphaArg2 = D3DTA_DIFFUSE;
    D3DTEXTUREOP alphaOp = D3DTOP_SELECTARG1;
    D3DCULL cullMode = D3DCULL_CW;
    D3DTEXTUREFILTERTYPE mipFilter = D3DTEXF_LINEAR;
    D3DCMPFUNC zFunc = D3DCMP_LESSEQUAL;
    D3DCOLOR textureFactor = 0;
    Wave scaleWave;
    Wave colorWave;
    Wave alphaWave;
    D3DMATERIAL8 material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0.0f};
};

struct Shader {
    int32_t priority = PR_OPAQUE;
    uint32_t passCount = 0;
    std::unique_ptr<ShaderPass[]> passes;  // passCount of them, in file order
    int32_t autoSprite = 0;
    int32_t distortNormal = 0;
    std::unique_ptr<char[]> name;  // upper case; the table key
    int32_t refCount = 0;
    VertexDeformer* deformer = nullptr;
    uint32_t flags = 0;

    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // True when any pass takes the texture as a colour or alpha argument.
    bool UsesTexture() const;
    // True when any pass generates its texture coordinates.
    bool UsesTexGen() const;
    // Gives the item to the voxelizer when this shader says "VOXELIZE"; nothing otherwise.
    void HandToVoxelizer(RenderItem* item) const;
};
