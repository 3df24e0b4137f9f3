/*
 * Builds the state a device starts from. Each fill function zeroes its array, lays a table of
 * listed defaults over it, then sets the entries that depend on its arguments; the order matters
 * because each step overwrites the one before. The arrays hold raw DWORDs, so float states are
 * kept as bit patterns.
 */
#include "platform/d3d/device_defaults.h"

#include <cstring>

namespace D3DDefaults {
namespace {

// Copies the bits instead of converting the number: 1.0f becomes 0x3F800000, where a cast would
// give 1. Going through memcpy keeps within the aliasing rules.
DWORD FloatBits(float f) {
    DWORD bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The state number serves directly as an array index, so it must stay below the length of the
// array its table fills.
struct StateValue {
    DWORD state;
    DWORD value;
};

// Every render state not listed starts at 0; D3DRS_ZENABLE follows the automatic depth buffer.
const StateValue kRenderStateDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_FOGSTART, FloatBits(0.0f)},
    {D3DRS_FOGEND, FloatBits(1.0f)},
    {D3DRS_FOGDENSITY, FloatBits(1.0f)},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFFu},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_POINTSIZE, FloatBits(1.0f)},
    {D3DRS_POINTSIZE_MIN, FloatBits(0.0f)},
    {D3DRS_POINTSCALE_A, FloatBits(1.0f)},
    {D3DRS_POINTSIZE_MAX, FloatBits(64.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu},
    {D3DRS_PATCHSEGMENTS, FloatBits(1.0f)},
    {D3DRS_DEBUGMONITORTOKEN, D3DDMT_ENABLE},
    {D3DRS_COLORWRITEENABLE, 0x0F},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
};

// Every texture-stage state not listed starts at 0; the colour and alpha operations and the
// coordinate index depend on the stage.
const StateValue kStageStateDefaults[] = {
    {D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_CURRENT},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
    {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
    {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
    {D3DTSS_ADDRESSW, D3DTADDRESS_WRAP},
    {D3DTSS_MAGFILTER, D3DTEXF_POINT},
    {D3DTSS_MINFILTER, D3DTEXF_POINT},
    {D3DTSS_MIPFILTER, D3DTEXF_NONE},
    {D3DTSS_MAXANISOTROPY, 1},
    {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {D3DTSS_COLORARG0, D3DTA_CURRENT},
    {D3DTSS_ALPHAARG0, D3DTA_CURRENT},
    {D3DTSS_RESULTARG, D3DTA_CURRENT},
};

}  // namespace

// Taking the array by reference makes its length part of the type: the clearing loop covers all of
// it, and an array of another length does not compile.
void FillRenderStates(DWORD (&states)[kD3DRenderStateCount], bool autoDepth) {
    for (DWORD& s : states) s = 0;
    for (const StateValue& d : kRenderStateDefaults) states[d.state] = d.value;
    states[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
}

void FillStageStates(DWORD (&states)[kD3DTextureStageStateCount], DWORD stage) {
    for (DWORD& s : states) s = 0;
    for (const StateValue& d : kStageStateDefaults) states[d.state] = d.value;
    // A disabled colour operation ends the chain of stages, so with stage 1 off the later ones
    // have no effect until it is switched on.
    states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    // Unlike colour, stage 0 alpha is not multiplied: it takes ALPHAARG1 alone, which the table
    // sets to the texture.
    states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    // Each stage starts with the coordinate set of its own number, so stage 2 reads set 2.
    states[D3DTSS_TEXCOORDINDEX] = stage;
}

D3DMATRIX IdentityMatrix() {
    D3DMATRIX m{};
    // The braces above have zeroed the matrix, so only the diagonal is left to set.
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

}  // namespace D3DDefaults
