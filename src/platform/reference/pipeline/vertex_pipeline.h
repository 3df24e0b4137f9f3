#pragma once
// Fixed-function vertex processing: world/view/projection transform, vertex lighting with up
// to eight lights, texture-coordinate generation and the texture transform. The output is a
// flat array of clip-space vertices with their colours and texture coordinates.

#include <cstdint>

#include "platform/d3d/vertex_layout.h"
#include "platform/reference/device/device_state.h"

namespace D3DReference {

// Interpolated attributes, in this order, of every vertex leaving the vertex stage.
enum VertexAttribute : int {
    kAttrDiffuseR,
    kAttrDiffuseG,
    kAttrDiffuseB,
    kAttrDiffuseA,
    kAttrSpecularR,
    kAttrSpecularG,
    kAttrSpecularB,
    kAttrU,
    kAttrV,
    kAttrFog,  // vertex fog factor, 255 = no fog
    kAttrCount
};

struct ClipVertex {
    // Clip space for transformed vertices; screen x, y, z and w = 1/rhw for pre-transformed ones.
    float pos[4];
    // Colours are 0 to 255.
    float attr[kAttrCount];
    uint32_t outcode;
};

// Where each element sits in a vertex of a given vertex format.
using D3DVertex::LayoutOf;
using D3DVertex::VertexLayout;

// Per-draw constants of the vertex stage, computed once from the device state.
struct VertexSetup {
    float worldView[4][4];
    float worldViewProj[4][4];
    float normalMatrix[3][3];
    bool lighting = false;
    bool texGen = false;
    bool texTransform = false;
};

VertexSetup PrepareVertexSetup(const DeviceState& state);

// Processes count vertices starting at src with the given stride.
void ProcessVertices(const DeviceState& state, const VertexSetup& setup, const VertexLayout& layout,
                     const uint8_t* src, UINT stride, int count, ClipVertex* out);

// Clip-plane outcode bits.
constexpr uint32_t kClipNear = 1u << 0;
constexpr uint32_t kClipFar = 1u << 1;
constexpr uint32_t kClipLeft = 1u << 2;
constexpr uint32_t kClipRight = 1u << 3;
constexpr uint32_t kClipTop = 1u << 4;
constexpr uint32_t kClipBottom = 1u << 5;
constexpr uint32_t kClipW = 1u << 6;
constexpr int kClipPlaneCount = 7;

// Guard band in normalised device units: geometry inside it is rasterized and scissored rather
// than clipped, which keeps screen coordinates within the fixed-point range.
constexpr float kGuardBand = 4.0f;
constexpr float kMinClipW = 1.0e-5f;

uint32_t Outcode(const float pos[4]);

// The fog factor (1 = no fog, 0 = all fog colour) of a fog mode at distance or depth d, with the
// device's fog start, end and density.
float FogFactor(const DeviceState& state, DWORD mode, float d);

}  // namespace D3DReference
