#pragma once
// The fixed-function pipeline as generated GLSL: a key of what changes the code's shape
// (pre-transformed vertices, a texture, flat shading); everything else (lighting, texture-
// coordinate generation, fog, operations, functions, colours, matrices) is a uniform the
// program branches on, so eight programs cover every state the engine reaches and all are
// made when the first device is (no draw ever waits for a compile). Kept for the process.

#include <cstdint>

#include "platform/gl/gl_functions.h"

namespace D3DGl {

struct ProgramKey {
    bool pretransformed = false;
    bool textured = false;
    bool flat = false;

    uint32_t Bits() const { return (pretransformed ? 1u : 0u) | (textured ? 2u : 0u) | (flat ? 4u : 0u); }
};

constexpr int kProgramKeyCount = 8;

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
    kULightFlags,  // colour vertex, specular on, lighting on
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
