#pragma once
// Where the bundled sample demo is: installed beside the program, or in the source tree the
// program was built from.

#include <string>

std::string BundledSampleDemoDirectory();
