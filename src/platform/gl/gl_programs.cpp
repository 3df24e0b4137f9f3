/*
 * Builds and caches the shader programs that reproduce fixed-function drawing: transform,
 * lighting, fog, texture stages and alpha test. GetProgram turns a key into an index into one
 * static table and, on first use, has Build compile both stages from shared sources under a header
 * of defines, link them and record the uniform locations. Everything goes through Gl(), so its
 * table must be loaded and the context current before a program is requested. The table has no
 * lock, so its users must not overlap. ReleasePrograms empties it, after which the same keys build
 * again.
 */
#include "platform/gl/gl_programs.h"

#include <cstdio>
#include <string>

#include "platform/gl/gl_context.h"

namespace D3DGl {
namespace {

// GLES defaults to lower precision, which would make pictures differ from the desktop's.
constexpr const char* kPrelude =
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n";

// Pretransformed vertices carry a reciprocal w: the position is multiplied by w = 1/aPos.w, so the
// hardware divide cancels while interpolation stays perspective-correct. On a target 640 wide, x =
// 0 gives 1/640 - 1, the centre of the first pixel. Other vertices take the matrices, then
// lighting, fog and texture generation. A light out of range or outside its cone is skipped before
// its ambient part is added. Colour attributes hold blue first, hence the bgra swizzle. Colours
// and fog leave as 0..255, the scale the fragment stage works in: linear fog from 10 to 20 at
// distance 15 gives 0.5, sent as 127.5.
constexpr const char* kVertexSource = R"GLSL(
in vec4 aPos;
in vec3 aNormal;
in vec4 aDiffuse;
in vec4 aSpecular;
in vec2 aTex;
uniform mat4 uWorldView;
uniform mat4 uWorldViewProj;
uniform mat4 uNormalMatrix;
uniform vec4 uViewMap;
uniform vec4 uDepthMap;
uniform vec4 uTargetSize;
uniform mat4 uTexMatrix;
uniform int uTexTransform;
uniform int uTexGen;
uniform ivec4 uVertexFlags;
uniform int uLightCount;
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uLightAmbient[8];
uniform vec4 uLightPosition[8];
uniform vec4 uLightDirection[8];
uniform vec4 uLightAtten[8];
uniform vec4 uLightCone[8];
uniform vec4 uMaterial[4];
uniform ivec4 uMaterialSource;
uniform ivec4 uLightFlags;
uniform vec4 uGlobalAmbient;
uniform float uPower;
uniform vec4 uVertexFog;
uniform int uRangeFog;
SHADE_QUALIFIER out vec4 vDiffuse;
SHADE_QUALIFIER out vec4 vSpecular;
out vec2 vTex;
out float vFog;

vec3 Normalized(vec3 v) {
    float len2 = dot(v, v);
    return len2 > 0.0 ? v * inversesqrt(len2) : v;
}

vec4 PickSource(int source, vec4 material, vec4 diffuse, vec4 specular) {
    if (uLightFlags.x == 0) return material;
    if (source == 1 && uVertexFlags.z != 0) return diffuse;
    if (source == 2 && uVertexFlags.w != 0) return specular;
    return material;
}

float FogFactor(float mode, float d) {
    float f;
    if (mode == 1.0) {
        f = exp(-uVertexFog.z * d);
    } else if (mode == 2.0) {
        f = exp(-(uVertexFog.z * d) * (uVertexFog.z * d));
    } else if (uVertexFog.y != uVertexFog.x) {
        f = (uVertexFog.y - d) / (uVertexFog.y - uVertexFog.x);
    } else {
        f = d < uVertexFog.y ? 1.0 : 0.0;
    }
    return clamp(f, 0.0, 1.0);
}

void main() {
    vec4 diffuse = uVertexFlags.z != 0 ? aDiffuse.bgra : vec4(1.0);
    vec4 specular = uVertexFlags.w != 0 ? aSpecular.bgra : vec4(0.0);
#if PRETRANSFORMED
    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
    // Pixel centres sit on whole coordinates: half a pixel on, to where the rasterizer samples.
    gl_Position = vec4(((2.0 * aPos.x + 1.0) / uTargetSize.x - 1.0) * w,
                       ((2.0 * aPos.y + 1.0) / uTargetSize.y - 1.0) * w, (2.0 * aPos.z - 1.0) * w, w);
    vFog = 255.0;
    if (uVertexFog.w != 0.0 && uVertexFlags.w != 0) vFog = floor(aSpecular.a * 255.0 + 0.5);
    vTex = aTex;
#else
    vec4 clip = uWorldViewProj * vec4(aPos.xyz, 1.0);
    gl_Position = vec4(clip.x * uViewMap.x + clip.w * uViewMap.y, clip.y * uViewMap.z + clip.w * uViewMap.w,
                       clip.z * uDepthMap.x + clip.w * uDepthMap.y, clip.w);
    vec3 cameraPos = (uWorldView * vec4(aPos.xyz, 1.0)).xyz;
    vec3 cameraNormal = (uNormalMatrix * vec4(aNormal, 0.0)).xyz;
    if (uLightFlags.z != 0) {
        vec4 md = PickSource(uMaterialSource.x, uMaterial[0], diffuse, specular);
        vec4 ma = PickSource(uMaterialSource.y, uMaterial[1], diffuse, specular);
        vec4 ms = PickSource(uMaterialSource.z, uMaterial[2], diffuse, specular);
        vec4 me = PickSource(uMaterialSource.w, uMaterial[3], diffuse, specular);
        vec3 normal = uVertexFlags.y != 0 ? Normalized(cameraNormal) : cameraNormal;
        vec3 toEye = uVertexFlags.x != 0 ? Normalized(-cameraPos) : vec3(0.0, 0.0, -1.0);
        vec3 amb = uGlobalAmbient.rgb, dif = vec3(0.0), spe = vec3(0.0);
        for (int i = 0; i < 8; ++i) {
            if (i >= uLightCount) break;
            vec3 toLight;
            float atten = 1.0;
            float type = uLightPosition[i].w;
            if (type == 3.0) {
                toLight = -uLightDirection[i].xyz;
            } else {
                vec3 d = uLightPosition[i].xyz - cameraPos;
                float dist = sqrt(dot(d, d));
                if (dist > uLightDirection[i].w) continue;
                toLight = dist > 0.0 ? d / dist : vec3(0.0);
                float den = uLightAtten[i].x + uLightAtten[i].y * dist + uLightAtten[i].z * dist * dist;
                atten = den > 0.0 ? 1.0 / den : 1.0;
                if (type == 2.0) {
                    float rho = -dot(toLight, uLightDirection[i].xyz);
                    if (rho <= uLightCone[i].y) continue;
                    if (rho <= uLightCone[i].x) {
                        float span = uLightCone[i].x - uLightCone[i].y;
                        float t = span > 0.0 ? (rho - uLightCone[i].y) / span : 1.0;
                        float falloff = uLightAtten[i].w;
                        atten *= falloff == 1.0 ? t : (t > 0.0 ? pow(t, falloff) : (falloff == 0.0 ? 1.0 : 0.0));
                    }
                }
            }
            amb += uLightAmbient[i].rgb * atten;
            float ndotl = dot(normal, toLight);
            if (ndotl <= 0.0) continue;
            dif += uLightDiffuse[i].rgb * (ndotl * atten);
            if (uLightFlags.y != 0) {
                float ndoth = dot(normal, Normalized(toLight + toEye));
                if (ndoth > 0.0) spe += uLightSpecular[i].rgb * (pow(ndoth, uPower) * atten);
            }
        }
        diffuse = vec4(clamp(me.rgb + ma.rgb * amb + md.rgb * dif, 0.0, 1.0), clamp(md.a, 0.0, 1.0));
        specular = vec4(clamp(ms.rgb * spe, 0.0, 1.0), 0.0);
    }
    vFog = 255.0;
    if (uVertexFog.w != 0.0) {
        float d = uRangeFog != 0 ? sqrt(dot(cameraPos, cameraPos)) : abs(cameraPos.z);
        vFog = FogFactor(uVertexFog.w, d) * 255.0;
    }
    vec4 t = vec4(aTex, 1.0, 0.0);
    if (uTexGen != 0) {
        vec3 normal = uVertexFlags.y != 0 ? Normalized(cameraNormal) : cameraNormal;
        vec3 g = vec3(0.0);
        if (uTexGen == 1) {
            g = normal;
        } else if (uTexGen == 2) {
            g = cameraPos;
        } else if (uTexGen == 3) {
            vec3 e = uVertexFlags.x != 0 ? Normalized(-cameraPos) : vec3(0.0, 0.0, -1.0);
            g = normal * (2.0 * dot(e, normal)) - e;
        }
        t = vec4(g, 1.0);
    }
    vTex = uTexTransform != 0 ? (uTexMatrix * t).xy : t.xy;
#endif
    vDiffuse = diffuse * 255.0;
    vSpecular = specular * 255.0;
}
)GLSL";

// The steps run in order: sample, combine, add specular, fog, alpha test, quantize; the test
// therefore sees alpha before it is reduced. Mul255 divides by 255 with rounding: 128 * 128 + 128
// = 16512, plus 64, over 256, gives 64. Arg takes its source from the low four bits, 16 inverts
// and 32 spreads alpha, so 18 is the inverted texture. A bilinear lookup at u = 0.5 in a level 4
// wide gives 512 - 128 = 384: texel 1 with weight 128, halfway to texel 2. A colour operation of 1
// passes the diffuse colour on and skips the alpha stage too.
constexpr const char* kFragmentSource = R"GLSL(
SHADE_QUALIFIER in vec4 vDiffuse;
SHADE_QUALIFIER in vec4 vSpecular;
in vec2 vTex;
in float vFog;
uniform sampler2D uTexture;
uniform float uLodBias;
uniform ivec4 uTexInfo;   // level count, base level, mag filter, min filter
uniform ivec4 uTexModes;  // mip filter, address u, address v
uniform vec4 uTexSize;    // level 0 width and height
uniform ivec4 uColorStage;
uniform ivec4 uAlphaStage;
uniform vec4 uFactor;
uniform ivec4 uPixelFlags;
uniform vec4 uFogColor;
uniform vec4 uTableFog;
layout(location = 0) out vec4 fragColor;

// Channels are whole numbers 0..255 here, and products round as the 8-bit hardware does.
vec4 Channel(vec4 v) { return clamp(floor(v + 0.5), 0.0, 255.0); }
vec4 Mul255(vec4 a, vec4 b) {
    vec4 t = a * b + 128.0;
    return floor((t + floor(t / 256.0)) / 256.0);
}
vec3 Mul255(vec3 a, vec3 b) {
    vec3 t = a * b + 128.0;
    return floor((t + floor(t / 256.0)) / 256.0);
}
float Mul255(float a, float b) {
    float t = a * b + 128.0;
    return floor((t + floor(t / 256.0)) / 256.0);
}
vec4 Sat(vec4 v) { return clamp(v, 0.0, 255.0); }

vec4 Arg(int arg, vec4 dif, vec4 spe, vec4 tex) {
    int select = arg - (arg / 16) * 16;
    vec4 v = vec4(0.0);
    if (select == 0 || select == 1) v = dif;
    else if (select == 2) v = tex;
    else if (select == 3) v = uFactor;
    else if (select == 4) v = spe;
    if ((arg / 32) - (arg / 64) * 2 != 0) v = vec4(v.a);
    if ((arg / 16) - (arg / 32) * 2 != 0) v = 255.0 - v;
    return v;
}

vec4 Op(int op, vec4 a1, vec4 a2, vec4 dif, vec4 tex, float a1Alpha) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return Mul255(a1, a2);
    if (op == 5) return Sat(2.0 * Mul255(a1, a2));
    if (op == 6) return Sat(4.0 * Mul255(a1, a2));
    if (op == 7) return Sat(a1 + a2);
    if (op == 8) return Sat(a1 + a2 - 128.0);
    if (op == 9) return Sat(2.0 * (a1 + a2 - 128.0));
    if (op == 10) return Sat(a1 - a2);
    if (op == 11) return Sat(a1 + a2 - Mul255(a1, a2));
    if (op == 12 || op == 16) return Mul255(a1, vec4(dif.a)) + Mul255(a2, vec4(255.0 - dif.a));
    if (op == 13) return Mul255(a1, vec4(tex.a)) + Mul255(a2, vec4(255.0 - tex.a));
    if (op == 14) return Mul255(a1, vec4(uFactor.a)) + Mul255(a2, vec4(255.0 - uFactor.a));
    if (op == 15) return Sat(a1 + Mul255(a2, vec4(255.0 - tex.a)));
    if (op == 18) return Sat(a1 + Mul255(vec4(a1Alpha), a2));
    return a1;
}

#if TEXTURED
// The reference device's sampler, step for step: fixed-point bilinear weights of 8 bits with
// truncating blends, its addressing and its choice of levels, on texels fetched whole.
float Reduce(float t, int mode) {
    if (!(t > -1.0e6 && t < 1.0e6)) return 0.0;
    if (mode == 3) return clamp(t, -1.0, 2.0);
    if (mode == 2) {
        float h = t * 0.5;
        return 2.0 * (h - floor(h));
    }
    return t - floor(t);
}

int Address(int i, int size, int mode) {
    if (mode == 3) return clamp(i, 0, size - 1);
    if (mode == 2) {
        int period = 2 * size;
        int m = i < 0 ? i + period : (i >= period ? i - period : i);
        return m < size ? m : period - 1 - m;
    }
    return i < 0 ? i + size : (i >= size ? i - size : i);
}

ivec2 LevelSize(int level) {
    ivec2 size0 = ivec2(uTexSize.xy);
    return max(ivec2(1), ivec2(size0.x >> level, size0.y >> level));
}

vec4 Fetch(int level, int x, int y) {
    return floor(texelFetch(uTexture, ivec2(x, y), level - uTexInfo.y) * 255.0 + 0.5);
}

vec4 Lerp(vec4 a, vec4 b, float f) { return floor((a * (256.0 - f) + b * f) / 256.0); }

vec4 SampleLevel(int level, int mode, vec2 uv) {
    ivec2 size = LevelSize(level);
    vec2 fsize = vec2(size);
    if (mode <= 1) {
        int x = Address(int(floor(Reduce(uv.x, uTexModes.y) * fsize.x)), size.x, uTexModes.y);
        int y = Address(int(floor(Reduce(uv.y, uTexModes.z) * fsize.y)), size.y, uTexModes.z);
        return Fetch(level, x, y);
    }
    // Texel centres sit at half-integer coordinates.
    float sx = floor(Reduce(uv.x, uTexModes.y) * fsize.x * 256.0) - 128.0;
    float sy = floor(Reduce(uv.y, uTexModes.z) * fsize.y * 256.0) - 128.0;
    float ix = floor(sx / 256.0), iy = floor(sy / 256.0);
    float fx = sx - ix * 256.0, fy = sy - iy * 256.0;
    int x0 = Address(int(ix), size.x, uTexModes.y), x1 = Address(int(ix) + 1, size.x, uTexModes.y);
    int y0 = Address(int(iy), size.y, uTexModes.z), y1 = Address(int(iy) + 1, size.y, uTexModes.z);
    return Lerp(Lerp(Fetch(level, x0, y0), Fetch(level, x1, y0), fx), Lerp(Fetch(level, x0, y1), Fetch(level, x1, y1), fx),
                fy);
}

vec4 SampleTexture(vec2 uv, float lod) {
    float lambda = min(lod + uLodBias, 16.0);
    int last = uTexInfo.x - 1, base = uTexInfo.y;
    int level0 = base, level1 = base;
    float fraction = 0.0;
    int mode = uTexInfo.z;
    if (lambda > 0.0) {
        mode = uTexInfo.w;
        if (uTexModes.x == 1) {
            level0 = level1 = clamp(int(floor(lambda + 0.5)), base, last);
        } else if (uTexModes.x >= 2) {
            float l0 = floor(lambda);
            float f = floor((lambda - l0) * 256.0);
            level0 = clamp(int(l0), base, last);
            level1 = clamp(int(l0) + 1, base, last);
            fraction = level1 == level0 ? 0.0 : f;
        }
    }
    vec4 c0 = SampleLevel(level0, mode, uv);
    if (fraction == 0.0) return c0;
    return Lerp(c0, SampleLevel(level1, mode, uv), fraction);
}
#endif

bool Compare(int func, float value, float reference) {
    if (func == 1) return false;
    if (func == 2) return value < reference;
    if (func == 3) return value == reference;
    if (func == 4) return value <= reference;
    if (func == 5) return value > reference;
    if (func == 6) return value != reference;
    if (func == 7) return value >= reference;
    return true;
}

// What a 16-bit target keeps of a colour: the top bits, widened again as the device reads them.
vec4 Quantize(vec4 c, int mode) {
    if (mode == 1) {
        vec3 q = floor(c.rgb / vec3(8.0, 4.0, 8.0));
        return vec4(q.r * 8.0 + floor(q.r / 4.0), q.g * 4.0 + floor(q.g / 16.0), q.b * 8.0 + floor(q.b / 4.0), 255.0);
    }
    if (mode == 2 || mode == 3) {
        vec3 q = floor(c.rgb / 8.0);
        float a = mode == 2 ? 255.0 : (c.a >= 128.0 ? 255.0 : 0.0);
        return vec4(q * 8.0 + floor(q / 4.0), a);
    }
    if (mode == 4) return floor(c / 16.0) * 17.0;
    return c;
}

void main() {
    vec4 dif = Channel(vDiffuse);
    vec4 spe = vec4(Channel(vSpecular).rgb, 0.0);
#if TEXTURED
    // log2 of the larger texel footprint of a pixel step, in level-0 texels.
    vec2 dx = dFdx(vTex) * uTexSize.xy, dy = dFdy(vTex) * uTexSize.xy;
    float lod = 0.5 * log2(max(dot(dx, dx), dot(dy, dy)));
    vec4 tex = SampleTexture(vTex, lod);
#else
    vec4 tex = vec4(255.0);
#endif
    vec4 c;
    if (uColorStage.x == 1) {
        c = dif;
    } else {
        vec4 c1 = Arg(uColorStage.y, dif, spe, tex), c2 = Arg(uColorStage.z, dif, spe, tex);
        c = Op(uColorStage.x, c1, c2, dif, tex, c1.a);
        if (uAlphaStage.x == 1) {
            c.a = dif.a;
        } else {
            float x1 = Arg(uAlphaStage.y, dif, spe, tex).a, x2 = Arg(uAlphaStage.z, dif, spe, tex).a;
            c.a = Op(uAlphaStage.x, vec4(x1), vec4(x2), dif, tex, x1).a;
        }
        c = Sat(c);
    }
    if (uPixelFlags.x != 0) c.rgb = min(c.rgb + spe.rgb, 255.0);
    // Fog: none (0), from the vertices (1) or per pixel from the depth (2).
    if (uFogColor.a != 0.0) {
        float k = clamp(floor(vFog + 0.5), 0.0, 255.0);
        if (uFogColor.a == 2.0) {
        float z = gl_FragCoord.z, f;
        if (uTableFog.w == 1.0) {
            f = exp(-uTableFog.z * z);
        } else if (uTableFog.w == 2.0) {
            f = exp(-(uTableFog.z * z) * (uTableFog.z * z));
        } else if (uTableFog.y != uTableFog.x) {
            f = (uTableFog.y - z) / (uTableFog.y - uTableFog.x);
        } else {
            f = z < uTableFog.y ? 1.0 : 0.0;
        }
        k = floor(clamp(f, 0.0, 1.0) * 255.0 + 0.5);
        }
        c.rgb = Mul255(c.rgb, vec3(k)) + Mul255(uFogColor.rgb, vec3(255.0 - k));
    }
    if (!Compare(uPixelFlags.z, c.a, float(uPixelFlags.w))) discard;
    fragColor = Quantize(c, uPixelFlags.y) / 255.0;
}
)GLSL";

// A name's position is its index in Program::uniforms, so this order has to match the constants
// used as indices: "uTexture" stands at 25, counting from zero, and kUTexture must be 25. Two
// swapped names would still compile but send values to the wrong uniforms. A list shorter than
// kUniformCount would leave null names for Build to look up. Arrays such as uLightDiffuse are
// listed by bare name, which yields the location of their first element.
const char* const kUniformNames[kUniformCount] = {
    "uWorldView",      "uWorldViewProj",   "uNormalMatrix", "uViewMap",      "uDepthMap",     "uTargetSize",
    "uTexMatrix",      "uTexTransform",    "uTexGen",       "uVertexFlags",  "uLightCount",   "uLightDiffuse",
    "uLightSpecular",  "uLightAmbient",    "uLightPosition", "uLightDirection", "uLightAtten", "uLightCone",
    "uMaterial",       "uMaterialSource",  "uLightFlags",   "uGlobalAmbient", "uPower",       "uVertexFog",
    "uRangeFog",       "uTexture",         "uLodBias",      "uColorStage",   "uAlphaStage",   "uFactor",
    "uPixelFlags",     "uFogColor",        "uTableFog",     "uTexInfo",      "uTexModes",     "uTexSize",
};

// One slot per key, indexed by the key's bits. A slot is in one of three states: not tried, built
// (id not zero), or tried and failed (id zero), and tried is what tells the first from the last.
struct ProgramTable {
    Program programs[kProgramKeyCount];
    bool tried[kProgramKeyCount] = {};
    int compiled = 0;
};

// Created on first use, so no other static object's construction order matters. It holds the names
// of GL objects but does not delete them at exit; that takes a call to ReleasePrograms.
ProgramTable& Table() {
    static ProgramTable table;
    return table;
}

// Makes the text put before both sources. The version line has to come first, as GLSL accepts
// nothing but comments and white space ahead of it. A textured, flat key gives PRETRANSFORMED 0,
// TEXTURED 1 and SHADE_QUALIFIER flat; without flat the qualifier is empty and colours interpolate
// smoothly. Both stages get the same header, which keeps the qualifiers of their shared colour
// variables equal.
std::string Header(const ProgramKey& key) {
    std::string h = IsEs() ? "#version 300 es\n" : "#version 330 core\n";
    h += kPrelude;
    char defines[256];
    std::snprintf(defines, sizeof defines,
                  "#define PRETRANSFORMED %d\n#define TEXTURED %d\n#define SHADE_QUALIFIER %s\n",
                  key.pretransformed ? 1 : 0, key.textured ? 1 : 0, key.flat ? "flat" : "");
    return h + defines;
}

// Returns a shader the caller must delete, or 0 on failure, a value GL does not use for a real
// shader. On failure the object is already deleted and the driver's log printed.
GLuint CompileShader(GLenum type, const std::string& source) {
    GlFunctions& gl = Gl();
    const GLuint shader = gl.CreateShader(type);
    const char* text = source.c_str();
    // GL copies the text during this call, so source need not outlive it. The null length array
    // means the string ends at its zero byte.
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    // Starts as failure, so a query that writes nothing, as can happen on a lost context, is not
    // taken for success.
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "tessaly: gl: shader does not compile: %s\n", log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Compiles and links one variant. It writes to out only after a successful link, so a failure
// leaves the table slot with id 0, which GetProgram relies on.
bool Build(const ProgramKey& key, Program& out) {
    GlFunctions& gl = Gl();
    const std::string header = Header(key);
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, header + kVertexSource);
    // The fragment stage is not tried once the vertex stage has failed, so below only vs can be
    // left over and need deleting.
    const GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, header + kFragmentSource) : 0;
    if (!vs || !fs) {
        if (vs) gl.DeleteShader(vs);
        return false;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    // Attribute slots are fixed before linking because a binding takes effect only at the next
    // link. With the same slots in every program, one vertex layout serves them all. Binding a
    // name the variant does not use, such as aNormal when pretransformed, is no error.
    gl.BindAttribLocation(program, kAttrPosition, "aPos");
    gl.BindAttribLocation(program, kAttrNormal, "aNormal");
    gl.BindAttribLocation(program, kAttrDiffuse, "aDiffuse");
    gl.BindAttribLocation(program, kAttrSpecular, "aSpecular");
    gl.BindAttribLocation(program, kAttrTexCoord, "aTex");
    gl.LinkProgram(program);
    // The shaders are attached, so this only marks them: GL frees them together with the program.
    // It comes before the link check so that both outcomes release them.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "tessaly: gl: program does not link: %s\n", log);
        gl.DeleteProgram(program);
        return false;
    }
    out = Program{};
    out.id = program;
    // A uniform that the variant does not use gets location -1, which GL's uniform calls silently
    // ignore. The untextured variants have no uTexture, for example.
    for (int u = 0; u < kUniformCount; ++u) out.uniforms[u] = gl.GetUniformLocation(program, kUniformNames[u]);
    // Uniform calls act on the program in use, so it has to be bound before the sampler is set. It
    // stays bound on return, which means that a first request for a key changes the current
    // program.
    gl.UseProgram(program);
    // Sampler uniforms hold a texture unit number, not a texture. The value is kept in the
    // program, so setting unit 0 once here is enough.
    if (out.uniforms[kUTexture] >= 0) gl.Uniform1i(out.uniforms[kUTexture], 0);
    return true;
}

// The inverse of ProgramKey::Bits, and the two have to agree on the bit positions; otherwise
// CompileAllPrograms would build some variants twice and miss others. Bits of 5 give a
// pretransformed, flat, untextured key.
ProgramKey FromBits(uint32_t bits) {
    ProgramKey key;
    key.pretransformed = bits & 1u;
    key.textured = bits & 2u;
    key.flat = bits & 4u;
    return key;
}

}  // namespace

// Returns the program for a key, building it on first request, or null when it cannot be built.
// The pointer leads into the static table, so callers must not free it; it stays valid as an
// address, but ReleasePrograms clears what it points to.
Program* GetProgram(const ProgramKey& key) {
    ProgramTable& t = Table();
    // Used as an array index without a range check, so Bits must stay below kProgramKeyCount.
    const uint32_t bits = key.Bits();
    if (t.programs[bits].id) return &t.programs[bits];
    if (t.tried[bits]) return nullptr;
    // Set before building so that a failing variant is compiled and logged once, not again at each
    // draw that asks for it.
    t.tried[bits] = true;
    if (!Build(key, t.programs[bits])) return nullptr;
    ++t.compiled;
    return &t.programs[bits];
}

// Builds the variants ahead of use, which moves the compile time out of the first draw that needs
// each. Results are ignored here: a failure is remembered in the table, and GetProgram returns
// null for that key later.
void CompileAllPrograms() {
    for (uint32_t bits = 0; bits < kProgramKeyCount; ++bits) GetProgram(FromBits(bits));
}

// Empties the cache. With deleteObjects true the owning context must be current, since the names
// are deleted in it. With false the names are just forgotten, which suits a context that is
// already gone, where they mean nothing and could match objects of a newer one.
void ReleasePrograms(bool deleteObjects) {
    ProgramTable& t = Table();
    for (Program& p : t.programs) {
        if (p.id && deleteObjects) Gl().DeleteProgram(p.id);
        p = Program{};
    }
    // Clears failures as well, so a new context gets a fresh attempt at each variant. The compiled
    // count is left as it is.
    for (bool& tried : t.tried) tried = false;
}

// Counts successful builds over the whole run, not programs now in the table: six builds, a
// release and the same six again give 12.
int ProgramsCompiledCount() { return Table().compiled; }

}  // namespace D3DGl
