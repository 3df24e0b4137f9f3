// A cached scene whose parent chain is tens of thousands of levels deep, given to the program:
// `scene info` lists every mesh with its parent and `frame` draws the chain where its root is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo_fixture.h"
#include "cache_file_builder.h"

namespace {

using namespace cachetest;

// A red square in the mesh's xz plane, facing the camera on -y whichever way it winds.
ElementRecord RedSquare(float half) {
    ElementRecord e;
    e.boundsMin[0] = -half;
    e.boundsMin[1] = 0.0f;
    e.boundsMin[2] = -half;
    e.boundsMax[0] = half;
    e.boundsMax[1] = 0.0f;
    e.boundsMax[2] = half;
    QVertex corners[4];
    corners[1].p[0] = 65535;
    corners[2].p[2] = 65535;
    corners[3].p[0] = 65535;
    corners[3].p[2] = 65535;
    e.vertices.assign(corners, corners + 4);
    e.indices = {0, 1, 2, 1, 3, 2, 0, 2, 1, 1, 2, 3};
    e.shader = "DEEPRED";
    return e;
}

// Each mesh at its parent's place; the root two units left of the camera's axis.
Bytes DeepChain(int32_t depth) {
    FileRecord file;
    for (int32_t i = 0; i < depth; ++i) {
        MeshRecord m = OneMesh("M" + std::to_string(i), {RedSquare(i == 0 || i + 1 == depth ? 1.0f : 0.01f)}, i - 1);
        if (i == 0) m.posRot[0] = -2.0f;
        file.meshes.push_back(std::move(m));
    }
    CameraRecord camera;
    camera.posRot[1] = 10.0f;  // unturned, ten units out on +y: it looks at the origin
    file.cameras.push_back(camera);
    return Encode(file);
}

const char kShader[] =
    "<SHADER><NAME>\"DEEPRED\"</NAME><PASS><COLOR><OP>\"PO_SELECTARG1\"</OP><ARG1>\"PA_TFACTOR\"</ARG1></COLOR>"
    "<TFACTORCOLOR><RGB>1.0 0.0 0.0</RGB></TFACTORCOLOR></PASS></SHADER>";

// The colour at (x, y) of a PNG as RRGGBB, read by ImageMagick.
std::string PixelOf(const std::string& png, int x, int y) {
    const RunResult r = RunCommand("convert " + png + " -alpha off -format '%[hex:p{" + std::to_string(x) + "," +
                                   std::to_string(y) + "}]' info:");
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output.substr(0, 6);
}

class DeepHierarchyDemo : public testing::TestWithParam<int32_t> {};

TEST_P(DeepHierarchyDemo, SceneInfoListsAndFrameDrawsTheWholeChain) {
    const int32_t depth = GetParam();
    TestDemo demo("FXLOAD ESCENA_00 DEEP.TXT\r\nFXCOMMAND ESCENA_00 LAYER 2\r\nFXSTART ESCENA_00\r\nSYNCTIME 10\r\n");
    const Bytes bytes = DeepChain(depth);
    demo.Write("data/scenesbin/deep.3px", std::string(bytes.begin(), bytes.end()));
    demo.Write("data/shaders/deep.txt", kShader);

    const RunResult info = RunCommand("cd " + demo.Path() + " && " + TessalyBinary() + " scene info data/scenesbin/deep.3px");
    ASSERT_EQ(info.status, 0) << info.output.substr(0, 2000);
    EXPECT_NE(info.output.find("meshes: " + std::to_string(depth)), std::string::npos);
    const std::string leaf = "M" + std::to_string(depth - 1) + ": 1 elements, 4 vertices, 4 triangles";
    EXPECT_NE(info.output.find(leaf), std::string::npos) << leaf;
    EXPECT_NE(info.output.find("parent M" + std::to_string(depth - 2) + ","), std::string::npos);

    const std::string png = demo.Path() + "/deep.png";
    const RunResult frame = RunCommand(TessalyBinary() + " frame --time 1 --out " + png + " " + demo.Path());
    ASSERT_EQ(frame.status, 0) << frame.output.substr(0, 2000);
    EXPECT_EQ(PixelOf(png, 209, 240), "FF0000") << "the chain at its root's place";
    EXPECT_EQ(PixelOf(png, 320, 240), "000000") << "the leaf did not lose its way up";
}

INSTANTIATE_TEST_SUITE_P(Depths, DeepHierarchyDemo, testing::Values(35000, 60000),
                         [](const testing::TestParamInfo<int32_t>& info) { return std::to_string(info.param); });

}  // namespace
