// The vertex deformers and the per-vertex loops of the dynamic road.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/base/demo_time.h"
#include "render/deformers.h"
#include "render/vertex_transform.h"

namespace {

StandardVertex V(float x, float y, float z, float nx = 0, float ny = 0, float nz = 1) {
    return StandardVertex{x, y, z, nx, ny, nz, 0x80402010, 0.25f, 0.75f};
}

D3DMATRIX Translation(float x, float y, float z) {
    D3DMATRIX m = IdentityMatrix();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

TEST(DeformerTest, NormalNoiseBreathesAlongTheNormal) {
    SetTime(0.25f);
    const StandardVertex in[] = {V(1, 2, 3), V(-1, 0, 0, 1, 0, 0)};
    StandardVertex out[2];
    Deformers::NormalNoise().Deform(out, in, 2, nullptr, 0, Translation(100, 0, 0));
    const float k0 = 2.0f * std::sin(6.0f * 0.25f + 0.2f * 6.0f);
    const float k1 = 2.0f * std::sin(6.0f * 0.25f + 0.2f * -1.0f);
    EXPECT_FLOAT_EQ(out[0].x, 1.0f);
    EXPECT_FLOAT_EQ(out[0].z, 3.0f + k0);
    EXPECT_FLOAT_EQ(out[1].x, -1.0f + k1);
    EXPECT_EQ(out[0].diffuse, 0x80402010u);
    EXPECT_EQ(out[1].v, 0.75f);
}

TEST(DeformerTest, TwistTakesItsPhaseFromTheRandomTable) {
    srand(7);
    InitDeformerRandomTable();
    for (int i = 0; i < kDeformerRandomCount; ++i) {
        EXPECT_GE(DeformerRandom(i), 0.0f);
        EXPECT_LE(DeformerRandom(i), 1.0f);
    }
    SetTime(1.0f);
    std::vector<StandardVertex> in(70, V(0, 0, 0));
    std::vector<StandardVertex> out(70);
    Deformers::Twist().Deform(out.data(), in.data(), 70, nullptr, 0, IdentityMatrix());
    for (int i : {0, 5, 64, 69}) {
        EXPECT_FLOAT_EQ(out[i].z, 2.0f * std::sin(4.0f + DeformerRandom(i % 64) * 6.28f)) << i;
    }
    EXPECT_FLOAT_EQ(out[64].z, out[0].z);   // the table repeats every 64 vertices
}

TEST(DeformerTest, NoiseFadesAndRebuildsNormals) {
    NoiseDeformer noise;
    noise.start = 10.0f;
    noise.duration = 4.0f;
    noise.amplitudeZ = 1.0f;
    noise.spatialFrequency = 0.0f;   // g = e x sin(T): every vertex moves alike
    noise.timeFrequency = 1.0f;
    const StandardVertex in[] = {V(0, 0, 0), V(0, 1, 0), V(1, 0, 0)};
    const uint16_t triangle[] = {0, 1, 2};
    StandardVertex out[3];
    float e = 0;

    // Fading out, a quarter in: strength 0.75.
    ASSERT_TRUE(noise.Strength(11.0f, &e));
    EXPECT_FLOAT_EQ(e, 0.75f);
    // After the span a fade-out is off: the source is copied unchanged, world not applied.
    EXPECT_FALSE(noise.Strength(14.0f, &e));
    SetTime(20.0f);
    noise.Deform(out, in, 3, triangle, 3, Translation(5, 0, 0));
    EXPECT_EQ(out[1].y, 1.0f);
    EXPECT_EQ(out[1].x, 0.0f);

    // A fade-in stays on at full strength afterwards; positions move along z by sin(T), then
    // the world applies, and the rebuilt normal is (P2 - P0) x (P1 - P0) normalised.
    noise.fadeIn = true;
    ASSERT_TRUE(noise.Strength(30.0f, &e));
    EXPECT_EQ(e, 1.0f);
    SetTime(static_cast<float>(4.5 * M_PI));   // past the span; sin(T) = 1
    noise.Deform(out, in, 3, triangle, 3, Translation(5, 0, 0));
    for (const StandardVertex& v : out) {
        EXPECT_NEAR(v.z, 1.0f, 1e-6f);
        EXPECT_NEAR(v.nz, 1.0f, 1e-6f);
        EXPECT_EQ(v.diffuse, 0x80402010u);
    }
    EXPECT_FLOAT_EQ(out[2].x, 6.0f);
}

TEST(DeformerTest, WordsPickTheDeformers) {
    EXPECT_EQ(Deformers::ByWord("NOISE"), &Deformers::Noise());
    EXPECT_EQ(Deformers::ByWord("NOISENORMAL"), &Deformers::NormalNoise());
    EXPECT_EQ(Deformers::ByWord("TWIST"), &Deformers::Twist());
    EXPECT_EQ(Deformers::ByWord("twist"), nullptr);
    EXPECT_EQ(Deformers::ByWord(nullptr), nullptr);
    EXPECT_EQ(Deformers::Noise().timeFrequency, 1.0f);
    EXPECT_EQ(Deformers::Noise().amplitudeX, 0.0f);
}

TEST(VertexTransformTest, PlainScaledAndDistorted) {
    const StandardVertex in[] = {V(1, 2, 3, 0, 1, 0)};
    StandardVertex out[1];
    D3DMATRIX world = ScalingMatrix(2.0f);
    world._41 = 10.0f;
    TransformVertices(out, in, 1, world);
    EXPECT_EQ(out[0].x, 12.0f);
    EXPECT_EQ(out[0].y, 4.0f);
    EXPECT_EQ(out[0].ny, 2.0f);
    EXPECT_EQ(out[0].u, 0.25f);

    ScaleAlongNormals(out, in, 1, 0.5f);
    EXPECT_EQ(out[0].x, 1.0f);
    EXPECT_EQ(out[0].y, 2.5f);

    DistortVertices(out, in, 1, world, 0.0f);
    // At T 0, vertex 0: n = (0.5 cos 0 sin 0, 5, 0.5 sin 0 cos 0) = (0, 5, 0) -> (0, 1, 0), x2.
    EXPECT_EQ(out[0].x, 12.0f);
    EXPECT_FLOAT_EQ(out[0].ny, 2.0f);
    EXPECT_EQ(out[0].nx, 0.0f);
    EXPECT_EQ(out[0].diffuse, 0xFFFFFFFFu);
}

}  // namespace
