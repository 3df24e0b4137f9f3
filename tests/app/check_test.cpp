// `tessaly check` as a lint: each author mistake is named once with its file and line, the
// exit status says whether anything was found, and --json gives the same for editors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo_fixture.h"

namespace {

// Joins the pieces as they come: nothing is escaped and no space or line break is added. Nested
// elements are therefore built by concatenating inner calls into body, and a value that needs
// quotation marks, such as a name or a file, must bring them itself.
std::string Tag(const std::string& name, const std::string& body) { return "<" + name + ">" + body + "</" + name + ">"; }

// A quad in the x-z plane named name, drawn with material 1.
std::string QuadMesh(int id, const std::string& name) {
    // Two triangles, 0 1 2 and 0 2 3, share the diagonal from vertex 0 to vertex 2 and so cover
    // the quad with four vertices. The material list has one entry per triangle, and both say 1,
    // the ID that Material gives.
    const std::string faces = Tag("VERTICESINDICES", "0 1 2 0 2 3") + Tag("MATERIALINDICES", "1 1");
    return Tag("MESH", Tag("ID", std::to_string(id)) + Tag("NAME", "\"" + name + "\"") +
                           Tag("POSITION", "0.0 0.0 0.0") + Tag("ROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("PIVOTPOSITION", "0.0 0.0 0.0") + Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                           Tag("MAXMESH", Tag("VERTICES", "0.0 0.0 0.0 1.0 0.0 0.0 1.0 0.0 1.0 0.0 0.0 1.0") +
                                              Tag("UVVERTICES", "") + Tag("COLORVERTICES", "") + Tag("FACES", faces)));
}

// The ID is fixed at 1 to agree with the material indices in QuadMesh, so a scene text built here
// can hold one such material. A textureId of -1 goes with the scenes that have no TEXTURE element;
// 1 refers to the texture declared in WoodText.
std::string Material(const std::string& name, int textureId) {
    return Tag("MATERIAL", Tag("ID", "1") + Tag("NAME", "\"" + name + "\"") +
                               Tag("DIFFUSETEXTUREID", std::to_string(textureId)) + Tag("REFLECTIONTEXTUREID", "-1") +
                               Tag("DIFFUSECOLOR", "0.5 0.5 0.5"));
}

// The camera stands at height 10 over a quad that lies at height 0, a distance within its NEAR of
// 1 and FAR of 100. The name is the part the tests depend on: the CAMERA command is checked
// against it.
std::string Camera(const std::string& name) {
    return Tag("CAMERA", Tag("ID", "9") + Tag("NAME", "\"" + name + "\"") + Tag("POSITION", "0.0 10.0 0.0") +
                             Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("FOV", "60.0") + Tag("NEAR", "1.0") +
                             Tag("FAR", "100.0"));
}

// One object, PANEL, seen by the camera "HIGH"; flat grey.
std::string StageText() { return Tag("SCENE", Material("STAGE", -1) + QuadMesh(1, "PANEL") + Camera("HIGH")); }

// The same, its material showing the texture file "wood.tga".
std::string WoodText() {
    // The texture's ID 1 is the one Material is given as its diffuse texture. None of the tests
    // here writes wood.tga, which is what makes the scene usable for the missing texture case.
    return Tag("SCENE", Tag("TEXTURE", Tag("ID", "1") + Tag("FILE", "\"wood.tga\"")) + Material("WOOD", 1) +
                            QuadMesh(1, "PANEL") + Camera("HIGH"));
}

// A font with one glyph, "A".
std::string FontText() { return Tag("SCENE", Material("GLYPH", -1) + QuadMesh(1, "A")); }

// HELLO is the id that the scripts' SETTEXT asks for, and its content is the single letter for
// which FontText has a glyph. Changing either one alone would add problems to demos that are meant
// to have one mistake or none.
std::string TextsFile() { return Tag("TEXT", Tag("ID", "\"HELLO\"") + Tag("DATA", "\"A\"")); }

// The lines of a script that loads the stage, the font and a text, all wired, started at 0.
constexpr char kWiredText[] =
    "FXLOAD ESCENA_00 STAGE.TXT\r\n"                   // 1
    "FXLOAD FONT_00 FONT.TXT\r\n"                      // 2
    "FXCOMMAND TEXT_00 SETFONT FONT_00\r\n"            // 3
    "FXCOMMAND TEXT_00 SETTARGET ESCENA_00 PANEL\r\n"  // 4
    "FXCOMMAND TEXT_00 SETTEXT HELLO\r\n"              // 5
    "FXSTART ESCENA_00\r\n"                            // 6
    "FXSTART TEXT_00\r\n";                             // 7

// The options are put directly before the demo's path, so a non-empty value must end in a space,
// as "--json " does; without it the option and the path would run together into one word.
RunResult Check(const TestDemo& demo, const std::string& options = "") {
    return RunCommand(TessalyBinary() + " check " + options + demo.Path());
}

// Writes the files that the scripts refer to, whether or not a given script loads them. The names
// on disk are in lower case while the scripts say STAGE.TXT and FONT.TXT, so the tests also rely
// on the loader matching names across case.
void WriteStage(const TestDemo& demo) {
    demo.Write("data/scenes/stage.txt", StageText());
    demo.Write("data/scenes/font.txt", FontText());
    demo.Write("data/texts/text.txt", TextsFile());
}

// One demo with a mistake in it and the report it must cause. The name becomes the suffix of the
// test's name, so it has to be unique and made of letters, digits or underscores.
struct Mistake {
    const char* name;
    std::string script;
    const char* extraFile;  // written with extraContent when not null
    std::string extraContent;
    const char* expected;   // "FILE:LINE: message" or "FILE: message"
};

class CheckMistakeTest : public testing::TestWithParam<Mistake> {};

// The expected text is searched for as a part of the output, so it may stop short of the message's
// end, as the texture cases do. Other problems may be reported beside it; what matters is that
// this one is there a single time, that the status is 1 and that no pass is announced.
TEST_P(CheckMistakeTest, IsNamedOnceWithItsFileAndLine) {
    const Mistake& m = GetParam();
    TestDemo demo(m.script);
    WriteStage(demo);
    // Written after the stage's own files, so that a case can give its own content for one of
    // them, as TextWithoutAnId does with data/texts/text.txt.
    if (m.extraFile) demo.Write(m.extraFile, m.extraContent);
    const RunResult r = Check(demo);
    EXPECT_EQ(r.status, 1) << r.output;
    const size_t found = r.output.find(m.expected);
    // This has to stop the test: npos + 1 wraps round to 0, so the search for a second copy below
    // would start again from the beginning of the output.
    ASSERT_NE(found, std::string::npos) << "missing: " << m.expected << "\n" << r.output;
    EXPECT_EQ(r.output.find(m.expected, found + 1), std::string::npos) << "twice: " << m.expected << "\n" << r.output;
    EXPECT_EQ(r.output.find("tessaly check: passed"), std::string::npos) << r.output;
}

const std::string kStage = "FXLOAD ESCENA_00 STAGE.TXT\r\nFXSTART ESCENA_00\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckMistakeTest,
    testing::Values(
        Mistake{"MisspeltCamera", kStage + "FXCOMMAND ESCENA_00 CAMERA HIHG\r\nSYNCTIME 1\r\n", nullptr, "",
                "data/script.txt:3: ESCENA_00 : CAMERA HIHG: the scene has no camera of that name"},
        Mistake{"UnknownSceneWord", kStage + "SYNCTIME 1\r\nFXCOMMAND ESCENA_00 LAYR 2\r\nSYNCTIME 2\r\n", nullptr, "",
                "data/script.txt:4: ESCENA_00 : LAYR is not a command of this effect"},
        Mistake{"FogNeitherOnNorOff", kStage + "FXCOMMAND ESCENA_00 FOG ONN 0.2 0.9 1 0 0\r\nSYNCTIME 1\r\n", nullptr,
                "", "data/script.txt:3: ESCENA_00 : FOG ONN is neither ON nor OFF"},
        Mistake{"TimeThatIsNoNumber", kStage + "SYNCTIME six\r\n", nullptr, "",
                "data/script.txt:3: SYNCTIME : SIX is not a number"},
        Mistake{"LayerThatIsNoNumber", kStage + "FXLAYER ESCENA_00 two\r\nSYNCTIME 1\r\n", nullptr, "",
                "data/script.txt:3: FXLAYER : TWO is not a number"},
        Mistake{"CommandNumberThatIsNoNumber", kStage + "FXCOMMAND ESCENA_00 VIEWPORT 0 0 half 240\r\nSYNCTIME 1\r\n",
                nullptr, "", "data/script.txt:3: HALF is not a number"},
        Mistake{"MissingTargetObject",
                "FXLOAD ESCENA_00 STAGE.TXT\r\nFXLOAD FONT_00 FONT.TXT\r\nFXCOMMAND TEXT_00 SETFONT FONT_00\r\n"
                "FXCOMMAND TEXT_00 SETTEXT HELLO\r\nSYNCTIME 1\r\nFXCOMMAND TEXT_00 SETTARGET ESCENA_00 PANNEL\r\n"
                "FXSTART TEXT_00\r\nSYNCTIME 2\r\n",
                nullptr, "", "data/script.txt:6: la escena asignada no tiene un objeto que se llame PANNEL"},
        Mistake{"StartOfAnEffectNeverLoaded", kStage + "FXSTART ESCENA_01\r\nSYNCTIME 1\r\n", nullptr, "",
                "data/script.txt:3: FXSTART ESCENA_01: ESCENA_01 is never loaded"},
        Mistake{"StartAfterShut", kStage + "SYNCTIME 1\r\nFXSHUT ESCENA_00\r\nFXSTART ESCENA_00\r\nSYNCTIME 2\r\n",
                nullptr, "", "data/script.txt:5: FXSTART ESCENA_00: ESCENA_00 was shut"},
        Mistake{"MissingSceneTexture", "FXLOAD ESCENA_00 WOOD.TXT\r\nFXSTART ESCENA_00\r\nSYNCTIME 1\r\n",
                "data/scenes/wood.txt", WoodText(), "data/scenes/wood.txt: Texture wood: data/textures/WOOD "},
        Mistake{"ShaderScriptNamingAMissingTexture", kStage + "SYNCTIME 1\r\n", "data/shaders/metal.txt",
                Tag("SHADER", Tag("NAME", "\"METAL\"") + Tag("PASS", Tag("TEXTURE", "\"steel.tga\""))),
                "data/shaders/metal.txt: Texture steel.tga: data/textures/STEEL "},
        Mistake{"MissingTextId", std::string(kWiredText) + "SYNCTIME 1\r\nFXCOMMAND TEXT_00 SETTEXT TITEL\r\nSYNCTIME 2\r\n",
                nullptr, "", "data/script.txt:9: Texto con id TITEL no existe!"},
        Mistake{"RefusedCommandNamesItsLine",
                std::string(kWiredText) + "SYNCTIME 1\r\nFXCOMMAND TEXT_00 SETTEXT TITEL\r\nSYNCTIME 2\r\n", nullptr, "",
                "data/script.txt:9: TEXT_00 : Error sending command to"},
        Mistake{"TextWithoutAFontAtItsStart",
                "FXLOAD ESCENA_00 STAGE.TXT\r\nFXCOMMAND TEXT_00 SETTARGET ESCENA_00 PANEL\r\n"
                "FXCOMMAND TEXT_00 SETTEXT HELLO\r\nFXSTART ESCENA_00\r\nSYNCTIME 1\r\nFXSTART TEXT_00\r\nSYNCTIME 2\r\n",
                nullptr, "", "data/script.txt:6: TEXT_00 esta usando una font que no existe"},
        Mistake{"UnknownTextWord", std::string(kWiredText) + "FXCOMMAND TEXT_00 FADEINN 2\r\nSYNCTIME 1\r\n", nullptr,
                "", "data/script.txt:8: TEXT_00 : FADEINN is not a command of this effect"},
        Mistake{"UnknownMusicWord", "FXCOMMAND TRACK01 PLAY\r\nSYNCTIME 1\r\n", nullptr, "",
                "data/script.txt:1: TRACK01 : PLAY is not a command of this effect"},
        Mistake{"UnknownVoxelWord", "FXSTART VOXEL\r\nFXCOMMAND VOXEL SPIN 2\r\nSYNCTIME 1\r\n", nullptr, "",
                "data/script.txt:2: VOXEL : SPIN is not a command of this effect"},
        Mistake{"UnknownFontWord", "FXLOAD FONT_00 FONT.TXT\r\nFXCOMMAND FONT_00 SIZE 2\r\nSYNCTIME 1\r\n", nullptr,
                "", "data/script.txt:2: FONT_00 : SIZE is not a command of this effect"},
        Mistake{"UnknownKeywordAfterCommentsAndBrackets",
                "// a note\r\n[ a block\r\n over two lines ]\r\nFXSTART TRACK01\r\nFXBOGUS\r\n", nullptr, "",
                "data/script.txt:5: FXBOGUS : Unexpected script command"},
        Mistake{"TextWithoutAnId", kStage + "SYNCTIME 1\r\n", "data/texts/text.txt",
                TextsFile() + Tag("TEXT", Tag("DATA", "\"B\"")),
                "data/texts/text.txt: El texto tiene que tener <ID>\"nombretexto\"</ID>"},
        Mistake{"UnknownEffect", "SYNCTIME 1\r\nFXSTART NOBODY\r\n", nullptr, "",
                "data/script.txt:2: NOBODY : Referenced effect doesn't exist"}),
    [](const testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

// Guards against false alarms: each command is valid, though some are less usual. The camera is
// asked for as "high" while the scene calls it "HIGH", FOG OFF comes without the numbers that
// follow ON elsewhere, and the text is stopped after a WAIT.
TEST(Check, ACleanDemoPasses) {
    TestDemo demo(std::string(kWiredText) + "FXCOMMAND ESCENA_00 CAMERA high\r\nFXCOMMAND ESCENA_00 FOG OFF\r\n"
                                            "FXCOMMAND TEXT_00 FADEIN 1\r\nSYNCTIME 1\r\nWAIT 0.5\r\nFXSTOP TEXT_00\r\n");
    WriteStage(demo);
    const RunResult r = Check(demo);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("tessaly check: passed"), std::string::npos) << r.output;
}

// The walk reaches commands far along the time line, past waits and a DUMP.
TEST(Check, TheWalkReachesTheEndOfTheTimeLine) {
    TestDemo demo(kStage + "SYNCTIME 100\r\nWAIT 50\r\nDUMP\r\nFXCOMMAND ESCENA_00 CAMERA LOW\r\nSYNCTIME 200\r\n");
    WriteStage(demo);
    const RunResult r = Check(demo);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("data/script.txt:6: ESCENA_00 : CAMERA LOW"), std::string::npos) << r.output;
}

// The box shown for a picture names no picture: the report names each one's file.
TEST(Check, EachTextureThatIsNoPowerOfTwoIsNamed) {
    TestDemo demo(kStage + "SYNCTIME 1\r\n");
    WriteStage(demo);
    // Both shaders are in one file and name one texture each, so two separate pictures are loaded
    // while the same file is being read.
    demo.Write("data/shaders/odd.txt", Tag("SHADER", Tag("NAME", "\"ODDA\"") + Tag("PASS", Tag("TEXTURE", "\"a.tga\""))) +
                                           Tag("SHADER", Tag("NAME", "\"ODDB\"") + Tag("PASS", Tag("TEXTURE", "\"b.tga\""))));
    // Just the widths, 12 here and 6 below, are not powers of two; the height of 8 is. One wrong
    // side must be enough for the report.
    demo.WriteTga("data/textures/a.tga", 12, 8, 0xFF00FF00u);
    demo.WriteTga("data/textures/b.tga", 6, 8, 0xFF00FF00u);
    const RunResult r = Check(demo);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("data/textures/a: Texturas potencia de 2 por favor!"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("data/textures/b: Texturas potencia de 2 por favor!"), std::string::npos) << r.output;
}

TEST(Check, JsonListsEachProblemForEditors) {
    TestDemo demo(kStage + "FXCOMMAND ESCENA_00 CAMERA HIHG\r\nSYNCTIME six\r\n");
    WriteStage(demo);
    const RunResult r = Check(demo, "--json ");
    EXPECT_EQ(r.status, 1) << r.output;
    // The array's start is kept so that its closing bracket, checked at the end, is looked for
    // after it.
    const size_t open = r.output.find('[');
    ASSERT_NE(open, std::string::npos) << r.output;
    // This object is compared in full, which fixes the order of the fields and the spacing. Its
    // meaning lists the scene's cameras, here just HIGH from StageText.
    EXPECT_NE(r.output.find("{\"file\": \"data/script.txt\", \"line\": 3, \"message\": \"ESCENA_00 : CAMERA HIHG: "
                            "the scene has no camera of that name\", \"meaning\": \"the current camera stays; the "
                            "scene's cameras are HIGH\"}"),
              std::string::npos)
        << r.output;
    // Stops after the message, so the wording of this entry's meaning can change without touching
    // the test.
    EXPECT_NE(r.output.find("{\"file\": \"data/script.txt\", \"line\": 4, \"message\": \"SYNCTIME : SIX is not a "
                            "number\""),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("]\n", open), std::string::npos) << r.output;
}

// Finding nothing must still print an array, so that an editor can parse the output the same way
// in both cases. The status is 0, as it is without --json.
TEST(Check, JsonOfACleanDemoIsAnEmptyArray) {
    TestDemo demo(kStage + "SYNCTIME 1\r\n");
    WriteStage(demo);
    const RunResult r = Check(demo, "--json ");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[]\n"), std::string::npos) << r.output;
}

}  // namespace
