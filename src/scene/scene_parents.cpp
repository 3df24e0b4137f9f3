// Linking a whole scene's meshes to their parents at once, in time linear in the mesh count.

#include <cstdint>
#include <vector>

#include "scene/scene.h"

namespace {

enum : uint8_t { kUnseen, kOnPath, kSettled };

// Drops, in every loop of links, the link of the loop's last mesh in list order: the one link
// of the loop that SetParent, called in list order, would refuse. Every mesh is walked once.
void CutLoops(std::vector<int32_t>* links) {
    std::vector<int32_t>& link = *links;
    std::vector<uint8_t> state(link.size(), kUnseen);
    std::vector<int32_t> path;
    for (size_t start = 0; start < link.size(); ++start) {
        if (state[start] != kUnseen) continue;
        path.clear();
        int32_t at = static_cast<int32_t>(start);
        while (at != -1 && state[static_cast<size_t>(at)] == kUnseen) {
            state[static_cast<size_t>(at)] = kOnPath;
            path.push_back(at);
            at = link[static_cast<size_t>(at)];
        }
        if (at != -1 && state[static_cast<size_t>(at)] == kOnPath) {
            // The path ends in a loop that begins at `at`.
            int32_t last = at;
            for (size_t k = path.size(); k-- > 0 && path[k] != at;) last = path[k] > last ? path[k] : last;
            link[static_cast<size_t>(last)] = -1;
        }
        for (const int32_t mesh : path) state[static_cast<size_t>(mesh)] = kSettled;
    }
}

}  // namespace

void Scene::LinkParents(const std::vector<int32_t>& parents) {
    const size_t count = meshes.size() < parents.size() ? meshes.size() : parents.size();
    std::vector<int32_t> link(count, -1);
    for (size_t i = 0; i < count; ++i) {
        const int32_t parent = parents[i];
        if (parent >= 0 && static_cast<size_t>(parent) < count) link[i] = parent;
    }
    CutLoops(&link);
    for (size_t i = 0; i < count; ++i) {
        if (link[i] == -1) continue;
        Mesh* const child = meshes[i].get();
        Mesh* const parent = meshes[static_cast<size_t>(link[i])].get();
        child->parent = parent;
        parent->attached.push_back(child);
    }
}
