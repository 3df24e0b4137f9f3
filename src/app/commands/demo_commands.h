#pragma once
// Commands that run a demo without a window: one frame as a PNG, a lint of the whole demo,
// offline rendering to pictures or a video, and a benchmark of the whole engine.

int RunFrameCommand(int argc, char** argv);
int RunCheckCommand(int argc, char** argv);
int RunRenderCommand(int argc, char** argv);
int RunBenchCommand(int argc, char** argv);
int RunCompareCommand(int argc, char** argv);

extern const char kFrameUsage[];
extern const char kCheckUsage[];
extern const char kRenderUsage[];
extern const char kBenchUsage[];
extern const char kCompareUsage[];
