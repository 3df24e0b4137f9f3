// `tessaly check`: a lint for authors. It starts the demo as playing does, then walks the time
// line to its end, drawing one frame wherever a command becomes due, so that every command
// reaches its effect as it would in play. Every message the system shows and every mistake
// the engine passes over in silence (author_note.h) is reported once, with the file and line
// it comes from.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/demo_commands.h"
#include "app/control/demo_control.h"
#include "app/commands/offline_run.h"
#include "app/shell/play_options.h"
#include "files/file_system.h"
#include "files/path.h"
#include "fx/effect.h"
#include "fx/text_effect.h"
#include "fx/voxel_effect.h"
#include "markup/markup.h"
#include "platform/base/author_note.h"
#include "platform/base/error_box.h"
#include "platform/base/message_origin.h"
#include "platform/base/trace.h"
#include "render/shader.h"
#include "render/shader_manager.h"
#include "render/texture_manager.h"
#include "script/script_command.h"
#include "script/script_runtime.h"

namespace {

constexpr char kCheck[] = "check";
constexpr char kJsonOption[] = "--json";
// The engine opens "Data/script.txt"; paths are lower-cased when a file is opened.
constexpr char kScriptFile[] = "data/script.txt";
// A DUMP lets the rest of the script run in the next frame: one frame later, at 60 frames/s.
constexpr float kNextFrameStep = 1.0f / 60.0f;
// Frames the walk draws at most: one per waiting command is plenty for any script, and the
// bound keeps a script of endless tiny waits from running for ever.
constexpr int kMaxWalkFrames = 100000;

struct Problem {
    std::string file;  // relative to the demo; empty for the demo as a whole
    int line = 0;
    std::string message;
    std::string meaning;
};

std::vector<Problem> g_problems;

// Plain words for the system's own messages, found by a part of their text.
struct Meaning {
    const char* part;
    const char* meaning;
};

constexpr Meaning kMeanings[] = {
    {"Unexpected script command", "the word is not a script command, so the script does not load"},
    {"Referenced effect doesn't exist",
     "no effect has this name (ESCENA_00-31, IMAGE_00-31, TEXT_00-06, FONT_00-03, TRACK01-04, MP301-304, VOXEL, "
     "FILTER), so the script does not load"},
    {"Unexpected end of script", "the script ends where the command needs another word"},
    {"Error parsing script. Quitting", "the script has the error above, so the demo does not start"},
    {"Error sending command to", "the effect refused this FXCOMMAND, for the reason given just before"},
    {"Texto con id", "the texts file has no TEXT of this ID (IDs must be upper case: the script upper-cases them)"},
    {"no existe!", "SETTARGET must name a scene effect, ESCENA_00 to ESCENA_31"},
    {"la escena asignada no tiene un objeto que se llame",
     "the target scene has no object (mesh) of this name, so the text draws nothing"},
    {"esta usando una font que no existe",
     "the text has no loaded font (SETFONT a FONT_xx that is FXLOADed), so it draws nothing"},
    {"no tiene asignada una escena", "the text was started before any SETTARGET, so it draws nothing"},
    {"no tiene asignado ningun texto", "the text was started without a SETTEXT that found its ID, so it draws nothing"},
    {"Texturas potencia de 2", "a texture's width and height must be powers of two; it is made anyway"},
    {"ile not found", "the file is neither in the demo directory nor in data.dat"},
    {"(doesn't exist?)", "the scene text is not under data/scenes/ and there is no cache of it to read"},
    {"Error initializing debug text", "data/textures/debug_00.tga, the font of the status line, is missing"},
    {"Error parsing shaders", "a shader script under data/shaders/ does not parse, so the demo does not start"},
    {"Error loading data/texts/text.txt", "the texts file does not parse, so the demo does not start"},
    {"Estas pasando un frame fuera de rango", "POSITION names a picture number the image effect does not have"},
    {"Failed to preload fx", "an FXLOAD failed, so the demo does not start"},
    {"Error loading script", "start-up stopped at the problem above"},
    {"Failed to load script", "start-up stopped at the problem above"},
    {"Error initiating demo infrastructure", "start-up stopped at the problem above"},
    {"SmAppInit() Failed", "the demo does not start"},
    {"Script Runtime Error", "the script holds a command the runtime does not know; the demo stops here"},
};

const char* MeaningOf(const char* message) {
    for (const Meaning& m : kMeanings) {
        if (strstr(message, m.part)) return m.meaning;
    }
    return "";
}

std::string LowerCase(const char* text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool IsShaderScript(const std::string& file) { return file.rfind("data/shaders/", 0) == 0; }
bool IsTexture(const std::string& file) { return file.rfind("data/textures/", 0) == 0; }

// Each problem once: the same message at the same place is one problem, and a message seen
// again with no line of its own (a texture several scenes need) is the one already reported,
// unless it is a picture's own (each texture that is no power of two is one). A shader script
// that names a missing texture is where it is reported.
void Collect(const char* message, const char* meaning) {
    const MessageOrigin origin = CurrentMessageOrigin();
    Problem problem;
    if (origin.file) problem.file = LowerCase(origin.file);
    else if (origin.line > 0) problem.file = kScriptFile;
    problem.line = origin.line;
    problem.message = message;
    size_t length = problem.message.size();
    while (length > 0 && (problem.message[length - 1] == '\n' || problem.message[length - 1] == '\r')) --length;
    problem.message.resize(length);
    problem.meaning = meaning;
    if (origin.file && origin.scriptLine > 0) {
        problem.meaning += problem.meaning.empty() ? "" : " ";
        problem.meaning += "(read for " + std::string(kScriptFile) + ":" + std::to_string(origin.scriptLine) + ")";
    }
    for (Problem& seen : g_problems) {
        if (seen.message != problem.message) continue;
        if (seen.file == problem.file && seen.line == problem.line) return;
        if (IsShaderScript(problem.file) && !IsShaderScript(seen.file)) {
            seen = problem;
            return;
        }
        if (problem.line == 0 && !IsTexture(problem.file)) return;
    }
    g_problems.push_back(std::move(problem));
}

int CollectMessage(const char*, const char* text) {
    Collect(text, MeaningOf(text));
    return 1;
}

void CollectNote(const char* message, const char* meaning) { Collect(message, meaning); }

// Effects whose Load gives them something to draw or play; a text and the voxel showcase need
// none, and the FILTER is never started.
bool NeedsLoad(Effect* effect) {
    return !dynamic_cast<TextEffect*>(effect) && !dynamic_cast<VoxelEffect*>(effect) && strcmp(effect->name, "FILTER") != 0;
}

// Every FXLOAD runs before the demo starts, wherever it stands; an FXSHUT unloads for good.
void CheckStartsOfUnloadedEffects() {
    std::set<const Effect*> loaded;
    for (const ScriptCommandNode* n = ScriptRuntime::FirstCommand(); n; n = n->next) {
        if (n->command->opcode == kOpFxLoad) loaded.insert(n->command->effect);
    }
    std::set<const Effect*> shut;
    for (const ScriptCommandNode* n = ScriptRuntime::FirstCommand(); n; n = n->next) {
        const ScriptCommand& c = *n->command;
        if (c.opcode == kOpFxShut) shut.insert(c.effect);
        if (c.opcode == kOpFxLoad) shut.erase(c.effect);
        if (c.opcode != kOpFxStart || !NeedsLoad(c.effect)) continue;
        const MessageOriginScope origin(c.line);
        if (!loaded.count(c.effect)) {
            AuthorNote("the effect starts empty and draws or plays nothing; add an FXLOAD line for it",
                       "FXSTART %s: %s is never loaded", c.effect->name, c.effect->name);
        } else if (shut.count(c.effect)) {
            AuthorNote("an FXSHUT before it unloaded the effect, and FXLOAD lines run only before the demo starts",
                       "FXSTART %s: %s was shut", c.effect->name, c.effect->name);
        }
    }
}

// The textures of every shader a script defines, whether or not a scene uses the shader yet.
void CheckShaderScriptTextures() {
    std::vector<std::string> paths;
    if (FileSystem::FindFirst(ShaderManager::kShaderDirectory, ShaderManager::kShaderPattern)) {
        char path[kMaxPath];
        while (FileSystem::FindNext(path)) paths.emplace_back(path);
    }
    FileSystem::FindClose();
    for (const std::string& path : paths) {
        MarkupDocument document;
        if (document.LoadFile(path.c_str()) != 0) continue;  // start-up has said why
        const MessageOriginScope origin(path.c_str());
        for (const auto& child : document.Root()->children) {
            if (!child->IsTag("SHADER")) continue;
            const std::unique_ptr<Shader> shader = ShaderManager::BuildShader(child.get());
            if (!shader) continue;
            for (uint32_t p = 0; p < shader->passCount; ++p) {
                const char* texture = shader->passes[p].textureName.get();
                if (!texture) continue;
                const int index = TextureManager::Load(texture);
                if (index != -1) TextureManager::Release(index);
            }
        }
    }
}

// The time at which the command the script waits on lets it go on; false when no time does.
bool NextDueTime(float now, float* due) {
    const ScriptCommand* c = ScriptRuntime::CurrentCommand();
    if (!c) return false;
    switch (c->opcode) {
        case kOpSyncTime:
            *due = c->seconds;
            return true;
        case kOpWait:
            if (!ScriptRuntime::Waiting()) break;
            if (c->seconds == 0.0f) return false;  // WAIT 0 never ends
            *due = ScriptRuntime::WaitStart() + c->seconds;
            return true;
        case kOpSync:
            return false;  // the music decides, and nothing plays here
        default:
            break;
    }
    *due = now + kNextFrameStep;
    return true;
}

// Says on stderr where the walk stopped when the script had not ended there; not a problem.
void SayWhereTheWalkStopped(float now) {
    const ScriptCommand* c = ScriptRuntime::CurrentCommand();
    if (!c) return;
    const char* why = c->opcode == kOpSync ? "a SYNC waits for the music"
                      : c->opcode == kOpWait ? "WAIT 0 never ends"
                                            : "the script waits past the end of the walk";
    fprintf(stderr, "tessaly check: the time line was walked to %.2f s, up to %s:%d (%s)\n",
            static_cast<double>(now), kScriptFile, static_cast<int>(c->line), why);
}

void WalkTimeLine() {
    float now = 0.0f;
    for (int frame = 0; frame < kMaxWalkFrames; ++frame) {
        float due = 0.0f;
        if (!NextDueTime(now, &due) || !(due <= kOpenEndedRunEnd)) {
            SayWhereTheWalkStopped(now);
            return;
        }
        now = due > now ? due : now + kNextFrameStep;
        if (DemoControl::Frame(now) != 1) return;
    }
    SayWhereTheWalkStopped(now);
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Each file's problems in line order, the files in the order their first problem was found (the
// system's own messages about one failure stay in the order it gave them).
void SortByFileAndLine() {
    std::map<std::string, size_t> firstSeen;
    for (const Problem& p : g_problems) firstSeen.emplace(p.file, firstSeen.size());
    std::stable_sort(g_problems.begin(), g_problems.end(), [&](const Problem& a, const Problem& b) {
        const size_t fileA = firstSeen[a.file];
        const size_t fileB = firstSeen[b.file];
        return fileA != fileB ? fileA < fileB : a.line < b.line;
    });
}

void PrintJson() {
    printf("[");
    for (size_t i = 0; i < g_problems.size(); ++i) {
        const Problem& p = g_problems[i];
        printf("%s\n  {\"file\": %s, \"line\": %d, \"message\": %s, \"meaning\": %s}", i ? "," : "",
               JsonText(p.file).c_str(), p.line, JsonText(p.message).c_str(), JsonText(p.meaning).c_str());
    }
    printf("%s]\n", g_problems.empty() ? "" : "\n");
}

void PrintText() {
    for (const Problem& p : g_problems) {
        std::string where = p.file.empty() ? "tessaly check" : p.file;
        if (p.line > 0) where += ":" + std::to_string(p.line);
        fprintf(stderr, "%s: %s%s%s\n", where.c_str(), p.message.c_str(), p.meaning.empty() ? "" : " \u2014 ",
                p.meaning.c_str());
    }
    if (g_problems.empty()) {
        fprintf(stderr, "tessaly check: passed (start-up and preload passed, and so did the time line)\n");
    } else {
        fprintf(stderr, "tessaly check: %zu problem%s found\n", g_problems.size(), g_problems.size() == 1 ? "" : "s");
    }
}

}  // namespace

const char kCheckUsage[] =
    "usage: tessaly check [--json] [options] [DEMO_DIR]\n"
    "\n"
    "A lint for authors. Starts the demo as playing does, without a window or sound device, then\n"
    "walks its time line to the end, sending every command to its effect as play would, and\n"
    "reports each problem once on stderr as FILE:LINE: message \u2014 what it means (FILE relative\n"
    "to the demo; a problem in a data file names that file). Exit status 1 when anything was\n"
    "found, 0 with \"passed\" when nothing was.\n"
    "\n"
    "  --json         the problems on stdout as a JSON array of {file, line, message, meaning}\n"
    "                 (line 0 when not known)\n"
    TESSALY_DEVICE_OPTION_HELP;

int RunCheckCommand(int argc, char** argv) {
    bool json = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && strcmp(argv[i], kJsonOption) == 0) json = true;
        else arguments.push_back(argv[i]);
    }
    PlayOptions options;
    if (ParsePlayOptions(static_cast<int>(arguments.size()), arguments.data(), 1, 0, kCheck, &options) != 0) return 1;
    if (options.trace) SetTraceSink(StderrTraceSink);
    g_problems.clear();
    const MessageSink previousSink = GetMessageSink();
    SetMessageSink(CollectMessage);
    SetAuthorNoteSink(CollectNote);
    if (OfflineStartUp(options, kCheck, AudioOutputKind::Null, nullptr) == 0) {
        CheckStartsOfUnloadedEffects();
        CheckShaderScriptTextures();
        WalkTimeLine();
    } else if (g_problems.empty()) {
        Collect("start-up failed", "");
    }
    OfflineShutDown();
    SetAuthorNoteSink(nullptr);
    SetMessageSink(previousSink == StderrMessageSink ? nullptr : previousSink);
    SortByFileAndLine();
    if (json) PrintJson();
    PrintText();
    return g_problems.empty() ? 0 : 1;
}
