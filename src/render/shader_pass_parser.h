#pragma once
// Reading one "PASS" tag of a shader script into a pass.

struct MarkupNode;
struct ShaderPass;

// Resets the pass to its start values and reads the pass keywords of the tag: 0, or -1 when
// the texture name cannot be copied.
int ParseShaderPass(const MarkupNode* tag, ShaderPass* pass);
