// The filter's command words and the state each one sets.

#include <cstring>

#include "files/path.h"
#include "fx/command_notes.h"
#include "fx/command_words.h"
#include "fx/filter_effect.h"
#include "platform/base/number_text.h"
#include "render/deformers.h"
#include "render/shader.h"
#include "render/shader_manager.h"

namespace {

constexpr size_t kWordSize = CommandWords::kWordSize;
// Fallback for absent numbers: a BACKGROUND without any becomes 1, 1, 1, which packs to 0xFFFFFF.
constexpr float kDefaultNumber = 1.0f;
constexpr int32_t kDefaultLayer = 1;
constexpr int kNoiseParameters = 5;
constexpr float kMissingNoiseParameter = 0.0f;
constexpr float kByteScale = 255.0f;
constexpr char kFadeIn[] = "FADEIN";


// A colour component as a byte. Components outside 0 to 1 are clamped so that they cannot
// spill into the neighbouring bytes of the packed colour.
uint32_t ComponentByte(float value) {
    // The negated comparison also sends NaN to 0, which a plain test for value <= 0 would let
    // through to the cast.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return static_cast<uint32_t>(kByteScale);
    // The cast truncates: 0.5 gives 127.5 and so 127.
    return static_cast<uint32_t>(value * kByteScale);
}

}  // namespace

uint32_t PackFilterColour(float r, float g, float b) {
    // For example 1.0, 0.5, 0.0 gives 0xFF7F00.
    return (ComponentByte(r) << 16) | (ComponentByte(g) << 8) | ComponentByte(b);
}

// Words are compared whole and numbers are taken in script order, so the order of the reads is the
// command's syntax. The given time becomes the effect's start. The result is 0 even for an empty
// text or an unknown word.
int FilterEffect::Command(float time, const char* text) {
    CommandWords words(text);
    char word[kWordSize];
    if (!words.Next(word)) return 0;
    if (strcmp(word, "BACKGROUND") == 0) {
        // Read into locals first, because C++ does not fix the order in which function arguments
        // are evaluated.
        const float r = words.NextFloat(kDefaultNumber);
        const float g = words.NextFloat(kDefaultNumber);
        const float b = words.NextFloat(kDefaultNumber);
        backgroundColor = PackFilterColour(r, g, b);
    } else if (strcmp(word, "FADEIN") == 0 || strcmp(word, "FADEOUT") == 0) {
        // A fade over by now is cleared as a frame drawn after its end would have done: a time
        // line caught up without drawing (a frame at a time, --start, a seek) must not keep it.
        if ((colorFadeIn || colorFadeOut) && !((time - colorFadeStart) / colorFadeDuration < 1.0f)) {
            // A fade begun at 10 for 2 seconds gives 0.5 at 11 and stays, and 1.0 at 12 and is
            // cleared. The negated test also clears a zero-length fade at its own start, where 0/0
            // is NaN.
            colorFadeIn = colorFadeOut = false;
        }
        colorFadeDuration = words.NextFloat(kDefaultNumber);
        colorFadeRed = words.NextFloat(kDefaultNumber);
        colorFadeGreen = words.NextFloat(kDefaultNumber);
        colorFadeBlue = words.NextFloat(kDefaultNumber);
        colorFadeStart = time;
        // The fifth letter tells FADEIN from FADEOUT. The other flag is not touched, so both are
        // set if the opposite fade is still running.
        if (word[4] == 'I') {
            colorFadeIn = true;
        } else {
            colorFadeOut = true;
        }
    } else if (strcmp(word, "BYPASS") == 0) {
        // Lasts until the next BeginPass, which derives the flag again from the effects that are
        // on.
        renderToTexture = words.NextIs("ON");
    } else if (strcmp(word, "NOISE") == 0) {
        noiseDuration = words.NextFloat(kDefaultNumber);
        noiseAmount = words.NextFloat(kDefaultNumber);
        noiseStart = time;
        noiseOn = true;
    } else if (strcmp(word, "LENS") == 0) {
        char direction[kWordSize];
        words.Next(direction);
        if (strcmp(direction, "OFF") == 0) {
            lensOn = false;
        } else {
            // Any word except OFF switches the lens on; only FADEIN selects the rising direction.
            lensFadeIn = strcmp(direction, kFadeIn) == 0;
            lensDuration = words.NextFloat(kDefaultNumber);
            lensStart = time;
            lensStrength = words.NextFloat(kDefaultNumber);
            lensFrequency = words.NextFloat(kDefaultNumber);
            lensOn = true;
        }
    } else if (strcmp(word, "BLUR") == 0) {
        // Any word other than FADEIN selects the fade out, and blurOn is raised in both cases.
        blurFadeIn = words.NextIs(kFadeIn);
        blurDuration = words.NextFloat(kDefaultNumber);
        blurStrength = words.NextFloat(kDefaultNumber);
        blurOn = true;
        blurStart = time;
    } else if (strcmp(word, "WOBBLE") == 0) {
        // Takes no numbers and has no off word here; ClearEffects lowers the flag, as it does for
        // TRANSITION.
        wobbleOn = true;
    } else if (strcmp(word, "TRANSITION") == 0) {
        transitionOn = true;
    } else if (strcmp(word, "UNDERWATER") == 0) {
        underwaterFadeIn = words.NextIs(kFadeIn);
        underwaterDuration = words.NextFloat(kDefaultNumber);
        underwaterOn = true;
        underwaterStart = time;
        underwaterFrequency = words.NextFloat(kDefaultNumber);
        underwaterAmplitude = words.NextFloat(kDefaultNumber);
    } else if (strcmp(word, "SHADER") == 0) {
        // Gets the whole text, because ShaderCommand splits it again from the first word.
        ShaderCommand(time, text);
    } else if (strcmp(word, "MOTIONBLUR") == 0) {
        motionBlurFadeIn = words.NextIs(kFadeIn);
        motionBlurDuration = words.NextFloat(kDefaultNumber);
        motionBlurStart = time;
        motionBlurFactor = words.NextFloat(kDefaultNumber);
        motionBlurStartLayer = words.NextInt(kDefaultLayer);
        motionBlurEndLayer = words.NextInt(kDefaultLayer);
        // A factor of 0 switches the blur off, whatever the other numbers say.
        motionBlurOn = motionBlurFactor != 0.0f;
    } else if (strcmp(word, "MOTIONBLUROFF") == 0) {
        motionBlurOn = false;
    } else if (strcmp(word, "CROSSFADE") == 0) {
        crossfadeOn = true;
        crossfadeDuration = words.NextFloat(kDefaultNumber);
        crossfadeStart = time;
        crossfadeStartGrade = words.NextFloat(kDefaultNumber);
        crossfadeEndGrade = words.NextFloat(kDefaultNumber);
        crossfadeStartLayer = words.NextInt(kDefaultLayer);
        crossfadeEndLayer = words.NextInt(kDefaultLayer);
    } else if (strcmp(word, "CROSSFADEOFF") == 0) {
        // If a range is open at this moment, EndLayer no longer closes it and EndPass does.
        crossfadeOn = false;
    } else {
        NoteUnknownCommandWord(*this, text,
                               "BACKGROUND, FADEIN, FADEOUT, BYPASS, NOISE, LENS, BLUR, WOBBLE, TRANSITION, UNDERWATER, "
                               "SHADER, MOTIONBLUR, MOTIONBLUROFF, CROSSFADE, CROSSFADEOFF");
    }
    return 0;
}

void FilterEffect::ShaderCommand(float time, const char* text) {
    CommandWords words(text);
    char word[kWordSize];
    words.Next(word);  // "SHADER"
    words.Next(word);
    Shader* shader = ShaderManager::FindByName(word);
    // An unknown shader name leaves the shaders and the noise settings unchanged.
    if (!shader) return;
    words.Next(word);
    shader->deformer = Deformers::ByWord(word);
    // The other deformer words take no parameters, so the rest of the text is ignored for them.
    if (strcmp(word, "NOISE") != 0) return;
    // Noise() is not told which shader asks, so these settings are not kept per shader.
    NoiseDeformer& noise = Deformers::Noise();
    noise.fadeIn = words.NextIs(kFadeIn);
    noise.duration = words.NextFloat(kMissingNoiseParameter);
    noise.start = time;
    // The order of this list is the order of the numbers in the command; absent ones fall back to
    // 0 here, not 1.
    float* parameters[kNoiseParameters] = {&noise.amplitudeX, &noise.amplitudeY, &noise.amplitudeZ,
                                           &noise.spatialFrequency, &noise.timeFrequency};
    for (float* p : parameters) *p = words.NextFloat(kMissingNoiseParameter);
}
