#pragma once
// The bytes a model travels in from the import's child process: little-endian fields, counts
// before their items. ParseModel survives any bytes: every count is checked against the bytes
// that are left before anything is allocated.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/model/model.h"

// Longest name or path a model may carry.
inline constexpr uint32_t kMaxModelString = 4096;

void SerializeModel(const Model& model, std::vector<uint8_t>* bytes);

// 0 and the model, or -1 with a one-line reason in *why.
int ParseModel(const uint8_t* data, size_t size, Model* model, std::string* why);
