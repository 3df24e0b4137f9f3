// Every way a scene text fails: the message of the step that failed, exactly, and nothing else.

#include "scene_text_fixture.h"

namespace {

using namespace scene_text;

// One broken scene text and the exact message it must produce. The text is written to the scene
// file unless it is empty.
struct FailureCase {
    const char* name;
    std::string text;  // empty: no file at all
    std::string message;
};

// Its faces name material 5, which the scenes using this mesh do not define. That does not fail
// the mesh step, so the NoCamera row gets as far as the camera message.
const std::string kGoodMesh = MeshText("1", "Box", MaxMesh(TwoFaces()));

// Wraps one MAXMESH in a scene that is otherwise complete, camera included, so a failure has to
// come from the lists passed in.
std::string MeshWith(const MaxMeshText& m) { return SceneText(MeshText("1", "Box", MaxMesh(m)) + CameraText()); }

// The MaxMeshText variants start from the valid TwoFaces and break a single list each. TwoFaces
// has four positions and two faces, so an index list needs six entries and the material list needs
// two.
std::vector<FailureCase> FailureCases() {
    const std::string path = kScenePath;
    // The step messages are compared character by character, so the trailing space and the
    // spelling "controlers" below are part of what is expected.
    const std::string textures = "Error loading textures in " + path + " ";
    const std::string materials = "Error loading materials in " + path + " ";
    const std::string meshes = "Error loading meshes in " + path + " ";
    const std::string cameras = "Error loading cameras in " + path + " ";
    const std::string lights = "Error loading lights in " + path + " ";
    const std::string controllers = "Error loading controlers in " + path + " ";
    MaxMeshText shortUvFaces = TwoFaces();
    shortUvFaces.uvs = "0.0 0.0 1.0 1.0";
    // Five entries where two faces need six. The values themselves are valid for the two
    // coordinate pairs, so it is the count that fails.
    shortUvFaces.uvFaces = "0 1 0 0 1";
    MaxMeshText missingUvFaces = TwoFaces();
    // MaxMesh leaves out the uv index tag when uvFaces is empty. That is accepted for a mesh with
    // no uv coordinates, but here there is one pair, so the missing list is an error.
    missingUvFaces.uvs = "0.0 0.0";
    MaxMeshText missingColorFaces = TwoFaces();
    // The same rule for colours: a colour list needs its index list.
    missingColorFaces.colors = "1.0 0.0 0.0";
    MaxMeshText colorIndexOutside = TwoFaces();
    colorIndexOutside.colors = "1.0 0.0 0.0";
    // There is one colour, so 0 is the sole valid index, and the last entry is one past the end.
    colorIndexOutside.colorFaces = "0 0 0 0 0 1";
    MaxMeshText positionOutside = TwoFaces();
    // Four positions allow 0 to 3; the 4 is the first index outside.
    positionOutside.faces = "0 1 2 0 2 4";
    MaxMeshText negativePosition = TwoFaces();
    // A lower bound is needed as well as an upper one: -1 is refused here, although it is a valid
    // "none" for the texture IDs of a material.
    negativePosition.faces = "0 1 2 0 2 -1";
    // The material list must match the two faces exactly, so one entry is too few and, in the next
    // variant, three are too many.
    MaxMeshText shortMaterials = TwoFaces("5");
    MaxMeshText longMaterials = TwoFaces("5 5 5");
    MaxMeshText wordInVertices = TwoFaces();
    // The twelve numbers before the word are complete and valid, so stopping quietly at the word
    // would give a usable mesh. The list has to be refused as a whole instead.
    wordInVertices.vertices += " \"x\"";
    MaxMeshText infiniteVertex = TwoFaces();
    // A 1 followed by forty zeros is 1e40, above the largest float of about 3.4e38, so it cannot
    // be stored as a finite coordinate.
    infiniteVertex.vertices = "0.0 0.0 0.0 1" + std::string(40, '0') + ".0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0";
    MaxMeshText floatIndex = TwoFaces();
    floatIndex.faces = "0 1 2 0 2 4.0";  // read as 4: one past the four positions
    // Type and owner are valid, so the rows that use this fail on their DATA or SAMPLES alone.
    const std::string controllerHead = Tag("TYPE", "\"POSROT\"") + Tag("OWNERID", "100");

    // The rows go from a missing file and broken tags through textures, materials, meshes,
    // cameras, lights and controllers to scenes without a camera. Tag errors carry the line number
    // in the text, which is why some rows contain line breaks. A scene with nothing in it passes
    // the section steps, as no section is required, and fails on the missing camera.
    return {
        {"NoFile", "", "Error loading " + path + " (doesn't exist?)"},
        {"UnclosedTag", "<SCENE>", "Error loading " + path + " (<SCENE> of line 1 is not closed at the end of the text)"},
        {"MismatchedTag", SceneText(CameraText()) + "\n</MESH>",
         "Error loading " + path + " (closing tag </MESH> on line 2 with no tag open)"},
        {"UnclosedString", "<SCENE>\n<MESH><NAME>\"Box</NAME></MESH></SCENE>",
         "Error loading " + path + " (unreadable text on line 2 inside <NAME> of line 2)"},
        {"NoSceneTag", Tag("SCENES", CameraText()), "No <SCENE> node in " + path + " "},
        {"SceneInsideAnotherTag", Tag("A", SceneText(CameraText())), "No <SCENE> node in " + path + " "},
        {"TextureWithoutFile", SceneText(Tag("TEXTURE", Tag("ID", "1")) + CameraText()), textures},
        {"TextureWithoutId", SceneText(Tag("TEXTURE", Tag("FILE", "\"a.tga\"")) + CameraText()), textures},
        {"TextureFileAsBareWord", SceneText(Tag("TEXTURE", Tag("ID", "1") + Tag("FILE", "rock")) + CameraText()), textures},
        {"TextureIdAsString", SceneText(Tag("TEXTURE", Tag("ID", "\"1\"") + Tag("FILE", "\"a.tga\"")) + CameraText()),
         textures},
        {"MaterialWithoutName",
         SceneText(Tag("MATERIAL", Tag("ID", "1") + Tag("DIFFUSETEXTUREID", "-1") + Tag("REFLECTIONTEXTUREID", "-1") +
                                   Tag("DIFFUSECOLOR", "1.0 1.0 1.0")) +
               CameraText()),
         materials},
        {"MaterialWithoutReflectionId",
         SceneText(Tag("MATERIAL", Tag("ID", "1") + Tag("NAME", "\"m\"") + Tag("DIFFUSETEXTUREID", "-1") +
                                   Tag("DIFFUSECOLOR", "1.0 1.0 1.0")) +
               CameraText()),
         materials},
        {"FlatMaterialWithShortColour", SceneText(FlatMaterial("1", "m", "1.0 1.0") + CameraText()), materials},
        {"MeshWithoutMaxMesh", SceneText(MeshText("1", "Box", "") + CameraText()), meshes},
        {"MeshWithoutName",
         SceneText(Tag("MESH", Tag("ID", "1") + Tag("POSITION", "0.0 0.0 0.0") + Tag("ROTATION", "0.0 0.0 0.0 1.0") +
                               Tag("PIVOTPOSITION", "0.0 0.0 0.0") + Tag("PIVOTROTATION", "0.0 0.0 0.0 1.0") +
                               MaxMesh(TwoFaces()))) +
         CameraText(),
         meshes},
        {"MeshWithoutPivot",
         SceneText(Tag("MESH", Tag("ID", "1") + Tag("NAME", "\"Box\"") + Tag("POSITION", "0.0 0.0 0.0") +
                               Tag("ROTATION", "0.0 0.0 0.0 1.0") + MaxMesh(TwoFaces()))) +
         CameraText(),
         meshes},
        {"MissingUvVertices",
         SceneText(MeshText("1", "Box",
                    Tag("MAXMESH", Tag("VERTICES", "0.0 0.0 0.0") + Tag("COLORVERTICES", "") +
                                       Tag("FACES", Tag("VERTICESINDICES", "0 0 0") + Tag("MATERIALINDICES", "1"))))) +
         CameraText(),
         meshes},
        {"UvFacesOneValueShort", MeshWith(shortUvFaces), meshes},
        {"UvFacesMissing", MeshWith(missingUvFaces), meshes},
        {"ColorFacesMissing", MeshWith(missingColorFaces), meshes},
        {"ColorIndexOutsideItsList", MeshWith(colorIndexOutside), meshes},
        {"PositionIndexOutsideItsList", MeshWith(positionOutside), meshes},
        {"NegativePositionIndex", MeshWith(negativePosition), meshes},
        {"FewerMaterialsThanFaces", MeshWith(shortMaterials), meshes},
        {"MoreMaterialsThanFaces", MeshWith(longMaterials), meshes},
        {"WordAmongVertices", MeshWith(wordInVertices), meshes},
        {"VertexTooLargeForAFloat", MeshWith(infiniteVertex), meshes},
        {"FloatIndexOutsideItsList", MeshWith(floatIndex), meshes},
        {"CameraWithoutFov",
         SceneText(kGoodMesh + Tag("CAMERA", Tag("ID", "1") + Tag("POSITION", "0.0 0.0 0.0") +
                                             Tag("ROTATION", "0.0 0.0 0.0 1.0") + Tag("NEAR", "1.0") +
                                             Tag("FAR", "2.0"))),
         cameras},
        {"CameraWithShortRotation", SceneText(Tag("CAMERA", Tag("ID", "1") + Tag("POSITION", "0.0 0.0 0.0") +
                                                            Tag("ROTATION", "0.0 0.0 1.0") + Tag("FOV", "1.0") +
                                                            Tag("NEAR", "1.0") + Tag("FAR", "2.0"))),
         cameras},
        {"LightWithoutPosition", SceneText(CameraText() + Tag("LIGHT", Tag("ID", "1") + Tag("TYPE", "\"OMNI\""))), lights},
        {"DirectionalLightWithoutRotation",
         SceneText(CameraText() + Tag("LIGHT", Tag("ID", "1") + Tag("TYPE", "\"DIRECTIONAL\"") +
                                           Tag("POSITION", "0.0 0.0 0.0"))),
         lights},
        {"ControllerWithoutData", SceneText(CameraText() + Tag("CONTROLLER", controllerHead)), controllers},
        {"ControllerWithoutSamples", SceneText(CameraText() + Tag("CONTROLLER", controllerHead + Tag("DATA", ""))),
         controllers},
        {"ControllerWithoutOwner",
         SceneText(CameraText() + Tag("CONTROLLER", Tag("TYPE", "\"FLOAT\"") + Tag("DATA", Tag("SAMPLES", "1.0")))),
         controllers},
        {"WordAmongSamples",
         SceneText(CameraText() + Tag("CONTROLLER", controllerHead + Tag("DATA", Tag("SAMPLES", "1.0 \"x\"")))),
         controllers},
        {"NoCamera", SceneText(kGoodMesh), "Scene doesnt have a camera!!!"},
        {"EmptyScene", SceneText(""), "Scene doesnt have a camera!!!"},
    };
}

class SceneTextFailureTest : public SceneTextTest, public testing::WithParamInterface<FailureCase> {};

// Expects one message and no more, so a failing step must stop the read before a later step can
// add its own complaint.
TEST_P(SceneTextFailureTest, ShowsTheMessageOfTheFailingStepOnly) {
    const FailureCase& c = GetParam();
    int result = 0;
    // Read would create the file, and an empty file is not the same case as a missing one. Calling
    // ReadText directly leaves the scratch directory without a scene.
    if (c.text.empty()) {
        result = build_.ReadText(kScenePath);
    } else {
        result = Read(c.text);
    }
    EXPECT_EQ(result, -1);
    // Stops the test here when there is no message, so the index below stays inside the list.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], c.message);
}

// The case name is used in the test name, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, SceneTextFailureTest, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The counterpart to the failures: a single camera is all a scene needs, and a successful read
// stays silent.
TEST_F(SceneTextTest, AMinimalSceneReadsWithoutAMessage) {
    EXPECT_EQ(Read(SceneText(CameraText())), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(build_.cameras.size(), 1u);
}

// The sections are read in a fixed order whatever their order in the text: a broken texture
// is reported before a broken mesh that stands earlier in the file.
TEST_F(SceneTextTest, TheFirstFailingStepInReadingOrderIsReported) {
    // The mesh lacks its MAXMESH, the texture its FILE, and there is no camera either. Textures
    // are read first, so theirs is the message, and the other two faults go unreported.
    EXPECT_EQ(Read(SceneText(MeshText("1", "Box", "") + Tag("TEXTURE", Tag("ID", "1")))), -1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], std::string("Error loading textures in ") + kScenePath + " ");
}

}  // namespace
