// A text on a turned or moving object: the pen walks from where the object stands at the time of
// the frame along the x and z axes that the columns of the object's matrix give, while every
// glyph keeps the font's orientation. With row vectors those columns are the object's turn
// undone, so on a turned object the text runs mirrored against the mesh: demos made for this
// layout are laid out with that, and keep their look.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "scene/scene_math.h"
#include "text_fixture.h"

namespace {

using namespace texttest;

// "AA", a break, "A": glyph A is a unit block, advances 1.5, and lines are 2 apart.
const char kTwoLines[] = "\"AA\"<BR></BR>\"A\"";
// The pen positions of the three glyphs along the object's x and z.
const float kPens[3][2] = {{0.0f, 0.0f}, {1.5f, 0.0f}, {0.0f, 2.0f}};

// PANEL with the rotation (qx qy qz qw as in the scene text) at the position, and optionally a
// position-rotation track of one sample a second.
std::string TurnedStage(const std::string& position, const std::string& rotation, const std::string& samples = "") {
    std::string panel = BlockMesh(1, "PANEL", position, 0, 0.1f, 0, 0.1f);
    const std::string identity = Tag("ROTATION", "0.0 0.0 0.0 1.0");
    panel.replace(panel.find(identity), identity.size(), Tag("ROTATION", rotation));
    std::string track;
    if (!samples.empty()) {
        track = Tag("CONTROLLER", Tag("TYPE", "\"POSROT\"") + Tag("OWNERID", "1") +
                                      Tag("DATA", Tag("SAMPLES", samples)));
    }
    return Tag("SCENE", Tag("SCENEINFO", Tag("FRAMERATE", "1")) + FlatMaterial("STAGE") + panel +
                            scenetest::CameraText("9", "Camera01") + track);
}

// The rotation a scene text writes as "0 sin(a/2) 0 cos(a/2)".
Quaternion TurnAboutY(float angle) { return Quaternion{std::cos(angle / 2.0f), 0.0f, std::sin(angle / 2.0f), 0.0f}; }

class TextObjectTest : public TextFixture {
protected:
    // Each stage under a name of its own: a cache that exists is read, never compared with its text.
    void LoadStage(const std::string& text) {
        const std::string name = "turned" + std::to_string(stages_++);
        Write("data/scenes/" + name + ".txt", text);
        std::string word = name + ".TXT";
        for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        ASSERT_EQ(stage_.Load(word.c_str()), 0) << Joined(coretest::Messages());
        stage_.Start(0.0f);
        SetTexts({{"T1", kTwoLines}});
        Wire();
    }

    // The pixel of a world point on the plane y = 0 that the camera faces.
    static uint32_t AtWorld(const std::vector<uint32_t>& frame, float x, float z, bool* onScreen) {
        const long px = std::lround(320.0 + x * kPixelsPerUnit);
        const long py = std::lround(240.0 - z * kPixelsPerUnit);
        *onScreen = px >= 0 && px < 640 && py >= 0 && py < 480;
        return *onScreen ? frame[static_cast<size_t>(py) * 640 + static_cast<size_t>(px)] & 0xFFFFFFu : kOffScreen;
    }

    // Each glyph is a unit square standing upright where its pen is: the object's position plus
    // the pen along the matrix columns 0 and 2.
    void ExpectGlyphsOnTheObject(const std::vector<uint32_t>& frame, Vec3 position, Quaternion rotation,
                                 const std::string& why) {
        const Matrix4 object = Matrix4::FromPosRot(position, rotation);
        const auto& m = object.m;
        for (const auto& pen : kPens) {
            const float x = pen[0] * m[0][0] + pen[1] * m[0][2] + m[3][0];
            const float z = pen[0] * m[2][0] + pen[1] * m[2][2] + m[3][2];
            bool onScreen = false;
            EXPECT_EQ(AtWorld(frame, x + 0.5f, z + 0.5f, &onScreen), kWhite)
                << why << ": glyph at pen " << pen[0] << ", " << pen[1] << " (world " << x << ", " << z << ")";
            EXPECT_TRUE(onScreen) << why;
            // Upright and a unit wide whatever the object's turn: just past its right edge is empty.
            EXPECT_EQ(AtWorld(frame, x + 1.15f, z + 0.5f, &onScreen), kBlack) << why << ": right of the glyph";
        }
    }

    int stages_ = 0;
};

struct TurnCase {
    const char* name;
    const char* rotation;  // qx qy qz qw
    float angleAboutY;     // radians, the same turn
    const char* position;
    Vec3 at;
};

// Turns about the camera's line of sight, so that both axes stay in the picture plane.
TEST_F(TextObjectTest, TheGlyphsRunAlongTheColumnsOfTheTurnedObjectsMatrix) {
    const TurnCase cases[] = {
        {"a quarter turn", "0.0 0.70710678 0.0 0.70710678", 1.5707963f, "-2.0 0.0 -1.0", {-2.0f, 0.0f, -1.0f}},
        {"thirty degrees", "0.0 0.25881905 0.0 0.96592583", 0.52359878f, "-4.0 0.0 1.0", {-4.0f, 0.0f, 1.0f}},
        {"a turn back of forty degrees", "0.0 -0.34202014 0.0 0.93969262", -0.6981317f, "-3.0 0.0 -2.0",
         {-3.0f, 0.0f, -2.0f}},
    };
    for (const TurnCase& c : cases) {
        LoadStage(TurnedStage(c.position, c.rotation));
        ExpectGlyphsOnTheObject(Frame(1.0f), c.at, TurnAboutY(c.angleAboutY), c.name);
    }
    EXPECT_TRUE(coretest::Messages().empty()) << Joined(coretest::Messages());
}

// The track runs from (-5, 0, 0) unturned to (-1, 0, -1) a quarter turn about y in one second,
// and back in the next.
TEST_F(TextObjectTest, TheGlyphsFollowAnAnimatedObject) {
    const std::string samples =
        "-5.0 0.0 0.0 0.0 0.0 0.0 1.0 "
        "-1.0 0.0 -1.0 0.0 0.70710678 0.0 0.70710678 "
        "-5.0 0.0 0.0 0.0 0.0 0.0 1.0";
    LoadStage(TurnedStage("0.0 0.0 0.0", "0.0 0.0 0.0 1.0", samples));
    const struct {
        float time;
        Vec3 at;
        float angle;
    } cases[] = {
        {0.0f, {-5.0f, 0.0f, 0.0f}, 0.0f},
        {0.5f, {-3.0f, 0.0f, -0.5f}, 0.78539816f},
        {1.0f, {-1.0f, 0.0f, -1.0f}, 1.5707963f},
        {2.0f, {-5.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const auto& c : cases) {
        ExpectGlyphsOnTheObject(Frame(c.time), c.at, TurnAboutY(c.angle), "at " + std::to_string(c.time) + " s");
    }
}

}  // namespace
