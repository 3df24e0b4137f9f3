/*
 * Holds the table of small demos as script text, a function that writes the other files and the
 * times to draw. A caller makes a TestDemo from the script, passes it to the case's files function
 * and only then draws or copies the folder. The scripts and the functions are tied by file names
 * and identifiers, so a change to one side usually needs the same change on the other.
 */
#include "cross_check/fixture_demos.h"

#include "fx_scene/moving_scene.h"
#include "fx_scene/scene_fixture.h"
#include "fx_text/text_fixture.h"

namespace {

// The base names pa and pb are the ones the flip-book script lists after IMAGE_00.
void FlipBookPictures(const TestDemo& demo) {
    demo.WriteTga("data/images/pa.tga", 64, 64, 0xFFFF8000u);
    demo.WriteTga("data/images/pb.tga", 64, 64, 0xFF00A0FFu);
}

// The scripts ask for this scene as TEST.TXT, so the names agree only when letter case is ignored.
void TwoQuads(const TestDemo& demo) {
    demo.Write("data/scenes/test.txt", scenetest::TwoQuads());
    demo.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
}

void QuadsBeforeABackdrop(const TestDemo& demo) {
    demo.Write("data/scenes/test.txt", scenetest::QuadsBeforeABackdrop());
    demo.WriteTga("data/textures/blue.tga", 8, 8, 0xFF0000FFu);
}

void SlidingQuad(const TestDemo& demo) { demo.Write("data/scenes/test.txt", scenetest::SlidingQuad()); }

// The ID "HELLO THERE" is what the script's SETTEXT names, and stage.txt and font.txt are the
// files it loads, so these must change together.
void TextStage(const TestDemo& demo) {
    using scenetest::Tag;
    demo.Write("data/scenes/stage.txt", texttest::StageText());
    demo.Write("data/scenes/font.txt", texttest::FontText());
    demo.Write("data/texts/text.txt",
               Tag("TEXT", Tag("ID", "\"HELLO THERE\"") + Tag("DATA", "\"A\"" + Tag("COLOR", "1.0 0.0 0.0") + "\"b\"")));
}

// For scripts that load no file of their own. Callers invoke files without a check, and an empty
// std::function would throw, so such a case still needs a function.
void Nothing(const TestDemo&) {}

// Each name is also a GoogleTest parameter name and an output folder, so it must be unique and
// keep to letters, digits and underscores. The times go unchanged to compare's --times, and in
// each case they stay below the script's last SYNCTIME value. The std::function members may be
// built at program start, so static initialisers in other files must not read the table.
const FixtureCase kFixtures[] = {
    {.name = "flip_book_under_water",
     .script = "FXLOAD IMAGE_00 2 0.25 pa pb\r\nFXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 0.1 0.2 0.3\r\n"
               "FXCOMMAND FILTER FADEIN 2 1 1 1\r\nFXCOMMAND IMAGE_00 LAYER 0\r\nFXCOMMAND IMAGE_00 POSITIONALL 10 20\r\n"
               "FXSTART IMAGE_00\r\nFXCOMMAND FILTER UNDERWATER FADEIN 1 1.5 0.02\r\nSYNCTIME 3\r\n",
     .files = FlipBookPictures,
     .times = "0.1,0.6,1.2,2.5"},
    {.name = "scene_two_quads",
     .script = "FXLOAD ESCENA_03 TEST.TXT\r\nFXCOMMAND ESCENA_03 LAYER 2\r\nFXSTART ESCENA_03\r\nSYNCTIME 10\r\n",
     .files = TwoQuads,
     .times = "0.5,1,5"},
    {.name = "scene_viewport",
     .script = "FXLOAD ESCENA_03 TEST.TXT\r\nFXCOMMAND ESCENA_03 LAYER 2\r\nFXCOMMAND ESCENA_03 VIEWPORT 0 0 320 240\r\n"
               "FXSTART ESCENA_03\r\nSYNCTIME 10\r\n",
     .files = QuadsBeforeABackdrop,
     .times = "1,4"},
    {.name = "scene_sliding",
     .script = "FXLOAD ESCENA_03 TEST.TXT\r\nFXCOMMAND ESCENA_03 LAYER 2\r\nFXSTART ESCENA_03\r\nSYNCTIME 10\r\n",
     .files = SlidingQuad,
     .times = "0.5,1.7,3.3"},
    {.name = "text",
     .script = "FXLOAD ESCENA_00 STAGE.TXT\r\nFXLOAD FONT_00 FONT.TXT\r\nFXLOAD TEXT_00\r\n"
               "FXCOMMAND TEXT_00 SETFONT FONT_00\r\nFXCOMMAND TEXT_00 SETTARGET ESCENA_00 PANEL\r\n"
               "FXCOMMAND TEXT_00 SETTEXT HELLO THERE\r\nFXCOMMAND TEXT_00 FADEIN 2\r\nFXSTART TEXT_00\r\nSYNCTIME 10\r\n",
     .files = TextStage,
     .times = "0.5,1,3"},
    {.name = "voxel_showcase",
     .script = "FXLOAD VOXEL\r\nFXCOMMAND VOXEL LAYER 2\r\nFXSTART VOXEL\r\nSYNCTIME 10\r\n",
     .files = Nothing,
     .times = "0.5,2,6"},
    {.name = "filter_blur_and_fade",
     .script = "FXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 0.5 0\r\nFXCOMMAND FILTER BLUR FADEIN 2 1\r\n"
               "SYNCTIME 2\r\nFXCOMMAND FILTER FADEOUT 2 0 0 0\r\nSYNCTIME 10\r\n",
     .files = Nothing,
     .times = "1,3,5"},
    {.name = "filter_without_targets",
     .script = "FXLOAD FILTER NORENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 1 1 1\r\nFXCOMMAND FILTER FADEIN 1 0 0 0\r\n"
               "SYNCTIME 2\r\nFXCOMMAND FILTER FADEOUT 2 0 0 0\r\nSYNCTIME 10\r\n",
     .files = Nothing,
     .times = "0.5,1.5,3.5"},
    {.name = "filter_motion_blur",
     .script = "FXLOAD FILTER RENDERTARGET\r\nFXCOMMAND FILTER BACKGROUND 0 1 0\r\nFXCOMMAND FILTER MOTIONBLUR FADEIN 1 1 0 0\r\n"
               "SYNCTIME 10\r\n",
     .files = Nothing,
     .times = "0.5,2"},
};

}  // namespace

// The span views the static array, so it stays valid while the program runs, and begin() and end()
// taken from two separate calls belong to the same range.
std::span<const FixtureCase> FixtureDemos() { return kFixtures; }
