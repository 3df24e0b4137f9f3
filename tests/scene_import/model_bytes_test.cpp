// The bytes a model travels in from the import's child process: they read back as written,
// and any cut or spoilt copy is refused without reading past the end.

#include <gtest/gtest.h>

#include "platform/model/model_bytes.h"
#include "scene_import/model_builder.h"

namespace {

using namespace importtest;

Model Sample() {
    Model model = OneNode({Square(0, 0, 0, 0)}, {Flat("paint", 1, 0.5f, 0)});
    model.nodes.push_back(Node("child", 0, Translation(1, 2, 3), {0}));
    model.textures.push_back(Picture("*0", 2, 2, 0xFF102030u));
    model.materials[0].diffuseTexture = 0;
    model.cameras.push_back(ModelCamera{"child", {1, 2, 3}, {0, 0, -1}, {0, 1, 0}, 0.7f, 1.5f, 0.1f, 100.0f});
    ModelLight light;
    light.name = "lamp";
    light.type = ModelLightType::kSpot;
    model.lights.push_back(light);
    ModelAnimation animation;
    animation.name = "run";
    animation.duration = 10;
    animation.channels.push_back({"child", {{0, {0, 0, 0}}}, {{0, {1, 0, 0, 0}}}, {{0, {1, 1, 1}}}});
    model.animations.push_back(animation);
    ModelTexture outside;
    outside.path = "../private.png";
    outside.outside = 1;
    model.textures.push_back(outside);
    model.refusedFiles = {"../x.bin", "/elsewhere/y.bin"};
    return model;
}

TEST(ModelBytes, ReadBackAsWritten) {
    std::vector<uint8_t> bytes;
    SerializeModel(Sample(), &bytes);
    Model back;
    std::string why;
    ASSERT_EQ(ParseModel(bytes.data(), bytes.size(), &back, &why), 0) << why;
    std::vector<uint8_t> again;
    SerializeModel(back, &again);
    EXPECT_EQ(again, bytes);
    ASSERT_EQ(back.nodes.size(), 2u);
    EXPECT_EQ(back.nodes[1].name, "child");
    EXPECT_EQ(back.nodes[1].transform.m[11], 3.0f);
    EXPECT_EQ(back.meshes[0].triangles, Sample().meshes[0].triangles);
    EXPECT_EQ(back.lights[0].type, ModelLightType::kSpot);
    EXPECT_EQ(back.animations[0].channels[0].node, "child");
    EXPECT_EQ(back.textures[1].outside, 1);
    EXPECT_EQ(back.refusedFiles, Sample().refusedFiles);
}

TEST(ModelBytes, EveryCutCopyIsRefused) {
    std::vector<uint8_t> bytes;
    SerializeModel(Sample(), &bytes);
    // The sizes run from 0 to one byte short of the whole, so the cut falls inside each field and
    // on each boundary between them.
    for (size_t size = 0; size < bytes.size(); ++size) {
        // The copy holds exactly the cut bytes, so a read past the end leaves the vector's
        // contents instead of finding the rest of the model.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        Model back;
        std::string why;
        EXPECT_EQ(ParseModel(cut.data(), cut.size(), &back, &why), -1) << size;
        // A refused parse must leave no partly read nodes in the caller's model.
        EXPECT_TRUE(back.nodes.empty());
    }
}

TEST(ModelBytes, ACountLargerThanTheDataIsRefusedBeforeAllocating) {
    std::vector<uint8_t> bytes;
    SerializeModel(Model(), &bytes);
    // The node count follows the eight-byte magic.
    bytes[8] = bytes[9] = bytes[10] = bytes[11] = 0xFF;
    Model back;
    std::string why;
    EXPECT_EQ(ParseModel(bytes.data(), bytes.size(), &back, &why), -1);
    EXPECT_NE(why.find("longer than the data"), std::string::npos) << why;
}

TEST(ModelBytes, TrailingBytesAreRefused) {
    std::vector<uint8_t> bytes;
    SerializeModel(Sample(), &bytes);
    // The model before this byte is complete, so the parser must also check that it used up all
    // its input.
    bytes.push_back(0);
    Model back;
    std::string why;
    EXPECT_EQ(ParseModel(bytes.data(), bytes.size(), &back, &why), -1);
}

}  // namespace
