/*
 * Plays a list of pictures as a timed loop, working out frame, movement and fade afresh from the
 * time given to Render. Load turns the command text into two parallel arrays, image indices and
 * positions, and Start sets the clocks that FrameAt and Render measure from. Command changes
 * positions, velocity, blend mode and fade settings, which the next Render picks up. Nothing is
 * drawn until a Load has succeeded.
 */
#include "fx/image_sequence_effect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "files/path.h"
#include "fx/command_notes.h"
#include "fx/command_words.h"
#include "platform/base/number_text.h"
#include "platform/base/error_box.h"
#include "render/image_manager.h"
#include "platform/base/try_allocate.h"

namespace {

constexpr char kImageDirectory[] = "data/images/";
constexpr char kNoPicture[] = "_";
constexpr size_t kWordSize = CommandWords::kWordSize;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr float kMaxAlpha = 255.0f;
// Defaults of words the command leaves out.
constexpr int32_t kDefaultFrame = 1;
constexpr float kDefaultCoordinate = 1.0f;
constexpr float kDefaultFadeDuration = 1.0f;

const HelpEntry kLoadHelp[] = {
    {"nimages framelength name1 name2 ... namen",
     "nimages: number of images\r\nframelength: how much time each frame will be displayed\r\n"
     "Note: Images will be loaded from data/images/"},
};

const HelpEntry kCommandHelp[] = {
    {"POSITION iFrame x y", "Updates position of iFrame(from 0 to nimages-1)"},
    {"POSITIONALL x y", "Updates positions of all frames"},
    {"VELOCITY x y", "velocity moving in pixels per second"},
    {"BLEND ADDITIVE", "sets image blend to additive"},
    {"BLEND SUBSTRACTIVE", "sets image blend to substractive"},
    {"BLEND MULTIPLY", "sets image blend to multiply"},
    {"BLEND NORMAL", "sets image blend to normal"},
    {"BLEND INVERT", "sets image blend to invert"},
    {"FADEIN time", "does a fade in"},
    {"FADEOUT time", "does a fade out"},
};


// The file title of a word: after its last slash or backslash, up to its last dot.
void FileTitle(const char* word, char (&title)[kWordSize]) {
    const char* start = word;
    for (const char* c = word; *c; ++c) {
        if (IsPathSeparator(*c)) start = c + 1;
    }
    // The search begins at the title, so a dot in a directory name cuts nothing: art.old/logo
    // gives logo, and art/logo.v2.png gives logo.v2. The title is never longer than the word, so
    // it fits.
    const char* dot = strrchr(start, '.');
    const size_t length = dot ? static_cast<size_t>(dot - start) : strlen(start);
    memcpy(title, start, length);
    title[length] = '\0';
}

}  // namespace

ImageEffect::ImageEffect(const char* name, EffectRegistry& registry) : Effect(name, registry) {}

ImageEffect::~ImageEffect() { Shut(); }

int ImageEffect::Shut() {
    count = 0;
    pictures.reset();
    positions.reset();
    return 0;
}

int ImageEffect::Load(const char* text) {
    Shut();
    CommandWords words(text);
    const int32_t frames = words.NextInt(1);
    // More frames than words left can only end in the fewer-names message, so no more are kept.
    const int64_t available = words.Remaining();
    // The words left still include the frame length, so kept can be one above the number of names.
    // With "5 0.5 a b" three frames are kept, and the loop below stops at i = 2, before writing
    // past them.
    const int32_t kept = frames <= 0 ? 0 : static_cast<int32_t>(frames < available ? frames : available);
    pictures = TryAllocate<int32_t>(static_cast<size_t>(kept));
    positions = TryAllocate<Position>(static_cast<size_t>(kept));
    if (!pictures || !positions) {
        Shut();
        return -1;
    }
    count = kept;
    for (int32_t i = 0; i < kept; ++i) {
        pictures[i] = -1;  // a load that fails half-way leaves the unread frames empty
        positions[i] = Position{0.0f, 0.0f};
    }
    char word[kWordSize];
    if (!words.Next(word)) return -1;
    frameLength = TextToFloat(word);

    for (int32_t i = 0; i < frames; ++i) {
        if (!words.Next(word)) {
            ErrorBox("Numero de ficheros es menor que el numero de imagenes que has puesto: %s", text);
            return -1;
        }
        positions[i] = Position{0.0f, 0.0f};
        if (strcmp(word, kNoPicture) == 0) {
            pictures[i] = -1;
            continue;
        }
        char title[kWordSize];
        FileTitle(word, title);
        char path[kMaxPath];
        const int length = snprintf(path, sizeof path, "%s%s", kImageDirectory, title);
        // snprintf returns the length it wanted to write, so sizeof path or more means the path
        // was cut short.
        const bool fits = length >= 0 && static_cast<size_t>(length) < sizeof path;
        const int index = fits ? ImageManager::Load(path, nullptr) : -1;
        if (index == -1) {
            ErrorBox("Error loading %s", path);
            return -1;
        }
        pictures[i] = index;
    }
    loaded = 1;
    return 0;
}

int ImageEffect::Start(float time) {
    startTime = time;
    // Two clocks start together: the flip-book counts from startTime, movement from motionTime.
    // Movement commands restart only the second, so they never disturb which frame is showing.
    motionTime = time;
    return 0;
}

int ImageEffect::Stop() { return 0; }

int ImageEffect::Reset() {
    fadeIn = false;
    fadeOut = false;
    blendMode = 0;
    velocityX = 0.0f;
    velocityY = 0.0f;
    return 0;
}

int32_t ImageEffect::FrameAt(float time) const {
    if (count <= 0) return 0;
    const double steps = std::floor(static_cast<double>(time - startTime) / static_cast<double>(frameLength));
    // A frame length of 0 or less, or a time that makes no number, stays on the first frame.
    if (!(frameLength > 0.0f) || !std::isfinite(steps)) return 0;
    // Reducing in double before the cast keeps a huge step count within int32_t. With start 10,
    // length 0.5 and three frames, time 12.2 gives step 4 and frame 1; time 9.8 gives step -1,
    // which wraps to frame 2.
    const double frame = std::fmod(steps, static_cast<double>(count));
    const int32_t index = static_cast<int32_t>(frame < 0.0 ? frame + count : frame);
    return index < count ? index : 0;
}

uint32_t ImageEffect::ColourAt(float time) const {
    float visibility = 1.0f;
    if (fadeIn || fadeOut) {
        float progress = fadeDuration == 0.0f ? 1.0f : (time - fadeStart) / fadeDuration;
        if (progress > 1.0f) progress = 1.0f;
        // Before the fade began (a time line run back) it has not progressed at all.
        if (!(progress > 0.0f)) progress = 0.0f;
        // The flags stay set once the fade ends, so a finished fade-out keeps the pictures hidden
        // until FADEIN or Reset.
        visibility = fadeIn ? progress : 1.0f - progress;
    }
    if (visibility == 1.0f) return kOpaqueWhite;
    // The cast rounds down: a two-second fade-in begun at 10 has visibility 0.25 at 10.5, so 63.75
    // becomes alpha 63 and the colour 0x3FFFFFFF.
    const uint32_t alpha = static_cast<uint32_t>(visibility * kMaxAlpha);
    return (alpha << 24) | kWhite;
}

int ImageEffect::Render(float time) {
    // Every path returns 1, including those that draw nothing, because the layer pass stops an
    // effect that returns 0.
    if (!loaded || count <= 0) return 1;
    const int32_t frame = FrameAt(time);
    const int32_t picture = pictures[frame];
    if (picture == -1) return 1;
    const uint32_t colour = ColourAt(time);
    if ((colour >> 24) == 0) return 1;
    // Stored positions are where the frames stood at motionTime, and drawing does not change them.
    // A frame at x 10 with velocityX 20 is drawn at 50 two seconds later.
    const float elapsed = time - motionTime;
    const float x = positions[frame].x + elapsed * velocityX;
    const float y = positions[frame].y + elapsed * velocityY;
    ImageManager::Draw(picture, x, y, blendMode, colour);
    return 1;
}

int ImageEffect::Command(float time, const char* text) {
    Effect::Command(time, text);
    CommandWords words(text);
    char word[kWordSize];
    if (!words.Next(word)) return 0;
    if (strcmp(word, "POSITION") == 0) {
        const int32_t frame = words.NextInt(kDefaultFrame);
        const float x = words.NextFloat(kDefaultCoordinate);
        const float y = words.NextFloat(kDefaultCoordinate);
        if (frame < 0 || frame >= count) {
            ErrorBox("Estas pasando un frame fuera de rango: %s", text);
        } else {
            positions[frame] = Position{x, y};
        }
        motionTime = time;
    } else if (strcmp(word, "POSITIONALL") == 0) {
        const float x = words.NextFloat(kDefaultCoordinate);
        const float y = words.NextFloat(kDefaultCoordinate);
        for (int32_t i = 0; i < count; ++i) positions[i] = Position{x, y};
        motionTime = time;
    } else if (strcmp(word, "VELOCITY") == 0) {
        // The distance covered under the old velocity is added to the positions before motionTime
        // restarts; without this the pictures would jump back. After 2 seconds at 20, a stored x
        // of 10 becomes 50 and motion goes on from there.
        const float elapsed = time - motionTime;
        for (int32_t i = 0; i < count; ++i) {
            positions[i].x += elapsed * velocityX;
            positions[i].y += elapsed * velocityY;
        }
        velocityX = words.NextFloat(kDefaultCoordinate);
        velocityY = words.NextFloat(kDefaultCoordinate);
        motionTime = time;
    } else if (strcmp(word, "BLEND") == 0) {
        const bool named = words.Next(word);
        // Set first so that NORMAL, a missing word and an unknown one all end as normal blending.
        blendMode = kBlendNormal;
        if (named && strcmp(word, "ADDITIVE") == 0) blendMode = kBlendAdditive;
        if (named && strcmp(word, "SUBSTRACTIVE") == 0) blendMode = kBlendSubtractive;
        if (named && strcmp(word, "INVERT") == 0) blendMode = kBlendInvert;
        if (named && strcmp(word, "MULTIPLY") == 0) blendMode = kBlendMultiply;
    } else if (strcmp(word, "FADEIN") == 0 || strcmp(word, "FADEOUT") == 0) {
        const bool in = strcmp(word, "FADEIN") == 0;
        fadeDuration = words.NextFloat(kDefaultFadeDuration);
        fadeStart = time;
        fadeIn = in;
        fadeOut = !in;
    } else {
        NoteUnknownCommandWord(*this, text, "POSITION, POSITIONALL, VELOCITY, BLEND, FADEIN, FADEOUT");
    }
    return 0;
}

int32_t ImageEffect::GetLoadHelp(const HelpEntry** table) {
    // A null table is allowed, for a caller that wants the number of entries alone.
    if (table) *table = kLoadHelp;
    return static_cast<int32_t>(sizeof kLoadHelp / sizeof kLoadHelp[0]);
}

int32_t ImageEffect::GetCommandHelp(const HelpEntry** table) {
    if (table) *table = kCommandHelp;
    return static_cast<int32_t>(sizeof kCommandHelp / sizeof kCommandHelp[0]);
}
