#pragma once
// `tessaly pack`: list, read and build zip packages the way the engine reads them.

extern const char kPackUsage[];

int RunPackCommand(int argc, char** argv);
