/*
 * Compiles a scene text into the engine's binary cache, describes a text or a cache, or passes a
 * model on to the importer. Arguments are parsed into a SceneArgs, and RunSceneCommand picks the
 * action from it. Compile and Info work between OpenSceneSession and CloseSceneSession, so that
 * files and materials are looked up in the demo's own surroundings. Each path out of an opened
 * session has to close it, and scene data must be released before that.
 */
#include "app/commands/scene_command.h"


#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/commands/command.h"
#include "app/commands/scene_import_command.h"
#include "app/commands/scene_info.h"
#include "app/commands/scene_session.h"
#include "files/disk_stream.h"
#include "files/file_system.h"
#include "files/memory_stream.h"
#include "files/path.h"
#include "platform/base/text_case.h"
#include "platform/base/trace.h"
#include "scene/scene.h"
#include "scene/scene_build.h"
#include "scene/scene_cache.h"
#include "platform/disk/disk.h"

const char kSceneUsage[] =
    "usage: tessaly scene compile TEXT [OUT.3PX] [--font] [--demo DIR] [--trace]\n"
    "       tessaly scene info FILE [--font] [--demo DIR] [--trace]\n"
    "       tessaly scene import MODEL [OUT.txt] [--allow-outside-paths] [--no-default-lights]\n"
    "                            [--demo DIR]\n"
    "\n"
    "Both run inside a demo directory (the current one, or DIR) with that demo's shader\n"
    "scripts, textures and \"data.dat\" on a headless device, so materials resolve exactly as\n"
    "when the engine loads the scene. TEXT and FILE are found as the engine finds files\n"
    "(loose files first, letter case ignored, then inside \"data.dat\"), also under\n"
    "\"data/scenes/\" or \"data/scenesbin/\" when named without that folder.\n"
    "\n"
    "  compile  reads the scene text, shows every message of the reader, and writes its\n"
    "           binary cache to OUT.3PX (relative to the current directory), by default\n"
    "           to the file the engine reads, data/scenesbin/<BASE>.3PX in the demo (the\n"
    "           folder is made when missing). Exit status 1 when the text cannot be read\n"
    "           or the cache cannot be written; no cache is left behind then.\n"
    "  info     describes a scene text (read as the engine reads it the first time) or a\n"
    "           .3PX cache: meshes with their elements, vertices, triangles and shaders,\n"
    "           cameras, lights, and the controllers with their owners and durations.\n"
    "  import   converts a model of today's modelling tools (glTF 2.0 .gltf/.glb, OBJ, 3DS,\n"
    "           COLLADA, FBX and every other format the Open Asset Import Library reads)\n"
    "           into a scene text, by default data/scenes/<model name>.txt in the demo; its\n"
    "           textures go to the data/textures/ folder of the demo that OUT.txt lies in\n"
    "           (OUT.txt must lie in a demo's data/scenes/). Materials and textures are named\n"
    "           after the scene (OUT.txt's name), since shader names are shared by all\n"
    "           scenes; a texture file of that name that this scene did not write is kept and\n"
    "           the new one takes a free name. A model without lights gets a key and a fill\n"
    "           light. Prints what was imported and what the scene format cannot carry.\n"
    "           The library runs in a child process: a model that crashes it ends the\n"
    "           command with status 1.\n"
    "           Textures and buffers are read only inside the model's folder (and the\n"
    "           folders below it): the summary lists each file refused.\n"
    "\n"
    "  --font      the text is a font (FONT_00 to FONT_03 load it): it needs no camera\n"
    "  --demo DIR  the demo directory to work in (default: the current directory)\n"
    "  --allow-outside-paths\n"
    "              import: also read the files a model names outside its folder\n"
    "  --no-default-lights\n"
    "              import: add no lights to a model that has none (it is drawn unlit)\n"
    "  --trace     the engine's trace lines on stderr\n";

namespace {

constexpr const char* kName = "scene";
constexpr char kSceneTextDirectory[] = "data/scenes/";
constexpr char kSceneCacheDirectory[] = "data/scenesbin/";
constexpr char kCacheExtension[] = ".3PX";

// The parsed command line. An empty out means that the caller named no output, and the demo
// defaults to the current directory.
struct SceneArgs {
    std::string action;
    std::string file;
    std::string out;
    std::string demo = ".";
    SceneImportFlags importFlags;
    SceneTextOptions textOptions;
};

// Options may stand anywhere among the positional arguments, which are collected in order as
// action, input and output. Returns 0 when args is complete; any mistake is reported here, so the
// caller just stops.
int ParseSceneArgs(int argc, char** argv, SceneArgs* args) {
    std::string positional[3];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcmp(arg, "--demo") == 0) {
            if (i + 1 >= argc) return CommandFailed(kName, "--demo needs a directory");
            // The increment consumes the directory, so it is not taken for a positional argument,
            // even when it begins with a dash.
            args->demo = argv[++i];
        } else if (strcmp(arg, "--font") == 0) {
            args->textOptions.needsCamera = false;
        } else if (strcmp(arg, "--allow-outside-paths") == 0) {
            args->importFlags.allowOutsidePaths = true;
        } else if (strcmp(arg, "--no-default-lights") == 0) {
            args->importFlags.defaultLights = false;
        } else if (strcmp(arg, "--trace") == 0) {
            // Takes effect during parsing, before a session is opened, so the start-up is traced
            // as well.
            SetTraceSink(StderrTraceSink);
        } else if (arg[0] == '-' && arg[1] != '\0') {
            // A lone "-" is not an option and falls through to the positional arguments.
            return CommandFailed(kName, "unknown option %s; see 'tessaly scene --help'", arg);
        } else if (count < 3) {
            positional[count++] = arg;
        } else {
            return CommandFailed(kName, "too many arguments; see 'tessaly scene --help'");
        }
    }
    if (count == 0) return CommandFailed(kName, "missing action (compile, info or import); see 'tessaly scene --help'");
    args->action = positional[0];
    if (args->action != "compile" && args->action != "info" && args->action != "import") {
        return CommandFailed(kName, "unknown action %s; see 'tessaly scene --help'", args->action.c_str());
    }
    // These counts include the action word: info takes one file, so 2, while compile and import
    // may add an output, so 3.
    const int most = args->action == "info" ? 2 : 3;
    if (count < 2 || count > most) {
        return CommandFailed(kName, "wrong number of arguments for %s; see 'tessaly scene --help'",
                             args->action.c_str());
    }
    args->file = positional[1];
    args->out = count == 3 ? positional[2] : "";
    return 0;
}

// Tests by opening for reading through the engine's file system, so it follows the same lookup
// rules as the later load. The stream is closed again at once.
bool Exists(const std::string& path) {
    Stream* stream = FileSystem::Open(path.c_str(), "rb");
    if (!stream) return false;
    FileSystem::Close(stream);
    return true;
}

// The path as given when the engine finds it there, else inside the folder the engine keeps
// such files in; the path as given when neither exists (its reader then says so).
std::string FindSceneFile(const std::string& path, const char* directory) {
    if (Exists(path)) return path;
    const std::string inside = directory + path;
    return Exists(inside) ? inside : path;
}

// The cache the engine reads for a scene text: data/scenesbin/<BASE>.3PX.
std::string EngineCachePath(const std::string& textPath) {
    char base[kMaxPath];
    // The empty string tells Compile that no cache name could be formed; it then names the input
    // in its error message.
    if (PathBaseName(base, textPath.c_str()) != 0) return "";
    return std::string(kSceneCacheDirectory) + base + kCacheExtension;
}

// The scene text a cache was made from, as a script names it: data/scenes/<BASE>.txt.
std::string SceneTextForCache(const std::string& cachePath) {
    char base[kMaxPath];
    if (PathBaseName(base, cachePath.c_str()) != 0) return "";
    return std::string(kSceneTextDirectory) + base + ".txt";
}

// Letter case does not matter: the extension is lowered first, so INTRO.3PX and intro.3px both
// count as caches. The comparison has no dot because PathExtension gives the extension without it.
bool IsCachePath(const std::string& path) {
    char extension[kMaxPath];
    if (PathExtension(extension, path.c_str()) != 0) return false;
    LowerCaseInPlace(extension);
    return strcmp(extension, "3px") == 0;
}

// An empty path stays empty, because Compile takes that to mean the default cache; made absolute,
// it would name a directory.
std::string FromCallerDirectory(const std::string& path) { return path.empty() ? path : AbsoluteDiskPath(path); }

// Opens the target first, builds the scene straight into it, and removes it again if building or
// closing failed. Text and target are held as own strings, so the messages may still use them
// after the session is closed.
int Compile(const SceneArgs& args) {
    // An OUT given by the caller is written where the caller meant and as named; the default
    // is opened as the engine opens its caches.
    const std::string out = FromCallerDirectory(args.out);
    if (OpenSceneSession(args.demo.c_str(), kName) != 0) return 1;
    const std::string text = FindSceneFile(args.file, kSceneTextDirectory);
    std::string target = out;
    std::unique_ptr<Stream> stream;
    if (target.empty()) {
        target = EngineCachePath(text);
        // Made and written as the engine does: never through a link out of the demo.
        FileSystem::MakeDirectory(kSceneCacheDirectory);
        if (!target.empty()) stream.reset(FileSystem::Open(target.c_str(), "wb"));
    } else {
        // A plain disk stream takes the name as it is, without the engine's path handling. The
        // stream is passed on after a successful open, so a null stream below covers both
        // branches.
        auto disk = std::make_unique<DiskStream>();
        if (disk->Open(target.c_str(), "wb") == 0) stream = std::move(disk);
    }
    if (!stream) {
        CloseSceneSession();
        return CommandFailed(kName, "cannot write %s", target.empty() ? args.file.c_str() : target.c_str());
    }
    // Reading the text and writing the cache are one step: the builder fills the stream while it
    // loads.
    const int built = SceneBuild::LoadText(text.c_str(), stream.get(), args.textOptions);
    // The size must be asked for before Close. A close that fails counts as a failed write, since
    // buffered bytes may not have reached the disk.
    const int32_t size = stream->Tell();
    const int closed = stream->Close();
    stream.reset();
    if (built != 0 || closed != 0) {
        // The file is removed by the same route it was opened: through the engine's file system
        // for the default cache, directly for a path the caller gave.
        if (args.out.empty()) {
            FileSystem::Remove(target.c_str());
        } else {
            std::remove(target.c_str());
        }
        CloseSceneSession();
        // A build failure is reported against the text, a failed close against the target; when
        // both happen, the build is named.
        return CommandFailed(kName, built != 0 ? "%s could not be compiled" : "%s could not be written",
                             built != 0 ? text.c_str() : target.c_str());
    }
    // The default cache is named as the file system names it on the disk.
    char shown[kMaxPath];
    // When an output was given the normalising is skipped by the short circuit and the caller's
    // spelling is printed. If normalising the default path fails, the unchanged name is shown
    // instead.
    if (!args.out.empty() || NormalizePath(shown, target.c_str()) != 0) snprintf(shown, sizeof shown, "%s", target.c_str());
    printf("%s -> %s (%d bytes)\n", text.c_str(), shown, static_cast<int>(size));
    CloseSceneSession();
    return 0;
}

// Reads the scene from a cache or a text and prints its description. Both ways end in
// SceneCache::Read, so a text is described by what its cache holds.
int Info(const SceneArgs& args) {
    if (OpenSceneSession(args.demo.c_str(), kName) != 0) return 1;
    int status = 0;
    {
        Scene scene;
        std::string path;
        int read = -1;
        if (IsCachePath(args.file)) {
            path = FindSceneFile(args.file, kSceneCacheDirectory);
            // As the scene effect does: the materials of the scene's text, when it has one,
            // exist before the cache names them.
            const std::string text = SceneTextForCache(path);
            // A missing text or one whose materials do not load is no error: the line is left out
            // and the cache is read all the same.
            if (Exists(text) && SceneBuild::LoadMaterials(text.c_str()) == 0) {
                printf("materials from %s\n", text.c_str());
            }
            Stream* stream = FileSystem::Open(path.c_str(), "rb");
            if (stream) {
                read = SceneCache::Read(&scene, stream);
                FileSystem::Close(stream);
            }
            // The pointer is tested here after the stream was closed, to tell a file that did not
            // open from one that could not be parsed; it is not used for access any more.
            if (!stream) {
                status = CommandFailed(kName, "cannot open %s", path.c_str());
            } else if (read != 0) {
                status = CommandFailed(kName, "%s is not a readable scene cache (%s)", path.c_str(),
                                       SceneCache::LastFailure());
            }
        } else {
            // A text is read as on a demo's first run: built, cached (here in memory) and read back.
            path = FindSceneFile(args.file, kSceneTextDirectory);
            MemoryStream cache;
            cache.Open("cache", "wb");
            if (SceneBuild::LoadText(path.c_str(), &cache, args.textOptions) != 0) {
                status = CommandFailed(kName, "%s could not be read", path.c_str());
            } else {
                // Opening the same stream for reading starts again at the first byte that LoadText
                // wrote.
                cache.Open("cache", "rb");
                if (SceneCache::Read(&scene, &cache) != 0) {
                    status = CommandFailed(kName, "the cache of %s does not read back (%s)", path.c_str(),
                                           SceneCache::LastFailure());
                }
            }
        }
        if (status == 0) PrintSceneInfo(path.c_str(), scene, stdout);
        // Cleared on failure as well, since a read that stopped halfway may have filled part of
        // the scene.
        scene.Clear();
    }
    CloseSceneSession();
    // Output is flushed just after success, so an error already reported keeps its status and gets
    // no second message.
    return status == 0 && fflush(stdout) != 0 ? CommandFailed(kName, "cannot write the description") : status;
}

}  // namespace

int RunSceneCommand(int argc, char** argv) {
    SceneArgs args;
    if (ParseSceneArgs(argc, argv, &args) != 0) return 1;
    // The import is dispatched without opening a session here, and any result other than 0 becomes
    // status 1.
    if (args.action == "import") return RunSceneImport(args.file, args.out, args.demo, args.importFlags) == 0 ? 0 : 1;
    return args.action == "compile" ? Compile(args) : Info(args);
}
