#pragma once
// 'tessaly --version': the program's version, the graphics devices and the libraries it was
// built with, so that a bug report says what ran.

#include <cstdio>

void PrintVersion(FILE* out);
