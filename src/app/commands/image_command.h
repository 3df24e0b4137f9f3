#pragma once
// `tessaly image`: shows authors what the engine reads from a picture file.

extern const char kImageUsage[];

int RunImageCommand(int argc, char** argv);
