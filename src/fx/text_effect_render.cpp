// Drawing a text effect: the pen walks the text along the target object's axes once, when the
// text, font or scale changes; every frame then draws each glyph with its own colour and alpha,
// flushed before the next one changes the glyph shader's shared colour.

#include <cmath>

#include "fx/font_effect.h"
#include "fx/scene_effect.h"
#include "fx/text_effect.h"
#include "fx/text_table.h"
#include "render/display_device.h"
#include "render/render_queue.h"
#include "render/shader_manager.h"
#include "render/truncate.h"
#include "scene/camera.h"

namespace {

enum TextProblem : uint32_t {
    kNoFont = 1u << 0,
    kNoTarget = 1u << 1,
    kNoText = 1u << 2,
    kNoObject = 1u << 3,
};

constexpr float kAlphaMax = 255.0f;
constexpr uint32_t kWhiteText = 0xFFFFFFu;
constexpr uint32_t kColourMask = 0xFFFFFFu;
constexpr unsigned char kBlank = ' ';

// Draws one glyph at q and flushes, so its colour is on the shader while it is drawn.
void DrawGlyph(MeshGeometry& geometry, const Vec3& q, float scale, uint32_t argb) {
    const D3DMATRIX world = Matrix4::FromPosRotScaled(q, Quaternion{}, scale).ToD3D();
    for (RenderItem& item : geometry.elements) {
        item.sortDistance = 0.0f;
        item.world = world;
        ShaderManager::SetColor(item.shader, argb);
        RenderQueue::Submit(&item);
    }
    RenderQueue::Flush();
}

}  // namespace

MessageOrigin TextEffect::OriginOf(uint32_t problem) const {
    const MessageOrigin* set = nullptr;
    if (problem == kNoFont) set = &fontOrigin_;
    if (problem == kNoText) set = &textOrigin_;
    if (problem == kNoObject || problem == kNoTarget) set = &targetOrigin_;
    return set && set->line != 0 ? *set : startOrigin_;
}

uint32_t TextEffect::CharacterAlpha(float visibility) {
    // Written so that NaN counts as invisible.
    if (!(visibility > 0.0f)) return 0;
    if (!(visibility < 1.0f)) return static_cast<uint32_t>(kAlphaMax);
    return static_cast<uint32_t>(TruncateToInt32(kAlphaMax * visibility));
}

float TextEffect::VisibilityAt(float time) const {
    if (!fadeIn && !fadeOut) return 0.0f;
    // A fade of no length (or a duration that is no number) is over as soon as it starts.
    const float progress = fadeDuration > 0.0f ? (time - fadeStart) / fadeDuration : INFINITY;
    return fadeIn ? progress : 1.0f - progress;
}

float TextEffect::VisibilityStep() const {
    if (fadeIn) return -1.0f / kAlphaMax;
    if (fadeOut) return 1.0f / kAlphaMax;
    return 0.0f;
}

int TextEffect::Render(float time) {
    DrawIfReady(time);
    warmUp_ = false;
    replaying_ = false;
    return 1;
}

void TextEffect::DrawIfReady(float time) {
    if (!font || !font->IsLoaded()) {
        Report(kNoFont, "%s esta usando una font que no existe", name);
        return;
    }
    if (!target) {
        Report(kNoTarget, "%s no tiene asignada una escena", name);
        return;
    }
    const TextRecord* text = CurrentRecord();
    if (!text) {
        Report(kNoText, "%s no tiene asignado ningun texto", name);
        return;
    }
    // The text is seen through the scene's current camera.
    Scene& scene = target->GetScene();
    Camera camera;
    const bool hasCamera = scene.SetupCamera(&camera, time) == 0;
    const Mesh* object = scene.FindMesh(objectName);
    if (!object) {
        Report(kNoObject, "la escena asignada no tiene un objeto que se llame %s", objectName);
        return;
    }
    // A scene without a camera draws nothing itself, so neither does the text on it.
    if (!hasCamera) return;
    if (layoutStale_ || laidFont_ != font || laidFontGeneration_ != font->Generation()) {
        LayOut(*text);
    }
    SetCurrentCamera(&camera.GetView());
    DrawText(*object, time);
    SetCurrentCamera(nullptr);
}

const TextRecord* TextEffect::CurrentRecord() {
    if (!hasText) return nullptr;
    if (!recordLooked_ || recordGeneration_ != TextTable::Generation()) {
        record_ = TextTable::Find(textId.c_str());
        recordGeneration_ = TextTable::Generation();
        recordLooked_ = true;
        // A new record may sit where the old one was freed: its address proves nothing.
        layoutStale_ = true;
    }
    return record_;
}

void TextEffect::LayOut(const TextRecord& text) {
    layout_.clear();
    const float lineStep = font->LineHeight() * scale;
    float penX = 0.0f;
    float penY = 0.0f;
    uint32_t colour = kWhiteText;
    int32_t steps = 0;
    for (const auto& item : text.items) {
        if (item->kind == kTextLineBreak) {
            penX = 0.0f;
            penY += lineStep;
            continue;
        }
        if (item->kind == kTextColor) {
            colour = item->color & kColourMask;
            continue;
        }
        for (const char c : item->characters) {
            const unsigned char code = static_cast<unsigned char>(c);
            float advance = kTextBlankAdvance * scale;
            if (code != kBlank) {
                const FontGlyph& glyph = font->Glyph(code);
                if (glyph.geometry) {
                    layout_.push_back(TextGlyphPlace{glyph.geometry, penX, penY, colour, steps});
                    steps = 0;
                }
                advance = (glyph.advance + kTextGlyphSpacing) * scale;
            }
            penX += advance;
            ++steps;
        }
    }
    laidFont_ = font;
    laidFontGeneration_ = font->Generation();
    layoutStale_ = false;
    ++layoutCount_;
}

void TextEffect::DrawText(const Mesh& object, float time) {
    Vec3 position;
    Quaternion rotation;
    object.GetPosRotAt(time, &position, &rotation);
    objectMatrix = Matrix4::FromPosRot(position, rotation);
    const auto& m = objectMatrix.m;
    const Vec3 xAxis{m[0][0], m[1][0], m[2][0]};
    const Vec3 zAxis{m[0][2], m[1][2], m[2][2]};

    // Glyph materials take the text's colour through the texture factor and are lit by nothing.
    DisplayDevice::SetRenderState(D3DRS_LIGHTING, FALSE);
    DisplayDevice::SetRenderState(D3DRS_FOGENABLE, FALSE);

    // The visibility steps once per character, glyph or not, in the order the pen walked.
    float visibility = VisibilityAt(time);
    const float step = VisibilityStep();
    for (const TextGlyphPlace& place : layout_) {
        for (int32_t i = 0; i < place.steps; ++i) visibility += step;
        const uint32_t argb = CharacterAlpha(visibility) << 24 | place.colour;
        DrawGlyph(*place.geometry, position + xAxis * place.penX + zAxis * place.penY, scale, argb);
    }
    const D3DMATRIX identity = Matrix4::Identity().ToD3D();
    if (IDirect3DDevice8* device = DisplayDevice::GetDevice()) device->SetTransform(D3DTS_WORLD, &identity);
}
