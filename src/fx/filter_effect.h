#pragma once
// The post-processing effect "FILTER": the frame's background colour, a whole-screen colour
// fade, and distortions and compositing of layers 0 to 7 drawn through render-target textures.
// The frame calls it at fixed points instead of through the active list.

#include <cstdint>
#include <memory>

#include "fx/effect.h"
#include "fx/render_target_stack.h"

// 0x00RRGGBB from components 0.0 to 1.0 (clamped to that range).
uint32_t PackFilterColour(float r, float g, float b);

class FilterEffect final : public Effect {
public:
    explicit FilterEffect(const char* name, EffectRegistry& registry = EffectRegistry::Program());
    ~FilterEffect() override;

    // "RENDERTARGET" makes the render targets; any other text loads without them.
    int Load(const char* text) override;
    int Shut() override;
    int Start(float time) override;
    int Stop() override;
    int Reset() override;
    int BeginPass(float time) override;
    int BeginLayer(int32_t layer, float time) override;
    int EndLayer(int32_t layer, float time) override;
    int Render(float time) override;
    int EndPass(float time) override;
    int Command(float time, const char* text) override;
    int32_t GetLoadHelp(const HelpEntry** table) override;
    int32_t GetCommandHelp(const HelpEntry** table) override;

    // The colour the back buffer and the filter's targets are cleared with (0x00RRGGBB).
    uint32_t GetBackgroundColor() const { return backgroundColor; }
    // Renders the lower mip levels of frameTarget's texture from level 0.
    void BuildMipChain();
    // The colour-fade overlay at `time` (alpha in the top byte); 0 when none is drawn. Ends
    // the fade once its time is over.
    uint32_t ColorFadeAt(float time);

    // The one program instance, or null.
    static FilterEffect* Instance;

    bool renderToTexture = false;
    bool noiseOn = false;
    float noiseStart = 0.0f, noiseDuration = 0.0f, noiseAmount = 0.0f;
    bool lensOn = false;
    bool lensFadeIn = false;
    float lensStart = 0.0f, lensDuration = 0.0f, lensStrength = 0.0f, lensFrequency = 0.0f;
    bool blurOn = false;
    float blurStart = 0.0f, blurDuration = 0.0f;
    bool blurFadeIn = false;
    float blurStrength = 0.0f;
    bool underwaterOn = false;
    bool underwaterFadeIn = false;
    float underwaterStart = 0.0f, underwaterDuration = 0.0f, underwaterFrequency = 0.0f, underwaterAmplitude = 0.0f;
    bool wobbleOn = false;
    bool transitionOn = false;
    uint32_t backgroundColor = 0;
    bool colorFadeIn = false, colorFadeOut = false;
    float colorFadeStart = 0.0f, colorFadeDuration = 0.0f;
    float colorFadeRed = 0.0f, colorFadeGreen = 0.0f, colorFadeBlue = 0.0f;
    float motionBlurFactor = 0.0f;
    int32_t motionBlurTarget = -1;
    int32_t motionBlurStartLayer = 0, motionBlurEndLayer = 0;
    bool motionBlurOn = false;
    bool motionBlurFadeIn = false;
    float motionBlurStart = 0.0f, motionBlurDuration = 0.0f;
    bool crossfadeOn = false;
    int32_t crossfadeTarget = -1;
    float crossfadeStartGrade = 0.0f, crossfadeEndGrade = 0.0f;
    float crossfadeStart = 0.0f, crossfadeDuration = 0.0f;
    int32_t crossfadeStartLayer = 0, crossfadeEndLayer = 0;
    int32_t frameTarget = -1;
    int32_t depthTarget = -1;
    bool loaded = false;

    // Null until the first load.
    std::unique_ptr<RenderTargetStack> stack;

private:
    enum GridKind { kGridWobble, kGridUnderwater, kGridLens };

    // Clears every effect flag and the background colour.
    void ClearEffects();
    void ShaderCommand(float time, const char* text);
    // The passes of EndPass and EndLayer.
    void CopyPass(float time);
    void NoisePass(float time);
    void GridPass(int kind, float time);
    void MotionBlurPass(float time);
    void CrossfadePass(float time);
    void ColorFadeOverlay(float time);
    // Multisampled surfaces that frameTarget and crossfadeTarget are drawn through when
    // antialiasing (depthTarget is then multisampled too), -1 otherwise.
    void CreateSampledCapture(uint32_t width, uint32_t height);
    int32_t frameSamples_ = -1;
    int32_t crossfadeSamples_ = -1;
    // A crossfade range is open (its texture pushed) between BeginLayer and EndLayer.
    bool crossfadeOpen_ = false;
};
