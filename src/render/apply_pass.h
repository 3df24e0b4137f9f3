#pragma once
// Puts one pass of a shader on the device: material, texture, blending, depth, culling, fill and
// shade modes, stage 0 operations, generated texture coordinates and the animated factor.

#include <cstdint>

struct Shader;

// Sets every state the pass depends on through the display device's caches. Returns 0.
int ApplyPass(const Shader* shader, uint32_t passIndex);
