#pragma once
// The fixed-function pipeline as generated GLSL: a small key of what changes the code's shape
// (pre-transformed vertices, lighting, texture-coordinate generation, vertex or table fog, a
// texture, flat shading); everything else (operations, functions, colours, matrices) is a
// uniform, so a handful of programs covers every state the engine reaches. One program per
// key, made on first use and kept.

#include <cstdint>

#include "platform/gl/gl_functions.h"

namespace D3DGl {

struct ProgramKey {
    bool pretransformed = false;
    bool lighting = false;
    bool texGen = false;
    bool vertexFog = false;
    bool tableFog = false;
    bool textured = false;
    bool flat = false;

    uint32_t Bits() const {
        return (pretransformed ? 1u : 0u) | (lighting ? 2u : 0u) | (texGen ? 4u : 0u) | (vertexFog ? 8u : 0u) |
               (tableFog ? 16u : 0u) | (textured ? 32u : 0u) | (flat ? 64u : 0u);
    }
};

constexpr int kProgramKeyCount = 128;

// Attribute locations every program binds.
enum Attribute : GLuint { kAttrPosition = 0, kAttrNormal = 1, kAttrDiffuse = 2, kAttrSpecular = 3, kAttrTexCoord = 4 };

enum Uniform : int {
    kUWorldView,
    kUWorldViewProj,
    kUNormalMatrix,
    kUViewMap,
    kUDepthMap,
    kUTargetSize,
    kUTexMatrix,
    kUTexTransform,
    kUTexGen,
    kUVertexFlags,  // local viewer, normalize, has diffuse, has specular
    kULightCount,
    kULightDiffuse,
    kULightSpecular,
    kULightAmbient,
    kULightPosition,
    kULightDirection,
    kULightAtten,
    kULightCone,
    kUMaterial,
    kUMaterialSource,
    kULightFlags,  // colour vertex, specular on
    kUGlobalAmbient,
    kUPower,
    kUVertexFog,
    kURangeFog,
    kUTexture,
    kULodBias,
    kUColorStage,
    kUAlphaStage,
    kUFactor,
    kUPixelFlags,  // specular add, quantize, alpha func, alpha ref
    kUFogColor,
    kUTableFog,
    kUTexInfo,
    kUTexModes,
    kUTexSize,
    kUniformCount
};

struct Program {
    GLuint id = 0;
    GLint uniforms[kUniformCount] = {};
    // The state generations this program last received, so unchanged uniforms are not re-sent.
    uint64_t sentVertex = 0;
    uint64_t sentLights = 0;
    uint64_t sentPixel = 0;
};

// The program of a key, compiled and linked on first use; null when it fails to build.
Program* GetProgram(const ProgramKey& key);
// Builds every program a key can name, so no draw compiles later (a warm-up).
void CompileAllPrograms();
// Forgets every program (the context went away) or deletes them (the context is current).
void ReleasePrograms(bool deleteObjects);
int ProgramsCompiledCount();

}  // namespace D3DGl
