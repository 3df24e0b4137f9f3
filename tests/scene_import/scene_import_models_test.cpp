// `tessaly scene import` on models nobody here made (the Open Asset Import Library's own test
// models, Debian's assimp-testmodels) and on a small model whose left, right, top and bottom
// are known: each is imported by the program, compiled to its cache by the scene effect and
// drawn through the reference device.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "fx_scene/scene_fixture.h"

namespace {

constexpr char kModels[] = "/usr/share/assimp/models/";

class SceneImportModels : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_EQ(system("mkdir -p data/textures data/scenes"), 0);
    }

    // Runs `tessaly scene import MODEL` in the demo; its output lands in import.txt.
    int Import(const std::string& model) {
        const char* bin = getenv("TESSALY_BIN");
        EXPECT_NE(bin, nullptr) << "TESSALY_BIN is not set";
        if (!bin) return -1;
        const std::string command = "'" + std::string(bin) + "' scene import '" + model + "' >import.txt 2>&1";
        const int status = system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Output() { return scenetest::ReadBytes("import.txt"); }

    // Loads data/scenes/<name>.txt as the scene effect does (building its cache) and draws it.
    std::vector<uint32_t> Draw(const std::string& name, float time) {
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(effect_.Load((upper + ".TXT").c_str()), 0) << Output();
        EXPECT_TRUE(scenetest::FileExists(("data/scenesbin/" + name + ".3px").c_str())) << "the cache was written";
        effect_.Start(0.0f);
        return Frame(time);
    }

    static int Lit(const std::vector<uint32_t>& pixels) {
        int lit = 0;
        for (uint32_t p : pixels) lit += (p & 0xFFFFFF) != 0;
        return lit;
    }
};

struct RealModel {
    const char* name;     // test name
    const char* path;     // under the test models
    const char* scene;    // the scene text's name
    size_t textures;      // texture files written
    size_t cameras;       // the model's own cameras (0: "DEFAULT" is made)
    bool animated;        // controllers expected
};

class SceneImportRealModel : public SceneImportModels, public testing::WithParamInterface<RealModel> {};

TEST_P(SceneImportRealModel, ImportsCompilesAndDraws) {
    const RealModel& m = GetParam();
    const std::string path = std::string(kModels) + m.path;
    if (!scenetest::FileExists(path.c_str())) GTEST_SKIP() << path << " is missing: install assimp-testmodels";
    ASSERT_EQ(Import(path), 0) << Output();
    const std::vector<uint32_t> frame = Draw(m.scene, 0.5f);
    EXPECT_GT(Lit(frame), 50) << "the model is seen\n" << Output();
    for (const std::string& message : coretest::Messages()) ADD_FAILURE() << message;
    size_t textures = 0;
    for (const auto& entry : std::filesystem::directory_iterator("data/textures")) textures += entry.path().filename().string().rfind(m.scene, 0) == 0;
    EXPECT_EQ(textures, m.textures) << Output();
    Scene& scene = effect_.GetScene();
    EXPECT_EQ(scene.cameras.size(), m.cameras == 0 ? 1 : m.cameras);
    if (m.cameras == 0) EXPECT_STREQ(scene.cameras[0].name, "DEFAULT");
    EXPECT_EQ(!scene.posRotControllers.empty(), m.animated) << Output();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SceneImportRealModel,
    testing::Values(
        RealModel{"GltfTextured", "glTF2/BoxTextured-glTF/BoxTextured.gltf", "boxtextured", 1, 0, false},
        RealModel{"GlbEmbeddedTexture", "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "boxtextured", 1, 0, false},
        RealModel{"GltfCameras", "glTF2/cameras/Cameras.gltf", "cameras", 0, 2, false},
        RealModel{"ObjHierarchyJpegTextures", "OBJ/spider.obj", "spider", 4, 0, false},
        RealModel{"ThreeDsTextures", "3DS/test1.3ds", "test1", 3, 0, false},
        RealModel{"ThreeDsAnimated", "3DS/RotatingCube.3DS", "rotatingcube", 0, 0, true},
        RealModel{"ColladaTextureCameraLight", "Collada/duck.dae", "duck", 1, 1, false},
        RealModel{"ColladaAnimation", "Collada/anims_with_full_rotations_between_keys.DAE",
                  "anims_with_full_rotations_between_keys", 0, 0, true},
        RealModel{"Fbx", "FBX/box.fbx", "box", 0, 0, false}),
    [](const testing::TestParamInfo<RealModel>& info) { return info.param.name; });

struct FieldOfView {
    const char* name;
    const char* path;
    const char* scene;
    float degrees;  // the whole horizontal angle the file describes
};

class SceneImportFieldOfView : public SceneImportModels, public testing::WithParamInterface<FieldOfView> {};

// glTF gives a vertical angle and an aspect, COLLADA here too: the engine's camera gets the
// whole horizontal angle.
TEST_P(SceneImportFieldOfView, IsTheWholeHorizontalAngle) {
    const FieldOfView& c = GetParam();
    const std::string path = std::string(kModels) + c.path;
    if (!scenetest::FileExists(path.c_str())) GTEST_SKIP() << path << " is missing: install assimp-testmodels";
    ASSERT_EQ(Import(path), 0) << Output();
    Draw(c.scene, 0.0f);
    ASSERT_FALSE(effect_.GetScene().cameras.empty());
    EXPECT_NEAR(effect_.GetScene().cameras[0].fov, c.degrees, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneImportFieldOfView,
                         testing::Values(FieldOfView{"Gltf", "glTF2/cameras/Cameras.gltf", "cameras", 40.1070f},
                                         FieldOfView{"Collada", "Collada/duck.dae", "duck", 54.4321f}),
                         [](const testing::TestParamInfo<FieldOfView>& info) { return info.param.name; });

TEST_F(SceneImportModels, AFileTheLibraryCannotReadEndsTheCommandWithItsReason) {
    std::ofstream("broken.gltf") << "{ \"asset\": { \"version\": \"2.0\" }, \"meshes\": [ { ";
    EXPECT_EQ(Import("broken.gltf"), 1);
    EXPECT_NE(Output().find("tessaly scene: cannot import broken.gltf: "), std::string::npos) << Output();
    EXPECT_FALSE(scenetest::FileExists("data/scenes/broken.txt"));
}

TEST_F(SceneImportModels, BadArgumentsEndTheCommandWithAReason) {
    struct Case {
        const char* model;
        const char* out;
        const char* message;
    };
    std::ofstream("model.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const Case cases[] = {
        {"nothere.obj", "", "tessaly scene: cannot open nothere.obj\n"},
        {"model.obj", "elsewhere/model.txt", "must lie in the data/scenes/ folder of a demo, where the engine finds it\n"},
    };
    const char* bin = getenv("TESSALY_BIN");
    ASSERT_NE(bin, nullptr);
    for (const Case& c : cases) {
        const std::string command = "'" + std::string(bin) + "' scene import " + c.model + " " + c.out + " >import.txt 2>&1";
        const int status = system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.model;
        const std::string out = Output();
        EXPECT_EQ(out.size() >= strlen(c.message) ? out.substr(out.size() - strlen(c.message)) : out, c.message);
    }
    EXPECT_FALSE(scenetest::FileExists("elsewhere/model.txt"));
}

// A textured square whose picture (made by ImageMagick) is red above and blue below, with a
// green square to its right, modelled as any right-handed tool writes an OBJ: it must be drawn
// the way the tool shows it from the front, not mirrored and not upside down.
TEST_F(SceneImportModels, AnAsymmetricModelIsSeenTheRightWayRound) {
    ASSERT_EQ(system("mkdir -p model && convert -size 8x4 xc:'#FF0000' -size 8x4 xc:'#0000FF' -append "
                     "model/picture.png"),
              0);
    std::ofstream("model/marks.mtl") << "newmtl picture\nKd 1 1 1\nmap_Kd picture.png\n"
                                        "newmtl green\nKd 0 1 0\n";
    std::ofstream("model/marks.obj") << "mtllib marks.mtl\n"
                                        "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                        "v 1.5 -0.5 0\nv 2.5 -0.5 0\nv 2.5 0.5 0\nv 1.5 0.5 0\n"
                                        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                        "usemtl picture\nf 1/1 2/2 3/3 4/4\n"
                                        "usemtl green\nf 5 6 7 8\n";
    ASSERT_EQ(Import("model/marks.obj"), 0) << Output();
    const std::vector<uint32_t> frame = Draw("marks", 0.0f);
    // Mean places of each colour on the screen.
    double sum[3][2] = {};
    int count[3] = {};
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint32_t p = At(frame, x, y) & 0xFFFFFF;
            const int which = p == 0xFF0000u ? 0 : p == 0x00FF00u ? 1 : p == 0x0000FFu ? 2 : -1;
            if (which < 0) continue;
            sum[which][0] += x;
            sum[which][1] += y;
            ++count[which];
        }
    }
    ASSERT_GT(count[0], 100);
    ASSERT_GT(count[1], 100);
    ASSERT_GT(count[2], 100);
    const auto mean = [&](int which, int axis) { return sum[which][axis] / count[which]; };
    EXPECT_GT(mean(1, 0), mean(0, 0) + 50) << "green lies right of the picture";
    EXPECT_LT(mean(0, 1), mean(2, 1) - 20) << "the picture's red half is on top";
    EXPECT_NEAR(mean(0, 0), mean(2, 0), 2.0) << "red above blue, not beside it";
}

}  // namespace
