// The draw calls of the GPU device: checks as the reference device makes them, then the program
// of the state's key, its uniforms, the GL state and the vertex arrays, and one GL draw.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d/view_space_light.h"
#include "platform/gl/gl_device_impl.h"

namespace D3DGl {
namespace {

// Counts the vertices or indices a draw consumes. The result is 64 bits wide because a 32-bit
// product could wrap: 1431655766 triangles times 3 would come out as 2 and slip past the range
// checks. Point and line types give 0, which the entry points turn into D3DERR_INVALIDCALL unless
// the primitive count is 0 too.
uint64_t IndexCount(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
        case D3DPT_TRIANGLELIST: return static_cast<uint64_t>(primitives) * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return static_cast<uint64_t>(primitives) + 2;
        default: return 0;
    }
}

// The default case serves triangle lists: types other than the three triangle ones have an
// IndexCount of 0 and are turned away before Draw is reached.
GLenum ModeOf(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

// Both APIs number the eight comparisons consecutively in the same order, so an offset is enough:
// D3DCMP_LESSEQUAL is 4, three past D3DCMP_NEVER, and GL_NEVER + 3 is GL_LEQUAL. A value outside
// the range, 0 included, compares as always.
GLenum CompareOf(DWORD func) {
    return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? GL_NEVER + (func - D3DCMP_NEVER) : GL_ALWAYS;
}

// The two BOTH factors have no case here: ApplyDrawState must replace them by an ordinary pair
// first, or they would fall through to GL_ONE.
GLenum BlendFactorOf(DWORD factor) {
    switch (factor) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ONE;
    }
}

GLenum BlendEquationOf(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN: return GL_MIN;
        case D3DBLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

// The names cross over: Direct3D's SAT operations clamp, which is what plain GL_INCR and GL_DECR
// do, while its plain INCR and DECR wrap and need the _WRAP forms.
GLenum StencilOpOf(DWORD op) {
    switch (op) {
        case D3DSTENCILOP_ZERO: return GL_ZERO;
        case D3DSTENCILOP_REPLACE: return GL_REPLACE;
        case D3DSTENCILOP_INCRSAT: return GL_INCR;
        case D3DSTENCILOP_DECRSAT: return GL_DECR;
        case D3DSTENCILOP_INVERT: return GL_INVERT;
        case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
        case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

// Computes a times b in the row-vector convention, so the transform in a is applied first. The
// result is written while the inputs are still being read, so out must not be the same matrix as a
// or b.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX& out) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
}

// Normals go through the inverse transpose of the world-view rotation part.
D3DMATRIX NormalMatrix(const D3DMATRIX& wv) {
    // Takes only the upper 3x3 part: the translation in row 3 must not move a normal.
    const float a = wv.m[0][0], b = wv.m[0][1], c = wv.m[0][2];
    const float d = wv.m[1][0], e = wv.m[1][1], f = wv.m[1][2];
    const float g = wv.m[2][0], h = wv.m[2][1], i = wv.m[2][2];
    // Cofactors of the first row, which also yield the determinant. The inverse is the transposed
    // cofactor matrix over the determinant, so storing the cofactors untransposed gives the
    // inverse transpose directly. For a uniform scale of 2, c00 is 4 and det is 8, so n.m[0][0]
    // becomes 0.5.
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const float det = a * c00 + b * c01 + c * c02;
    // A singular matrix, such as a scale of 0 along one axis, gives a zero 3x3 part instead of
    // infinities or NaNs in the uniforms.
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    D3DMATRIX n{};
    n.m[0][0] = c00 * inv;
    n.m[0][1] = c01 * inv;
    n.m[0][2] = c02 * inv;
    // The minus sign of the odd cofactors is folded into the order of the products: c * h - b * i
    // is -(b * i - c * h).
    n.m[1][0] = (c * h - b * i) * inv;
    n.m[1][1] = (a * i - c * g) * inv;
    n.m[1][2] = (b * g - a * h) * inv;
    n.m[2][0] = (b * f - c * e) * inv;
    n.m[2][1] = (c * d - a * f) * inv;
    n.m[2][2] = (a * e - b * d) * inv;
    n.m[3][3] = 1.0f;
    return n;
}

// Direct3D passes some float states as the raw bits of a DWORD: 0x3F800000 is 1.0. Copying the
// bytes reinterprets them without breaking the aliasing rules, whereas a cast would convert the
// number.
float AsFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Unpacks ARGB into r, g, b, a order. The caller picks the range through scale: at 1.0, 0xFF804020
// gives 128, 64, 32, 255, and at 1/255 the same channels land in 0 to 1.
void ColorOf(D3DCOLOR c, float scale, float out[4]) {
    out[0] = static_cast<float>((c >> 16) & 255) * scale;
    out[1] = static_cast<float>((c >> 8) & 255) * scale;
    out[2] = static_cast<float>(c & 255) * scale;
    out[3] = static_cast<float>(c >> 24) * scale;
}

}  // namespace

// Brings program, texture, fixed-function state and uniforms in line with state_ for one draw.
// BindTarget must have succeeded first, since renderTarget_ is dereferenced here. False means
// there is no program or no visible area; Draw then skips the GL call and still reports success.
bool GlDevice::ApplyDrawState(const VertexLayout& layout, Program*& program) {
    const DeviceState& s = state_;
    GlTexture* texture = s.textures[0];
    ProgramKey key;
    key.pretransformed = layout.pretransformed;
    // A bound texture counts only if it exists in GL and stage 0 is not disabled; otherwise the
    // untextured program is chosen and the texture block below is skipped.
    key.textured = texture && texture->InGl() && s.Ts(0, D3DTSS_COLOROP) != D3DTOP_DISABLE;
    key.flat = s.Rs(D3DRS_SHADEMODE) == D3DSHADE_FLAT;
    program = GetProgram(key);
    if (!program) return false;
    cache_.UseProgram(program->id);

    if (key.textured) {
        const int levels = texture->LevelCount();
        // The level is clamped to the chain: a setting of 5 on a texture with 4 levels gives 3.
        // Comparing as DWORD keeps a huge setting from turning into a negative level.
        const int base = static_cast<int>(std::min<DWORD>(s.Ts(0, D3DTSS_MAXMIPLEVEL), static_cast<DWORD>(levels - 1)));
        cache_.BindTexture(texture->Texture());
        // The base level belongs to the GL texture object, not the context, so the last value sent
        // is remembered on the texture. TexParameteri acts on the bound texture, which is why the
        // bind comes first.
        if (texture->baseLevel != base) {
            Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
            texture->baseLevel = base;
        }
        // A draw into one of the texture's own levels (a mip chain built level from level) may
        // only sample the base level: WebGL refuses the feedback loop a mipmapped filter makes.
        // The fragment program fetches texels itself, so the filter changes nothing else.
        const bool baseOnly = renderTarget_ && renderTarget_->Container() == texture;
        if (texture->baseOnly != baseOnly) {
            Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, baseOnly ? GL_NEAREST : GL_NEAREST_MIPMAP_LINEAR);
            texture->baseOnly = baseOnly;
        }
        // Filtering and addressing happen in the fragment program, on fetched texels.
    }

    // Scissor: the viewport within the target, and within the depth surface when depth is used.
    const D3DVIEWPORT8& vp = s.viewport;
    // Exclusive right and bottom edges in pixels. A viewport at X 100 with width 600 on a 640 wide
    // target ends at 640, leaving 540 columns.
    int x1 = std::min(static_cast<int>(vp.X + vp.Width), renderTarget_->Width());
    int y1 = std::min(static_cast<int>(vp.Y + vp.Height), renderTarget_->Height());
    // Without a depth surface both tests are off whatever the render states say, which also guards
    // the depthStencil_ accesses below. Stencil further needs a format with stencil bits.
    const bool zOn = depthStencil_ && s.Rs(D3DRS_ZENABLE) != D3DZB_FALSE;
    const bool stencilOn = depthStencil_ && depthStencil_->Info().stencil && s.Rs(D3DRS_STENCILENABLE);
    if (zOn || stencilOn) {
        x1 = std::min(x1, depthStencil_->Width());
        y1 = std::min(y1, depthStencil_->Height());
    }
    // An empty area ends the draw here. It also keeps the scissor width and height positive, as GL
    // rejects negative sizes.
    if (static_cast<int>(vp.X) >= x1 || static_cast<int>(vp.Y) >= y1) return false;
    // A supersampled target is drawn in samples.
    const int scale = renderTarget_->Scale();
    // Y is passed without flipping because the view map in SendUniforms mirrors the picture,
    // putting the viewport's top row at GL's low y. Pixels become samples through scale: X 10 at
    // scale 2 starts at sample 20.
    cache_.Scissor(true, RectState{static_cast<GLint>(vp.X) * scale, static_cast<GLint>(vp.Y) * scale,
                                   (x1 - static_cast<int>(vp.X)) * scale, (y1 - static_cast<int>(vp.Y)) * scale});

    DepthState depth;
    depth.test = zOn;
    // Writes need the depth test to be on as well, which matches GL, where a disabled test also
    // stops depth writes.
    depth.write = zOn && s.Rs(D3DRS_ZWRITEENABLE) != 0;
    depth.func = CompareOf(s.Rs(D3DRS_ZFUNC));
    cache_.Depth(depth);

    StencilState stencil;
    stencil.test = stencilOn;
    if (stencilOn) {
        const uint32_t max = D3DFormats::MaxStencilValue(depthStencil_->Format());
        stencil.func = CompareOf(s.Rs(D3DRS_STENCILFUNC));
        // Reference and masks are cut to the bits the surface has. GL would clamp a large
        // reference instead of masking it: with a maximum of 255, 0x101 must compare as 1, not as
        // 255.
        stencil.ref = static_cast<GLint>(s.Rs(D3DRS_STENCILREF) & max);
        stencil.mask = s.Rs(D3DRS_STENCILMASK) & max;
        stencil.writeMask = s.Rs(D3DRS_STENCILWRITEMASK) & max;
        stencil.fail = StencilOpOf(s.Rs(D3DRS_STENCILFAIL));
        stencil.zfail = StencilOpOf(s.Rs(D3DRS_STENCILZFAIL));
        stencil.pass = StencilOpOf(s.Rs(D3DRS_STENCILPASS));
    }
    cache_.Stencil(stencil);

    BlendState blend;
    blend.enabled = s.Rs(D3DRS_ALPHABLENDENABLE) != 0;
    if (blend.enabled) {
        DWORD src = s.Rs(D3DRS_SRCBLEND), dst = s.Rs(D3DRS_DESTBLEND);
        // The BOTH factors set both sides at once and override the destination factor.
        if (src == D3DBLEND_BOTHSRCALPHA) {
            src = D3DBLEND_SRCALPHA;
            dst = D3DBLEND_INVSRCALPHA;
        } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
            src = D3DBLEND_INVSRCALPHA;
            dst = D3DBLEND_SRCALPHA;
        }
        // One pair of factors and one equation is stored, after the BOTH forms have been resolved.
        blend.src = BlendFactorOf(src);
        blend.dst = BlendFactorOf(dst);
        blend.equation = BlendEquationOf(s.Rs(D3DRS_BLENDOP));
    }
    cache_.Blend(blend);

    const DWORD mask = s.Rs(D3DRS_COLORWRITEENABLE);
    ColorMaskState colorMask;
    colorMask.r = (mask & D3DCOLORWRITEENABLE_RED) != 0;
    colorMask.g = (mask & D3DCOLORWRITEENABLE_GREEN) != 0;
    colorMask.b = (mask & D3DCOLORWRITEENABLE_BLUE) != 0;
    // Formats without alpha read back opaque: their alpha is never written.
    colorMask.a = (mask & D3DCOLORWRITEENABLE_ALPHA) != 0 && FormatHasAlpha(renderTarget_->Format());
    cache_.ColorMask(colorMask);

    const DWORD cull = s.Rs(D3DRS_CULLMODE);
    // The mirrored y reverses the winding GL sees: a triangle clockwise on the Direct3D screen is
    // counter-clockwise in GL, which is front-facing under GL's default. Culling clockwise faces
    // therefore means culling GL_FRONT. D3DCULL_NONE turns culling off and the face argument has
    // no effect.
    cache_.Cull(cull == D3DCULL_CW || cull == D3DCULL_CCW, cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
    // Runs after UseProgram because glUniform calls write to the program in use.
    SendUniforms(*program, layout);
    return true;
}

// Uniform values live in the program object, so each program remembers the generation it last
// received for three groups: vertex, lights and pixel. A group is resent only when its counter
// differs. Whoever changes a state read in a group must advance that group's generation, or
// programs keep old values. Some states feed two groups: the view matrix and vertex layout feed
// vertex and lights, the render target and fog settings vertex and pixel, and specular enable
// lights and pixel.
void GlDevice::SendUniforms(Program& p, const VertexLayout& layout) {
    GlFunctions& gl = Gl();
    const DeviceState& s = state_;
    const GLint* u = p.uniforms;
    if (p.sentVertex != vertexGeneration_) {
        p.sentVertex = vertexGeneration_;
        D3DMATRIX wv, wvp;
        // Row vectors pass through world, then view, then projection, so the products are built in
        // that order.
        Multiply(s.world, s.view, wv);
        Multiply(wv, s.projection, wvp);
        const D3DMATRIX nm = NormalMatrix(wv);
        // Sent untransposed: GL reads the rows of a Direct3D matrix as columns, so matrix times
        // column vector in the program equals Direct3D's row vector times matrix.
        gl.UniformMatrix4fv(u[kUWorldView], 1, GL_FALSE, &wv.m[0][0]);
        gl.UniformMatrix4fv(u[kUWorldViewProj], 1, GL_FALSE, &wvp.m[0][0]);
        gl.UniformMatrix4fv(u[kUNormalMatrix], 1, GL_FALSE, &nm.m[0][0]);
        const D3DVIEWPORT8& vp = s.viewport;
        const float tw = static_cast<float>(renderTarget_->Width()), th = static_cast<float>(renderTarget_->Height());
        const float vx = static_cast<float>(vp.X), vy = static_cast<float>(vp.Y);
        const float vw = static_cast<float>(vp.Width), vh = static_cast<float>(vp.Height);
        // The platform's viewport mapping, with pixel centres on whole coordinates.
        const float viewMap[4] = {vw / tw, (2.0f * vx + vw + 1.0f) / tw - 1.0f, -vh / th,
                                  (2.0f * vy + vh + 1.0f) / th - 1.0f};
        // Scale and offset taking Direct3D depth 0 to 1 into GL's clip range of -1 to 1. A
        // viewport depth range of 0 to 1 gives 2 and -1; a range of 0.5 to 1 gives 1 and 0, so the
        // nearest point lands at window depth 0.5.
        const float depthMap[4] = {2.0f * (vp.MaxZ - vp.MinZ), 2.0f * vp.MinZ - 1.0f, 0.0f, 0.0f};
        const float target[4] = {tw, th, 0.0f, 0.0f};
        // The map holds scale and offset for x, then for y. A full 640x480 viewport gives 1,
        // 1/640, -1, 1/480: the offsets are half a pixel in GL's units, and the negative y scale
        // is the mirroring that the scissor and cull settings rely on.
        gl.Uniform4fv(u[kUViewMap], 1, viewMap);
        gl.Uniform4fv(u[kUDepthMap], 1, depthMap);
        gl.Uniform4fv(u[kUTargetSize], 1, target);
        gl.UniformMatrix4fv(u[kUTexMatrix], 1, GL_FALSE, &s.texture[0].m[0][0]);
        // The low byte holds the coordinate count, where 0 means no transform. Masking drops the
        // projected flag at 0x100, which alone does not switch the transform on.
        const bool texTransform = !layout.pretransformed && (s.Ts(0, D3DTSS_TEXTURETRANSFORMFLAGS) & 0xFF) != 0;
        gl.Uniform1i(u[kUTexTransform], texTransform ? 1 : 0);
        // The upper half of the state selects generated coordinates: 0x00020000, camera space
        // position, is sent as 2. The lower half is the vertex coordinate set and is used in
        // BindVertices.
        gl.Uniform1i(u[kUTexGen], layout.pretransformed ? 0 : static_cast<GLint>(s.Ts(0, D3DTSS_TEXCOORDINDEX) >> 16));
        // A negative layout offset means the vertex has no such colour, so these flags tell the
        // program whether the attribute carries real data.
        const GLint flags[4] = {s.Rs(D3DRS_LOCALVIEWER) != 0, s.Rs(D3DRS_NORMALIZENORMALS) != 0, layout.diffuse >= 0,
                                layout.specular >= 0};
        gl.Uniform4iv(u[kUVertexFlags], 1, flags);
        // Vertex fog applies when fog is on and no table mode takes precedence (mode 0: off).
        const bool vertexFog = s.Rs(D3DRS_FOGENABLE) != 0 && s.Rs(D3DRS_FOGTABLEMODE) == D3DFOG_NONE &&
                               s.Rs(D3DRS_FOGVERTEXMODE) != D3DFOG_NONE;
        const float fog[4] = {s.RsFloat(D3DRS_FOGSTART), s.RsFloat(D3DRS_FOGEND), s.RsFloat(D3DRS_FOGDENSITY),
                              vertexFog ? static_cast<float>(s.Rs(D3DRS_FOGVERTEXMODE)) : 0.0f};
        gl.Uniform4fv(u[kUVertexFog], 1, fog);
        gl.Uniform1i(u[kURangeFog], s.Rs(D3DRS_RANGEFOGENABLE) != 0);
    }
    if (p.sentLights != lightGeneration_) {
        p.sentLights = lightGeneration_;
        // The arrays start at zero and are uploaded whole, so slots beyond the light count hold
        // zeros rather than values from an earlier send.
        float diffuse[kMaxActiveLights][4] = {}, specular[kMaxActiveLights][4] = {}, ambient[kMaxActiveLights][4] = {};
        float position[kMaxActiveLights][4] = {}, direction[kMaxActiveLights][4] = {};
        float atten[kMaxActiveLights][4] = {}, cone[kMaxActiveLights][4] = {};
        int n = 0;
        const D3DMATRIX& v = s.view;
        for (const LightSlot& slot : s.lights) {
            // Enabled lights are packed to the front in slot order. Once kMaxActiveLights have
            // been taken, further enabled ones are ignored.
            if (!slot.enabled || n == kMaxActiveLights) continue;
            const D3DLIGHT8& l = slot.light;
            const float c[3][4] = {{l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a},
                                   {l.Specular.r, l.Specular.g, l.Specular.b, l.Specular.a},
                                   {l.Ambient.r, l.Ambient.g, l.Ambient.b, l.Ambient.a}};
            std::memcpy(diffuse[n], c[0], sizeof c[0]);
            std::memcpy(specular[n], c[1], sizeof c[1]);
            std::memcpy(ambient[n], c[2], sizeof c[2]);
            // Lights are moved into view space here, once per send, so a change of the view matrix
            // has to advance the light generation too.
            const D3DVertex::ViewSpaceLight inView = D3DVertex::LightInViewSpace(l, v);
            position[n][0] = inView.position.x;
            position[n][1] = inView.position.y;
            position[n][2] = inView.position.z;
            // The unused fourth components carry scalars: the type goes with the position, the
            // range with the direction and the falloff with the attenuation factors. The program
            // has to unpack them the same way.
            position[n][3] = static_cast<float>(l.Type);
            direction[n][0] = inView.direction.x;
            direction[n][1] = inView.direction.y;
            direction[n][2] = inView.direction.z;
            direction[n][3] = l.Range;
            atten[n][0] = l.Attenuation0;
            atten[n][1] = l.Attenuation1;
            atten[n][2] = l.Attenuation2;
            atten[n][3] = l.Falloff;
            // Theta and Phi are full cone angles, so half of each is the angle from the axis.
            // Sending cosines allows a comparison with a dot product: a Phi of 90 degrees gives
            // cos 45, about 0.707.
            cone[n][0] = std::cos(l.Theta * 0.5f);
            cone[n][1] = std::cos(l.Phi * 0.5f);
            ++n;
        }
        gl.Uniform1i(u[kULightCount], n);
        gl.Uniform4fv(u[kULightDiffuse], kMaxActiveLights, &diffuse[0][0]);
        gl.Uniform4fv(u[kULightSpecular], kMaxActiveLights, &specular[0][0]);
        gl.Uniform4fv(u[kULightAmbient], kMaxActiveLights, &ambient[0][0]);
        gl.Uniform4fv(u[kULightPosition], kMaxActiveLights, &position[0][0]);
        gl.Uniform4fv(u[kULightDirection], kMaxActiveLights, &direction[0][0]);
        gl.Uniform4fv(u[kULightAtten], kMaxActiveLights, &atten[0][0]);
        gl.Uniform4fv(u[kULightCone], kMaxActiveLights, &cone[0][0]);
        const D3DMATERIAL8& m = s.material;
        // The rows run diffuse, ambient, specular, emissive. The sources below keep that order, so
        // index i means the same component in both.
        const float material[4][4] = {{m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a},
                                      {m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a},
                                      {m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a},
                                      {m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a}};
        gl.Uniform4fv(u[kUMaterial], 4, &material[0][0]);
        const GLint sources[4] = {static_cast<GLint>(s.Rs(D3DRS_DIFFUSEMATERIALSOURCE)),
                                  static_cast<GLint>(s.Rs(D3DRS_AMBIENTMATERIALSOURCE)),
                                  static_cast<GLint>(s.Rs(D3DRS_SPECULARMATERIALSOURCE)),
                                  static_cast<GLint>(s.Rs(D3DRS_EMISSIVEMATERIALSOURCE))};
        gl.Uniform4iv(u[kUMaterialSource], 1, sources);
        // Pretransformed vertices are already lit, so lighting is off for them even when the
        // render state is on.
        const GLint lightFlags[4] = {s.Rs(D3DRS_COLORVERTEX) != 0, s.Rs(D3DRS_SPECULARENABLE) != 0,
                                     s.Rs(D3DRS_LIGHTING) != 0 && !layout.pretransformed, 0};
        gl.Uniform4iv(u[kULightFlags], 1, lightFlags);
        float ambientColor[4];
        // This colour is scaled to 0 to 1, unlike the texture factor and fog colour in the pixel
        // group, which stay in 0 to 255.
        ColorOf(s.Rs(D3DRS_AMBIENT), 1.0f / 255.0f, ambientColor);
        gl.Uniform4fv(u[kUGlobalAmbient], 1, ambientColor);
        gl.Uniform1f(u[kUPower], m.Power);
    }
    if (p.sentPixel != pixelGeneration_) {
        p.sentPixel = pixelGeneration_;
        // Texture detail is chosen per pixel, not per sample, on a supersampled target.
        const float sampleBias = renderTarget_->Scale() > 1 ? std::log2(static_cast<float>(renderTarget_->Scale())) : 0.0f;
        // The state holds float bits, hence AsFloat. At scale 2 neighbouring samples are half a
        // pixel apart, which would select a level one finer; log2(2) = 1 adds that level back.
        gl.Uniform1f(u[kULodBias], AsFloat(s.Ts(0, D3DTSS_MIPMAPLODBIAS)) + sampleBias);
        // Operations and arguments go out as their raw Direct3D numbers, so the fragment program
        // must interpret the D3DTOP and D3DTA values itself.
        const GLint colorStage[4] = {static_cast<GLint>(s.Ts(0, D3DTSS_COLOROP)), static_cast<GLint>(s.Ts(0, D3DTSS_COLORARG1)),
                                     static_cast<GLint>(s.Ts(0, D3DTSS_COLORARG2)), 0};
        const GLint alphaStage[4] = {static_cast<GLint>(s.Ts(0, D3DTSS_ALPHAOP)), static_cast<GLint>(s.Ts(0, D3DTSS_ALPHAARG1)),
                                     static_cast<GLint>(s.Ts(0, D3DTSS_ALPHAARG2)), 0};
        gl.Uniform4iv(u[kUColorStage], 1, colorStage);
        gl.Uniform4iv(u[kUAlphaStage], 1, alphaStage);
        float factor[4];
        ColorOf(s.Rs(D3DRS_TEXTUREFACTOR), 1.0f, factor);
        gl.Uniform4fv(u[kUFactor], 1, factor);
        // Blended draws are quantized by the target itself (8 bits here): only opaque writes are cut.
        const int quantize = s.Rs(D3DRS_ALPHABLENDENABLE) ? 0 : QuantizeModeOf(renderTarget_->Format());
        // A disabled alpha test is sent as D3DCMP_ALWAYS, so the program needs no separate switch.
        // Only the low 8 bits of the reference count: 0x180 compares as 0x80.
        const GLint pixelFlags[4] = {s.Rs(D3DRS_SPECULARENABLE) != 0, quantize,
                                     static_cast<GLint>(s.Rs(D3DRS_ALPHATESTENABLE) ? s.Rs(D3DRS_ALPHAFUNC) : static_cast<DWORD>(D3DCMP_ALWAYS)),
                                     static_cast<GLint>(s.Rs(D3DRS_ALPHAREF) & 0xFF)};
        gl.Uniform4iv(u[kUPixelFlags], 1, pixelFlags);
        float fogColor[4];
        ColorOf(s.Rs(D3DRS_FOGCOLOR), 1.0f, fogColor);
        // The fog colour's alpha says which fog applies: none, per vertex, per pixel.
        const bool pixelFog = s.Rs(D3DRS_FOGENABLE) != 0 && s.Rs(D3DRS_FOGTABLEMODE) != D3DFOG_NONE;
        // Table fog takes precedence over vertex fog. This must agree with the choice in the
        // vertex group, or the program would expect a vertex fog factor that was not computed.
        const bool vertexFog = s.Rs(D3DRS_FOGENABLE) != 0 && !pixelFog && s.Rs(D3DRS_FOGVERTEXMODE) != D3DFOG_NONE;
        fogColor[3] = pixelFog ? 2.0f : (vertexFog ? 1.0f : 0.0f);
        gl.Uniform4fv(u[kUFogColor], 1, fogColor);
        const float tableFog[4] = {s.RsFloat(D3DRS_FOGSTART), s.RsFloat(D3DRS_FOGEND), s.RsFloat(D3DRS_FOGDENSITY),
                                   static_cast<float>(s.Rs(D3DRS_FOGTABLEMODE))};
        gl.Uniform4fv(u[kUTableFog], 1, tableFog);
        // With no texture bound the old texture uniforms stay in place, which does no harm:
        // ApplyDrawState then picks an untextured program.
        if (const GlTexture* texture = s.textures[0]) {
            const int levels = texture->LevelCount();
            // The same clamp as in ApplyDrawState. The two must agree, since one sets the GL base
            // level and this one tells the program where the chain starts.
            const GLint base = static_cast<GLint>(std::min<DWORD>(s.Ts(0, D3DTSS_MAXMIPLEVEL), static_cast<DWORD>(levels - 1)));
            const GLint info[4] = {levels, base, static_cast<GLint>(s.Ts(0, D3DTSS_MAGFILTER)),
                                   static_cast<GLint>(s.Ts(0, D3DTSS_MINFILTER))};
            // A texture with one level gets mip filter 0, D3DTEXF_NONE, whatever the stage asks
            // for.
            const GLint modes[4] = {levels > 1 ? static_cast<GLint>(s.Ts(0, D3DTSS_MIPFILTER)) : 0,
                                    static_cast<GLint>(s.Ts(0, D3DTSS_ADDRESSU)), static_cast<GLint>(s.Ts(0, D3DTSS_ADDRESSV)), 0};
            const float size[4] = {static_cast<float>(texture->LevelSurface(0)->Width()),
                                   static_cast<float>(texture->LevelSurface(0)->Height()), 0.0f, 0.0f};
            gl.Uniform4iv(u[kUTexInfo], 1, info);
            gl.Uniform4iv(u[kUTexModes], 1, modes);
            gl.Uniform4fv(u[kUTexSize], 1, size);
        }
    }
}

// Points the vertex attributes at the draw's data. The buffer, offset, stride, FVF and coordinate
// set determine the whole setup, so a draw that repeats them returns early. Code that alters
// attribute arrays elsewhere must also reset boundVertices_, or this shortcut would keep a wrong
// setup.
void GlDevice::BindVertices(const VertexLayout& layout, const DrawSource& source) {
    const DWORD tci = state_.Ts(0, D3DTSS_TEXCOORDINDEX) & 0xFFFF;
    BoundVertices want{source.vertexBuffer, source.vertexOffset, source.stride, state_.fvf, tci};
    if (std::memcmp(&want, &boundVertices_, sizeof want) == 0) return;
    boundVertices_ = want;
    GlFunctions& gl = Gl();
    // VertexAttribPointer records whichever array buffer is bound at the time of the call, so the
    // bind has to come first.
    cache_.BindArrayBuffer(source.vertexBuffer);
    const GLsizei stride = static_cast<GLsizei>(source.stride);
    // With a buffer bound, GL takes the pointer argument as a byte offset into it.
    auto at = [&](int offset) { return reinterpret_cast<const void*>(source.vertexOffset + offset); };
    gl.EnableVertexAttribArray(kAttrPosition);
    // Pretransformed positions carry a fourth float, the reciprocal w, next to x, y and z.
    gl.VertexAttribPointer(kAttrPosition, layout.pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, stride, at(0));
    // An offset of -1 marks an absent attribute. Its array is disabled, or GL would go on reading
    // through the pointer of an earlier layout, and the attribute reads as constant zero.
    auto optional = [&](GLuint attribute, int offset, GLint size, GLenum type, GLboolean normalized) {
        if (offset >= 0) {
            gl.EnableVertexAttribArray(attribute);
            gl.VertexAttribPointer(attribute, size, type, normalized, stride, at(offset));
        } else {
            gl.DisableVertexAttribArray(attribute);
            gl.VertexAttrib4f(attribute, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    };
    optional(kAttrNormal, layout.normal, 3, GL_FLOAT, GL_FALSE);
    // A D3DCOLOR lies in little-endian memory as blue, green, red, alpha, so the program receives
    // the channels in that order, normalized to 0 to 1.
    optional(kAttrDiffuse, layout.diffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE);
    optional(kAttrSpecular, layout.specular, 4, GL_UNSIGNED_BYTE, GL_TRUE);
    // Each coordinate set is taken as two floats, 8 bytes: with tex0 at 24, set 1 starts at 32. A
    // set the vertex does not have gives -1 and so reads as zero.
    const int tex = static_cast<int>(tci) < layout.texCount ? layout.tex0 + 8 * static_cast<int>(tci) : -1;
    optional(kAttrTexCoord, tex, 2, GL_FLOAT, GL_FALSE);
}

// Appends user data to a streaming buffer and returns the offset it was written at, or -1 if it is
// larger than the whole buffer. The head belongs to the buffer passed in, so vertices and indices
// each need their own pair.
GLintptr GlDevice::Stream(GLuint buffer, GLenum target, GLintptr& head, const void* data, size_t bytes) {
    GlFunctions& gl = Gl();
    if (target == GL_ARRAY_BUFFER) {
        cache_.BindArrayBuffer(buffer);
    } else {
        cache_.BindElementBuffer(buffer);
    }
    const GLsizeiptr size = static_cast<GLsizeiptr>(bytes);
    if (size > kStreamBytes) return -1;
    // Aligned so that any attribute type may start at the offset.
    head = (head + 15) & ~static_cast<GLintptr>(15);
    // The head was just rounded up, 20 to 32 for example. When the rest no longer fits, BufferData
    // with no data gives the buffer fresh storage, so pending draws keep the old contents without
    // a wait. Offsets returned before that are no longer valid, so each upload must be drawn
    // before the next one to the same buffer.
    if (head + size > kStreamBytes) {
        gl.BufferData(target, kStreamBytes, nullptr, GL_STREAM_DRAW);
        head = 0;
    }
    const GLintptr offset = head;
    gl.BufferSubData(target, offset, size, data);
    head += size;
    return offset;
}

// The common end of the four draw calls, which have already checked arguments, scene and layout.
// The order matters: the target is bound first because the state depends on its size and format,
// and the vertices follow. A target that cannot be bound counts as success with nothing drawn.
HRESULT GlDevice::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const DrawSource& source) {
    const VertexLayout layout = LayoutOf(state_.fvf);
    if (!BindTarget()) return D3D_OK;
    Program* program = nullptr;
    if (!ApplyDrawState(layout, program)) return D3D_OK;
    BindVertices(layout, source);
    // Callers have held PrimitiveCount to kMaxPrimitiveCount before the count is narrowed to
    // GLsizei here.
    const GLsizei count = static_cast<GLsizei>(IndexCount(type, primitiveCount));
    GlFunctions& gl = Gl();
    if (source.indexed) {
        cache_.BindElementBuffer(source.indexBuffer);
        gl.DrawElements(ModeOf(type), count, source.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                        reinterpret_cast<const void*>(source.indexOffset));
    } else {
        // Starts at vertex 0 because the start vertex is already part of source.vertexOffset.
        gl.DrawArrays(ModeOf(type), 0, count);
    }
    return D3D_OK;
}

namespace {

// The largest index of a draw's index data, and whether all lie in [lo, hi].
uint32_t MaxIndex(const uint8_t* indices, bool index32, uint64_t count, uint32_t* minOut) {
    // The seeds make the first index replace both bounds: 5, 3, 9 ends with 9 returned and 3 in
    // minOut. With a count of 0 the seeds themselves come back, so callers make sure there is at
    // least one index.
    uint32_t hi = 0, lo = UINT32_MAX;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t v;
        if (index32) {
            // Copied bytewise because index data from user memory need not be aligned.
            std::memcpy(&v, indices + 4 * i, 4);
        } else {
            uint16_t s;
            std::memcpy(&s, indices + 2 * i, 2);
            v = s;
        }
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    *minOut = lo;
    return hi;
}

}  // namespace

// Checks all arguments against the bound stream before touching GL, then hands the range to Draw.
HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
    if (!stream_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
    if (!inScene_) return D3DERR_INVALIDCALL;
    const uint64_t n = IndexCount(PrimitiveType, PrimitiveCount);
    // A list of zero primitives succeeds without drawing; a count of 0 from a nonzero number of
    // primitives means an unsupported type.
    if (n == 0) return PrimitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    if (PrimitiveCount > kMaxPrimitiveCount) return D3DERR_INVALIDCALL;
    // Only whole vertices count: 100 bytes at a stride of 24 hold 4.
    const size_t total = stream_->Store().Length() / streamStride_;
    // Comparing with the remainder avoids a sum that could overflow. With 4 vertices and a start
    // of 2, a draw of 3 fails because only 2 are left. The first test keeps the subtraction from
    // wrapping.
    if (StartVertex > total || n > total - StartVertex) return D3DERR_INVALIDCALL;
    const VertexLayout layout = LayoutOf(state_.fvf);
    // The stride may exceed the vertex size, but a smaller one would make the last vertex reach
    // beyond the range just checked.
    if (!layout.valid || streamStride_ < layout.size) return D3DERR_INVALIDCALL;
    // Tested after the argument checks, so bad calls still fail on a lost device while valid ones
    // succeed without drawing.
    if (Lost()) return D3D_OK;
    DrawSource source;
    source.vertexBuffer = stream_->Store().Buffer();
    source.vertexOffset = static_cast<GLintptr>(StartVertex) * streamStride_;
    source.stride = streamStride_;
    return Draw(PrimitiveType, PrimitiveCount, source);
}

// The declared vertex range, the two unnamed parameters, is ignored: the indices themselves are
// scanned against the buffer instead.
HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT, UINT, UINT StartIndex,
                                       UINT PrimitiveCount) {
    if (!stream_ || !indices_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
    if (!inScene_) return D3DERR_INVALIDCALL;
    const uint64_t n = IndexCount(PrimitiveType, PrimitiveCount);
    if (n == 0) return PrimitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    if (PrimitiveCount > kMaxPrimitiveCount) return D3DERR_INVALIDCALL;
    const bool index32 = indices_->Format() == D3DFMT_INDEX32;
    const size_t indexSize = index32 ? 4 : 2;
    // The sum is made in 64 bits so a large StartIndex cannot wrap. Starting at 10 with 6 indices
    // of 2 bytes needs 32 bytes.
    if ((static_cast<uint64_t>(StartIndex) + n) * indexSize > indices_->Store().Length()) return D3DERR_INVALIDCALL;
    const size_t total = stream_->Store().Length() / streamStride_;
    // Keeps total - baseVertexIndex_ below from wrapping around.
    if (baseVertexIndex_ > total) return D3DERR_INVALIDCALL;
    const VertexLayout layout = LayoutOf(state_.fvf);
    if (!layout.valid || streamStride_ < layout.size) return D3DERR_INVALIDCALL;
    // Every index must name a vertex the buffer holds: GL would read past it otherwise.
    uint32_t lo = 0;
    const uint32_t hi = MaxIndex(indices_->Store().Data() + static_cast<size_t>(StartIndex) * indexSize, index32, n, &lo);
    // Indices are relative to the base vertex: with 100 vertices and a base of 40, the highest
    // index allowed is 59. The lower bound is not needed here.
    if (hi >= total - baseVertexIndex_) return D3DERR_INVALIDCALL;
    if (Lost()) return D3D_OK;
    DrawSource source;
    source.vertexBuffer = stream_->Store().Buffer();
    // The base vertex is folded into the byte offset, so DrawElements can use the indices
    // unchanged.
    source.vertexOffset = static_cast<GLintptr>(baseVertexIndex_) * streamStride_;
    source.stride = streamStride_;
    source.indexed = true;
    source.indexBuffer = indices_->Store().Buffer();
    source.indexOffset = static_cast<GLintptr>(StartIndex * indexSize);
    source.index32 = index32;
    return Draw(PrimitiveType, PrimitiveCount, source);
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                  const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    // Failures set hr instead of returning, so that each path reaches the unbinding at the end. On
    // a lost device hr keeps its initial D3D_OK.
    HRESULT hr = D3D_OK;
    const uint64_t n = IndexCount(PrimitiveType, PrimitiveCount);
    const VertexLayout layout = LayoutOf(state_.fvf);
    if (!inScene_) {
        hr = D3DERR_INVALIDCALL;
    } else if (n == 0) {
        hr = PrimitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    } else if (PrimitiveCount > kMaxPrimitiveCount || !layout.valid || VertexStreamZeroStride < layout.size ||
               !pVertexStreamZeroData) {
        hr = D3DERR_INVALIDCALL;
    } else if (!Lost()) {
        DrawSource source;
        source.vertexBuffer = streamVertices_;
        source.stride = VertexStreamZeroStride;
        source.vertexOffset =
            Stream(streamVertices_, GL_ARRAY_BUFFER, streamVertexHead_, pVertexStreamZeroData, n * VertexStreamZeroStride);
        // A negative offset means the vertices exceed the streaming buffer; it must not reach Draw
        // as an offset.
        hr = source.vertexOffset < 0 ? D3DERR_INVALIDCALL : Draw(PrimitiveType, PrimitiveCount, source);
    }
    // Drawing from user memory unbinds stream 0, as the platform does.
    Rebind<GlVertexBuffer>(stream_, nullptr);
    return hr;
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertexIndices,
                                         UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                         const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    // As in DrawPrimitiveUP, there is a single exit, so stream and index buffer are released after
    // failures as well.
    HRESULT hr = D3DERR_INVALIDCALL;
    const uint64_t n = IndexCount(PrimitiveType, PrimitiveCount);
    const VertexLayout layout = LayoutOf(state_.fvf);
    const bool index32 = IndexDataFormat == D3DFMT_INDEX32;
    if (!pIndexData || (IndexDataFormat != D3DFMT_INDEX16 && !index32) || !inScene_) {
        hr = D3DERR_INVALIDCALL;
    } else if (n == 0) {
        hr = PrimitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    } else if (PrimitiveCount > kMaxPrimitiveCount || !layout.valid || VertexStreamZeroStride < layout.size ||
               !pVertexStreamZeroData) {
        hr = D3DERR_INVALIDCALL;
    } else {
        uint32_t lo = 0;
        // Reads all n indices from the caller's memory, which is why the pointer and format are
        // checked before this point.
        const uint32_t hi = MaxIndex(static_cast<const uint8_t*>(pIndexData), index32, n, &lo);
        // User memory: only the declared range may be read.
        if (lo < MinVertexIndex || static_cast<uint64_t>(hi) >= static_cast<uint64_t>(MinVertexIndex) + NumVertexIndices) {
            // A minimum of 10 with 5 vertices admits indices 10 to 14. The sum is made in 64 bits
            // so that a large range cannot wrap and reject valid indices.
            hr = D3DERR_INVALIDCALL;
        } else if (Lost()) {
            hr = D3D_OK;
        } else {
            DrawSource source;
            source.vertexBuffer = streamVertices_;
            source.stride = VertexStreamZeroStride;
            // Only the declared vertices the indices reach are copied, and the indices are
            // renumbered from the first of them.
            const size_t indexSize = index32 ? 4 : 2;
            // The scratch buffer grows to the largest draw so far and is reused, which avoids an
            // allocation per call.
            if (indexScratch_.size() < n * indexSize) indexScratch_.resize(n * indexSize);
            for (uint64_t i = 0; i < n; ++i) {
                if (index32) {
                    uint32_t v;
                    std::memcpy(&v, static_cast<const uint8_t*>(pIndexData) + 4 * i, 4);
                    // Cannot go below zero, as the lowest index was checked against
                    // MinVertexIndex: with a minimum of 10, index 12 becomes 2.
                    v -= MinVertexIndex;
                    std::memcpy(indexScratch_.data() + 4 * i, &v, 4);
                } else {
                    uint16_t v;
                    std::memcpy(&v, static_cast<const uint8_t*>(pIndexData) + 2 * i, 2);
                    v = static_cast<uint16_t>(v - MinVertexIndex);
                    std::memcpy(indexScratch_.data() + 2 * i, &v, 2);
                }
            }
            // The vertex pointer addresses vertex 0, so the copy starts MinVertexIndex strides
            // further on, matching the renumbered indices.
            const uint8_t* first = static_cast<const uint8_t*>(pVertexStreamZeroData) +
                                   static_cast<size_t>(MinVertexIndex) * VertexStreamZeroStride;
            // Stops at the highest index used, not at the end of the declared range: a minimum of
            // 10 and a highest index of 12 copy 3 vertices, 72 bytes at a stride of 24.
            const size_t vertexBytes = static_cast<size_t>(hi - MinVertexIndex + 1) * VertexStreamZeroStride;
            const GLintptr at = Stream(streamVertices_, GL_ARRAY_BUFFER, streamVertexHead_, first, vertexBytes);
            // Indices are uploaded only if the vertices fitted. They go to a separate buffer with
            // its own head, so fresh storage for the indices leaves the vertices just written
            // intact.
            const GLintptr indexAt = at < 0 ? -1
                                            : Stream(streamIndices_, GL_ELEMENT_ARRAY_BUFFER, streamIndexHead_, indexScratch_.data(),
                                                     n * indexSize);
            source.vertexOffset = at;
            source.indexed = true;
            source.indexBuffer = streamIndices_;
            source.indexOffset = indexAt;
            source.index32 = index32;
            // Either upload failing gives D3DERR_INVALIDCALL, and Draw does not see an offset of
            // -1.
            hr = at < 0 || indexAt < 0 ? D3DERR_INVALIDCALL : Draw(PrimitiveType, PrimitiveCount, source);
        }
    }
    // Drawing from user memory unbinds stream 0 and the index buffer, as the platform does.
    Rebind<GlVertexBuffer>(stream_, nullptr);
    Rebind<GlIndexBuffer>(indices_, nullptr);
    return hr;
}

}  // namespace D3DGl
