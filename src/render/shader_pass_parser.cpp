/*
 * Translates one "PASS" tag into a ShaderPass. ParseShaderPass first resets the pass to its
 * defaults and then goes through the keywords; the helpers write a field only when they have found
 * a usable word or enough numbers, so a pass needs to name only what differs. Words go through the
 * lookup lists by way of ReadWord, numbers through ChildNumbers, and waves through ParseWave, with
 * a flag marking each wave that was given. Bad or unknown values are passed over quietly; the one
 * failure is running out of memory for the texture name.
 */
#include "render/shader_pass_parser.h"

#include <cstdlib>
#include <cstring>

#include "render/shader.h"
#include "render/shader_table.h"
#include "render/shader_words.h"
#include "render/truncate.h"
#include "markup/markup.h"

namespace {

constexpr int kColorComponents = 3;

// The word of a keyword: the keyword tag's first child when it is a quoted string.
const char* WordOf(const MarkupNode* tag) {
    if (!tag || tag->children.empty()) return nullptr;
    const MarkupNode* first = tag->children[0].get();
    return first->kind == MarkupKind::String ? first->text : nullptr;
}

// Accepts a null parent, so a nested lookup such as "TYPE" inside "TEXGEN" needs no test for the
// outer tag.
const char* ChildWord(const MarkupNode* parent, const char* name) {
    return parent ? WordOf(parent->FindChild(name)) : nullptr;
}

// The first `count` children of the keyword as floats; false (values untouched) when the
// keyword is missing or does not hold that many numbers.
bool ChildNumbers(const MarkupNode* parent, const char* name, float* values, int count) {
    const MarkupNode* tag = parent ? parent->FindChild(name) : nullptr;
    // More children than asked for are fine and the extra ones are ignored.
    if (!tag || tag->children.size() < static_cast<size_t>(count)) return false;
    // Holds at most four numbers, so count must not exceed 4; the callers ask for 1 or 3. Reading
    // into it first means a bad third number does not leave the first two in the caller's values.
    float read[kColorComponents + 1];
    for (int i = 0; i < count; ++i) {
        if (!NodeFloat(*tag->children[static_cast<size_t>(i)], &read[i])) return false;
    }
    memcpy(values, read, sizeof(float) * static_cast<size_t>(count));
    return true;
}

// The cast lets the one lookup, which yields a uint32_t, fill enums, DWORDs and signed fields
// alike. A word that is not in the list leaves the field as it was.
template <typename T>
void ReadWord(const char* word, const ShaderWordList& words, T* field) {
    uint32_t value = 0;
    if (LookUpShaderWord(words, word, &value)) *field = static_cast<T>(value);
}

// Starts from a fresh Wave, so a second wave read into the same slot inherits nothing from the
// first.
void ParseWave(const MarkupNode* waveTag, Wave* wave) {
    *wave = Wave{};
    ReadWord(ChildWord(waveTag, "TYPE"), kWaveTypeWords, &wave->type);
    ChildNumbers(waveTag, "BASE", &wave->base, 1);
    ChildNumbers(waveTag, "AMPLITUDE", &wave->amplitude, 1);
    ChildNumbers(waveTag, "FREQUENCY", &wave->frequency, 1);
    ChildNumbers(waveTag, "OFFSET", &wave->offset, 1);
}

// "AMBIENT", "DIFFUSE", "SPECULAR" (r g b, alpha 1) and "POWER"; colours not given stay white.
void ParseLighting(const MarkupNode* lighting, D3DMATERIAL8* material) {
    struct Colour {
        const char* name;
        D3DCOLORVALUE* value;
    };
    const Colour colours[] = {
        {"AMBIENT", &material->Ambient}, {"DIFFUSE", &material->Diffuse}, {"SPECULAR", &material->Specular}};
    for (const Colour& c : colours) {
        float rgb[kColorComponents];
        // A colour is taken whole or not at all: "0.5 0.5" is one number short and leaves it as it
        // was.
        if (ChildNumbers(lighting, c.name, rgb, kColorComponents)) *c.value = {rgb[0], rgb[1], rgb[2], 1.0f};
    }
    ChildNumbers(lighting, "POWER", &material->Power, 1);
}

void ParseStageOperation(const MarkupNode* tag, D3DTEXTUREOP* op, DWORD* arg1, DWORD* arg2) {
    // Without the tag the stage keeps its defaults, which for colour is texture modulated by
    // diffuse.
    if (!tag) return;
    ReadWord(ChildWord(tag, "OP"), kOperationWords, op);
    ReadWord(ChildWord(tag, "ARG1"), kArgumentWords, arg1);
    ReadWord(ChildWord(tag, "ARG2"), kArgumentWords, arg2);
}

void ParseTextureFactor(const MarkupNode* tag, ShaderPass* pass) {
    if (!tag) return;
    if (const MarkupNode* wave = tag->FindChild("WAVE")) {
        ParseWave(wave, &pass->colorWave);
        pass->flags |= kPassColorWave;
        // A wave takes precedence: "RGB" in the same tag is not read.
        return;
    }
    float rgb[kColorComponents];
    if (ChildNumbers(tag, "RGB", rgb, kColorComponents)) {
        // Clamped channels: a value beyond 0..1 would otherwise carry into the next channel.
        pass->textureFactor = (UnitToByte(rgb[0]) << 16) | (UnitToByte(rgb[1]) << 8) | UnitToByte(rgb[2]);
    }
}

// A wave inside keyword `name`; false when the keyword or its "WAVE" is missing.
bool ParseKeywordWave(const MarkupNode* passTag, const char* name, Wave* wave) {
    const MarkupNode* tag = passTag->FindChild(name);
    const MarkupNode* waveTag = tag ? tag->FindChild("WAVE") : nullptr;
    // The caller sets the matching flag only on true, so a flag is never raised for a wave that
    // was not read.
    if (!waveTag) return false;
    ParseWave(waveTag, wave);
    return true;
}

}  // namespace

int ParseShaderPass(const MarkupNode* tag, ShaderPass* pass) {
    *pass = ShaderPass{};

    if (const MarkupNode* lighting = tag->FindChild("LIGHTING")) ParseLighting(lighting, &pass->material);
    if (const MarkupNode* texture = tag->FindChild("TEXTURE")) {
        // A "TEXTURE" tag that does not start with a quoted string leaves the name null, which
        // LoadPassTextures takes as no texture.
        if (const char* name = WordOf(texture)) {
            pass->textureName = CopyText(name);
            if (!pass->textureName) return -1;
        }
    }
    ReadWord(ChildWord(tag, "MIP"), kMipWords, &pass->mipFilter);
    ReadWord(ChildWord(tag->FindChild("TEXGEN"), "TYPE"), kTexGenWords, &pass->texGen);
    if (const MarkupNode* blend = tag->FindChild("BLEND")) {
        ReadWord(ChildWord(blend, "SRC"), kBlendWords, &pass->srcBlend);
        ReadWord(ChildWord(blend, "DST"), kBlendWords, &pass->destBlend);
    }
    ParseStageOperation(tag->FindChild("COLOR"), &pass->colorOp, &pass->colorArg1, &pass->colorArg2);
    ParseStageOperation(tag->FindChild("ALPHA"), &pass->alphaOp, &pass->alphaArg1, &pass->alphaArg2);
    if (ParseKeywordWave(tag, "TFACTORALPHA", &pass->alphaWave)) pass->flags |= kPassAlphaWave;
    ParseTextureFactor(tag->FindChild("TFACTORCOLOR"), pass);
    ReadWord(ChildWord(tag, "CULL"), kCullWords, &pass->cullMode);
    ReadWord(ChildWord(tag, "FILLMODE"), kFillWords, &pass->fillMode);
    ReadWord(ChildWord(tag, "SHADEMODE"), kShadeWords, &pass->shadeMode);
    // One scale slot: "MATRIXSCALE" is read after "SCALE" and owns it when both are given.
    if (ParseKeywordWave(tag, "SCALE", &pass->scaleWave)) pass->flags |= kPassScaleVertices | kPassScaleWave;
    if (ParseKeywordWave(tag, "MATRIXSCALE", &pass->scaleWave)) pass->flags |= kPassMatrixScale;
    // The tag's presence alone is enough; anything inside it is ignored.
    if (tag->FindChild("NOZWRITE")) pass->flags |= kPassNoZWrite;
    ReadWord(ChildWord(tag, "ZCMP"), kZCompareWords, &pass->zFunc);
    return 0;
}
