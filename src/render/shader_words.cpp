/*
 * Turns the words of a shader script into the numbers they stand for. Each group of words has an
 * array private to this file, published as a list of pointer and count, and one lookup searches
 * whichever list it is given. A word is therefore known only within its own group, and the caller
 * must pick the list that fits the keyword being read. A further table gathers the lists so that
 * they can be walked together.
 */
#include "render/shader_words.h"

#include <cstring>
#include <iterator>

#include "platform/d3d/d3d8_types.h"
#include "render/shader.h"
#include "render/wave.h"

namespace {

constexpr ShaderWord kPriority[] = {
    {"PR_FIRST", PR_FIRST},         {"PR_OPAQUE", PR_OPAQUE},
    {"PR_ADDITIVE", PR_ADDITIVE},   {"PR_ADDITIVE2", PR_ADDITIVE2},
    {"PR_ADDITIVE3", PR_ADDITIVE3}, {"PR_TRANSPARENT", PR_TRANSPARENT},
    {"PR_TRANSPARENT2", PR_TRANSPARENT2}, {"PR_TRANSPARENT3", PR_TRANSPARENT3},
    {"PR_LAST", PR_LAST},
};

// There is deliberately no word for SRCCOLOR.
constexpr ShaderWord kBlend[] = {
    {"BL_ZERO", D3DBLEND_ZERO},
    {"BL_ONE", D3DBLEND_ONE},
    {"BL_INVSRCCOLOR", D3DBLEND_INVSRCCOLOR},
    {"BL_SRCALPHA", D3DBLEND_SRCALPHA},
    {"BL_INVSRCALPHA", D3DBLEND_INVSRCALPHA},
    {"BL_DESTALPHA", D3DBLEND_DESTALPHA},
    {"BL_INVDESTALPHA", D3DBLEND_INVDESTALPHA},
    {"BL_DESTCOLOR", D3DBLEND_DESTCOLOR},
    {"BL_INVDESTCOLOR", D3DBLEND_INVDESTCOLOR},
    {"BL_SRCALPHASAT", D3DBLEND_SRCALPHASAT},
    {"BL_BOTHSRCALPHA", D3DBLEND_BOTHSRCALPHA},
    {"BL_BOTHINVSRCALPHA", D3DBLEND_BOTHINVSRCALPHA},
};

constexpr ShaderWord kOperation[] = {
    {"PO_SELECTARG1", D3DTOP_SELECTARG1},
    {"PO_SELECTARG2", D3DTOP_SELECTARG2},
    {"PO_MODULATE", D3DTOP_MODULATE},
    {"PO_ADD", D3DTOP_ADD},
};

constexpr ShaderWord kArgument[] = {
    {"PA_DIFFUSE", D3DTA_DIFFUSE},
    {"PA_TEXTURE", D3DTA_TEXTURE},
    {"PA_TFACTOR", D3DTA_TFACTOR},
};

constexpr ShaderWord kMip[] = {
    {"MIP_NONE", D3DTEXF_NONE},
    {"MIP_POINT", D3DTEXF_POINT},
    {"MIP_LINEAR", D3DTEXF_LINEAR},
};

constexpr ShaderWord kTexGen[] = {
    {"TG_PASSTHRU", kTexGenPassThrough},
    {"TG_SPHEREREFLECTION", kTexGenSphereReflection},
    {"TG_CAMERAREFLECTION", kTexGenCameraReflection},
};

constexpr ShaderWord kCull[] = {
    {"CULL_NONE", D3DCULL_NONE},
    {"CULL_CW", D3DCULL_CW},
    {"CULL_CCW", D3DCULL_CCW},
};

constexpr ShaderWord kFill[] = {
    {"SOLID", D3DFILL_SOLID},
    {"WIREFRAME", D3DFILL_WIREFRAME},
};

// With a single word here, a lookup of any other shade name fails and leaves the caller's value as
// it was.
constexpr ShaderWord kShade[] = {
    {"FLAT", D3DSHADE_FLAT},
};

constexpr ShaderWord kZCompare[] = {
    {"ALWAYS", D3DCMP_ALWAYS},
    {"LESS", D3DCMP_LESS},
    {"LESSEQUAL", D3DCMP_LESSEQUAL},
};

constexpr ShaderWord kWaveType[] = {
    {"WF_CONSTANT", WF_CONSTANT}, {"WF_SIN", WF_SIN},           {"WF_TRIANGLE", WF_TRIANGLE},
    {"WF_SQUARE", WF_SQUARE},     {"WF_SAWTOOTH", WF_SAWTOOTH}, {"WF_INVSAWTOOTH", WF_INVSAWTOOTH},
};

}  // namespace

// The counts come from the arrays, so a word added above is found without a number to change. The
// extern declarations in the header give these const objects external linkage, which they would
// not have on their own.
const ShaderWordList kPriorityWords = {kPriority, std::size(kPriority)};
const ShaderWordList kBlendWords = {kBlend, std::size(kBlend)};
const ShaderWordList kOperationWords = {kOperation, std::size(kOperation)};
const ShaderWordList kArgumentWords = {kArgument, std::size(kArgument)};
const ShaderWordList kMipWords = {kMip, std::size(kMip)};
const ShaderWordList kTexGenWords = {kTexGen, std::size(kTexGen)};
const ShaderWordList kCullWords = {kCull, std::size(kCull)};
const ShaderWordList kFillWords = {kFill, std::size(kFill)};
const ShaderWordList kShadeWords = {kShade, std::size(kShade)};
const ShaderWordList kZCompareWords = {kZCompare, std::size(kZCompare)};
const ShaderWordList kWaveTypeWords = {kWaveType, std::size(kWaveType)};

// A new list has to be entered here by hand as well; without that, lookups in it work but a walk
// over this table misses it.
const ShaderWordList* const kShaderWordLists[] = {
    &kPriorityWords, &kBlendWords, &kOperationWords, &kArgumentWords, &kMipWords,  &kTexGenWords,
    &kCullWords,     &kFillWords,  &kShadeWords,     &kZCompareWords, &kWaveTypeWords,
};
const size_t kShaderWordListCount = std::size(kShaderWordLists);

// Compares whole words, case included, so "PO_ADD" matches the fourth operation entry while
// "po_add" matches none. Success is reported apart from the value because zero is a real value, as
// with WF_CONSTANT.
bool LookUpShaderWord(const ShaderWordList& list, const char* word, uint32_t* value) {
    if (!word) return false;
    for (size_t i = 0; i < list.count; ++i) {
        if (strcmp(list.words[i].word, word) == 0) {
            *value = list.words[i].value;
            return true;
        }
    }
    return false;
}
