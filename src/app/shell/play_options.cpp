/*
 * Turns command-line arguments into a PlayOptions for playing and for the commands.
 * ParsePlayOptions walks the arguments, with small readers that check a text whole before its
 * number is stored. The accepted bit mask lets one parser serve several commands: an option whose
 * bit is absent ends in the same error as an unknown one. The first bad argument stops the walk
 * with a message and -1, and fields filled up to then stay filled, so the result counts only after
 * a 0.
 */
#include "app/shell/play_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/commands/command.h"
#include "app/control/sample_demo_location.h"

const char kSetupOptionsHelp[] =
    "setup options (any of them skips the setup dialog):\n"
    "  --windowed          play in a window (the default when any option is given)\n"
    "  --fullscreen        play on the whole screen\n"
    "  --bits 16|32        display depth (default 16)\n"
    "  --antialias         4-sample antialiasing (of the picture and of the post-processing capture)\n"
    "  --high-detail       post-processing targets sized to the drawing (--detail auto) instead of 512\n"
    "  --detail 512|1024|2048|4096|auto\n"
    "                      side of the post-processing targets; auto: the power of two at or above\n"
    "                      the larger side of the 4:3 picture, at least 1024 (1024 at 640x480,\n"
    "                      2048 at 1920x1080, 4096 at 3840x2160), within the device's limit\n"
    "  --textures32        32-bit textures\n"
    "  --resolution WxH    the window's size, or the full-screen mode (default: the\n"
    "                      desktop's own); the picture keeps its 4:3 shape inside\n"
    "  --trace             the demo's trace lines on stderr\n";

const char kDeviceOptionHelp[] = TESSALY_DEVICE_OPTION_HELP;

namespace {

constexpr int32_t kMaxSize = kMaxResolutionSide;
constexpr int32_t kMaxFps = 1000;
constexpr int32_t kMaxCrf = 51;
// The H.264 encoder's presets, fastest first.
constexpr const char* kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                    "medium",    "slow",      "slower",   "veryslow", "placebo"};

// The match is exact and case-sensitive. The --preset error message in ParsePlayOptions spells out
// the same names by hand, so a change to the list has to be made there too.
bool IsPreset(const char* text) {
    for (const char* preset : kPresets) {
        if (strcmp(preset, text) == 0) return true;
    }
    return false;
}

// Takes the text only when strtod uses it to the last character: "1.5" passes, while "" (nothing
// read), "1.5s" (text left over) and "nan" (not finite) fail. The sign is left to the caller, so
// --start tests for negatives itself while --time lets them through.
bool ParseFloat(const char* text, float* value) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a leftover error
    // would make a good number fail.
    errno = 0;
    const double parsed = strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(parsed)) return false;
    *value = static_cast<float>(parsed);
    return true;
}

// Both bounds are included. They are tested on the long, before the narrowing cast, so a number
// too large for int32_t cannot wrap into the range.
bool ParseInt(const char* text, int32_t low, int32_t high, int32_t* value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed < low || parsed > high) return false;
    *value = static_cast<int32_t>(parsed);
    return true;
}

}  // namespace

// Splits at the first 'x'. In "640x480x2" the second part is "480x2", which ParseInt refuses, and
// a missing side as in "x480" fails as an empty text. *width is already written when the height
// turns out wrong, so use both only on true.
bool ParseFrameSize(const char* text, int32_t* width, int32_t* height) {
    const char* x = strchr(text, 'x');
    if (!x) return false;
    // ParseInt wants the number to run up to the terminator, so the part before the 'x' is copied
    // out; the right part already ends with the argument.
    const std::string w(text, static_cast<size_t>(x - text));
    return ParseInt(w.c_str(), 1, kMaxSize, width) && ParseInt(x + 1, 1, kMaxSize, height);
}

int ParseDetail(const char* text, int32_t* detail) {
    if (strcmp(text, "auto") == 0) {
        *detail = kDetailAuto;
        return 0;
    }
    for (const int32_t side : kDetailSides) {
        // Comparing texts rather than numbers takes just the exact spelling: "1024" matches,
        // "01024" and "+1024" do not.
        if (strcmp(text, std::to_string(side).c_str()) == 0) {
            *detail = side;
            return 0;
        }
    }
    return -1;
}

// An option that lacks its value, or whose bit is not in accepted, fails its own test and falls
// through to the '-' branch near the end. A repeated option overwrites, so the last --bits wins,
// but a second directory is an error. Fields not named in the arguments keep what the caller
// passed in.
int ParsePlayOptions(int argc, char** argv, int first, uint32_t accepted, const char* commandName,
                     PlayOptions* options) {
    // Joined in a loop of its own because value() below moves i past the option values, and they
    // belong in the text too.
    for (int i = first; i < argc; ++i) {
        if (!options->commandLine.empty()) options->commandLine += ' ';
        options->commandLine += argv[i];
    }
    for (int i = first; i < argc; ++i) {
        const char* arg = argv[i];
        // Has to be tested before value() is called, since value() itself checks nothing.
        const bool hasValue = i + 1 < argc;
        // Steps i onto the value, so the loop's own ++i then goes on to the next option. It takes
        // the next argument whatever it looks like: "--start -5" fails as a negative time, not as
        // an unknown option.
        auto value = [&]() -> const char* { return argv[++i]; };
        auto wants = [&](uint32_t flag) { return (accepted & flag) != 0; };
        if (strcmp(arg, "--windowed") == 0) {
            options->choice.windowed = true;
            options->anySetting = true;
        } else if (strcmp(arg, "--fullscreen") == 0) {
            // windowed is false by default as well, so this separate flag is what records that
            // full screen was asked for.
            options->fullscreen = true;
            options->choice.windowed = false;
            options->anySetting = true;
        } else if (strcmp(arg, "--antialias") == 0) {
            options->choice.antialias = true;
            options->anySetting = true;
        } else if (strcmp(arg, "--high-detail") == 0) {
            options->choice.highDetail = true;
            options->anySetting = true;
        } else if (strcmp(arg, "--detail") == 0 && hasValue) {
            // Kept in a variable because a second value() call for the message would take the next
            // argument.
            const char* text = value();
            if (ParseDetail(text, &options->choice.detail) != 0) {
                CommandFailed(commandName, "--detail takes 512, 1024, 2048, 4096 or auto, not '%s'", text);
                return -1;
            }
            options->anySetting = true;
        } else if (strcmp(arg, "--textures32") == 0) {
            options->choice.textures32Bit = true;
            options->anySetting = true;
        } else if (strcmp(arg, "--watch") == 0 && wants(kAcceptWatch)) {
            options->watch = true;
        } else if (strcmp(arg, "--no-vsync") == 0 && wants(kAcceptNoVsync)) {
            options->noVsync = true;
        } else if (strcmp(arg, "--trace") == 0) {
            options->trace = true;
        } else if (strcmp(arg, "--device") == 0 && hasValue) {
            const char* name = value();
            if (strcmp(name, DeviceName(DeviceKind::Reference)) == 0) {
                options->device = DeviceKind::Reference;
            } else if (strcmp(name, DeviceName(DeviceKind::Gl)) == 0) {
                options->device = DeviceKind::Gl;
            } else {
                CommandFailed(commandName, "--device takes reference or gl, not '%s'", name);
                return -1;
            }
            // Tells a chosen reference device from the default, which is Reference too.
            options->deviceGiven = true;
        } else if (strcmp(arg, "--bits") == 0 && hasValue) {
            const char* bits = value();
            if (strcmp(bits, "16") != 0 && strcmp(bits, "32") != 0) {
                CommandFailed(commandName, "--bits takes 16 or 32, not '%s'", bits);
                return -1;
            }
            // Only "16" and "32" get this far, so whatever is not "16" means 32.
            options->choice.use16Bit = strcmp(bits, "16") == 0;
            options->anySetting = true;
        } else if (strcmp(arg, "--resolution") == 0 && hasValue) {
            const char* text = value();
            if (!ParseResolution(text, &options->choice.width, &options->choice.height)) {
                CommandFailed(commandName, "--resolution takes WIDTHxHEIGHT (1 to %d each), such as 1920x1080, not '%s'",
                              kMaxResolutionSide, text);
                return -1;
            }
            options->anySetting = true;
        } else if (strcmp(arg, "--start") == 0 && hasValue && wants(kAcceptStart)) {
            if (!ParseFloat(value(), &options->start) || options->start < 0.0f) {
                CommandFailed(commandName, "--start takes a time in seconds, 0 or more");
                return -1;
            }
            // Keeps an explicit "--start 0" apart from no --start, as start is 0 either way.
            options->hasStart = true;
        } else if (strcmp(arg, "--loop") == 0 && i + 2 < argc && wants(kAcceptLoop)) {
            // Two statements rather than one && expression, so that the calls run in order and
            // both values are taken even when the first is bad.
            const bool from = ParseFloat(value(), &options->loopFrom);
            const bool to = ParseFloat(value(), &options->loopTo);
            // An empty or backward stretch is refused: "2 5" passes, "5 5" and "5 2" do not.
            if (!from || !to || options->loopFrom < 0.0f || options->loopTo <= options->loopFrom) {
                CommandFailed(commandName, "--loop takes two times in seconds, FROM (0 or more) before TO");
                return -1;
            }
            options->hasLoop = true;
        } else if (strcmp(arg, "--size") == 0 && hasValue && wants(kAcceptSize)) {
            const char* text = value();
            if (!ParseFrameSize(text, &options->width, &options->height)) {
                CommandFailed(commandName, "--size takes WIDTHxHEIGHT (1 to %d each), not '%s'", kMaxSize, text);
                return -1;
            }
            options->hasSize = true;
        } else if (strcmp(arg, "--stretch") == 0 && wants(kAcceptSize)) {
            // Shares its bit with --size but does not need it; width and height then keep their
            // defaults.
            options->stretch = true;
        } else if (strcmp(arg, "--time") == 0 && hasValue && wants(kAcceptTime)) {
            if (!ParseFloat(value(), &options->time)) {
                CommandFailed(commandName, "--time takes a time in seconds");
                return -1;
            }
            options->hasTime = true;
        } else if (strcmp(arg, "--out") == 0 && hasValue && wants(kAcceptOut)) {
            options->out = value();
        } else if (strcmp(arg, "--from") == 0 && hasValue && wants(kAcceptRange)) {
            if (!ParseFloat(value(), &options->from) || options->from < 0.0f) {
                CommandFailed(commandName, "--from takes a time in seconds, 0 or more");
                return -1;
            }
        } else if (strcmp(arg, "--to") == 0 && hasValue && wants(kAcceptRange)) {
            if (!ParseFloat(value(), &options->to)) {
                CommandFailed(commandName, "--to takes a time in seconds");
                return -1;
            }
            options->hasTo = true;
        } else if (strcmp(arg, "--fps") == 0 && hasValue && wants(kAcceptRange)) {
            if (!ParseInt(value(), 1, kMaxFps, &options->fps)) {
                CommandFailed(commandName, "--fps takes a whole number from 1 to %d", kMaxFps);
                return -1;
            }
        } else if (strcmp(arg, "--crf") == 0 && hasValue && wants(kAcceptEncoder)) {
            if (!ParseInt(value(), 0, kMaxCrf, &options->crf)) {
                CommandFailed(commandName, "--crf takes a whole number from 0 (lossless) to %d", kMaxCrf);
                return -1;
            }
        } else if (strcmp(arg, "--preset") == 0 && hasValue && wants(kAcceptEncoder)) {
            const char* preset = value();
            if (!IsPreset(preset)) {
                CommandFailed(commandName,
                              "--preset takes ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, "
                              "veryslow or placebo, not '%s'",
                              preset);
                return -1;
            }
            options->preset = preset;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            // Reached by a misspelt option, one this command does not accept, or one at the end
            // without its value, hence the two causes in the message. A lone "-" is not caught
            // here and counts as a directory name.
            CommandFailed(commandName, "unknown option or missing value: %s (see --help)", arg);
            return -1;
        } else if (options->demoDirectory.empty()) {
            options->demoDirectory = arg;
        } else {
            CommandFailed(commandName, "only one demo directory, not '%s' too", arg);
            return -1;
        }
    }
    return 0;
}

std::string DemoDirectory(const PlayOptions& options) {
    if (!options.demoDirectory.empty()) return options.demoDirectory;
    return BundledSampleDemoDirectory();
}
