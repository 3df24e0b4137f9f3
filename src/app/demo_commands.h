#pragma once
// Commands that run a demo without a window: one frame as a PNG, a lint of the start-up, and
// offline rendering to pictures or a video.

int RunFrameCommand(int argc, char** argv);
int RunCheckCommand(int argc, char** argv);
int RunRenderCommand(int argc, char** argv);

extern const char kFrameUsage[];
extern const char kCheckUsage[];
extern const char kRenderUsage[];
