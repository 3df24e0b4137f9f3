#pragma once
// The checks an imported model passes before it is converted: the bytes come from a child
// process running an outside library, so every index, parent and number is verified.

#include <string>

#include "platform/model/model.h"

namespace SceneImport {

// 0, or -1 with a one-line reason for a model that does not hang together (indices out of
// range, a node before its parent, numbers that are not finite, keys out of time order).
int Check(const Model& model, std::string* why);

}  // namespace SceneImport
