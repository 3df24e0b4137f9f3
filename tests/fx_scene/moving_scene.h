#pragma once
// Scene texts whose pictures change with the scene time or fill a viewport: a red quad that
// slides along x, one track sample a second, and two quads before a green backdrop that covers
// the whole view.

#include <cstdio>
#include <cstring>
#include <string>

#include "scene_fixture.h"

namespace scenetest {

constexpr uint32_t kGreen = 0x00FF00u;

// The sliding quad's centre: x = -4 + 2 (t mod 4) world units at scene time t after the start.
inline float SlideX(float t) { return -4.0f + 2.0f * (t - 4.0f * static_cast<float>(static_cast<int>(t / 4.0f))); }
// The screen column of a world x on the quads' plane (60 degrees wide, 10 units away).
inline int ScreenXOf(float x) { return static_cast<int>(320.0f + x * 55.425626f + 0.5f); }

inline std::string FlatMaterial(const std::string& id, const std::string& name, const std::string& rgb) {
    return Tag("MATERIAL", Tag("ID", id) + Tag("NAME", "\"" + name + "\"") + Tag("DIFFUSETEXTUREID", "-1") +
                               Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", rgb));
}

// A quad in the plane y = depth facing +Y, from (x0, z0) to (x1, z1).
inline std::string Panel(const std::string& id, const std::string& name, float x0, float x1, float z0, float z1,
                         float depth, const std::string& material) {
    char vertices[256];
    snprintf(vertices, sizeof vertices, "%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f", x0, depth, z0,
             x1, depth, z0, x1, depth, z1, x0, depth, z1);
    const std::string faces =
        Tag("VERTICESINDICES", "0 1 2 0 2 3") + Tag("MATERIALINDICES", material + " " + material);
    return Tag("MESH", Tag("ID", id) + Tag("NAME", "\"" + name + "\"") + Tag("POSITION", "0.0 0.0 0.0") +
                           Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("PIVOTPOSITION", "0.0 0.0 0.0") +
                           Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("MAXMESH", Tag("VERTICES", vertices) + Tag("UVVERTICES", "") +
                                              Tag("COLORVERTICES", "") + Tag("FACES", faces)));
}

// The red quad, two units wide, sliding from x = -4 to 4 in four seconds and starting over.
inline std::string SlidingQuad() {
    std::string samples;
    for (const char* x : {"-4.0", "-2.0", "0.0", "2.0", "4.0"}) samples += std::string(x) + " 0.0 0.0 0.0 0.0 0.0 1.0 ";
    return Tag("SCENE", Tag("SCENEINFO", Tag("FRAMERATE", "1")) + FlatMaterial("5", "SLIDERED", "1.0 0.0 0.0") +
                            Panel("1", "SLIDER", -1, 1, -1, 1, 0, "5") + CameraText("9", "Camera01") +
                            Tag("CONTROLLER", Tag("TYPE", "\"POSROT\"") + Tag("OWNERID", "1") +
                                                  Tag("DATA", Tag("SAMPLES", samples))));
}

// The two quads of TwoQuads (red left, blue texture right) before a green backdrop five units
// further away that fills every pixel of the view.
inline std::string QuadsBeforeABackdrop() {
    std::string text = TwoQuads();
    text.insert(text.size() - std::strlen("</SCENE>"),
                FlatMaterial("7", "BACKDROP", "0.0 1.0 0.0") + Panel("3", "BACKDROP", -40, 40, -40, 40, -5, "7"));
    return text;
}

}  // namespace scenetest
