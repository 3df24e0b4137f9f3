/*
 * Connects a 3D scene to the script: Load fills the scene, Command changes its settings, and
 * Render draws it with the viewport for the given time. Commands take effect at once on the scene
 * or on the members Render reads, so a change shows at the next draw. A viewport morph is the
 * exception: it is stored as two viewports, a start time and a duration, and worked out anew on
 * each draw. The scene's name is kept from Load so that the scene can later be rebuilt from its
 * text without the script.
 */
#include "fx/scene_effect.h"

#include <cstring>
#include <string>

#include "fx/command_notes.h"
#include "fx/scene_command.h"
#include "fx/scene_file.h"
#include "platform/base/author_note.h"
#include "platform/base/trace.h"
#include "platform/base/text_case.h"

namespace {

const HelpEntry kLoadHelp[] = {
    {"filename.txt",
     "loads scene with name filename. It will search for the filename.3px\r\n in data/scenesbin/.\r\n"
     "If it doesnt find it there, it will search\r\nfor filename.txt in data/scenes/"},
};

const HelpEntry kCommandHelp[] = {
    {"SHOW", "shows the scene. by default the scene is showed"},
    {"HIDE", "hides the scene"},
    {"SETTIME time", "sets an offset in the animation time"},
    {"CAMERA cameraname", "sets cameraname as the current camera"},
    {"FOG ON startfog endfog r g b", "sets linear fog from startfog to endfog (range is 0..1)"},
    {"FOG OFF", "turns fog off"},
    {"VIEWPORT x y w h", "sets viewport, coords are assumed to be from 0 to 640 and 0 to 480"},
    {"VIEWPORT x y w h time", "morphs viewport. coords are assumed to be from 0 to 640 and 0 to 480"},
    {"NOISE x y z time", "camera will have noise and fade out in time"},
};

// Shown to the author when a command word isn't recognised; a new entry in the command reader's
// shape table belongs here as well.
constexpr char kSceneWords[] = "SHOW, HIDE, SETTIME, CAMERA, FOG ON, FOG OFF, VIEWPORT, VIEWPORTMORPH, NOISE, LOAD, FORWARD";

// FOG takes ON or OFF; any other second word turns the fog off.
void NoteFogWord(const char* effectName, const char* text) {
    CommandWords words(text);
    char word[CommandWords::kWordSize];
    words.Next(word);
    // The second read overwrites FOG with the word after it, the one to be judged.
    words.Next(word);
    if (strcmp(word, "OFF") == 0) return;
    const char* meaning = "FOG takes ON or OFF; with any other word it turns the fog off";
    if (word[0] == '\0') AuthorNote(meaning, "%s : FOG without ON or OFF", effectName);
    else AuthorNote(meaning, "%s : FOG %s is neither ON nor OFF", effectName, word);
}

// A camera name that matches none changes nothing.
void NoteMissingCamera(const char* effectName, const Scene& scene, const char* camera) {
    // Names match regardless of case, because command text arrives upper-cased while the scene
    // keeps its own spelling.
    for (const SceneCamera& c : scene.cameras) {
        if (EqualsIgnoringCase(c.name, camera)) return;
    }
    std::string names;
    for (const SceneCamera& c : scene.cameras) names += std::string(names.empty() ? "" : ", ") + c.name;
    const std::string meaning = "the current camera stays; the scene's cameras are " + (names.empty() ? "none" : names);
    AuthorNote(meaning.c_str(), "%s : CAMERA %s: the scene has no camera of that name", effectName, camera);
}

SceneViewport ViewportFrom(const float* values) {
    return SceneViewport{ViewportCoordinate(values[0]), ViewportCoordinate(values[1]), ViewportCoordinate(values[2]),
                         ViewportCoordinate(values[3])};
}

}  // namespace

SceneEffect::SceneEffect(const char* name, EffectRegistry& registry) : Effect(name, registry) {}

SceneEffect::~SceneEffect() { Shut(); }

// Empties the scene and stops Render from drawing. The scene name, visibility and viewport
// settings survive, so they carry over to a later Load.
int SceneEffect::Shut() {
    scene.Clear();
    loaded = false;
    return 0;
}

int SceneEffect::Start(float time) {
    scene.SetStartTime(time);
    return 0;
}

int SceneEffect::Stop() { return 0; }

int SceneEffect::Reset() { return 0; }

// Reading the viewport can change state: once a time past the morph's end is asked for,
// morphActive is cleared and later calls return viewportTo, even for an earlier time.
SceneViewport SceneEffect::ViewportAt(float time) {
    if (!morphActive) return viewportTo;
    bool finished = false;
    const float amount = ViewportMorphAmount(time, morphStart, morphDuration, &finished);
    if (finished) morphActive = false;
    return BlendViewports(viewportFrom, viewportTo, amount);
}

int SceneEffect::Render(float time) {
    // A hidden scene doesn't advance its morph, but nothing is lost: the morph depends only on
    // time, so it is at the right place when SHOW comes.
    if (!loaded || !visible) return 1;
    // Only the drawn copy is clipped. The stored viewports keep their full extent, so a morph can
    // start or end outside the screen.
    const SceneViewport viewport = ClipViewport(ViewportAt(time));
    scene.SetViewport(viewport.x, viewport.y, viewport.w, viewport.h);
    scene.Draw(false);
    return 1;
}

int SceneEffect::Command(float time, const char* text) {
    Effect::Command(time, text);
    const SceneCommand command = ReadSceneCommand(text);
    const float* v = command.values;
    switch (command.kind) {
        case SceneCommandKind::None:
            // None also stands for LAYER, which the base class has handled above, so the text goes
            // along for the note to tell the cases apart.
            NoteUnknownCommandWord(*this, text, kSceneWords);
            break;
        case SceneCommandKind::Load:
        case SceneCommandKind::Forward:
            break;
        case SceneCommandKind::Show:
            visible = true;
            break;
        case SceneCommandKind::Hide:
            visible = false;
            break;
        case SceneCommandKind::SetTime:
            scene.SetTimeOffset(v[0]);
            break;
        case SceneCommandKind::Camera:
            // Before a scene is loaded there are no cameras to compare with, and every name would
            // be reported as missing.
            if (loaded && AuthorNotesWanted()) NoteMissingCamera(name, scene, command.name);
            scene.SelectCamera(command.name);
            break;
        case SceneCommandKind::FogOn:
            scene.SetFog(true, v[0], v[1], FogColour(v[2], v[3], v[4]));
            break;
        case SceneCommandKind::FogOff:
            if (AuthorNotesWanted()) NoteFogWord(name, text);
            // Passes the current distances and colour back in, so that only the on/off switch
            // changes.
            scene.SetFog(false, scene.fogStart, scene.fogEnd, scene.fogColor);
            break;
        case SceneCommandKind::Viewport:
            viewportTo = ViewportFrom(v);
            break;
        case SceneCommandKind::ViewportMorph:
            // The old destination has to be copied before it is overwritten. A morph started
            // during another one therefore begins where the first was heading, not at the blend on
            // screen. For VIEWPORTMORPH 0 0 320 240 2 at time 10, morphStart is 10 and
            // morphDuration 2.
            viewportFrom = viewportTo;
            viewportTo = ViewportFrom(v);
            morphDuration = v[4];
            morphStart = time;
            morphForward = true;
            morphActive = true;
            break;
        case SceneCommandKind::Noise:
            // The command's own time goes in as well as the fade time, as the noise fades from the
            // moment it was ordered.
            scene.SetNoise(v[0], v[1], v[2], time, v[3]);
            break;
    }
    return 0;
}

// Returns the number of entries; table may be null when only the count is wanted.
int32_t SceneEffect::GetLoadHelp(const HelpEntry** table) {
    if (table) *table = kLoadHelp;
    return static_cast<int32_t>(sizeof kLoadHelp / sizeof kLoadHelp[0]);
}

int32_t SceneEffect::GetCommandHelp(const HelpEntry** table) {
    if (table) *table = kCommandHelp;
    return static_cast<int32_t>(sizeof kCommandHelp / sizeof kCommandHelp[0]);
}

int SceneEffect::Load(const char* text) {
    CommandWords words(text);
    // ReloadFromText and UsesSceneText take an empty name to mean there is no scene, so a failed
    // read must not leave an earlier name behind.
    if (!words.Next(sceneWord)) sceneWord[0] = '\0';
    return LoadSceneFile(text, &scene, &loaded);
}

int SceneEffect::ReloadFromText() {
    if (!loaded || sceneWord[0] == '\0') return -1;
    // Built apart from the scene in use, so a mistake in the text leaves the running scene as it
    // was.
    Scene fresh;
    if (RebuildSceneFile(sceneWord, &fresh) != 0) return -1;
    scene.TakeContents(fresh);
    // Comes after the contents have moved, so that the elements are registered from the scene this
    // effect keeps and not from the temporary one.
    scene.RegisterVoxelElements();
    Trace("Reloaded scene %s\n", sceneWord);
    return 0;
}

bool SceneEffect::UsesSceneText(const char* textPath) const {
    return loaded && sceneWord[0] != '\0' && SceneFileIs(sceneWord, textPath);
}

int SceneEffect::Reload(const char* text) {
    // Has to come before the base class reloads; with the cache still there, the scene would be
    // read from it and changes to the text would not show.
    RemoveSceneCache(text);
    return Effect::Reload(text);
}
