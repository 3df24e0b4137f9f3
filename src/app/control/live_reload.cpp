#include "app/control/live_reload.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "app/control/demo_control.h"
#include "files/file_system.h"
#include "files/path.h"
#include "files/whole_file.h"
#include "fx/effect.h"
#include "fx/font_effect.h"
#include "fx/key_table.h"
#include "fx/music_track_effect.h"
#include "fx/scene_effect.h"
#include "fx/text_table.h"
#include "platform/base/error_box.h"
#include "platform/base/setup_settings.h"
#include "platform/base/trace.h"
#include "platform/disk/file_watch.h"
#include "render/image_manager.h"
#include "render/shader_manager.h"
#include "render/texture_manager.h"
#include "script/script_parser.h"
#include "script/script_runtime.h"

namespace {

constexpr char kScriptPath[] = "Data/script.txt";
constexpr char kTextsFile[] = "data/texts/text.txt";
constexpr char kTextsStem[] = "data/texts/text";
constexpr char kDataDirectory[] = "data/";
constexpr char kShaderDirectory[] = "data/shaders/";
constexpr char kSceneDirectory[] = "data/scenes/";
constexpr char kSceneCacheDirectory[] = "data/scenesbin/";
constexpr char kSceneCacheExtension[] = ".3PX";
constexpr char kShaderExtension[] = "txt";
constexpr char kSceneTextExtension[] = "txt";
constexpr char kMessagePrefix[] = "tessaly: reload: ";

FileWatch g_watch;
std::string g_goodScript;  // the script text running now, to fall back on
bool g_haveGoodScript = false;
std::vector<std::string> g_collected;
// The files whose last reload failed, with the first message each gave; a file leaves when it
// loads again (or, for pictures, when no loaded picture is that file any more).
std::map<std::string, std::string> g_failing;
std::string g_message;

// The note goes to the frame's last line through demo control, which knows nothing of reloads.
void ShowMessage(std::string message) {
    g_message = std::move(message);
    DemoControl::SetReloadNote(g_message.c_str());
}

enum class Kind { Script, Shader, Texts, Scene, Picture, Ignored };

// Messages of a reload are gathered instead of shown as boxes, then reported once.
int CollectMessage(const char* caption, const char* text) {
    (void)caption;
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    g_collected.push_back(line);
    return 1;
}

class CollectedMessages {
public:
    CollectedMessages() : previous_(GetMessageSink()) {
        g_collected.clear();
        SetMessageSink(CollectMessage);
    }
    ~CollectedMessages() { SetMessageSink(previous_ == StderrMessageSink ? nullptr : previous_); }
    CollectedMessages(const CollectedMessages&) = delete;
    CollectedMessages& operator=(const CollectedMessages&) = delete;

private:
    MessageSink previous_;
};

bool StartsWith(const std::string& text, const char* start) { return text.compare(0, strlen(start), start) == 0; }

std::string TextsFileName() {
    const char* extension = SetupSettings.textExtension ? SetupSettings.textExtension : ".txt";
    char normal[kMaxPath];
    const std::string name = std::string(kTextsStem) + extension;
    return NormalizePath(normal, name.c_str()) == 0 ? normal : "";
}

Kind Classify(const std::string& normal) {
    if (!StartsWith(normal, kDataDirectory) || StartsWith(normal, kSceneCacheDirectory)) return Kind::Ignored;
    char directory[kMaxPath];
    char extension[kMaxPath];
    if (PathDirectory(directory, normal.c_str()) != 0 || PathExtension(extension, normal.c_str()) != 0) {
        return Kind::Ignored;
    }
    char script[kMaxPath];
    if (NormalizePath(script, kScriptPath) == 0 && normal == script) return Kind::Script;
    if (strcmp(directory, kShaderDirectory) == 0) {
        return strcmp(extension, kShaderExtension) == 0 ? Kind::Shader : Kind::Ignored;
    }
    if (normal == TextsFileName()) return Kind::Texts;
    if (strcmp(directory, kSceneDirectory) == 0) return Kind::Scene;
    return Kind::Picture;
}

// True when the file can be read (from the disk, or from the package when the loose one went).
bool Readable(const char* path) {
    Stream* stream = FileSystem::Open(path, "rb");
    if (!stream) return false;
    FileSystem::Close(stream);
    return true;
}

bool ReadWhole(const char* path, std::string* text) {
    WholeFile file;
    if (ReadWholeFile(path, kScriptReadLimit, &file) != WholeFileStatus::Read) return false;
    text->assign(file.Text(), file.size);
    return true;
}

void ShutEveryEffect() {
    for (Effect* effect = EffectRegistry::Program().First(); effect; effect = effect->next) effect->Shut();
}

// Parses the text; only when it parses are the effects shut, the new commands put in place,
// the effects preloaded and the time line caught up. 0, -1 when it did not parse (nothing
// changed), -2 when the preload failed (the new script is in place without its effects).
int InstallScript(const std::string& text, float now) {
    std::vector<char> writable(text.begin(), text.end());
    writable.push_back('\0');
    ScriptCommandNode* head = nullptr;
    ScriptCommandNode* tail = nullptr;
    if (ScriptParser::ParseCommands(writable.data(), EffectRegistry::Program(), &head, &tail) != 0) {
        ScriptRuntime::DeleteCommandList(head);
        return -1;
    }
    // The music plays on through the swap: music tracks stopping here hold only themselves.
    MusicTrackEffect::KeepOutputRunning(true);
    ShutEveryEffect();
    ScriptRuntime::ReplaceCommands(head, tail);
    int result = 0;
    if (DemoControl::Preload() != 0) {
        ErrorBox("Failed to preload fx");
        result = -2;
    } else {
        DemoControl::RunToTime(now);
    }
    MusicTrackEffect::KeepOutputRunning(false);
    return result;
}

int ReloadScript(float now) {
    std::string text;
    if (!ReadWhole(kScriptPath, &text)) {
        ErrorBox("Error reading script from %s", kScriptPath);
        return -1;
    }
    const int installed = InstallScript(text, now);
    if (installed == 0) {
        g_goodScript = text;
        g_haveGoodScript = true;
        Trace("Reloaded script %s\n", kScriptPath);
        return 0;
    }
    // A script that parsed but whose effects did not load gives way to the one that ran.
    if (installed == -2 && g_haveGoodScript) InstallScript(g_goodScript, now);
    return -1;
}

int ReloadScene(const char* path) {
    bool used = false;
    int failed = 0;
    for (Effect* effect = EffectRegistry::Program().First(); effect; effect = effect->next) {
        int result = 0;
        if (auto* scene = dynamic_cast<SceneEffect*>(effect); scene && scene->UsesSceneText(path)) {
            result = scene->ReloadFromText();
        } else if (auto* font = dynamic_cast<FontEffect*>(effect); font && font->UsesSceneText(path)) {
            result = font->ReloadFromText();
        } else {
            continue;
        }
        used = true;
        if (result != 0) {
            ErrorBox("Error loading scene %s: %s keeps the scene it had", path, effect->name);
            ++failed;
        }
    }
    char extension[kMaxPath];
    if (!used && PathExtension(extension, path) == 0 && strcmp(extension, kSceneTextExtension) == 0) {
        // No effect shows it now: a cache of the old text would be read at the next load.
        char base[kMaxPath];
        if (PathBaseName(base, path) == 0) {
            const std::string cache = std::string(kSceneCacheDirectory) + base + kSceneCacheExtension;
            FileSystem::Remove(cache.c_str());
        }
    }
    return failed;
}

int ReloadPicture(const char* path) {
    const int textures = TextureManager::Reload(path);
    const int pictures = ImageManager::Reload(path);
    return (textures < 0 ? 1 : 0) + (pictures < 0 ? 1 : 0);
}

// Reloads one file with the message sink gathering; reports what it said once, on stderr, and
// keeps the file among the failing ones while it does not load. 1 when it failed, else 0.
int ReloadOne(const std::string& path, const std::function<int()>& reload) {
    int failed = 0;
    {
        CollectedMessages messages;
        failed = reload() != 0 ? 1 : 0;
    }
    for (const std::string& line : g_collected) fprintf(stderr, "%s%s\n", kMessagePrefix, line.c_str());
    fflush(stderr);
    if (failed) {
        g_failing[path] = g_collected.empty() ? path + " did not load" : g_collected.front();
    } else {
        g_failing.erase(path);
    }
    ShowMessage(g_failing.empty() ? std::string() : g_failing.begin()->second);
    return failed;
}

}  // namespace

namespace LiveReload {

int Begin(bool watch) {
    g_haveGoodScript = ReadWhole(kScriptPath, &g_goodScript);
    g_failing.clear();
    ShowMessage("");
    if (!watch) return 0;
    if (g_watch.Open(".") != 0) {
        fprintf(stderr, "%sthe demo directory cannot be watched; R still reloads\n", kMessagePrefix);
        return -1;
    }
    Trace("Watching the demo directory for changes\n");
    return 0;
}

void End() {
    g_watch.Close();
    g_goodScript.clear();
    g_haveGoodScript = false;
    g_failing.clear();
    ShowMessage("");
}

void Step(float now) {
    if (g_watch.IsOpen()) {
        std::vector<std::string> changed;
        if (g_watch.Poll(&changed) > 0) Apply(changed, now);
    }
    if (KeyTable::Program().WasPressed(kReloadKey)) ApplyEverything(now);
}

int Apply(const std::vector<std::string>& changed, float now) {
    std::vector<std::string> byKind[static_cast<int>(Kind::Ignored) + 1];
    for (const std::string& path : changed) {
        char normal[kMaxPath];
        if (NormalizePath(normal, path.c_str()) != 0) continue;
        const Kind kind = Classify(normal);
        if (kind == Kind::Ignored) continue;
        if (!Readable(normal)) {
            Trace("%s is gone: what was loaded from it stays\n", normal);
            continue;
        }
        byKind[static_cast<int>(kind)].push_back(normal);
    }
    auto of = [&](Kind kind) -> const std::vector<std::string>& { return byKind[static_cast<int>(kind)]; };
    // Shaders before the scenes whose materials name them; the script last, since its preload
    // reads everything else.
    int failed = 0;
    for (const std::string& path : of(Kind::Shader)) {
        failed += ReloadOne(path, [&] { return ShaderManager::ReloadFile(path.c_str()); });
    }
    for (const std::string& path : of(Kind::Picture)) {
        failed += ReloadOne(path, [&] { return ReloadPicture(path.c_str()); });
    }
    for (const std::string& path : of(Kind::Texts)) {
        failed += ReloadOne(path, [&] {
            if (TextTable::Reload(kTextsFile) == 0) return 0;
            ErrorBox("Error loading %s", kTextsFile);
            return -1;
        });
    }
    for (const std::string& path : of(Kind::Scene)) {
        failed += ReloadOne(path, [&] { return ReloadScene(path.c_str()); });
    }
    for (const std::string& path : of(Kind::Script)) {
        failed += ReloadOne(path, [&] { return ReloadScript(now); });
    }
    return failed;
}

int ApplyEverything(float now) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& top : fs::directory_iterator(".", error)) {
        char normal[kMaxPath];
        const std::string name = top.path().filename().string() + "/";
        if (!top.is_directory(error) || NormalizePath(normal, name.c_str()) != 0 || strcmp(normal, kDataDirectory) != 0) {
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(top.path(), error); !error && it != fs::recursive_directory_iterator();
             it.increment(error)) {
            if (it->is_regular_file(error)) files.push_back(fs::relative(it->path(), ".", error).generic_string());
        }
    }
    Trace("Reloading every loose file of the demo (%zu)\n", files.size());
    return Apply(files, now);
}

const std::string& Message() { return g_message; }

}  // namespace LiveReload
