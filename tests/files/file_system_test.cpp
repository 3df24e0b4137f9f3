/*
 * Checks how FileSystem turns a path into a loose file or a package member, and how it writes,
 * removes, makes folders and lists. Each test puts files into a temporary tree, asks for them
 * through FileSystem, and compares the bytes or names that come back. Reading tries the disk
 * before the packages, while a listing asks the packages first. The listing calls pass no handle,
 * so FindFirst, FindNext and FindClose work on one shared listing and must come in that order.
 * Packages last from AddPackage until Shutdown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "temp_tree.h"
#include "read_through.h"

namespace {

class FileSystemTest : public testing::Test {
protected:
    // The tree becomes the current directory, so the relative paths in the tests name files inside
    // it.
    void SetUp() override {
        tree.Enter();
        FileSystem::Init();
    }
    void TearDown() override { FileSystem::Shutdown(); }

    // The files lie under content/ on the disk, so a request for data/... can only be met by the
    // package until a test writes a loose file. Handle 0 is expected, so this must be the first
    // package added after Init.
    void AddSamplePackage(ZipTool tool) {
        WriteSampleContent(tree, "content");
        ASSERT_EQ(MakeZip(tree, tool, "content", "data.dat"), 0);
        ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
    }

    static std::string ReadFile(const char* path) { return ReadThroughFileSystem(path); }

    static std::vector<std::string> List(const char* directory, const char* pattern) {
        std::vector<std::string> found;
        // The marker keeps a refused FindFirst apart from a listing that opened but gave no names,
        // which would be an empty vector.
        if (!FileSystem::FindFirst(directory, pattern)) return {"<none>"};
        // FindNext is told no size, so the buffer must have the full kMaxPath bytes.
        char path[kMaxPath];
        while (FileSystem::FindNext(path)) found.emplace_back(path);
        FileSystem::FindClose();
        return found;
    }

    TempTree tree;
};

// The choice is made file by file: a.txt comes from the disk, while b.txt, which has no loose
// copy, still comes from the package.
TEST_F(FileSystemTest, ALooseFileOverridesThePackagedOne) {
    AddSamplePackage(ZipTool::InfoZip);
    tree.Write("data/shaders/a.txt", "from the disk");
    EXPECT_EQ(ReadFile("data/shaders/a.txt"), "from the disk");
    EXPECT_EQ(ReadFile("data/shaders/sub/b.txt"), "b\r\n");
}

TEST_F(FileSystemTest, EveryWritingOfAPathNamesTheSameFile) {
    AddSamplePackage(ZipTool::InfoZip);
    // Letter case, the kind of separator and runs of separators make no difference. The last one
    // mixes them: two backslashes, then a slash followed by a backslash, each run counting as one
    // separator.
    for (const char* path : {"data/shaders/a.txt", "DATA/SHADERS/A.TXT", "data\\shaders\\a.txt", "data//shaders///a.txt",
                             "Data\\\\Shaders/\\a.Txt"}) {
        EXPECT_EQ(ReadFile(path), SampleContent()[0].bytes) << path;
    }
}

// Capitals may differ at each level of the path, in folders as well as in the file name. The two
// misses show that the rest of the name must still match in full: scripts.txt does not find
// Script.TXT.
TEST_F(FileSystemTest, LooseFilesAreFoundIgnoringLetterCase) {
    tree.Write("Data/Script.TXT", "loose script");
    tree.Write("Data/Shaders/Sub/Deep.Txt", "deep");
    EXPECT_EQ(ReadFile("data/script.txt"), "loose script");
    EXPECT_EQ(ReadFile("DATA\\SCRIPT.TXT"), "loose script");
    EXPECT_EQ(ReadFile("data/shaders/sub/deep.txt"), "deep");
    EXPECT_EQ(ReadFile("data/shaders/sub/none.txt"), "<absent>");
    EXPECT_EQ(ReadFile("data/scripts.txt"), "<absent>");
}

// DATA/A.TXT matches neither folder as written, so both are candidates. The lower-case path wins.
TEST_F(FileSystemTest, AnExactLowerCaseNameIsPreferred) {
    tree.Write("Data/a.txt", "capital directory");
    tree.Write("data/a.txt", "lower directory");
    EXPECT_EQ(ReadFile("DATA/A.TXT"), "lower directory");
}

// A demo unpacked on a case-sensitive disk may hold Data/script.txt beside data/shaders/.
TEST_F(FileSystemTest, FoldersThatDifferOnlyInCaseAreAllSearched) {
    // For data/textures/wall.tga the folder data/ exists but has no textures, so the search must
    // go back and try DATA/ as well. Stopping at the first folder that matches would lose the
    // file.
    tree.Write("Data/script.txt", "script in Data");
    tree.Write("data/shaders/a.txt", "shader in data");
    tree.Write("DATA/Textures/Wall.TGA", "texture in DATA");
    EXPECT_EQ(ReadFile("Data/script.txt"), "script in Data");
    EXPECT_EQ(ReadFile("data/shaders/a.txt"), "shader in data");
    EXPECT_EQ(ReadFile("data/textures/wall.tga"), "texture in DATA");
    EXPECT_EQ(ReadFile("data/missing.txt"), "<absent>");
}

TEST_F(FileSystemTest, TheDiskIsTriedIgnoringCaseBeforeThePackage) {
    AddSamplePackage(ZipTool::InfoZip);
    // Only the package has the name exactly as asked. The loose file still wins, so the search
    // that ignores case must run before the packages are looked at.
    tree.Write("Data/Shaders/A.TXT", "loose");
    EXPECT_EQ(ReadFile("data/shaders/a.txt"), "loose");
}

TEST_F(FileSystemTest, WritingCreatesTheFileOnTheDisk) {
    AddSamplePackage(ZipTool::InfoZip);
    // Opening for writing creates a file but no folder, so the folder has to be there first.
    tree.MakeDirectory("data/shaders");
    Stream* stream = FileSystem::Open("Data/Shaders/A.txt", "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(FileSystem::Write("written", 7, 1, stream), 1);
    // Print writes its text as it is: the %d stays in the file and nothing is put in its place.
    // Success is 0, not a count.
    EXPECT_EQ(stream->Print(" and printed %d"), 0);
    EXPECT_EQ(stream->Flush(), 0);
    // 7 bytes from Write and 15 from Print.
    EXPECT_EQ(FileSystem::Tell(stream), 22);
    FileSystem::Close(stream);
    EXPECT_EQ(tree.Read("data/shaders/a.txt"), "written and printed %d");
    // The new loose file now hides the packaged a.txt of the same name.
    EXPECT_EQ(ReadFile("data/shaders/a.txt"), "written and printed %d");
}

TEST_F(FileSystemTest, WritingFindsExistingDirectoriesIgnoringCase) {
    // An existing folder keeps its capitals, while the new file gets a lower-case name:
    // data/scenesbin/CITY.3PX becomes Data/ScenesBin/city.3px.
    tree.MakeDirectory("Data/ScenesBin");
    Stream* stream = FileSystem::Open("data/scenesbin/CITY.3PX", "wb");
    ASSERT_NE(stream, nullptr);
    FileSystem::Close(stream);
    EXPECT_TRUE(tree.Exists("Data/ScenesBin/city.3px"));
    // Without the directory nothing is created.
    EXPECT_EQ(FileSystem::Open("data/missing/x.bin", "wb"), nullptr);
}

TEST_F(FileSystemTest, RemoveFindsTheFileThatOpenCreated) {
    tree.MakeDirectory("data/scenesbin");
    Stream* stream = FileSystem::Open("data/scenesbin/CITY.3PX", "wb");
    ASSERT_NE(stream, nullptr);
    FileSystem::Close(stream);
    ASSERT_TRUE(tree.Exists("data/scenesbin/city.3px"));
    // Open lower-cased the name when it created the file, so Remove has to find it from the same
    // capitals. The second call fails because the file is gone.
    EXPECT_EQ(FileSystem::Remove("data/scenesbin/CITY.3PX"), 0);
    EXPECT_FALSE(tree.Exists("data/scenesbin/city.3px"));
    EXPECT_EQ(FileSystem::Remove("data/scenesbin/CITY.3PX"), -1);
    // A name with capitals on the disk can also be removed by its exact spelling.
    tree.Write("Exact.BIN", "x");
    EXPECT_EQ(FileSystem::Remove("Exact.BIN"), 0);
    EXPECT_FALSE(tree.Exists("Exact.BIN"));
}

TEST_F(FileSystemTest, MakeDirectoryCreatesWhatIsMissingAndFindsWhatExistsIgnoringCase) {
    tree.MakeDirectory("Data");
    tree.Write("Data/file", "x");
    // Must outlive the table, which keeps only a pointer to its characters.
    const std::string tooLong(300, 'a');
    const struct {
        const char* name;
        const char* path;
        int result;
        const char* made;  // a directory that exists afterwards, or null
    } cases[] = {
        {"one missing level under an existing folder of another case", "data/scenesbin", 0, "Data/scenesbin"},
        {"already there", "DATA/ScenesBin/", 0, "Data/scenesbin"},
        {"several missing levels", "new/a\\b", 0, "new/a/b"},
        {"a file in the way", "data/file/sub", -1, nullptr},
        {"a file named as the directory", "data/file", -1, nullptr},
        {"empty", "", -1, nullptr},
        {"too long", tooLong.c_str(), -1, nullptr},
    };
    // The cases share one tree and depend on their order: the second finds the Data/scenesbin that
    // the first one made.
    for (const auto& c : cases) {
        EXPECT_EQ(FileSystem::MakeDirectory(c.path), c.result) << c.name;
        if (c.made) {
            EXPECT_TRUE(std::filesystem::is_directory(tree.Path(c.made))) << c.name;
        }
    }
    // Taking the asked spelling literally would have created data/ next to Data/.
    EXPECT_FALSE(tree.Exists("data")) << "no second folder beside Data";
    EXPECT_EQ(FileSystem::MakeDirectory(nullptr), -1);
}

TEST_F(FileSystemTest, DirectoriesAreNotFiles) {
    tree.MakeDirectory("data/shaders");
    // On Linux a plain fopen for reading succeeds on a directory, so success of the open alone
    // does not prove that there is a file.
    EXPECT_EQ(FileSystem::Open("data/shaders", "rb"), nullptr);
    EXPECT_EQ(FileSystem::Open("data/shaders/", "rb"), nullptr);
}

// The package has members below data/shaders/ but no entry for the folder itself. Such a package
// does not answer the listing, so the disk does.
TEST_F(FileSystemTest, ListingWithoutThePackagesDirectoryEntryListsTheDisk) {
    AddSamplePackage(ZipTool::InfoZipWithoutDirectories);
    tree.Write("data/shaders/disk1.txt", "1");
    tree.Write("data/shaders/Disk2.TXT", "2");
    tree.Write("data/shaders/two.dots.txt", "3");
    tree.Write("data/shaders/notes.md", "4");
    // Lies one level down and must not appear: the disk listing stays in the one folder.
    tree.Write("data/shaders/sub/deep.txt", "5");
    // The disk's pattern test ignores case and lets '*' run over dots; names come in byte order.
    EXPECT_EQ(List("data/shaders/", "*.txt"), (std::vector<std::string>{"data/shaders/Disk2.TXT", "data/shaders/disk1.txt",
                                                                        "data/shaders/two.dots.txt"}));
    // The result carries the folder in lower case with forward slashes, whatever was asked, but
    // the file name as it is on the disk.
    EXPECT_EQ(List("DATA\\Shaders", "*.md"), std::vector<std::string>{"data/shaders/notes.md"});
    // When nothing matches, FindFirst itself already fails.
    EXPECT_EQ(List("data/shaders/", "*.tga"), std::vector<std::string>{"<none>"});
    EXPECT_EQ(List("data/nothing/", "*"), std::vector<std::string>{"<none>"});
}

TEST_F(FileSystemTest, ThePackageIsListedBeforeTheDisk) {
    AddSamplePackage(ZipTool::InfoZip);
    // Does not show in the first listing: once a package answers, the files on the disk are not
    // added to its names.
    tree.Write("data/shaders/disk.txt", "on the disk");
    EXPECT_EQ(List("data/shaders/", "*.txt"), (std::vector<std::string>{"data/shaders/a.txt", "data/shaders/sub/",
                                                                        "data/shaders/sub/b.txt", "data/shaders/upper.txt"}));
    // Without the trailing separator the name is not the package's directory entry.
    EXPECT_EQ(List("data/shaders", "*.txt"), std::vector<std::string>{"data/shaders/disk.txt"});
}

TEST_F(FileSystemTest, TheDiskListingFindsDirectoriesIgnoringCase) {
    tree.Write("Data/Shaders/Water.txt", "w");
    EXPECT_EQ(List("data/shaders/", "*.txt"), std::vector<std::string>{"data/shaders/Water.txt"});
    // The listed path spells the folder differently from the disk, yet it can be passed straight
    // back to Open.
    EXPECT_EQ(ReadFile("data/shaders/Water.txt"), "w");
}

TEST_F(FileSystemTest, TheCurrentDirectoryIsListedForAnEmptyDirectory) {
    tree.Write("top.txt", "t");
    // The name comes back bare, with no separator in front.
    EXPECT_EQ(List("", "*.txt"), std::vector<std::string>{"top.txt"});
}

TEST_F(FileSystemTest, TheFirstEntryComesWithTheFirstFindNext) {
    tree.Write("d/only.txt", "o");
    // Only starts the listing and hands over no name, so a caller must call FindNext before using
    // the buffer.
    ASSERT_TRUE(FileSystem::FindFirst("d/", "*.txt"));
    char path[kMaxPath];
    EXPECT_TRUE(FileSystem::FindNext(path));
    EXPECT_STREQ(path, "d/only.txt");
    EXPECT_FALSE(FileSystem::FindNext(path));
    // The end is lasting: further calls keep answering false, also after FindClose.
    EXPECT_FALSE(FileSystem::FindNext(path));
    FileSystem::FindClose();
    EXPECT_FALSE(FileSystem::FindNext(path));
}

TEST_F(FileSystemTest, OverLongPathsAreRefused) {
    // With its ending this is kMaxPath - 1 characters, which leaves one byte for the closing null.
    // The extra x below makes it kMaxPath, one too many.
    const std::string longest = std::string(kMaxPath - 1 - 4, 'l') + ".txt";
    const std::string tooLong = "x" + longest;
    EXPECT_EQ(FileSystem::Open(tooLong.c_str(), "rb"), nullptr);
    EXPECT_EQ(FileSystem::Open(tooLong.c_str(), "wb"), nullptr);
    EXPECT_FALSE(FileSystem::FindFirst(tooLong.c_str(), "*"));
    EXPECT_EQ(FileSystem::Remove(tooLong.c_str()), -1);
    // Null arguments are refused with the ordinary failure results and do not crash.
    EXPECT_EQ(FileSystem::Open(nullptr, "rb"), nullptr);
    EXPECT_EQ(FileSystem::Open("a.txt", nullptr), nullptr);
    EXPECT_FALSE(FileSystem::FindFirst(nullptr, "*"));
    EXPECT_EQ(FileSystem::Close(nullptr), -1);
}

TEST_F(FileSystemTest, ListingSkipsEntriesWhosePathWouldNotFit) {
    const std::string directory(200, 'd');
    tree.Write(directory + "/short.txt", "s");
    // 200 + 1 + 64 = 265 characters do not fit into the buffer, while short.txt needs only 210.
    // The long entry is left out, not cut short, and the listing goes on.
    tree.Write(directory + "/" + std::string(60, 'n') + ".txt", "n");
    EXPECT_EQ(List(directory.c_str(), "*.txt"), std::vector<std::string>{directory + "/short.txt"});
}

TEST_F(FileSystemTest, ShutdownDropsEveryPackage) {
    AddSamplePackage(ZipTool::InfoZip);
    // Ends the run early: after this, reading finds nothing and AddPackage is refused until Init.
    // Handles then start from 0 again.
    FileSystem::Shutdown();
    EXPECT_EQ(ReadFile("data/shaders/a.txt"), "<absent>");
    EXPECT_EQ(FileSystem::AddPackage("data.dat"), -1);
    FileSystem::Init();
    EXPECT_EQ(FileSystem::AddPackage("data.dat"), 0);
    EXPECT_EQ(ReadFile("data/shaders/a.txt"), SampleContent()[0].bytes);
}

}  // namespace
