#pragma once
// The options shared by playing and the frame, render and check commands: the setup choice,
// the start time, the size of offline frames and the demo directory.

#include <cstdint>
#include <string>

#include "app/shell/setup_choice.h"
#include "platform/d3d/device_choice.h"

// Which options a command accepts beyond the setup ones.
constexpr uint32_t kAcceptStart = 1u << 0;  // --start T
constexpr uint32_t kAcceptSize = 1u << 1;   // --size WxH, --stretch
constexpr uint32_t kAcceptTime = 1u << 2;   // --time T
constexpr uint32_t kAcceptOut = 1u << 3;    // --out PATH
constexpr uint32_t kAcceptRange = 1u << 4;  // --from T0 --to T1 --fps N
constexpr uint32_t kAcceptEncoder = 1u << 5;  // --crf N --preset NAME
constexpr uint32_t kAcceptWatch = 1u << 6;    // --watch
constexpr uint32_t kAcceptLoop = 1u << 7;     // --loop FROM TO
constexpr uint32_t kAcceptNoVsync = 1u << 8;  // --no-vsync

struct PlayOptions {
    SetupChoice choice;
    bool anySetting = false;  // a setup option was given: no dialog
    bool fullscreen = false;  // --fullscreen
    bool trace = false;
    bool watch = false;       // --watch: reload changed files while playing
    bool noVsync = false;     // --no-vsync: draw as fast as possible instead of at the display's rate
    bool hasStart = false;
    float start = 0.0f;
    bool hasLoop = false;     // --loop FROM TO: play the stretch again and again
    float loopFrom = 0.0f;
    float loopTo = 0.0f;
    bool hasSize = false;     // --size WxH: the drawing size (offline, the frames' size)
    int32_t width = 640;
    int32_t height = 480;
    bool stretch = false;     // --stretch: the picture fills the frame instead of its 4:3 box
    bool hasTime = false;
    float time = 0.0f;
    float from = 0.0f;
    bool hasTo = false;
    float to = 0.0f;
    int32_t fps = 25;
    // The H.264 encoder's quality (constant rate factor, lower is better) and speed preset.
    // 18 is about where differences stop being visible; veryfast spends under half the
    // encoding time of the encoder's default for the same quality on demo footage.
    int32_t crf = 18;
    std::string preset = "veryfast";
    std::string out;
    std::string demoDirectory;  // empty: none given
    std::string commandLine;    // the arguments as one text
    // --device reference|gl: playing takes gl when none is given, the commands reference.
    bool deviceGiven = false;
    DeviceKind device = DeviceKind::Reference;
};

// The post-processing target sides --detail names (besides "auto").
constexpr int32_t kDetailSides[] = {512, 1024, 2048, 4096};
// Reads a --detail value into a side or kDetailAuto. 0, or -1 for anything else.
int ParseDetail(const char* text, int32_t* detail);

// The setup options' help lines.
extern const char kSetupOptionsHelp[];
// The --device help lines, shared by playing and every command that draws (a literal, so that
// the commands' usage texts can take it in).
#define TESSALY_DEVICE_OPTION_HELP                                                          \
    "  --device reference|gl  draw with the software reference device or with OpenGL 3.3\n" \
    "                 (playing takes gl when a context can be made; a command takes\n"        \
    "                 reference unless told, and fails when gl has no context)\n"
extern const char kDeviceOptionHelp[];

// Reads argv[first..argc). 0, or -1 after a "tessaly <command>: ..." message on stderr.
int ParsePlayOptions(int argc, char** argv, int first, uint32_t accepted, const char* commandName,
                     PlayOptions* options);

// "WxH" with each side 1 to the largest size --size takes: true with the sides.
bool ParseFrameSize(const char* text, int32_t* width, int32_t* height);

// The demo directory to enter: the given one, or else the bundled sample demo.
std::string DemoDirectory(const PlayOptions& options);
