// The status line over a scene effect of the top layers drawn in a VIEWPORT: it spans the
// screen from its top-left corner, not only the viewport that scene left set.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/control/demo_control.h"
#include "app/demo_fixture.h"
#include "app/commands/offline_run.h"
#include "app/shell/play_options.h"
#include "fx/effect_instances.h"
#include "platform/base/app_listeners.h"
#include "platform/reference/reference.h"

namespace {

// Plays a tiny demo offline and tells by colour who drew what: the scene is pure green and the
// status line's texture pure red. Tag and GreenScene build the scene's text, which must be on disk
// with the texture before OfflineStartUp. The F1 key then goes to the listener, one frame is
// drawn, and its pixels are counted before the shutdown.
std::string Tag(const std::string& name, const std::string& body) { return "<" + name + ">" + body + "</" + name + ">"; }

// A green quad in front of a camera.
std::string GreenScene() {
    // Two triangles share the corners 0 and 2, and both name material 5, the ID given below.
    const std::string faces = Tag("VERTICESINDICES", "0 1 2 0 2 3") + Tag("MATERIALINDICES", "5 5");
    return Tag("SCENE",
               Tag("MATERIAL", Tag("ID", "5") + Tag("NAME", "\"FLATGREEN\"") + Tag("DIFFUSETEXTUREID", "-1") +
                                   Tag("REFLECTIONTEXTUREID", "-1") + Tag("DIFFUSECOLOR", "0.0 1.0 0.0")) +
                   Tag("MESH", Tag("ID", "1") + Tag("NAME", "\"QUAD\"") + Tag("POSITION", "0.0 0.0 0.0") +
                                   Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("PIVOTPOSITION", "0.0 0.0 0.0") +
                                   Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                                   Tag("MAXMESH", Tag("VERTICES", "-1.0 0.0 -1.0 1.0 0.0 -1.0 1.0 0.0 1.0 -1.0 0.0 1.0") +
                                                      Tag("UVVERTICES", "") + Tag("COLORVERTICES", "") +
                                                      Tag("FACES", faces))) +
                   Tag("CAMERA", Tag("ID", "9") + Tag("NAME", "\"Camera01\"") + Tag("POSITION", "0.0 10.0 0.0") +
                                     Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("FOV", "60.0") + Tag("NEAR", "1.0") +
                                     Tag("FAR", "100.0")));
}

TEST(StatusOverViewport, TheStatusLineStartsAtTheScreensCorner) {
    constexpr uint32_t kRed = 0xFF0000;
    LinkEffectInstances();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The viewport's corner is at (420, 20), which leaves a strip above and to the left of it that
    // the scene cannot reach.
    TestDemo demo(
        "FXLOAD ESCENA_00 GREEN.TXT\r\nFXCOMMAND ESCENA_00 LAYER 12\r\nFXCOMMAND ESCENA_00 VIEWPORT 420 20 200 150\r\n"
        "FXSTART ESCENA_00\r\nSYNCTIME 100\r\n",
        false);
    demo.WriteTga("data/textures/debug_00.tga", 256, 256, 0xFFFF0000u);
    demo.Write("data/scenes/green.txt", GreenScene());
    PlayOptions options;
    options.demoDirectory = demo.Path();
    ASSERT_EQ(OfflineStartUp(options, "test", AudioOutputKind::Null, nullptr), 0);
    // The key is sent before the frame, so that this one frame already carries the status line.
    GetKeyListener()->OnKeyDown(112, 0);  // F1
    GetKeyListener()->OnKeyUp(112, 0);
    ASSERT_EQ(DemoControl::Frame(0.5f), 1);
    const D3DOutput::HeadlessPresenter& frame = OfflineFrames();
    int redInCorner = 0;
    int greenInViewport = 0;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            // The top byte, alpha, is masked off so that only the colour is compared.
            const uint32_t pixel = frame.Pixels()[static_cast<size_t>(y) * frame.Width() + x] & 0xFFFFFF;
            // Red counts only where x < 420 and y < 20; a status line confined to the viewport
            // would leave this at zero.
            if (pixel == kRed && x < 420 && y < 20) ++redInCorner;
            if (pixel == 0x00FF00u && x >= 420 && y >= 20) ++greenInViewport;
        }
    }
    OfflineShutDown();
    // The working directory belongs to the whole process, so later tests get back the one saved at
    // the start.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_GT(greenInViewport, 0) << "the scene drew in its viewport";
    EXPECT_GT(redInCorner, 0) << "the status line is drawn outside the scene's viewport";
}

}  // namespace
