#pragma once
// Node animation of an imported model: the local transform of a node at a time of one of the
// model's animations, from its keys (positions and scalings blended linearly, rotations
// spherically), in the model's own terms.

#include <vector>

#include "platform/model/model.h"

namespace SceneImport {

// Ticks per second assumed when a format does not say.
inline constexpr double kDefaultTicksPerSecond = 25.0;

// For each node, the index of the animation's channel that moves it, or -1.
std::vector<int> ChannelsOfNodes(const Model& model, const ModelAnimation& animation);

// The node's transform at `ticks`: what the channel's keys give, with the node's own transform
// standing in for any kind of key the channel lacks.
ModelMatrix LocalAt(const ModelNode& node, const ModelChannel* channel, double ticks);

}  // namespace SceneImport
