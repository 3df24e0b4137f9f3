/*
 * Turns raw vertices into clip-space vertices with colours, a fog factor and one pair of texture
 * coordinates. PrepareVertexSetup combines the matrices of a draw, and its result goes into
 * ProcessVertices together with the device state. That gathers material and lights once, then
 * takes each vertex through position, colour, lighting, fog and texture coordinates. Lighting,
 * vertex fog and generated coordinates read the camera-space position or normal, so those are
 * worked out first. Vectors are rows multiplied from the left, which puts translation in the last
 * matrix row.
 */
#include "platform/reference/pipeline/vertex_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/vec3.h"
#include "platform/d3d/view_space_light.h"

namespace D3DReference {
namespace {

// With row vectors, a is the transform applied first: world times view takes a point through world
// and then view.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, float out[4][4]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
}

D3DMATRIX ToMatrix(const float m[4][4]) {
    D3DMATRIX r{};
    std::memcpy(r.m, m, sizeof r.m);
    return r;
}

// Normals go through the inverse transpose of the world-view rotation part.
void NormalMatrix(const float m[4][4], float out[3][3]) {
    // A stretch by 2 along x halves the x of a normal and leaves y and z alone, which keeps
    // normals perpendicular to the stretched surface.
    const float a = m[0][0], b = m[0][1], c = m[0][2];
    const float d = m[1][0], e = m[1][1], f = m[1][2];
    const float g = m[2][0], h = m[2][1], i = m[2][2];
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const float det = a * c00 + b * c01 + c * c02;
    // A singular matrix, such as one with a zero scale, has no inverse; the zero factor gives an
    // all-zero normal matrix instead of a division by zero.
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    // (A^-1)^T is the cofactor matrix divided by the determinant.
    out[0][0] = c00 * inv;
    out[0][1] = c01 * inv;
    out[0][2] = c02 * inv;
    out[1][0] = (c * h - b * i) * inv;
    out[1][1] = (a * i - c * g) * inv;
    out[1][2] = (b * g - a * h) * inv;
    out[2][0] = (b * f - c * e) * inv;
    out[2][1] = (c * d - a * f) * inv;
    out[2][2] = (a * e - b * d) * inv;
}

struct Color {
    float r, g, b, a;
};

// The bytes run alpha, red, green, blue from the top: 0xFF804000 gives r = 128/255, g = 64/255, b
// = 0 and a = 1.
Color FromD3DColor(DWORD c) {
    constexpr float k = 1.0f / 255.0f;
    return {((c >> 16) & 255) * k, ((c >> 8) & 255) * k, (c & 255) * k, (c >> 24) * k};
}

Color FromValue(const D3DCOLORVALUE& v) { return {v.r, v.g, v.b, v.a}; }

// A light in the form the vertex loop needs: moved to camera space, with its cone angles already
// turned into cosines, so that no vertex repeats that work.
struct PreparedLight {
    D3DLIGHTTYPE type;
    Color diffuse, specular, ambient;
    Vec3 position;   // camera space
    Vec3 direction;  // camera space, normalised, pointing from the light
    float range, falloff, att0, att1, att2;
    float cosHalfTheta, cosHalfPhi;
};

// Packs the enabled lights to the front of out in slot order and returns how many there are. out
// needs room for kMaxActiveLights; enabled lights beyond that number are ignored.
int PrepareLights(const DeviceState& state, PreparedLight* out) {
    int n = 0;
    for (const LightSlot& slot : state.lights) {
        if (!slot.enabled || n == kMaxActiveLights) continue;
        const D3DLIGHT8& l = slot.light;
        PreparedLight& p = out[n++];
        p.type = l.Type;
        p.diffuse = FromValue(l.Diffuse);
        p.specular = FromValue(l.Specular);
        p.ambient = FromValue(l.Ambient);
        const D3DVertex::ViewSpaceLight inView = D3DVertex::LightInViewSpace(l, state.view);
        p.position = inView.position;
        p.direction = inView.direction;
        p.range = l.Range;
        p.falloff = l.Falloff;
        p.att0 = l.Attenuation0;
        p.att1 = l.Attenuation1;
        p.att2 = l.Attenuation2;
        // Theta and Phi are full cone angles, while Light compares angles from the axis, hence the
        // half: a Phi of 60 degrees gives cos 30 = 0.866.
        p.cosHalfTheta = std::cos(l.Theta * 0.5f);
        p.cosHalfPhi = std::cos(l.Phi * 0.5f);
    }
    return n;
}

// Copying bytes keeps the read valid at any alignment, since a vertex element may start at any
// offset the stride and layout produce.
DWORD ReadDword(const uint8_t* p) {
    DWORD v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

Vec3 ReadVec3(const uint8_t* p) {
    Vec3 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

struct LightingInputs {
    Color globalAmbient;
    Color material[4];  // diffuse, ambient, specular, emissive
    DWORD source[4];    // material colour source of each
    bool colorVertex;
    bool specularOn;
    bool localViewer;
    bool normalize;
    float power;
    int lightCount;
    PreparedLight lights[kMaxActiveLights];
};

// A vertex colour replaces the material only if colour vertices are on, the source selects it and
// the vertex format has it. A null pointer stands for a colour the format lacks and falls back to
// the material.
Color PickSource(DWORD source, const Color& material, const Color* diffuse, const Color* specular, bool colorVertex) {
    if (!colorVertex) return material;
    if (source == D3DMCS_COLOR1 && diffuse) return *diffuse;
    if (source == D3DMCS_COLOR2 && specular) return *specular;
    return material;
}

void Light(const LightingInputs& in, Vec3 position, Vec3 normal, const Color* vertexDiffuse,
           const Color* vertexSpecular, Color& outDiffuse, Color& outSpecular) {
    const Color md = PickSource(in.source[0], in.material[0], vertexDiffuse, vertexSpecular, in.colorVertex);
    const Color ma = PickSource(in.source[1], in.material[1], vertexDiffuse, vertexSpecular, in.colorVertex);
    const Color ms = PickSource(in.source[2], in.material[2], vertexDiffuse, vertexSpecular, in.colorVertex);
    const Color me = PickSource(in.source[3], in.material[3], vertexDiffuse, vertexSpecular, in.colorVertex);
    if (in.normalize) normal = Normalized(normal);
    // A non-local viewer counts as infinitely far away, so one direction serves every vertex.
    // Camera space looks along +z, which makes the way back to the eye (0, 0, -1).
    const Vec3 toEye = in.localViewer ? Normalized(position * -1.0f) : Vec3{0.0f, 0.0f, -1.0f};

    Color amb = in.globalAmbient, dif{0, 0, 0, 0}, spe{0, 0, 0, 0};
    for (int i = 0; i < in.lightCount; ++i) {
        const PreparedLight& l = in.lights[i];
        Vec3 toLight;
        float atten = 1.0f;
        if (l.type == D3DLIGHT_DIRECTIONAL) {
            toLight = l.direction * -1.0f;
        } else {
            const Vec3 d = l.position - position;
            const float dist = std::sqrt(Dot(d, d));
            // Leaving here also skips the ambient part, so a light beyond its range adds nothing
            // at all.
            if (dist > l.range) continue;
            toLight = dist > 0.0f ? d * (1.0f / dist) : Vec3{0.0f, 0.0f, 0.0f};
            const float den = l.att0 + l.att1 * dist + l.att2 * dist * dist;
            // With att0 = 1, att1 = 0.1 and att2 = 0, a distance of 10 gives 1 / 2. Attenuation
            // terms that sum to zero leave the light at full strength rather than dividing by
            // zero.
            atten = den > 0.0f ? 1.0f / den : 1.0f;
            if (l.type == D3DLIGHT_SPOT) {
                // toLight points to the light and direction away from it, so the negated product
                // is the cosine of the vertex's angle from the cone axis. A larger rho means
                // nearer the axis.
                const float rho = -Dot(toLight, l.direction);
                if (rho <= l.cosHalfPhi) continue;
                if (rho <= l.cosHalfTheta) {
                    const float span = l.cosHalfTheta - l.cosHalfPhi;
                    // Between the cones the strength follows the cosine: with cosines 0.9 (inner)
                    // and 0.7 (outer), a rho of 0.8 gives t = 0.5, and a falloff of 2 makes that
                    // 0.25.
                    const float t = span > 0.0f ? (rho - l.cosHalfPhi) / span : 1.0f;
                    atten *= l.falloff == 1.0f ? t : std::pow(t, l.falloff);
                }
            }
        }
        // Ambient is added ahead of the facing test, so surfaces turned away from the light still
        // receive it.
        amb.r += l.ambient.r * atten;
        amb.g += l.ambient.g * atten;
        amb.b += l.ambient.b * atten;
        const float ndotl = Dot(normal, toLight);
        if (ndotl <= 0.0f) continue;
        const float kd = ndotl * atten;
        dif.r += l.diffuse.r * kd;
        dif.g += l.diffuse.g * kd;
        dif.b += l.diffuse.b * kd;
        if (in.specularOn) {
            // The highlight uses the vector halfway between light and eye, and is strongest where
            // the normal lines up with it.
            const float ndoth = Dot(normal, Normalized(toLight + toEye));
            if (ndoth > 0.0f) {
                const float ks = std::pow(ndoth, in.power) * atten;
                spe.r += l.specular.r * ks;
                spe.g += l.specular.g * ks;
                spe.b += l.specular.b * ks;
            }
        }
    }
    // Material colours are applied to the finished sums, and clamping waits until here so that
    // several lights can add up first. Alpha comes from the diffuse source alone; lights don't
    // change it.
    outDiffuse = {Clamp01(me.r + ma.r * amb.r + md.r * dif.r), Clamp01(me.g + ma.g * amb.g + md.g * dif.g),
                  Clamp01(me.b + ma.b * amb.b + md.b * dif.b), Clamp01(md.a)};
    outSpecular = {Clamp01(ms.r * spe.r), Clamp01(ms.g * spe.g), Clamp01(ms.b * spe.b), 0.0f};
}

// Transforms a texture coordinate of n components padded with a 1 after the last one.
void TransformTexCoord(const float in[3], int n, const D3DMATRIX& m, float& u, float& v) {
    float t[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < n; ++i) t[i] = in[i];
    // The padding 1 selects the row that translates. For two components that is the third: u =
    // 0.25 with _11 = 2 and _31 = 0.5 gives 1.0. For three components it is the fourth.
    if (n < 4) t[n] = 1.0f;
    u = t[0] * m._11 + t[1] * m._21 + t[2] * m._31 + t[3] * m._41;
    v = t[0] * m._12 + t[1] * m._22 + t[2] * m._32 + t[3] * m._42;
}

// Float render states are stored as bit patterns in a DWORD, so 0x3F800000 must be reinterpreted
// as 1.0; a cast would convert the integer's value.
float AsFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

float FogFactor(const DeviceState& state, DWORD mode, float d) {
    const float start = AsFloat(state.Rs(D3DRS_FOGSTART)), end = AsFloat(state.Rs(D3DRS_FOGEND));
    const float density = AsFloat(state.Rs(D3DRS_FOGDENSITY));
    float f;
    if (mode == D3DFOG_EXP) {
        f = std::exp(-density * d);
    } else if (mode == D3DFOG_EXP2) {
        f = std::exp(-(density * d) * (density * d));
    } else if (end != start) {
        // Modes other than the two exponential ones end up here as linear fog: start 10, end 50
        // and d = 20 give 30 / 40 = 0.75.
        f = (end - d) / (end - start);
    } else {
        // Equal start and end would divide by zero, so the fog becomes a hard step at that
        // distance.
        f = d < end ? 1.0f : 0.0f;
    }
    // The negated comparison also sends a NaN to 0, which a plain f <= 0 test would let through.
    return !(f > 0.0f) ? 0.0f : (f > 1.0f ? 1.0f : f);
}

VertexSetup PrepareVertexSetup(const DeviceState& state) {
    VertexSetup s{};
    Multiply(state.world, state.view, s.worldView);
    Multiply(ToMatrix(s.worldView), state.projection, s.worldViewProj);
    // The normal matrix is derived from worldView, so it has to follow the first product.
    NormalMatrix(s.worldView, s.normalMatrix);
    s.lighting = state.Rs(D3DRS_LIGHTING) != 0;
    // The upper 16 bits of this state choose a coordinate generator; the lower 16 hold the index
    // of a texture coordinate set.
    s.texGen = (state.Ts(0, D3DTSS_TEXCOORDINDEX) & 0xFFFF0000u) != 0;
    s.texTransform = (state.Ts(0, D3DTSS_TEXTURETRANSFORMFLAGS) & 0xFF) != D3DTTFF_DISABLE;
    return s;
}

// Sets a bit for each plane the vertex lies outside. Comparing with multiples of w avoids a
// division, so it also works for w at or below zero. At w = 2 the guard band admits x from -8 to
// 8, although only -2 to 2 is in view; depth has no such margin.
uint32_t Outcode(const float p[4]) {
    const float x = p[0], y = p[1], z = p[2], w = p[3];
    const float g = kGuardBand * w;
    uint32_t code = 0;
    if (z < 0.0f) code |= kClipNear;
    if (z > w) code |= kClipFar;
    if (x < -g) code |= kClipLeft;
    if (x > g) code |= kClipRight;
    if (y > g) code |= kClipTop;
    if (y < -g) code |= kClipBottom;
    if (w < kMinClipW) code |= kClipW;
    return code;
}

void ProcessVertices(const DeviceState& state, const VertexSetup& setup, const VertexLayout& layout,
                     const uint8_t* src, UINT stride, int count, ClipVertex* out) {
    LightingInputs lin{};
    const bool lighting = setup.lighting && !layout.pretransformed;
    if (lighting) {
        lin.globalAmbient = FromD3DColor(state.Rs(D3DRS_AMBIENT));
        const D3DMATERIAL8& m = state.material;
        lin.material[0] = FromValue(m.Diffuse);
        lin.material[1] = FromValue(m.Ambient);
        lin.material[2] = FromValue(m.Specular);
        lin.material[3] = FromValue(m.Emissive);
        lin.source[0] = state.Rs(D3DRS_DIFFUSEMATERIALSOURCE);
        lin.source[1] = state.Rs(D3DRS_AMBIENTMATERIALSOURCE);
        lin.source[2] = state.Rs(D3DRS_SPECULARMATERIALSOURCE);
        lin.source[3] = state.Rs(D3DRS_EMISSIVEMATERIALSOURCE);
        lin.colorVertex = state.Rs(D3DRS_COLORVERTEX) != 0;
        lin.specularOn = state.Rs(D3DRS_SPECULARENABLE) != 0;
        lin.localViewer = state.Rs(D3DRS_LOCALVIEWER) != 0;
        lin.normalize = state.Rs(D3DRS_NORMALIZENORMALS) != 0;
        lin.power = m.Power;
        lin.lightCount = PrepareLights(state, lin.lights);
    }
    const DWORD tci = state.Ts(0, D3DTSS_TEXCOORDINDEX);
    const DWORD generator = tci & 0xFFFF0000u;
    const int texIndex = static_cast<int>(tci & 0xFFFF);
    const int texCountOut = static_cast<int>(state.Ts(0, D3DTSS_TEXTURETRANSFORMFLAGS) & 0xFF);
    const bool texTransform = !layout.pretransformed && texCountOut != D3DTTFF_DISABLE;
    // Vertex fog applies when fog is on and no table mode takes precedence.
    const bool vertexFog = state.Rs(D3DRS_FOGENABLE) != 0 && state.Rs(D3DRS_FOGTABLEMODE) == D3DFOG_NONE &&
                           state.Rs(D3DRS_FOGVERTEXMODE) != D3DFOG_NONE;
    const bool rangeFog = state.Rs(D3DRS_RANGEFOGENABLE) != 0;
    // Camera-space values cost extra matrix products per vertex, so a new feature that reads
    // cameraPos or cameraNormal must be added to this condition, or it will see zeros.
    const bool needCameraSpace = lighting || generator != D3DTSS_TCI_PASSTHRU || vertexFog;
    const bool normalizeNormals = state.Rs(D3DRS_NORMALIZENORMALS) != 0;
    const bool localViewer = state.Rs(D3DRS_LOCALVIEWER) != 0;
    constexpr float k255 = 255.0f;

    for (int i = 0; i < count; ++i) {
        const uint8_t* v = src + static_cast<size_t>(i) * stride;
        ClipVertex& o = out[i];
        const Vec3 p = ReadVec3(v);
        if (layout.pretransformed) {
            float rhw;
            std::memcpy(&rhw, v + 12, sizeof rhw);
            o.pos[0] = p.x;
            o.pos[1] = p.y;
            o.pos[2] = p.z;
            // rhw is 1/w, so 0.5 gives w = 2; an rhw of zero is replaced by w = 1. The position is
            // already on screen, so the outcode below marks no clip plane.
            o.pos[3] = rhw != 0.0f ? 1.0f / rhw : 1.0f;
            o.outcode = 0;
        } else {
            const float(*m)[4] = setup.worldViewProj;
            for (int j = 0; j < 4; ++j) o.pos[j] = p.x * m[0][j] + p.y * m[1][j] + p.z * m[2][j] + m[3][j];
            o.outcode = Outcode(o.pos);
        }

        // These stand in for colours the vertex format lacks: opaque white diffuse and black
        // specular.
        Color diffuse{1.0f, 1.0f, 1.0f, 1.0f}, specular{0.0f, 0.0f, 0.0f, 0.0f};
        if (layout.diffuse >= 0) diffuse = FromD3DColor(ReadDword(v + layout.diffuse));
        if (layout.specular >= 0) specular = FromD3DColor(ReadDword(v + layout.specular));

        Vec3 cameraPos{0, 0, 0}, cameraNormal{0, 0, 0};
        if (needCameraSpace && !layout.pretransformed) {
            const float(*wv)[4] = setup.worldView;
            cameraPos = {p.x * wv[0][0] + p.y * wv[1][0] + p.z * wv[2][0] + wv[3][0],
                         p.x * wv[0][1] + p.y * wv[1][1] + p.z * wv[2][1] + wv[3][1],
                         p.x * wv[0][2] + p.y * wv[1][2] + p.z * wv[2][2] + wv[3][2]};
            if (layout.normal >= 0) {
                const Vec3 n = ReadVec3(v + layout.normal);
                const float(*nm)[3] = setup.normalMatrix;
                cameraNormal = {n.x * nm[0][0] + n.y * nm[1][0] + n.z * nm[2][0],
                                n.x * nm[0][1] + n.y * nm[1][1] + n.z * nm[2][1],
                                n.x * nm[0][2] + n.y * nm[1][2] + n.z * nm[2][2]};
            }
        }
        if (lighting) {
            Color litDiffuse, litSpecular;
            // Null is passed for missing colours so that PickSource uses the material and not the
            // white default above.
            Light(lin, cameraPos, cameraNormal, layout.diffuse >= 0 ? &diffuse : nullptr,
                  layout.specular >= 0 ? &specular : nullptr, litDiffuse, litSpecular);
            diffuse = litDiffuse;
            specular = litSpecular;
        }
        o.attr[kAttrDiffuseR] = diffuse.r * k255;
        o.attr[kAttrDiffuseG] = diffuse.g * k255;
        o.attr[kAttrDiffuseB] = diffuse.b * k255;
        o.attr[kAttrDiffuseA] = diffuse.a * k255;
        o.attr[kAttrSpecularR] = specular.r * k255;
        o.attr[kAttrSpecularG] = specular.g * k255;
        o.attr[kAttrSpecularB] = specular.b * k255;
        o.attr[kAttrFog] = k255;
        if (vertexFog) {
            if (layout.pretransformed) {
                // Pre-transformed vertices carry their own factor in the specular alpha.
                if (layout.specular >= 0) o.attr[kAttrFog] = static_cast<float>(ReadDword(v + layout.specular) >> 24);
            } else {
                // Range fog measures the true distance from the eye, otherwise depth alone counts:
                // a camera position of (3, 0, 4) gives 5 or 4.
                const float d = rangeFog ? std::sqrt(Dot(cameraPos, cameraPos)) : std::fabs(cameraPos.z);
                o.attr[kAttrFog] = FogFactor(state, state.Rs(D3DRS_FOGVERTEXMODE), d) * k255;
            }
        }

        float t[3] = {0.0f, 0.0f, 0.0f};
        int n = 2;
        if (generator == D3DTSS_TCI_PASSTHRU || layout.pretransformed) {
            // Each coordinate set is two floats, so set 1 starts 8 bytes after tex0. An index past
            // the sets in the vertex leaves the coordinates at (0, 0).
            if (texIndex < layout.texCount) std::memcpy(t, v + layout.tex0 + 8 * texIndex, 8);
        } else {
            Vec3 g{0, 0, 0};
            Vec3 normal = normalizeNormals ? Normalized(cameraNormal) : cameraNormal;
            if (generator == D3DTSS_TCI_CAMERASPACENORMAL) {
                g = normal;
            } else if (generator == D3DTSS_TCI_CAMERASPACEPOSITION) {
                g = cameraPos;
            } else if (generator == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) {
                const Vec3 e = localViewer ? Normalized(cameraPos * -1.0f) : Vec3{0.0f, 0.0f, -1.0f};
                // Mirrors the eye vector about the normal. When the two coincide at unit length,
                // the result is that same vector.
                g = normal * (2.0f * Dot(e, normal)) - e;
            }
            t[0] = g.x;
            t[1] = g.y;
            t[2] = g.z;
            n = 3;
        }
        if (texTransform) {
            TransformTexCoord(t, n, state.texture[0], o.attr[kAttrU], o.attr[kAttrV]);
        } else {
            // Without a transform the third generated component is dropped.
            o.attr[kAttrU] = t[0];
            o.attr[kAttrV] = t[1];
        }
    }
}

}  // namespace D3DReference
