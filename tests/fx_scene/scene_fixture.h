#pragma once
// A 640x480 reference device with the shader manager running in a scratch demo directory, a
// small scene text (two quads facing a camera: a flat red material on the left, a blue texture
// on the right) and helpers to render a scene effect and read its pixels.

#include <string>
#include <vector>

#include "fx/scene_effect.h"
#include "platform/base/demo_time.h"
#include "platform/base/trace.h"
#include "render/shader_manager.h"
#include "render/texture_manager.h"
#include "render_core/core_fixture.h"

namespace scenetest {

constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kBlue = 0x0000FFu;
constexpr uint32_t kBlack = 0x000000u;
// Where the quads' centres land at 640x480 through the camera below (60 degrees, 10 units away,
// quads 2 units wide centred 2 units left and right of the axis).
constexpr int kLeftX = 209;
constexpr int kRightX = 431;
constexpr int kCentreY = 240;

inline std::vector<std::string>& Traces() {
    static std::vector<std::string> traces;
    return traces;
}

inline void CaptureTrace(const char* text) { Traces().push_back(text); }

inline std::string Tag(const std::string& name, const std::string& body) {
    return "<" + name + ">" + body + "</" + name + ">";
}

// A quad in the XZ plane facing +Y (towards the camera), centred at x.
inline std::string Quad(const std::string& id, const std::string& name, float x, const std::string& material) {
    char vertices[256];
    snprintf(vertices, sizeof vertices, "%.1f 0.0 -1.0 %.1f 0.0 -1.0 %.1f 0.0 1.0 %.1f 0.0 1.0", x - 1, x + 1, x + 1,
             x - 1);
    const std::string faces = Tag("VERTICESINDICES", "0 1 2 0 2 3") +
                              Tag("TVERTICESINDICES", "0 1 2 0 2 3") + Tag("MATERIALINDICES", material + " " + material);
    return Tag("MESH", Tag("ID", id) + Tag("NAME", "\"" + name + "\"") + Tag("POSITION", "0.0 0.0 0.0") +
                           Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("PIVOTPOSITION", "0.0 0.0 0.0") +
                           Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("MAXMESH", Tag("VERTICES", vertices) + Tag("UVVERTICES", "0.0 0.0 1.0 0.0 1.0 1.0 0.0 1.0") +
                                              Tag("COLORVERTICES", "") + Tag("FACES", faces)));
}

// A camera 10 units out on +Y looking at the origin, +Z up.
inline std::string CameraText(const std::string& id, const std::string& name, float fov = 60.0f) {
    char values[128];
    snprintf(values, sizeof values, "%.1f", fov);
    return Tag("CAMERA", Tag("ID", id) + Tag("NAME", "\"" + name + "\"") + Tag("POSITION", "0.0 10.0 0.0") +
                             Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("FOV", values) + Tag("NEAR", "1.0") +
                             Tag("FAR", "100.0"));
}

// Flat red on the left (made from the text's colour), the texture "blue" on the right through
// a material named like its texture.
inline std::string TwoQuads(const std::string& red = "1.0 0.0 0.0", const std::string& cameras = "") {
    return Tag("SCENE",
               Tag("TEXTURE", Tag("ID", "1") + Tag("FILE", "\"c:\\maps\\blue.tga\"")) +
                   Tag("MATERIAL", Tag("ID", "5") + Tag("NAME", "\"FLATRED\"") + Tag("DIFFUSETEXTUREID", "-1") +
                                       Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", red)) +
                   Tag("MATERIAL", Tag("ID", "6") + Tag("NAME", "\"BLUE\"") + Tag("DIFFUSETEXTUREID", "1") +
                                       Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", "0.0 0.0 0.0")) +
                   Quad("1", "LEFT", -2.0f, "5") + Quad("2", "RIGHT", 2.0f, "6") +
                   (cameras.empty() ? CameraText("9", "Camera01") : cameras));
}

class SceneFixture : public coretest::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        ASSERT_EQ(system("mkdir -p data/scenes data/shaders"), 0);
        ASSERT_EQ(ShaderManager::Init(), 0);
        coretest::WriteTga("data/textures/blue.tga", 8, 8, coretest::Flat(8, 8, 0xFF0000FFu), false);
        Traces().clear();
        SetTraceSink(CaptureTrace);
        SetTime(0.0f);
    }

    void TearDown() override {
        SetTraceSink(nullptr);
        effect_.Shut();
        ShaderManager::Shutdown();
        CoreFixture::TearDown();
    }

    // A new run of the program as far as scenes care: no shader made by an earlier load is left.
    void NewRun() {
        effect_.Shut();
        ShaderManager::Shutdown();
        ASSERT_EQ(TextureManager::Init(), 0);
        ASSERT_EQ(ShaderManager::Init(), 0);
    }

    void WriteScene(const std::string& text, const std::string& path = "data/scenes/test.txt") {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }

    // The effect rendered at `time` over a black frame.
    std::vector<uint32_t> Frame(float time) {
        SetTime(time);
        Clear(0xFF000000u);
        device_->BeginScene();
        EXPECT_EQ(effect_.Render(time), 1);
        device_->EndScene();
        return BackBuffer();
    }

    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return Pixel(pixels, x, y); }

    bool HasTrace(const std::string& part) {
        for (const std::string& t : Traces()) {
            if (t.find(part) != std::string::npos) return true;
        }
        return false;
    }

    EffectRegistry registry_;
    SceneEffect effect_{"ESCENA_00", registry_};
};

inline bool FileExists(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    fclose(file);
    return true;
}

inline std::string ReadBytes(const char* path) {
    std::string bytes;
    FILE* file = fopen(path, "rb");
    if (!file) return bytes;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
    fclose(file);
    return bytes;
}

}  // namespace scenetest
