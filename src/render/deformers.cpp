/*
 * Moves copies of mesh vertices on the CPU as a function of the demo time. There is one static
 * instance of each deformer, reached through the Deformers functions, so the settings put into the
 * noise deformer apply to every user of it. The noise deformer works in passes over a scratch
 * buffer because its normals depend on neighbouring vertices that have already moved. The other
 * two shift each vertex along its own normal in a single pass and keep that normal.
 * InitDeformerRandomTable has to run before the twist, or all its phases are 0.
 */
#include "render/deformers.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "platform/base/demo_time.h"
#include "platform/base/try_allocate.h"
#include "render/vertex_transform.h"

namespace {

constexpr int kRandomBits = 0x7FFF;   // the 15 random bits the table was made from
constexpr float kRandomScale = 32767.0f;
constexpr float kTwoPiApprox = 6.28f;
constexpr float kBreathTime = 6.0f;
constexpr float kBreathSpace = 0.2f;
constexpr float kTwistTime = 4.0f;
constexpr float kSwing = 2.0f;
constexpr uint32_t kScratchFloatsPerVertex = 6;

float randomTable[kDeformerRandomCount];

NoiseDeformer noiseDeformer;
NormalNoiseDeformer normalNoiseDeformer;
TwistDeformer twistDeformer;

// Copies the whole vertex first, so that normal, colour and texture coordinates carry over, then
// moves the position by k times the normal. With x = 1, nx = 1 and k = 2 the new x is 3.
void CopyAlongNormal(StandardVertex* d, const StandardVertex& s, float k) {
    *d = s;
    d->x = s.x + k * s.nx;
    d->y = s.y + k * s.ny;
    d->z = s.z + k * s.nz;
}

}  // namespace

void InitDeformerRandomTable() {
    // Masking to 15 bits and dividing by 32767 gives values from 0 to 1, both ends included.
    for (float& r : randomTable) r = static_cast<float>(rand() & kRandomBits) / kRandomScale;
}

// Indices past the end wrap round: 70 reads entry 6.
float DeformerRandom(int index) { return randomTable[index % kDeformerRandomCount]; }

// Inside the span the strength is linear: with start 10 and duration 4, time 11 gives 0.25 fading
// in and 0.75 fading out. Once the span is over, a fade-in stays on at full strength and a
// fade-out reports the deformer as off.
bool NoiseDeformer::Strength(float t, float* strength) const {
    if (t < start + duration) {
        const float q = (t - start) / duration;
        *strength = fadeIn ? q : 1.0f - q;
        return true;
    }
    *strength = 1.0f;
    return fadeIn;
}

void NoiseDeformer::Deform(StandardVertex* destination, const StandardVertex* source, uint32_t count,
                           const uint16_t* indices, uint32_t indexCount, const D3DMATRIX& world) {
    const float t = GetTime();
    float e = 0.0f;
    if (!Strength(t, &e) || e == 0.0f) {
        memcpy(destination, source, sizeof(StandardVertex) * count);
        return;
    }
    const size_t floats = static_cast<size_t>(kScratchFloatsPerVertex) * count;
    // The buffer grows to the largest element seen and is reused after that, so most frames
    // allocate nothing.
    if (floats > scratch_.size() && !TryResize(&scratch_, floats)) return;
    float* positions = scratch_.data();
    // The normals start behind all positions: for 100 vertices, at float 300 of 600.
    float* normals = positions + 3 * static_cast<size_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const StandardVertex& s = source[i];
        const float g = e * std::sin(spatialFrequency * (s.x + s.y + s.z) + t * timeFrequency);
        positions[3 * i] = s.x + amplitudeX * g;
        positions[3 * i + 1] = s.y + amplitudeY * g;
        positions[3 * i + 2] = s.z + amplitudeZ * g;
    }
    // The scratch buffer still holds values from an earlier call, and the sums below must start at
    // zero.
    memset(normals, 0, sizeof(float) * 3 * count);
    // Comparing k + 2 drops one or two leftover indices and also copes with an indexCount below 3,
    // where a subtraction would wrap round.
    for (uint32_t k = 0; k + 2 < indexCount; k += 3) {
        const uint32_t i0 = indices[k], i1 = indices[k + 1], i2 = indices[k + 2];
        if (i0 >= count || i1 >= count || i2 >= count) continue;   // a triangle outside the element
        const float* p0 = positions + 3 * i0;
        const float* p1 = positions + 3 * i1;
        const float* p2 = positions + 3 * i2;
        const float a[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        const float b[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        // The cross product is not normalized here. Its length is twice the triangle's area, so
        // larger triangles weigh more in the vertex normals.
        const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        for (const uint32_t corner : {i0, i1, i2}) {
            normals[3 * corner] += n[0];
            normals[3 * corner + 1] += n[1];
            normals[3 * corner + 2] += n[2];
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        float* n = normals + 3 * i;
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A vertex on no triangle (or on degenerate ones only) keeps a zero normal.
        if (length > 0.0f) {
            n[0] /= length;
            n[1] /= length;
            n[2] /= length;
        }
        StandardVertex& d = destination[i];
        TransformPoint(world, positions + 3 * i, &d.x);
        TransformDirection(world, n, &d.nx);
        d.diffuse = source[i].diffuse;
        d.u = source[i].u;
        d.v = source[i].v;
    }
}

void NormalNoiseDeformer::Deform(StandardVertex* destination, const StandardVertex* source, uint32_t count,
                                 const uint16_t*, uint32_t, const D3DMATRIX&) {
    const float t = GetTime();
    for (uint32_t i = 0; i < count; ++i) {
        const StandardVertex& s = source[i];
        CopyAlongNormal(&destination[i], s, kSwing * std::sin(kBreathTime * t + kBreathSpace * (s.x + s.y + s.z)));
    }
}

void TwistDeformer::Deform(StandardVertex* destination, const StandardVertex* source, uint32_t count,
                           const uint16_t*, uint32_t, const D3DMATRIX&) {
    const float t = GetTime();
    for (uint32_t i = 0; i < count; ++i) {
        // The phase depends only on the vertex's place in the element, so vertices 0 and 64 swing
        // together. A table value of 0.5 gives a phase of 3.14.
        const float phase = randomTable[i % kDeformerRandomCount] * kTwoPiApprox;
        CopyAlongNormal(&destination[i], source[i], kSwing * std::sin(kTwistTime * t + phase));
    }
}

namespace Deformers {

NoiseDeformer& Noise() { return noiseDeformer; }
NormalNoiseDeformer& NormalNoise() { return normalNoiseDeformer; }
TwistDeformer& Twist() { return twistDeformer; }

// The comparison is exact, including case. The result points to a static object, so the caller
// must not delete it.
VertexDeformer* ByWord(const char* word) {
    if (!word) return nullptr;
    if (strcmp(word, "NOISE") == 0) return &noiseDeformer;
    if (strcmp(word, "NOISENORMAL") == 0) return &normalNoiseDeformer;
    if (strcmp(word, "TWIST") == 0) return &twistDeformer;
    return nullptr;
}

}  // namespace Deformers
