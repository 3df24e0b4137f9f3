// The same draw calls through the reference device and the GPU device: flat fills must come out
// identical, everything else within the cross-check bound.

#include <cstdio>
#include <string>
#include <vector>

#include "gl/gl_compare.h"
#include "gl/gl_scenes.h"

namespace gltest {
namespace {

// Draws a table of small scenes twice, once per device kind, and compares the two pictures. Free
// functions issue the draw calls, some taking parameters so that one function serves several
// cases; Cases() binds those parameters and names each entry. The parameterised test renders an
// entry with the reference device, then with the GPU device, and measures the difference. Scenes
// set the states they depend on themselves, and they unbind and release the resources they create,
// since they get nothing but the device and return nothing.
struct CrossCase {
    const char* name;
    Scene scene;
    Target target = Target{};
    // Asks for equal pixels on top of the tolerance, which applies in either case. Left false
    // where interpolation, filtering or blending may round differently.
    bool identical = false;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }

void ClearViewport(IDirect3DDevice8* d) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF803010u, 1.0f, 0);
    // Clear respects the viewport, here x 10 to 40 and y 12 to 32. The rectangles are in target
    // coordinates and are clipped to it: the first shrinks to 10..15 by 12..15, the second to
    // 35..40 by 25..32. Outside the viewport the first clear's colour must remain.
    const D3DVIEWPORT8 vp{10, 12, 30, 20, 0.0f, 1.0f};
    d->SetViewport(&vp);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2060C0u, 1.0f, 0);
    const D3DRECT rects[2] = {{0, 0, 15, 15}, {35, 25, 64, 64}};
    d->Clear(2, rects, D3DCLEAR_TARGET, 0xFFFFFF00u, 1.0f, 0);
}

// The quads place their edges differently against the pixel centres, which lie at whole
// coordinates. From -0.5 to 31.5 covers pixels 0 to 31; from 3.3 to 20.2 covers 4 to 20; from 33
// to 62 has edges exactly on centres, where the top-left rule keeps 33 and drops 62.
void FlatQuads(IDirect3DDevice8* d) {
    States2D(d);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    SolidQuad(d, -0.5f, -0.5f, 31.5f, 31.5f, 0xFFFF0000u);
    SolidQuad(d, 3.3f, 40.7f, 20.2f, 60.5f, 0xFF00FF00u);
    SolidQuad(d, 33.0f, 2.0f, 62.0f, 30.0f, 0xFF0000FFu);
    // A triangle with sloped edges: the fill rule decides its border pixels.
    const TLVertex tri[3] = {{40.1f, 35.2f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0},
                             {62.7f, 50.9f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0},
                             {30.4f, 63.3f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(TLVertex));
}

void GouraudQuads(IDirect3DDevice8* d) {
    States2D(d);
    const DWORD c[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
    Quad(d, -0.5f, -0.5f, 63.5f, 63.5f, c);
}

// Texture coordinates start at -0.3 and -0.2, so the address mode matters even when repeat is 1.0;
// a larger repeat runs past 1 as well. One corner is tinted, which makes the modulation with the
// diffuse colour visible.
void Textured(IDirect3DDevice8* d, DWORD filter, DWORD address, float repeat, D3DFORMAT format) {
    States2D(d);
    ModulateTexture(d);
    IDirect3DTexture8* t = MakeTexture(d, 16, format, 1, Pattern);
    d->SetTexture(0, t);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
    const DWORD c[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFC08040u};
    Quad(d, -0.5f, -0.5f, 63.5f, 63.5f, c, -0.3f, -0.2f, repeat, repeat);
    // The device keeps a reference on a bound texture, so it is unbound before the scene gives up
    // its own.
    d->SetTexture(0, nullptr);
    t->Release();
}

void Blend(IDirect3DDevice8* d, DWORD src, DWORD dst, DWORD op) {
    States2D(d);
    // Drawn before blending is switched on, this fills the target with varying colour and alpha
    // for the second quad to blend against. The second quad's alpha runs from 0 to 0xFF, so
    // factors based on source alpha cover their full range.
    const DWORD base[4] = {0xFF204080u, 0x80FF0000u, 0x4000FF00u, 0xFFFFFFFFu};
    Quad(d, -0.5f, -0.5f, 63.5f, 63.5f, base);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, src);
    d->SetRenderState(D3DRS_DESTBLEND, dst);
    d->SetRenderState(D3DRS_BLENDOP, op);
    const DWORD top[4] = {0x00FFFFFFu, 0xFF8040C0u, 0xC0101010u, 0x40F0A000u};
    Quad(d, 8.0f, 8.0f, 56.0f, 56.0f, top);
}

void AlphaTest(IDirect3DDevice8* d, DWORD func, DWORD ref) {
    States2D(d);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040u, 1.0f, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAFUNC, func);
    d->SetRenderState(D3DRS_ALPHAREF, ref);
    // The alpha ramp crosses the reference value inside the quad. GREATER with 0x80 passes the
    // pixels near the C0 and FF corners and leaves the clear colour near the others; LESSEQUAL
    // with 0x40 passes the low side, with one corner exactly at the limit.
    const DWORD c[4] = {0x00FF8000u, 0x40FF8000u, 0xC0FF8000u, 0xFFFF8000u};
    Quad(d, -0.5f, -0.5f, 63.5f, 63.5f, c);
}

// World and view are identity, so the vertex positions of the scenes using this are already
// eye-space positions, with z as the distance ahead.
void Perspective3D(IDirect3DDevice8* d) {
    D3DMATRIX projection = Perspective(1.0f, 1.0f);
    d->SetTransform(D3DTS_PROJECTION, &projection);
    D3DMATRIX view = Identity();
    d->SetTransform(D3DTS_VIEW, &view);
    D3DMATRIX world = Identity();
    d->SetTransform(D3DTS_WORLD, &world);
}

void Fog(IDirect3DDevice8* d, bool table, DWORD mode) {
    Perspective3D(d);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetRenderState(D3DRS_FOGENABLE, TRUE);
    d->SetRenderState(D3DRS_FOGCOLOR, 0xFF6080A0u);
    d->SetRenderState(table ? D3DRS_FOGTABLEMODE : D3DRS_FOGVERTEXMODE, mode);
    // Render states hold a DWORD, so floats travel as their bit pattern. Start and end serve the
    // linear mode and density the exponential ones; setting them all lets one function cover each
    // mode. Vertex fog is linear from 2 to 30: the near edge at z 1.5 gives (30 - 1.5) / 28,
    // clamped to 1, and the far edge at 60 goes below 0 and is clamped to 0, which means full fog.
    d->SetRenderState(D3DRS_FOGSTART, FloatBits(table ? 0.2f : 2.0f));
    d->SetRenderState(D3DRS_FOGEND, FloatBits(table ? 1.0f : 30.0f));
    d->SetRenderState(D3DRS_FOGDENSITY, FloatBits(table ? 2.0f : 0.08f));
    // A floor running away from the eye.
    const LitVertex floor[4] = {{-10, -1, 1.5f, 0, 1, 0, 0xFFFF4020u, 0, 0}, {10, -1, 1.5f, 0, 1, 0, 0xFF20FF40u, 1, 0},
                                {-10, -1, 60, 0, 1, 0, 0xFF2040FFu, 0, 1}, {10, -1, 60, 0, 1, 0, 0xFFFFFFFFu, 1, 1}};
    d->SetVertexShader(kLitVertexFvf);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, floor, sizeof(LitVertex));
}

void Lights(IDirect3DDevice8* d, D3DLIGHTTYPE type, bool specular) {
    Perspective3D(d);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101010u, 1.0f, 0);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_AMBIENT, 0xFF202020u);
    d->SetRenderState(D3DRS_SPECULARENABLE, specular ? TRUE : FALSE);
    // The vertices carry a diffuse colour too; taking diffuse from the material makes the lit
    // result depend on the values set below.
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    D3DMATERIAL8 m{};
    m.Diffuse = {0.9f, 0.6f, 0.3f, 1.0f};
    m.Ambient = {0.5f, 0.5f, 0.5f, 1.0f};
    m.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Emissive = {0.05f, 0.0f, 0.1f, 0.0f};
    m.Power = 12.0f;
    d->SetMaterial(&m);
    D3DLIGHT8 l{};
    // Fields for the three light types are filled in together, and the type decides which count: a
    // directional light ignores position, range and attenuation, and the cone angles matter for a
    // spot alone. Attenuation is 1 / (0.5 + 0.1 * distance), so 1 at distance 5 and about 0.67 at
    // 10.
    l.Type = type;
    l.Diffuse = {1.0f, 1.0f, 0.9f, 1.0f};
    l.Specular = {0.8f, 0.8f, 1.0f, 1.0f};
    l.Ambient = {0.1f, 0.1f, 0.1f, 1.0f};
    l.Position = {-2.0f, 2.0f, 1.0f};
    l.Direction = {0.5f, -0.6f, 0.8f};
    l.Range = 20.0f;
    l.Attenuation0 = 0.5f;
    l.Attenuation1 = 0.1f;
    l.Falloff = 1.0f;
    l.Theta = 0.4f;
    l.Phi = 0.9f;
    d->SetLight(0, &l);
    d->LightEnable(0, TRUE);
    D3DLIGHT8 fill{};
    fill.Type = D3DLIGHT_DIRECTIONAL;
    fill.Diffuse = {0.2f, 0.3f, 0.6f, 1.0f};
    fill.Direction = {-0.3f, 0.2f, 1.0f};
    // Slot 3 leaves slots 1 and 2 unset, so a device that stopped at the first gap in the light
    // list would lose this light.
    d->SetLight(3, &fill);
    d->LightEnable(3, TRUE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    const std::vector<LitVertex> sphere = Sphere(12, 0xFFFFFFFFu);
    d->SetVertexShader(kLitVertexFvf);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(sphere.size() / 3), sphere.data(), sizeof(LitVertex));
}

void MipFloor(IDirect3DDevice8* d, DWORD mip) {
    Perspective3D(d);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ModulateTexture(d);
    IDirect3DTexture8* t = MakeTexture(d, 32, D3DFMT_A8R8G8B8, 0, Pattern);
    d->SetTexture(0, t);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, mip);
    // v runs to 20 over the floor's length and u to 4 over its width, so the texture shrinks on
    // screen with distance and the sampler has to move through the mip levels.
    const LitVertex floor[4] = {{-4, -1, 1.2f, 0, 1, 0, 0xFFFFFFFFu, 0, 0}, {4, -1, 1.2f, 0, 1, 0, 0xFFFFFFFFu, 4, 0},
                                {-4, -1, 40, 0, 1, 0, 0xFFFFFFFFu, 0, 20}, {4, -1, 40, 0, 1, 0, 0xFFFFFFFFu, 4, 20}};
    d->SetVertexShader(kLitVertexFvf);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, floor, sizeof(LitVertex));
    d->SetTexture(0, nullptr);
    t->Release();
}

// The post-processing filter's chain: level 0 drawn, each level drawn from the one above it.
void RenderToMipLevels(IDirect3DDevice8* d) {
    IDirect3DTexture8* target = nullptr;
    // A level count of 0 asks for the whole chain, from 64 down to 1: seven levels, of which the
    // loop below draws 1 to 6.
    d->CreateTexture(64, 64, 0, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target);
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* depth = nullptr;
    d->GetRenderTarget(&back);
    d->GetDepthStencilSurface(&depth);
    IDirect3DSurface8* level0 = nullptr;
    target->GetSurfaceLevel(0, &level0);
    d->SetRenderTarget(level0, nullptr);
    // The device holds its own reference on the current target, so the local one can go at once.
    level0->Release();
    States2D(d);
    const DWORD c[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    Quad(d, -0.5f, -0.5f, 63.5f, 63.5f, c);
    SolidQuad(d, 20.0f, 20.0f, 28.0f, 44.0f, 0xFF000000u);
    ModulateTexture(d);
    d->SetTexture(0, target);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    for (DWORD i = 1; i < target->GetLevelCount(); ++i) {
        IDirect3DSurface8* level = nullptr;
        target->GetSurfaceLevel(i, &level);
        D3DSURFACE_DESC desc{};
        level->GetDesc(&desc);
        d->SetRenderTarget(level, nullptr);
        level->Release();
        // Nothing larger than level i - 1 may be used, and with the mip filter off that is the
        // level sampled. So the level being read differs from the one being drawn, although both
        // belong to the same bound texture.
        d->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, i - 1);
        const DWORD white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        Quad(d, -0.5f, -0.5f, static_cast<float>(desc.Width) - 0.5f, static_cast<float>(desc.Height) - 0.5f, white);
    }
    // The back buffer returns together with its depth surface, because the nullptr passed with the
    // level surfaces had detached it.
    d->SetRenderTarget(back, depth);
    back->Release();
    if (depth) depth->Release();
    // Levels 1, 2 and 3 side by side, magnified, point sampled.
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    const DWORD white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (DWORD i = 1; i <= 3; ++i) {
        d->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, i);
        // Edges off the half-pixel grid, so no pixel samples exactly between two texels.
        const float x = static_cast<float>(i - 1) * 21.0f;
        // The strips start at x 0, 21 and 42. The first spans -0.3 to 20.6 and covers pixels 0 to
        // 20, the second 20.7 to 41.6 and covers 21 to 41, so neighbours neither overlap nor leave
        // a gap.
        Quad(d, x - 0.3f, -0.3f, x + 20.6f, 63.6f, white);
    }
    d->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
    d->SetTexture(0, nullptr);
    target->Release();
}

void CopyFromRenderTarget(IDirect3DDevice8* d) {
    IDirect3DSurface8* rt = nullptr;
    d->CreateRenderTarget(32, 32, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &rt);
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* depth = nullptr;
    d->GetRenderTarget(&back);
    d->GetDepthStencilSurface(&depth);
    d->SetRenderTarget(rt, nullptr);
    States2D(d);
    const DWORD c[4] = {0xFFFF8000u, 0xFF0080FFu, 0xFF80FF00u, 0xFFFFFFFFu};
    Quad(d, -0.5f, -0.5f, 31.5f, 31.5f, c);
    d->SetRenderTarget(back, depth);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF400040u, 1.0f, 0);
    // Two copies in one call: the whole 32x32 source lands at (8, 8), and an 8x16 piece lands at
    // (50, 40), reaching to (58, 56). CopyRects neither scales nor converts, so both surfaces need
    // the same format.
    const RECT from[2] = {{0, 0, 32, 32}, {4, 4, 12, 20}};
    const POINT to[2] = {{8, 8}, {50, 40}};
    d->CopyRects(rt, from, 2, back, to);
    back->Release();
    if (depth) depth->Release();
    rt->Release();
}

// A 16-bit render-target texture drawn into (each write keeps what R5G6B5 holds, blended or
// not), then shown on the back buffer.
void SixteenBitTarget(IDirect3DDevice8* d) {
    IDirect3DTexture8* target = nullptr;
    d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &target);
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* depth = nullptr;
    d->GetRenderTarget(&back);
    d->GetDepthStencilSurface(&depth);
    IDirect3DSurface8* level0 = nullptr;
    target->GetSurfaceLevel(0, &level0);
    d->SetRenderTarget(level0, nullptr);
    level0->Release();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF8844CCu, 1.0f, 0);
    States2D(d);
    const DWORD c[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    Quad(d, 3.5f, 3.5f, 40.5f, 60.5f, c);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const DWORD half[4] = {0x80FFFFFFu, 0x80FFFF00u, 0x8000FFFFu, 0x80000000u};
    // Pixels 21 to 40 across blend over the first quad and those further right over the cleared
    // colour, so the blend reads back values already reduced to 16 bits in both areas.
    Quad(d, 20.5f, 10.5f, 63.5f, 50.5f, half);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The texture must stop being the render target before it is bound for sampling below.
    d->SetRenderTarget(back, depth);
    back->Release();
    if (depth) depth->Release();
    ModulateTexture(d);
    d->SetTexture(0, target);
    const DWORD white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    Quad(d, -0.5f, -0.5f, 63.5f, 63.5f, white);
    d->SetTexture(0, nullptr);
    target->Release();
}

void Multisampled(IDirect3DDevice8* d) {
    States2D(d);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // Edges between pixel centres: every sample of a pixel is covered or none is.
    SolidQuad(d, 7.5f, 7.5f, 55.5f, 55.5f, 0xFF40C080u);
    const DWORD c[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    Quad(d, 19.5f, 19.5f, 43.5f, 43.5f, c);
}

void DepthOrder(IDirect3DDevice8* d) {
    States2D(d);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Depth was cleared to 1, so red at 0.3 passes everywhere. Green at 0.6 fails where red lies
    // and shows elsewhere; blue at 0.1 comes last and covers both. Drawing in order without a
    // depth test would put green over red.
    SolidQuad(d, 4.0f, 4.0f, 40.0f, 40.0f, 0xFFFF0000u, 0.3f);
    SolidQuad(d, 20.0f, 20.0f, 60.0f, 60.0f, 0xFF00FF00u, 0.6f);  // behind: hidden where they overlap
    SolidQuad(d, 30.0f, 0.0f, 50.0f, 30.0f, 0xFF0000FFu, 0.1f);
}

// Names become part of the test names, so they must be unique and use letters, digits and
// underscores. Lambdas fix the extra arguments of the parameterised scenes.
std::vector<CrossCase> Cases() {
    std::vector<CrossCase> cases;
    cases.push_back({"clear_viewport", ClearViewport, Target{}, true});
    cases.push_back({"flat_quads", FlatQuads, Target{}, true});
    cases.push_back({"depth_order", DepthOrder, Target{}, true});
    cases.push_back({"gouraud_quads", GouraudQuads});
    cases.push_back({"texture_point_wrap", [](IDirect3DDevice8* d) { Textured(d, D3DTEXF_POINT, D3DTADDRESS_WRAP, 2.3f, D3DFMT_A8R8G8B8); }});
    cases.push_back({"texture_linear_wrap", [](IDirect3DDevice8* d) { Textured(d, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 2.3f, D3DFMT_A8R8G8B8); }});
    cases.push_back({"texture_linear_clamp", [](IDirect3DDevice8* d) { Textured(d, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 1.4f, D3DFMT_X8R8G8B8); }});
    cases.push_back({"texture_linear_mirror", [](IDirect3DDevice8* d) { Textured(d, D3DTEXF_LINEAR, D3DTADDRESS_MIRROR, 2.6f, D3DFMT_A8R8G8B8); }});
    cases.push_back({"texture_r5g6b5", [](IDirect3DDevice8* d) { Textured(d, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 1.0f, D3DFMT_R5G6B5); }});
    cases.push_back({"texture_a4r4g4b4", [](IDirect3DDevice8* d) { Textured(d, D3DTEXF_POINT, D3DTADDRESS_WRAP, 1.0f, D3DFMT_A4R4G4B4); }});
    cases.push_back({"texture_a1r5g5b5", [](IDirect3DDevice8* d) { Textured(d, D3DTEXF_POINT, D3DTADDRESS_WRAP, 1.0f, D3DFMT_A1R5G5B5); }});
    cases.push_back({"blend_alpha", [](IDirect3DDevice8* d) { Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD); }});
    cases.push_back({"blend_additive", [](IDirect3DDevice8* d) { Blend(d, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD); }});
    cases.push_back({"blend_alpha_add", [](IDirect3DDevice8* d) { Blend(d, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD); }});
    cases.push_back({"blend_multiply", [](IDirect3DDevice8* d) { Blend(d, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD); }});
    cases.push_back({"blend_invert", [](IDirect3DDevice8* d) { Blend(d, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD); }});
    // Reverse subtract takes the source from the destination, so channels where the top quad is
    // brighter clamp at 0.
    cases.push_back({"blend_subtract", [](IDirect3DDevice8* d) { Blend(d, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT); }});
    // BOTHSRCALPHA sets both factors, source alpha and its inverse, and overrides the destination
    // factor passed here.
    cases.push_back({"blend_both_src_alpha", [](IDirect3DDevice8* d) { Blend(d, D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD); }});
    cases.push_back({"alpha_test_greater", [](IDirect3DDevice8* d) { AlphaTest(d, D3DCMP_GREATER, 0x80); }});
    cases.push_back({"alpha_test_lessequal", [](IDirect3DDevice8* d) { AlphaTest(d, D3DCMP_LESSEQUAL, 0x40); }});
    cases.push_back({"fog_table_linear", [](IDirect3DDevice8* d) { Fog(d, true, D3DFOG_LINEAR); }});
    cases.push_back({"fog_table_exp", [](IDirect3DDevice8* d) { Fog(d, true, D3DFOG_EXP); }});
    cases.push_back({"fog_vertex_linear", [](IDirect3DDevice8* d) { Fog(d, false, D3DFOG_LINEAR); }});
    cases.push_back({"fog_vertex_exp2", [](IDirect3DDevice8* d) { Fog(d, false, D3DFOG_EXP2); }});
    cases.push_back({"light_directional", [](IDirect3DDevice8* d) { Lights(d, D3DLIGHT_DIRECTIONAL, false); }});
    cases.push_back({"light_point_specular", [](IDirect3DDevice8* d) { Lights(d, D3DLIGHT_POINT, true); }});
    cases.push_back({"light_spot", [](IDirect3DDevice8* d) { Lights(d, D3DLIGHT_SPOT, true); }});
    cases.push_back({"mip_point", [](IDirect3DDevice8* d) { MipFloor(d, D3DTEXF_POINT); }});
    cases.push_back({"mip_linear", [](IDirect3DDevice8* d) { MipFloor(d, D3DTEXF_LINEAR); }});
    cases.push_back({"render_to_mip_levels", RenderToMipLevels});
    cases.push_back({"copy_rects", CopyFromRenderTarget, Target{}, true});
    cases.push_back({"target_r5g6b5", SixteenBitTarget});
    cases.push_back({"multisampled_back_buffer", Multisampled, Target{64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES}});
    return cases;
}

class CrossCheck : public testing::TestWithParam<CrossCase> {};

TEST_P(CrossCheck, MatchesTheReferenceDevice) {
    GL_TEST_REQUIRE_CONTEXT();
    const CrossCase& c = GetParam();
    Picture reference, gpu;
    ASSERT_TRUE(Render(DeviceKind::Reference, c.scene, &reference, c.target));
    ASSERT_TRUE(Render(DeviceKind::Gl, c.scene, &gpu, c.target));
    const Difference d = Compare(reference, gpu);
    // Setting this variable prints the measurements and a map with one character per pixel, before
    // the checks, so it appears for failing cases too.
    if (getenv("TESSALY_GL_TEST_DUMP")) {
        std::printf("%s: within %.4f mean %.3f largest %d\n", c.name, d.withinShare, d.meanAbs, d.largest);
        for (int y = 0; y < reference.height; ++y) {
            for (int x = 0; x < reference.width; ++x) {
                const size_t i = static_cast<size_t>(y) * reference.width + x;
                int worst = 0;
                for (int k = 0; k < 4; ++k) {
                    // Takes the largest difference among the four 8-bit channels, alpha included.
                    // For 0xFF102030 against 0xFF182030 that is 8, printed as 'o'; a difference of
                    // 9 would print '#'.
                    worst = std::max(worst, std::abs(static_cast<int>((reference.pixels[i] >> (8 * k)) & 255) -
                                                     static_cast<int>((gpu.pixels[i] >> (8 * k)) & 255)));
                }
                std::putchar(worst == 0 ? '.' : (worst <= 8 ? 'o' : '#'));
            }
            std::putchar('\n');
        }
    }
    if (c.identical) {
        EXPECT_TRUE(d.identical) << "largest difference " << d.largest << ", within " << d.withinShare;
    }
    // Two bounds together: the share of pixels that are close enough catches local errors, and the
    // mean catches a slight shift spread over the picture.
    EXPECT_GE(d.withinShare, kMinWithinShare) << "mean " << d.meanAbs << " largest " << d.largest;
    EXPECT_LE(d.meanAbs, kMaxMeanAbs) << "within " << d.withinShare << " largest " << d.largest;
}

INSTANTIATE_TEST_SUITE_P(Scenes, CrossCheck, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CrossCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gltest
