#pragma once
// Writing the scene text: numbers as the markup reader takes them (floats always with a '.'
// and never an exponent, so that they read back bit for bit) and names as quoted strings.

#include <cstdint>
#include <string>

namespace SceneImport {

// The shortest fixed-point text that reads back as exactly this float; 0 for a value that
// is not finite.
void AppendFloat(std::string* out, float value);
void AppendInt(std::string* out, int64_t value);
// A name the markup can quote: no '"' or control characters, which become '_'.
std::string QuotableName(const std::string& name);

}  // namespace SceneImport
