// `tessaly scene compile` and `tessaly scene info`, run as a demo author runs them: inside a
// demo directory or with --demo, with the demo's shader scripts and package. The caches they
// write are read back with the engine's reader.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cache_fixture.h"

namespace {

using cachetest::CacheFixture;

// One textured and one flat material, a parent and a child, a camera with a zoom, a light.
constexpr char kSceneText[] = R"(<SCENE>
  <TEXTURE><ID>1</ID><FILE>"C:\maps\Rock.tga"</FILE></TEXTURE>
  <MATERIAL><ID>5</ID><NAME>"Paint"</NAME><DIFFUSETEXTUREID>-1</DIFFUSETEXTUREID><REFLECTIONTEXTUREID>-1</REFLECTIONTEXTUREID><DIFFUSECOLOR>1.0 0.5 0.25</DIFFUSECOLOR></MATERIAL>
  <MATERIAL><ID>7</ID><NAME>"Stone"</NAME><DIFFUSETEXTUREID>1</DIFFUSETEXTUREID><REFLECTIONTEXTUREID>-1</REFLECTIONTEXTUREID><DIFFUSECOLOR>0.0 0.0 0.0</DIFFUSECOLOR></MATERIAL>
  <MESH><ID>1</ID><NAME>"Box"</NAME><POSITION>0.0 0.0 0.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>
    <PIVOTPOSITION>0.0 0.0 0.0</PIVOTPOSITION><PIVOTROTATION>0.0 0.0 0.0 1.0</PIVOTROTATION>
    <MAXMESH><VERTICES>0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0</VERTICES><UVVERTICES></UVVERTICES><COLORVERTICES></COLORVERTICES>
      <FACES><VERTICESINDICES>0 1 2 0 2 3</VERTICESINDICES><MATERIALINDICES>7 5</MATERIALINDICES></FACES></MAXMESH></MESH>
  <MESH><ID>2</ID><NAME>"Lid"</NAME><POSITION>0.0 1.0 0.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>
    <PIVOTPOSITION>0.0 0.0 0.0</PIVOTPOSITION><PIVOTROTATION>0.0 0.0 0.0 1.0</PIVOTROTATION><PARENTID>1</PARENTID>
    <MAXMESH><VERTICES>0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0</VERTICES><UVVERTICES></UVVERTICES><COLORVERTICES></COLORVERTICES>
      <FACES><VERTICESINDICES>0 1 2</VERTICESINDICES><MATERIALINDICES>5</MATERIALINDICES></FACES></MAXMESH></MESH>
  <CAMERA><ID>100</ID><NAME>"Camera01"</NAME><POSITION>0.0 0.0 -10.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>
    <FOV>60.0</FOV><NEAR>1.0</NEAR><FAR>1000.0</FAR></CAMERA>
  <LIGHT><ID>3</ID><TYPE>"OMNI"</TYPE><POSITION>1.0 2.0 3.0</POSITION></LIGHT>
  <CONTROLLER><TYPE>"POSROT"</TYPE><OWNERID>2</OWNERID><DATA><SAMPLES>0.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 2.0 0.0 0.0 0.0 0.0 1.0</SAMPLES></DATA></CONTROLLER>
  <CONTROLLER><TYPE>"FLOAT"</TYPE><OWNERID>100</OWNERID><DATA><SAMPLES>50.0 60.0 70.0</SAMPLES></DATA></CONTROLLER>
</SCENE>
)";

// A scripted shader named like the scene's textured material: scripts override materials.
constexpr char kStoneScript[] =
    "<SHADER><NAME>\"Stone\"</NAME><PASS><COLOR><ARG1>\"PA_DIFFUSE\"</ARG1></COLOR></PASS></SHADER>";

// The commands run as separate processes through the shell, while the caches they leave are read
// inside the test process into scene_. What a test knows of a command is its exit code, its two
// captured outputs and the files it wrote.
class SceneCommand : public CacheFixture {
protected:
    // The paths here are relative, while Run and the output readers go through dir_. Both have to
    // mean the same demo folder, so the current directory must be dir_ once the base SetUp has
    // returned. No scenesbin folder is made: the first compile has to create it.
    void SetUp() override {
        CacheFixture::SetUp();
        ASSERT_EQ(system("mkdir -p demo/data/scenes demo/data/shaders"), 0);
        Write("demo/data/scenes/crate.txt", kSceneText);
        Write("demo/data/shaders/stone.txt", kStoneScript);
    }

    // The folder must exist already, as an output stream creates none and a failed open goes
    // unreported here. Binary mode stores line ends and zero bytes as given.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    // A missing file reads as an empty string, the same as an empty one.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs `tessaly ARGS` in `directory`; stdout and stderr land in the scratch directory.
    int Run(const std::string& directory, const std::string& arguments) {
        // EXPECT_NE records the failure but lets the function go on, so the return below is what
        // keeps a null pointer out of the string being built.
        const char* bin = getenv("TESSALY_BIN");
        EXPECT_NE(bin, nullptr) << "TESSALY_BIN is not set";
        if (!bin) return -1;
        // The outputs are named through dir_ because cd has already changed what a relative path
        // means. Directory and program are quoted as single words; the arguments are left bare so
        // that the shell splits them.
        const std::string command = "cd '" + directory + "' && '" + bin + "' " + arguments + " >'" + dir_ +
                                    "/stdout.txt' 2>'" + dir_ + "/stderr.txt'";
        const int status = system(command.c_str());
        // system() returns a wait status, not an exit code. A shell that did not exit normally
        // counts as -1, which no real exit code, 0 to 255, can be mistaken for.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Both describe the latest Run, since each start of the program overwrites the two files. Take
    // a copy of the text before running again if it is still needed.
    std::string Out() { return Read(dir_ + "/stdout.txt"); }
    std::string Err() { return Read(dir_ + "/stderr.txt"); }

    // Fills scene_ through ReadBytes and returns the reader's result, 0 on success. A missing file
    // reaches the reader as zero bytes.
    int ReadCacheFile(const std::string& path) {
        const std::string bytes = Read(path);
        return ReadBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
};

// The text is asked for as CRATE.TXT although the file is crate.txt, so the lookup has to ignore
// case. The message repeats the name as typed, while the cache gets a lower-case name.
TEST_F(SceneCommand, CompileWritesTheCacheTheEngineReads) {
    ASSERT_EQ(Run("demo", "scene compile CRATE.TXT"), 0) << Err();
    EXPECT_EQ(Out(), "data/scenes/CRATE.TXT -> data/scenesbin/crate.3px (" +
                         std::to_string(Read("demo/data/scenesbin/crate.3px").size()) + " bytes)\n");
    EXPECT_EQ(Err(), "") << "Rock has no texture file, yet a script defines Stone: no message";
    ASSERT_EQ(ReadCacheFile("demo/data/scenesbin/crate.3px"), 0) << SceneCache::LastFailure();
    ASSERT_EQ(scene_.meshes.size(), 2u);
    // Lid gives PARENTID 1, the ID of Box, which is read back as a pointer to the first mesh. In
    // the same way the FLOAT controller with OWNERID 100 ends up on the camera with that ID.
    EXPECT_EQ(scene_.meshes[1]->parent, scene_.meshes[0].get());
    ASSERT_EQ(scene_.cameras.size(), 1u);
    EXPECT_NE(scene_.cameras[0].fovController, nullptr);

    // Another OUT, from another directory with --demo: the same bytes.
    ASSERT_EQ(Run(dir_, "scene compile --demo demo data/scenes/crate.txt " + dir_ + "/Copy.3PX"), 0) << Err();
    // The default cache was read successfully above, so this cannot pass by comparing two missing
    // files. An OUT given by hand keeps its case.
    EXPECT_EQ(Read(dir_ + "/Copy.3PX"), Read("demo/data/scenesbin/crate.3px"));
}

// The default cache is written as the engine writes it: never through a link out of the demo.
TEST_F(SceneCommand, CompileWritesNoCacheThroughALink) {
    // The link's target is relative to the folder holding the link, so three steps up from
    // demo/data/scenesbin lead to the scratch directory. Nothing exists at the target: a plain
    // open for writing would follow the link and create it, so its absence afterwards is the
    // proof.
    ASSERT_EQ(system("mkdir -p outside demo/data/scenesbin && ln -s ../../../outside/dangling.3px "
                     "demo/data/scenesbin/crate.3px"),
              0);
    EXPECT_EQ(Run("demo", "scene compile crate.txt --trace"), 1);
    EXPECT_FALSE(std::ifstream("outside/dangling.3px").good()) << "a dangling cache link is not followed";
    EXPECT_NE(Err().find("data/scenesbin/crate.3px is not written: it is a symbolic link"), std::string::npos) << Err();

    // Now the folder is the link and the file name inside it is new, so checking the cache file
    // alone would find no link. From demo/data, two steps up reach the same outside folder.
    ASSERT_EQ(system("rm -rf demo/data/scenesbin && ln -s ../../outside demo/data/scenesbin"), 0);
    EXPECT_EQ(Run("demo", "scene compile crate.txt"), 1);
    EXPECT_FALSE(std::ifstream("outside/crate.3px").good()) << "a cache folder that is a link is not written";
    EXPECT_EQ(Err(), "tessaly scene: cannot write data/scenesbin/crate.3PX\n");
}

TEST_F(SceneCommand, InfoDescribesTextAndCacheAlike) {
    ASSERT_EQ(Run("demo", "scene info crate.txt"), 0) << Err();
    const std::string fromText = Out();
    // Box lists 4 vertices but shows 6, because its two faces have different materials and each
    // element holds its own 3 corners. The two durations are counted differently: 3
    // position-rotation samples at 30/s span 2 intervals, 2/30 = 0.067 s, while 3 float samples
    // count as 3/30 = 0.100 s.
    for (const char* line : {
             "scene data/scenes/crate.txt\n",
             "meshes: 2\n",
             "  BOX: 2 elements, 6 vertices, 2 triangles, radius 1.000, parent -, system memory\n",
             "    element 0: shader PAINT, 3 vertices, 1 triangles\n",
             "    element 1: shader STONE, 3 vertices, 1 triangles\n",
             "  LID: 1 elements, 3 vertices, 1 triangles, radius 1.000, parent BOX, system memory\n",
             "cameras: 1\n",
             "  Camera01: position (0.000, 0.000, -10.000), fov 60.00, near 1.000, far 1000.000, animated field of view\n",
             "lights: 1\n",
             "controllers: 1 position-rotation, 1 float\n",
             "  position-rotation 0: 3 samples at 30.000/s, 0.067 s, mesh LID\n",
             "  float 0: 3 samples at 30/s, 0.100 s, field of view of camera Camera01\n",
         }) {
        EXPECT_NE(fromText.find(line), std::string::npos) << line << "in\n" << fromText;
    }
    ASSERT_EQ(Run("demo", "scene compile crate.txt"), 0) << Err();
    ASSERT_EQ(Run(dir_, "scene info --demo demo CRATE.3PX"), 0) << Err();
    std::string fromCache = Out();
    // The first line names the text that supplied the materials, formed from the cache name as
    // typed: CRATE.3PX gives CRATE.txt. With no line end in the output, npos + 1 wraps to 0 and
    // the empty string fails the comparison.
    EXPECT_EQ(fromCache.substr(0, fromCache.find('\n') + 1), "materials from data/scenes/CRATE.txt\n");
    // The lines ahead of the mesh count name different sources, so the comparison starts at
    // "meshes:". If that word is absent, find gives npos and substr throws, which fails the test.
    fromCache = fromCache.substr(fromCache.find("meshes:"));
    EXPECT_EQ(fromCache, fromText.substr(fromText.find("meshes:")));
}

TEST_F(SceneCommand, TextsInsideThePackageCompile) {
    // The loose text is moved away, stored in data.dat under its data/scenes path and then
    // removed, which leaves the package as the one place where the command can find it.
    ASSERT_EQ(system("cd demo && mv data/scenes/crate.txt packed.txt && python3 -c \"import zipfile; "
                     "z = zipfile.ZipFile('data.dat', 'w'); z.write('packed.txt', 'data/scenes/packed.txt'); "
                     "z.close()\" && rm packed.txt"),
              0);
    ASSERT_EQ(Run("demo", "scene compile packed.txt"), 0) << Err();
    EXPECT_EQ(ReadCacheFile("demo/data/scenesbin/packed.3px"), 0);
}

TEST_F(SceneCommand, FailuresExitNonZeroWithTheirMessages) {
    struct Case {
        const char* name;
        const char* arguments;
        const char* stderrText;
    };
    Write("demo/data/scenes/nocamera.txt", "<SCENE></SCENE>");
    // The explicit length of 8 is needed because a string built from the bare literal would end at
    // its first zero byte. The files differ in their first number: 5 is refused as another
    // version, while 6 passes on to the mesh count, where 1 mesh is more than the remaining 0
    // bytes can hold.
    Write("demo/old.3px", std::string("\x05\0\0\0\0\0\0\0", 8));
    Write("demo/short.3px", std::string("\x06\0\0\0\x01\0\0\0", 8));
    // The whole of stderr is compared, so an additional line fails a case as much as a missing
    // one. Files a and b do not exist, yet the complaint is about the number of arguments.
    const Case cases[] = {
        {"a missing text", "scene compile gone.txt",
         "ERROR: Error loading gone.txt (doesn't exist?)\ntessaly scene: gone.txt could not be compiled\n"},
        {"a scene without camera", "scene compile nocamera.txt",
         "ERROR: Scene doesnt have a camera!!!\ntessaly scene: data/scenes/nocamera.txt could not be compiled\n"},
        {"a cache of another version", "scene info old.3px",
         "ERROR: El .3px es de una version antigua. Borra todos los .3px y reexportalos por favor\n"
         "tessaly scene: old.3px is not a readable scene cache (another version)\n"},
        {"a cut cache", "scene info short.3px",
         "tessaly scene: short.3px is not a readable scene cache (mesh count larger than the file)\n"},
        {"no action", "scene", "tessaly scene: missing action (compile, info or import); see 'tessaly scene --help'\n"},
        {"an unknown action", "scene draw x", "tessaly scene: unknown action draw; see 'tessaly scene --help'\n"},
        {"info with two files", "scene info a b",
         "tessaly scene: wrong number of arguments for info; see 'tessaly scene --help'\n"},
        {"a missing demo", "scene info x.3px --demo nowhere",
         "tessaly scene: cannot enter the demo directory nowhere\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run("demo", c.arguments), 1) << c.name;
        EXPECT_EQ(Err(), c.stderrText) << c.name;
    }
    EXPECT_FALSE(std::ifstream("demo/data/scenesbin/gone.3px").good()) << "a failed compile leaves no cache";
    // This text was found and read before it failed, a later point than the missing one, and still
    // no file may appear.
    EXPECT_FALSE(std::ifstream("demo/data/scenesbin/nocamera.3px").good());
}

TEST_F(SceneCommand, FontScenesNeedNoCameraWithFont) {
    // A font: one glyph mesh and no camera, read as the font effects read it.
    Write("demo/data/scenes/font.txt",
          R"(<SCENE><MATERIAL><ID>1</ID><NAME>"Ink"</NAME><DIFFUSETEXTUREID>-1</DIFFUSETEXTUREID>)"
          R"(<REFLECTIONTEXTUREID>-1</REFLECTIONTEXTUREID><DIFFUSECOLOR>1.0 1.0 1.0</DIFFUSECOLOR></MATERIAL>)"
          R"(<MESH><ID>1</ID><NAME>"A"</NAME><POSITION>0.0 0.0 0.0</POSITION><ROTATION>0.0 0.0 0.0 1.0</ROTATION>)"
          R"(<PIVOTPOSITION>0.0 0.0 0.0</PIVOTPOSITION><PIVOTROTATION>0.0 0.0 0.0 1.0</PIVOTROTATION>)"
          R"(<MAXMESH><VERTICES>0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0</VERTICES><UVVERTICES></UVVERTICES>)"
          R"(<COLORVERTICES></COLORVERTICES><FACES><VERTICESINDICES>0 1 2</VERTICESINDICES>)"
          R"(<MATERIALINDICES>1</MATERIALINDICES></FACES></MAXMESH></MESH></SCENE>)");
    // The same text is refused first without the flag, which shows that --font makes the
    // difference and not the text.
    EXPECT_EQ(Run("demo", "scene info font.txt"), 1);
    EXPECT_NE(Err().find("Scene doesnt have a camera!!!"), std::string::npos) << Err();

    ASSERT_EQ(Run("demo", "scene info --font font.txt"), 0) << Err();
    EXPECT_NE(Out().find("  A: 1 elements, 3 vertices, 1 triangles"), std::string::npos) << Out();
    EXPECT_NE(Out().find("cameras: 0\n"), std::string::npos) << Out();
    ASSERT_EQ(Run("demo", "scene compile font.txt --font"), 0) << Err();
    // The engine's reader accepts a cache with no camera, so the demand for one belongs to the
    // compile step.
    EXPECT_EQ(ReadCacheFile("demo/data/scenesbin/font.3px"), 0) << SceneCache::LastFailure();
    EXPECT_EQ(scene_.meshes.size(), 1u);
}

TEST_F(SceneCommand, HelpDescribesEveryAction) {
    ASSERT_EQ(Run("demo", "scene --help"), 0);
    // rfind with position 0 tries a match at the very start and nowhere else, so the result is 0
    // exactly when the output begins with this usage line.
    EXPECT_EQ(Out().rfind("usage: tessaly scene compile TEXT [OUT.3PX]", 0), 0u);
    EXPECT_NE(Out().find("tessaly scene info FILE"), std::string::npos);
    EXPECT_NE(Out().find("tessaly scene import MODEL [OUT.txt]"), std::string::npos);
    ASSERT_EQ(Run("demo", "--help"), 0);
    EXPECT_NE(Out().find("  scene    compile a scene text into its .3PX cache, describe a scene, import a model\n"),
              std::string::npos);
}

}  // namespace
