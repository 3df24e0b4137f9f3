#pragma once
// Small scene texts written into a scratch demo directory and read with a reference device and
// the shader manager running, so that materials become real shaders.

#include <string>
#include <vector>

#include "materials/materials_fixture.h"
#include "scene/scene_build.h"

namespace scene_text {

constexpr char kScenePath[] = "data/scenes/test.txt";

inline std::string Tag(const std::string& name, const std::string& body) {
    return "<" + name + ">" + body + "</" + name + ">";
}

inline std::string SceneText(const std::string& body) { return Tag("SCENE", body); }

inline std::string CameraText(const std::string& id = "100", const std::string& extra = "") {
    return Tag("CAMERA", Tag("ID", id) + Tag("NAME", "\"Camera01\"") + Tag("POSITION", "1.0 2.0 3.0") +
                             Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("FOV", "60.0") + Tag("NEAR", "0.5") +
                             Tag("FAR", "900.0") + extra);
}

inline std::string FlatMaterial(const std::string& id, const std::string& name, const std::string& rgb = "1.0 0.5 0.25") {
    return Tag("MATERIAL", Tag("ID", id) + Tag("NAME", "\"" + name + "\"") + Tag("DIFFUSETEXTUREID", "-1") +
                               Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", rgb));
}

// The lists of one MAXMESH; the optional index lists are left out when empty.
struct MaxMeshText {
    std::string vertices;
    std::string faces;
    std::string materials;
    std::string uvs = "";
    std::string uvFaces = "";
    std::string colors = "";
    std::string colorFaces = "";
};

inline std::string MaxMesh(const MaxMeshText& m) {
    std::string faces = Tag("VERTICESINDICES", m.faces);
    if (!m.uvFaces.empty()) faces += Tag("TVERTICESINDICES", m.uvFaces);
    if (!m.colorFaces.empty()) faces += Tag("CVERTICESINDICES", m.colorFaces);
    faces += Tag("SMOOTHINGGROUP", "1 2 3 4") + Tag("MATERIALINDICES", m.materials);
    return Tag("MAXMESH", Tag("VERTICES", m.vertices) + Tag("UVVERTICES", m.uvs) +
                              Tag("COLORVERTICES", m.colors) + Tag("FACES", faces));
}

inline std::string MeshText(const std::string& id, const std::string& name, const std::string& maxMesh,
                        const std::string& extra = "") {
    return Tag("MESH", Tag("ID", id) + Tag("NAME", "\"" + name + "\"") + Tag("POSITION", "0.0 0.0 0.0") +
                           Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("PIVOTPOSITION", "0.0 0.0 0.0") +
                           Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") + extra + maxMesh);
}

// Corners A (0,0,0), B (1,0,0), C (0,1,0), D (0,0,1): faces ABC and ACD share the edge AC and
// lie in different planes (normals (0,0,-1) and (-1,0,0)).
inline MaxMeshText TwoFaces(const std::string& materials = "5 5") {
    return MaxMeshText{"0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0", "0 1 2 0 2 3", materials};
}

class SceneTextTest : public materials::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        std::filesystem::create_directories(root_ / "data" / "scenes");
    }

    // Writes the text as the scene file and reads it into build_: ReadText's result.
    int Read(const std::string& text) {
        WriteFile(kScenePath, text);
        return build_.ReadText(kScenePath);
    }

    const std::vector<std::string>& Messages() { return materials::Messages(); }

    SceneBuild build_;
};

}  // namespace scene_text
