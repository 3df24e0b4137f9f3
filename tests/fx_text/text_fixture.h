#pragma once
// A 640x480 reference device with a stage scene (one object, PANEL, five units left of the
// origin, seen by a camera ten units out on +Y with +Z up), a small font scene (block glyphs
// standing in the x-z plane) and a text effect wired to both through a registry of its own.

#include <cmath>
#include <string>
#include <vector>

#include "fx/font_effect.h"
#include "fx/scene_effect.h"
#include "fx/text_effect.h"
#include "fx/text_table.h"
#include "fx_scene/scene_fixture.h"

namespace texttest {

using scenetest::Tag;

constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kBlack = 0x000000u;
constexpr uint32_t kOffScreen = 0xFFFFFFFFu;
// Pixels per world unit at the object's distance: 320 / (10 x tan 30 degrees).
constexpr double kPixelsPerUnit = 55.425626;
// Where PANEL stands.
constexpr float kPanelX = -5.0f;

// The pixel of the point (x, z) world units from PANEL's origin, in its x-z plane.
inline int ScreenX(float x) { return static_cast<int>(std::lround(320.0 + (kPanelX + x) * kPixelsPerUnit)); }
inline int ScreenY(float z) { return static_cast<int>(std::lround(240.0 - z * kPixelsPerUnit)); }

// A quad in the x-z plane from (x0, z0) to (x1, z1), drawn with material 1.
inline std::string BlockMesh(int id, const std::string& name, const std::string& position, float x0, float x1,
                             float z0, float z1) {
    char vertices[256];
    snprintf(vertices, sizeof vertices, "%.2f 0.0 %.2f %.2f 0.0 %.2f %.2f 0.0 %.2f %.2f 0.0 %.2f", x0, z0, x1, z0,
             x1, z1, x0, z1);
    const std::string faces = Tag("VERTICESINDICES", "0 1 2 0 2 3") + Tag("MATERIALINDICES", "1 1");
    return Tag("MESH", Tag("ID", std::to_string(id)) + Tag("NAME", "\"" + name + "\"") + Tag("POSITION", position) +
                           Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("PIVOTPOSITION", "0.0 0.0 0.0") +
                           Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("MAXMESH", Tag("VERTICES", vertices) + Tag("UVVERTICES", "") +
                                              Tag("COLORVERTICES", "") + Tag("FACES", faces)));
}

inline std::string FlatMaterial(const std::string& name) {
    return Tag("MATERIAL", Tag("ID", "1") + Tag("NAME", "\"" + name + "\"") + Tag("DIFFUSETEXTUREID", "-1") +
                               Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", "0.5 0.5 0.5"));
}

// Glyphs: "A" a unit block, "T" one unit wide and two tall (the tallest, so lines are two
// units apart), "CHAR_98" ('b') two units wide; "PLATE" is not a glyph. No camera.
inline std::string FontText() {
    return Tag("SCENE", FlatMaterial("GLYPH") + BlockMesh(1, "A", "0.0 0.0 0.0", 0, 1, 0, 1) +
                            BlockMesh(2, "T", "0.0 0.0 0.0", 0, 1, 0, 2) +
                            BlockMesh(3, "CHAR_98", "0.0 0.0 0.0", 0, 2, 0, 1) +
                            BlockMesh(4, "PLATE", "0.0 0.0 0.0", 0, 9, 0, 9));
}

inline std::string StageText() {
    return Tag("SCENE", FlatMaterial("STAGE") + BlockMesh(1, "PANEL", "-5.0 0.0 0.0", 0, 0.1f, 0, 0.1f) +
                            scenetest::CameraText("9", "Camera01"));
}

class TextFixture : public coretest::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        ASSERT_EQ(system("mkdir -p data/scenes data/shaders"), 0);
        ASSERT_EQ(ShaderManager::Init(), 0);
        scenetest::Traces().clear();
        SetTraceSink(scenetest::CaptureTrace);
        SetTime(0.0f);
        Write("data/scenes/font.txt", FontText());
        Write("data/scenes/stage.txt", StageText());
        ASSERT_EQ(font_.Load("FONT.TXT"), 0) << Joined(coretest::Messages());
        ASSERT_EQ(stage_.Load("STAGE.TXT"), 0) << Joined(coretest::Messages());
        stage_.Start(0.0f);
        scenetest::Traces().clear();
    }

    void TearDown() override {
        SetTraceSink(nullptr);
        TextTable::Release();
        font_.Shut();
        stage_.Shut();
        ShaderManager::Shutdown();
        CoreFixture::TearDown();
    }

    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }

    static void Write(const std::string& path, const std::string& text) {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }

    // One TEXT record per (id, DATA contents) pair, in order.
    static void SetTexts(const std::vector<std::pair<std::string, std::string>>& texts) {
        std::string file;
        for (const auto& [id, data] : texts) file += Tag("TEXT", Tag("ID", "\"" + id + "\"") + Tag("DATA", data));
        ASSERT_EQ(TextTable::Parse(file.c_str()), 0);
    }

    // The text effect wired to the font, PANEL and the text, fully faded in.
    void Wire(const std::string& id = "T1") {
        ASSERT_EQ(text_.Command(0.0f, "SETFONT FONT_00"), 0);
        ASSERT_EQ(text_.Command(0.0f, "SETTARGET ESCENA_00 PANEL"), 0);
        ASSERT_EQ(text_.Command(0.0f, ("SETTEXT " + id).c_str()), 0);
        ASSERT_EQ(text_.Command(0.0f, "FADEIN 0"), 0);
    }

    // The text effect rendered at time over a black frame.
    std::vector<uint32_t> Frame(float time) {
        SetTime(time);
        Clear(0xFF000000u);
        device_->BeginScene();
        EXPECT_EQ(text_.Render(time), 1);
        device_->EndScene();
        return BackBuffer();
    }

    // The pixel at (x, z) world units from PANEL's origin, in its x-z plane.
    uint32_t At(const std::vector<uint32_t>& frame, float x, float z) {
        const int px = ScreenX(x);
        const int py = ScreenY(z);
        EXPECT_TRUE(px >= 0 && px < 640 && py >= 0 && py < 480) << "off screen: " << x << ", " << z;
        if (px < 0 || px >= 640 || py < 0 || py >= 480 || frame.size() < 640u * 480u) return kOffScreen;
        return Pixel(frame, px, py);
    }

    int TraceCount(const std::string& part) {
        int n = 0;
        for (const std::string& t : scenetest::Traces()) n += t.find(part) != std::string::npos;
        return n;
    }

    // ERROR messages shown so far that hold part.
    static int MessageCount(const std::string& part) {
        int n = 0;
        for (const std::string& m : coretest::Messages()) n += m.find(part) != std::string::npos;
        return n;
    }

    EffectRegistry registry_;
    SceneEffect stage_{"ESCENA_00", registry_};
    FontEffect font_{"FONT_00", registry_};
    TextEffect text_{"TEXT_00", registry_};
    TextEffect otherText_{"TEXT_01", registry_};
};

}  // namespace texttest
