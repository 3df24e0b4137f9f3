// The browser page's entry. The page calls main once its demo is in the page's file system:
// with the setup choices and the demo folder to play it (the page's start screen stands in for
// the setup dialog), or with "frame" and the frame command's arguments for its test mode. The
// authoring commands stay with the desktop program.

#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell/app_shell.h"
#include "app/commands/demo_commands.h"
#include "app/control/demo_directory_check.h"
#include "app/shell/play_options.h"
#include "fx/effect_instances.h"
#include "platform/base/trace.h"
#include "platform/disk/disk.h"
#include "platform/gl/gl_device.h"
#include "platform/reference/reference.h"

int main(int argc, char** argv) {
    LinkEffectInstances();
    D3DReference::RegisterDevice();
    D3DGl::RegisterDevice();
    int first = 1;
    while (first < argc && strcmp(argv[first], "--trace") == 0) {
        SetTraceSink(StderrTraceSink);
        ++first;
    }
    if (first < argc && strcmp(argv[first], "frame") == 0) return RunFrameCommand(argc - first, argv + first);
    PlayOptions options;
    if (ParsePlayOptions(argc, argv, first, kAcceptStart | kAcceptLoop, "play", &options) != 0) return 2;
    if (options.trace) SetTraceSink(StderrTraceSink);
    // The browser paces the frames (one per display refresh); the presenter must not wait too.
    options.noVsync = true;
    const std::string directory = DemoDirectory(options);
    if (!EnterDiskDirectory(directory.c_str())) {
        fprintf(stderr, "tessaly: cannot enter the demo directory %s\n", directory.c_str());
        return 1;
    }
    CheckDemoDirectory(directory.c_str(), "");
    return WinMain(options);
}
