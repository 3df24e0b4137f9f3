/*
 * Draws a scene through its own current camera into its own viewport rectangle. SetupCamera works
 * out the pose, field of view and fading shake for the frame's time; Draw then resets the depth,
 * sets lights and fog, starts the meshes without a parent and flushes the render queue. Device
 * state is shared with the other layers of the frame, so the order of the steps matters and the
 * end of Draw switches several states back.
 */
#include <cmath>
#include <cstring>

#include "platform/base/demo_time.h"
#include "render/display_device.h"
#include "render/render_queue.h"
#include "scene/camera.h"
#include "scene/scene.h"

namespace {

// Every scene draw uses white diffuse, ambient and specular and no emission.
const D3DMATERIAL8 kSceneMaterial = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0.0f};

// The aspect every scene camera projects with, whatever the viewport's shape.
constexpr float kSceneAspect = 0.75f;

// A pre-transformed vertex of the depth reset quad.
struct ScreenVertex {
    // The fields follow the order the vertex format below prescribes: position with rhw, diffuse
    // colour, then one pair of texture coordinates.
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
// The size serves as the vertex stride: seven 4-byte fields make 28, and padding would shift every
// vertex after the first.
static_assert(sizeof(ScreenVertex) == 28);
constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Direct3D 8 takes float-valued states as the bits of the float in a DWORD. A plain cast would
// convert the number instead; -1.0f has to arrive as 0xBF800000.
DWORD FloatBits(float value) {
    DWORD bits;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Sets the depth inside the viewport to the far value (and paints it black with clearColor),
// leaving the rest of the frame as earlier layers drew it.
void ResetViewportDepth(IDirect3DDevice8* device, const ScreenRect& rect, bool clearColor) {
    // Width and height are converted separately and added to the corner, which relies on the pixel
    // conversion being a pure scale without an offset.
    const float x0 = DisplayDevice::ToPixelsX(rect.x);
    const float y0 = DisplayDevice::ToPixelsY(rect.y);
    const float x1 = x0 + DisplayDevice::ToPixelsX(rect.w);
    const float y1 = y0 + DisplayDevice::ToPixelsY(rect.h);
    const ScreenVertex quad[4] = {{x0, y0, 1.0f, 1.0f, 0xFF000000u, 0.0f, 0.0f},
                                  {x1, y0, 1.0f, 1.0f, 0xFF000000u, 0.0f, 0.0f},
                                  {x0, y1, 1.0f, 1.0f, 0xFF000000u, 0.0f, 0.0f},
                                  {x1, y1, 1.0f, 1.0f, 0xFF000000u, 0.0f, 0.0f}};
    // The two triangles wind in opposite directions, so culling has to be off for both to be
    // drawn.
    const uint16_t indices[6] = {0, 1, 2, 1, 2, 3};
    DisplayDevice::SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Colour and alpha come from the vertices alone, so no texture is needed.
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    DisplayDevice::SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // With ALWAYS the far value replaces nearer depths too; a normal comparison would reject it
    // there.
    DisplayDevice::SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    DisplayDevice::SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // 15 enables all four colour channels. With 0 the quad changes only the depth and the picture
    // beneath stays.
    DisplayDevice::SetRenderState(D3DRS_COLORWRITEENABLE, clearColor ? 15u : 0u);
    DisplayDevice::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetVertexShader(kScreenVertexFvf);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, quad, sizeof(ScreenVertex));
    DisplayDevice::SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    DisplayDevice::SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    DisplayDevice::SetRenderState(D3DRS_COLORWRITEENABLE, 15u);
}

// Has to run after ResetViewportDepth, which leaves the first stage showing only the vertex
// colour. This brings back texture times vertex colour.
void SetSceneStageDefaults() {
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    // A bias of -1 selects mipmaps one level finer than usual.
    DisplayDevice::SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
}

}  // namespace

// Every call advances the state. A state of 0 would stay 0 for good, so the seed must be nonzero.
// 24 bits fit a float exactly, so the result never rounds up to 1; a state of 0x80000000 after the
// shifts gives 8388608 / 16777216 = 0.5.
float Scene::NextNoiseUniform() {
    // xorshift32: the top 24 bits make a float in [0, 1).
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    return static_cast<float>(noiseState_ >> 8) * (1.0f / 16777216.0f);
}

// Returns -1 without a target or without any scene camera, and Draw then draws nothing.
int Scene::SetupCamera(Camera* camera, float t) {
    if (!camera || cameras.empty()) return -1;
    // The corrected choice is stored, so an index out of range falls back to the first camera for
    // later frames as well.
    if (currentCamera < 0 || static_cast<size_t>(currentCamera) >= cameras.size()) currentCamera = 0;
    const SceneCamera& source = cameras[static_cast<size_t>(currentCamera)];
    const PosRot pose = source.GetPosRotAt(t);
    const Quaternion q = CameraQuarterTurn(pose.rotation);

    float fade = 1.0f;
    // A duration of 0 means no fade, so the shake keeps its full amplitude. With start 10 and
    // duration 2, time 11 gives a fade of 0.5 and time 12 ends the shake.
    if (noiseDuration != 0.0f) {
        float d = (t - noiseStart) / noiseDuration;
        // A fade that cannot be computed ends the shake like one that has run out.
        if (!(d < 1.0f)) {
            // The amplitudes must be cleared together with the duration, since a duration of 0
            // alone would bring the shake back at full strength next frame.
            noiseAmplitude[0] = noiseAmplitude[1] = noiseAmplitude[2] = 0.0f;
            noiseDuration = 0.0f;
            d = 1.0f;
        }
        fade = 1.0f - d;
    }
    const Matrix3 axes = Quaternion::ToMatrix3(q);
    // Maps [0, 1) to [-1, 1). Separate statements fix the order in which the numbers are drawn,
    // which a single expression would leave open.
    const float rz = 2.0f * NextNoiseUniform() - 1.0f;
    const float ry = 2.0f * NextNoiseUniform() - 1.0f;
    const float rx = 2.0f * NextNoiseUniform() - 1.0f;
    // The shake moves along the camera's own axes, not the world's. An amplitude of 3 with fade
    // 0.5 and rz -0.5 shifts it by -0.75 along the third axis.
    const Vec3 offset = axes.row[2] * (rz * noiseAmplitude[2] * fade) + axes.row[1] * (ry * noiseAmplitude[1] * fade) +
                           axes.row[0] * (rx * noiseAmplitude[0] * fade);

    camera->Set(pose.position + offset, q, source.GetFovAt(t), kSceneAspect, source.nearZ, source.farZ);
    camera->SetViewport(x, y, w, h);
    camera->time = t;
    camera->Apply();
    camera->UpdateFrustum();
    return 0;
}

// The scene brings its own camera, so both arguments are ignored and the colour beneath is kept.
void Scene::Draw(const Camera* camera, int flags) {
    (void)camera;
    (void)flags;
    Draw(false);
}

void Scene::Draw(bool clearColor) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (!device) return;
    // One time serves camera, lights and meshes, so they all show the same moment.
    const float t = GetTime() + timeOffset;
    Camera camera;
    if (SetupCamera(&camera, t) != 0) return;

    DisplayDevice::SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device->SetTexture(0, nullptr);
    ResetViewportDepth(device, ClipToScreen(x, y, w, h), clearColor);
    SetSceneStageDefaults();
    device->SetMaterial(&kSceneMaterial);

    // Lights beyond kMaxSceneLights are neither animated nor drawn with.
    const uint32_t lightCount = lights.size() < kMaxSceneLights ? static_cast<uint32_t>(lights.size()) : kMaxSceneLights;
    for (uint32_t i = 0; i < lightCount; ++i) {
        lights[i].Animate(t);
        device->SetLight(i, &lights[i].light);
        device->LightEnable(i, TRUE);
    }
    // Slots not used by this scene may still be enabled from an earlier one.
    for (uint32_t i = lightCount; i < kMaxSceneLights; ++i) device->LightEnable(i, FALSE);

    DisplayDevice::SetRenderState(D3DRS_AMBIENT, 0);
    // A scene without lights is drawn unlit, showing its vertex colours instead of turning black.
    DisplayDevice::SetRenderState(D3DRS_LIGHTING, lightCount > 0 ? TRUE : FALSE);
    DisplayDevice::SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    DisplayDevice::SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR1);
    DisplayDevice::SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    DisplayDevice::SetRenderState(D3DRS_CLIPPING, TRUE);

    SetCurrentCamera(&camera.GetView());

    if (fogEnabled) {
        // Table fog measures the pixel's depth, 0 at the near plane and 1 at the far one.
        DisplayDevice::SetRenderState(D3DRS_FOGENABLE, TRUE);
        DisplayDevice::SetRenderState(D3DRS_FOGSTART, FloatBits(fogStart));
        DisplayDevice::SetRenderState(D3DRS_FOGEND, FloatBits(fogEnd));
        DisplayDevice::SetRenderState(D3DRS_FOGCOLOR, fogColor);
        DisplayDevice::SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    }

    for (auto& mesh : meshes) {
        if (!mesh->parent) mesh->Draw(&camera, t);
    }
    // The depth quad set the screen-space vertex format, so the standard one must be back before
    // the queue draws.
    device->SetVertexShader(kStandardVertexFvf);
    // Must come before the states below are switched off, so that queued items still get this
    // scene's fog and lighting.
    RenderQueue::Flush();

    // Leaves a neutral state for the next layer, including specular and local viewer, which this
    // function never turns on itself.
    DisplayDevice::SetRenderState(D3DRS_FOGENABLE, FALSE);
    DisplayDevice::SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    DisplayDevice::SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    DisplayDevice::SetRenderState(D3DRS_LIGHTING, FALSE);
    const D3DMATRIX identity = Matrix4::Identity().ToD3D();
    device->SetTransform(D3DTS_WORLD, &identity);
}
