/*
 * Writes one shader pass to the device as fixed-function state, using texture stage 0 only.
 * ApplyPass sets the material, texture, blending, depth and stage operations itself, then leaves
 * the texture coordinates to SetTexGen and the animated colour to TextureFactor. Render and stage
 * states go through DisplayDevice, while the material, texture and transform go straight to the
 * device and are skipped when there is none. The waves are evaluated at the time of the call, so
 * an animated pass has to be applied again to move on.
 */
#include "render/apply_pass.h"

#include "platform/base/demo_time.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/shader.h"
#include "render/texture_manager.h"
#include "render/truncate.h"

namespace {

constexpr float kByteScale = 255.0f;

// Camera-space x and y in -1..1 onto u and v in 0..1, v pointing down.
constexpr D3DMATRIX kTexGenTransform = {{{
    0.5f, 0.0f, 0.0f, 0.0f,
    0.0f, -0.5f, 0.0f, 0.0f,
    0.0f, 0.0f, 1.0f, 0.0f,
    0.5f, 0.5f, 0.0f, 1.0f,
}}};

// An index of -1 means an untextured pass; the null result unbinds whatever texture the pass
// before left on the stage.
IDirect3DBaseTexture8* PassTexture(const ShaderPass& pass) {
    if (pass.texture == -1) return nullptr;
    return ResourceManager::GetTexture(TextureManager::GetSlot(pass.texture));
}

// The texture factor with the pass's alpha and grey-level waves laid over it. The waves are
// meant to stay within 0..1 and are neither clamped nor masked.
DWORD TextureFactor(const ShaderPass& pass) {
    // The waves are ORed in, not substituted, so a channel shows the exact wave only if its bits
    // in the pass's own factor are zero.
    uint32_t factor = pass.textureFactor;
    const float now = GetTime();
    if (pass.flags & kPassAlphaWave) {
        // A wave value of 0.2 gives 51, or 0x33, which turns a factor of 0x00FFFFFF into
        // 0x33FFFFFF.
        const uint32_t a = static_cast<uint32_t>(TruncateToInt32(EvaluateWave(pass.alphaWave, now) * kByteScale));
        factor |= a << 24;
    }
    if (pass.flags & kPassColorWave) {
        const uint32_t g = static_cast<uint32_t>(TruncateToInt32(EvaluateWave(pass.colorWave, now) * kByteScale));
        // The same level in red, green and blue makes grey: 0x33 becomes 0x00333333. A level above
        // 255 would spill into the neighbouring channel.
        factor |= g | (g << 8) | (g << 16);
    }
    return factor;
}

void SetTexGen(const ShaderPass& pass, IDirect3DDevice8* device) {
    if (pass.texGen == kTexGenSphereReflection || pass.texGen == kTexGenCameraReflection) {
        // The matrix computes u = 0.5x + 0.5 and v = 0.5 - 0.5y, so x = -1 lands on u = 0 and y =
        // 1 on v = 0.
        if (device) device->SetTransform(D3DTS_TEXTURE0, &kTexGenTransform);
        DisplayDevice::SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        DisplayDevice::SetTextureStageState(0, D3DTSS_TEXCOORDINDEX,
                                            pass.texGen == kTexGenSphereReflection
                                                ? D3DTSS_TCI_CAMERASPACENORMAL
                                                : D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
        return;
    }
    // Device states persist, so a plain pass must switch generation off or it would inherit that
    // of an earlier pass. The matrix may stay, as it is unused while transforms are disabled.
    DisplayDevice::SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    DisplayDevice::SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

}  // namespace

int ApplyPass(const Shader* shader, uint32_t passIndex) {
    // The index is not checked here: the caller must name a pass the shader has.
    const ShaderPass& pass = shader->passes[passIndex];
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    // A specular power of 0 marks a material without highlights.
    const bool specular = pass.material.Power != 0.0f;

    if (device) device->SetMaterial(&pass.material);
    DisplayDevice::SetRenderState(D3DRS_SPECULARENABLE, specular ? TRUE : FALSE);
    DisplayDevice::SetRenderState(D3DRS_LOCALVIEWER,
                                  specular || pass.texGen == kTexGenCameraReflection ? TRUE : FALSE);
    if (device) device->SetTexture(0, PassTexture(pass));
    // ONE and ZERO give source * 1 + destination * 0, which is plain overwriting, so blending can
    // be off.
    const bool opaque = pass.srcBlend == D3DBLEND_ONE && pass.destBlend == D3DBLEND_ZERO;
    DisplayDevice::SetRenderState(D3DRS_ALPHABLENDENABLE, opaque ? FALSE : TRUE);
    // This stops depth writes only; the depth test stays on for every pass.
    DisplayDevice::SetRenderState(D3DRS_ZWRITEENABLE, (pass.flags & kPassNoZWrite) ? FALSE : TRUE);

    DisplayDevice::SetRenderState(D3DRS_SHADEMODE, pass.shadeMode);
    DisplayDevice::SetRenderState(D3DRS_ZFUNC, pass.zFunc);
    DisplayDevice::SetRenderState(D3DRS_SRCBLEND, pass.srcBlend);
    DisplayDevice::SetRenderState(D3DRS_DESTBLEND, pass.destBlend);
    DisplayDevice::SetRenderState(D3DRS_CULLMODE, pass.cullMode);
    DisplayDevice::SetRenderState(D3DRS_FILLMODE, pass.fillMode);
    DisplayDevice::SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);

    DisplayDevice::SetTextureStageState(0, D3DTSS_COLOROP, pass.colorOp);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG1, pass.colorArg1);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG2, pass.colorArg2);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ALPHAOP, pass.alphaOp);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ALPHAARG1, pass.alphaArg1);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ALPHAARG2, pass.alphaArg2);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MIPFILTER, pass.mipFilter);

    SetTexGen(pass, device);
    DisplayDevice::SetRenderState(D3DRS_TEXTUREFACTOR, TextureFactor(pass));
    DisplayDevice::SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    return 0;
}
