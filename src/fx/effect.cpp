#include "fx/effect.h"

#include <cstring>

#include "fx/effect_help.h"
#include "platform/base/number_text.h"

namespace {

constexpr char kLayerWord[] = "LAYER";

bool IsWordGap(char c) { return c == ' ' || c == '\t'; }

const char* SkipGap(const char* p) {
    while (IsWordGap(*p)) ++p;
    return p;
}

const char* SkipWord(const char* p) {
    while (*p && !IsWordGap(*p)) ++p;
    return p;
}

}  // namespace

Effect::Effect(const char* effectName, EffectRegistry& registry) : name(effectName) {
    registry.Enrol(this);
}

Effect::~Effect() = default;

int Effect::Reload(const char* text) {
    Shut();
    return Load(text);
}

int Effect::SetSuspended(int32_t value) {
    suspended = value;
    return 0;
}

int Effect::BeginFrame(float) { return 0; }
int Effect::BeginPass(float) { return 0; }
int Effect::Render(float) { return 1; }
int Effect::EndPass(float) { return 0; }
int Effect::EndFrame(float) { return 0; }
int Effect::BeginLayer(int32_t, float) { return 0; }
int Effect::EndLayer(int32_t, float) { return 0; }

int Effect::Command(float, const char* text) {
    if (!text) return 0;
    const char* first = SkipGap(text);
    const char* firstEnd = SkipWord(first);
    const size_t length = static_cast<size_t>(firstEnd - first);
    if (length != sizeof kLayerWord - 1 || memcmp(first, kLayerWord, length) != 0) return 0;
    const char* value = SkipGap(firstEnd);
    // "LAYER" alone names no layer, so the effect stays where it is.
    if (*value == '\0') return 0;
    layer = TextToInt(value);
    return 0;
}

// The editor dialogs need a windowing toolkit and dialog templates that the player does not
// carry, so here they behave as a dialog the user cancelled: nothing is changed.
int Effect::EditCommand(char*, int32_t) { return -1; }
int Effect::EditLoad(char*, int32_t) { return -1; }

int32_t Effect::GetLoadHelp(const HelpEntry** table) {
    if (table) *table = kBaseLoadHelp;
    return kBaseHelpEntries;
}

int32_t Effect::GetCommandHelp(const HelpEntry** table) {
    if (table) *table = kBaseCommandHelp;
    return kBaseHelpEntries;
}
