#pragma once
// Software vertex deformers a shader can carry (attached by the post-processing filter): each
// writes a moved copy of an element's vertices for the current demo time.

#include <cstdint>
#include <vector>

#include "platform/d3d/d3d8_types.h"
#include "render/resource_manager.h"

constexpr int kDeformerRandomCount = 64;

// Fills the random table the twist reads (values 0 to 1); done by ShaderManager::Init.
void InitDeformerRandomTable();
float DeformerRandom(int index);

class VertexDeformer {
public:
    // Writes count vertices to destination from source; indices (indexCount of them, counted
    // from the element's first vertex) name its triangles.
    virtual void Deform(StandardVertex* destination, const StandardVertex* source, uint32_t count,
                        const uint16_t* indices, uint32_t indexCount, const D3DMATRIX& world) = 0;

protected:
    ~VertexDeformer() = default;
};

// Waves travelling through the mesh along x + y + z, faded in or out over a time span; the
// normals are rebuilt from the moved triangles and the world matrix is applied.
class NoiseDeformer final : public VertexDeformer {
public:
    NoiseDeformer() = default;
    NoiseDeformer(const NoiseDeformer&) = delete;
    NoiseDeformer& operator=(const NoiseDeformer&) = delete;

    void Deform(StandardVertex* destination, const StandardVertex* source, uint32_t count, const uint16_t* indices,
                uint32_t indexCount, const D3DMATRIX& world) override;
    // The strength at time t; false when the deformer is off.
    bool Strength(float t, float* strength) const;

    bool fadeIn = false;
    float start = 0.0f;
    float duration = 0.0f;
    float amplitudeX = 0.0f;
    float amplitudeY = 0.0f;
    float amplitudeZ = 0.0f;
    float spatialFrequency = 0.0f;
    float timeFrequency = 1.0f;

private:
    // Displaced positions, then the summed normals: 6 floats per vertex.
    std::vector<float> scratch_;
};

// Every vertex breathes along its normal; the world matrix is not applied.
class NormalNoiseDeformer final : public VertexDeformer {
public:
    void Deform(StandardVertex* destination, const StandardVertex* source, uint32_t count, const uint16_t* indices,
                uint32_t indexCount, const D3DMATRIX& world) override;
};

// Every vertex moves along its normal with a phase from the random table; no world matrix.
class TwistDeformer final : public VertexDeformer {
public:
    void Deform(StandardVertex* destination, const StandardVertex* source, uint32_t count, const uint16_t* indices,
                uint32_t indexCount, const D3DMATRIX& world) override;
};

namespace Deformers {
NoiseDeformer& Noise();
NormalNoiseDeformer& NormalNoise();
TwistDeformer& Twist();
// The deformer of a filter word ("NOISE", "NOISENORMAL", "TWIST"), null for any other.
VertexDeformer* ByWord(const char* word);
}  // namespace Deformers
