/*
 * Runs the tessaly executable's pack command as a child process in a temporary tree and checks its
 * exit status, output and error text. Each run goes through Pack, which builds a shell command,
 * sends both output streams to files and reads them back into a PackRun. Compatibility is tested
 * both ways: zips from other tools are listed and read, and packages from the create action are
 * opened with unzip and Python. The tests need TESSALY_BIN in the environment and the zip, unzip
 * and python3 programs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "temp_tree.h"

namespace {

// Runs `tessaly ARGS` in the tree, keeping stdout and stderr in files.
struct PackRun {
    int status;
    // Holds raw bytes, since cat can print a binary member.
    std::string out;
    std::string err;
};

class PackCommandTest : public testing::Test {
protected:
    void SetUp() override {
        const char* bin = getenv("TESSALY_BIN");
        // Stops here on a missing variable, because assigning a null pointer to the string below
        // is undefined.
        ASSERT_NE(bin, nullptr) << "TESSALY_BIN names the tessaly executable";
        tessaly = bin;
    }

    // The arguments enter the shell line as they are, so a caller must quote names that contain
    // backslashes or spaces. Each run overwrites out.bin and err.txt, which is why their contents
    // are copied into the result.
    PackRun Pack(const std::string& arguments) {
        PackRun run;
        run.status = tree.Run("'" + tessaly + "' pack " + arguments + " > out.bin 2> err.txt");
        run.out = tree.Read("out.bin");
        run.err = tree.Read("err.txt");
        return run;
    }

    // One line on stderr that says what went wrong, and a failing status.
    static void ExpectOneLineFailure(const PackRun& run, const std::string& words) {
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
        // The first line feed must also be the last character, which means exactly one line. With
        // an empty err both sides would be npos and agree, so it is the search for the words that
        // rules out silence.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }

    TempTree tree;
    std::string tessaly;
};

TEST_F(PackCommandTest, ListsMembersOfZipsMadeByOtherToolsAsTheEngineIndexesThem) {
    WriteSampleContent(tree, "content");
    for (ZipTool tool : {ZipTool::InfoZip, ZipTool::InfoZipWithoutDirectories, ZipTool::InfoZipStored, ZipTool::Python}) {
        const std::string zip = std::string(ZipToolName(tool)) + ".zip";
        ASSERT_EQ(MakeZip(tree, tool, "content", zip), 0);
        const PackRun run = Pack("list " + zip);
        EXPECT_EQ(run.status, 0) << run.err;
        // Entries ending in a slash appear only if the tool stored directories; list does not make
        // them up from file names. Names are expected lowered and sorted, so Upper.TXT shows as
        // upper.txt.
        std::string expected = tool == ZipTool::InfoZipWithoutDirectories ? "" : "data/\n";
        expected += "data/big.bin\n";
        if (tool != ZipTool::InfoZipWithoutDirectories) expected += "data/shaders/\n";
        expected += "data/shaders/a.txt\n";
        if (tool != ZipTool::InfoZipWithoutDirectories) expected += "data/shaders/sub/\n";
        expected += "data/shaders/sub/b.txt\ndata/shaders/upper.txt\ndata/shaders/x.b.txt\n";
        if (tool != ZipTool::InfoZipWithoutDirectories) expected += "data/textures/\n";
        expected += "data/textures/readme\n";
        EXPECT_EQ(run.out, expected) << ZipToolName(tool);
    }
}

TEST_F(PackCommandTest, CatLooksMembersUpAsTheEngineDoes) {
    WriteSampleContent(tree, "content");
    ASSERT_EQ(MakeZip(tree, ZipTool::InfoZip, "content", "data.dat"), 0);
    for (const SampleFile& file : SampleContent()) {
        const PackRun run = Pack(std::string("cat data.dat '") + file.path + "'");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, file.bytes) << file.path;
    }
    // Mixes capitals, a backslash and a doubled slash. The single quotes keep the shell from
    // eating the backslash.
    EXPECT_EQ(Pack("cat data.dat 'DATA\\Shaders//UPPER.txt'").out, "upper");
}

TEST_F(PackCommandTest, CreateRoundTripsThroughListAndCat) {
    WriteSampleContent(tree, "content");
    // No file's path implies this directory, so it reaches the listing only if create writes an
    // entry for it.
    tree.MakeDirectory("content/data/empty");
    const PackRun created = Pack("create content made.zip");
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(created.out, "");

    const PackRun listed = Pack("list made.zip");
    EXPECT_EQ(listed.out,
              "data/\ndata/big.bin\ndata/empty/\ndata/shaders/\ndata/shaders/a.txt\ndata/shaders/sub/\n"
              "data/shaders/sub/b.txt\ndata/shaders/upper.txt\ndata/shaders/x.b.txt\ndata/textures/\n"
              "data/textures/readme\n");
    for (const SampleFile& file : SampleContent()) {
        EXPECT_EQ(Pack(std::string("cat made.zip '") + file.path + "'").out, file.bytes) << file.path;
    }
}

TEST_F(PackCommandTest, CreatedPackagesSatisfyOtherTools) {
    // The Python check below counts 10 names: 4 directories and 6 files. Adding a file to the
    // sample content changes that number.
    WriteSampleContent(tree, "content");
    // The trailing slash on content/ must not end up in the member names.
    ASSERT_EQ(Pack("create content/ made.zip").status, 0);
    EXPECT_EQ(tree.Run("unzip -tq made.zip > /dev/null"), 0);
    // Names as on the disk, a directory entry for every directory, files deflated.
    EXPECT_EQ(tree.Run("python3 -c \"import sys, zipfile\n"
                       "infos = zipfile.ZipFile('made.zip').infolist()\n"
                       "names = [i.filename for i in infos]\n"
                       "assert 'data/shaders/Upper.TXT' in names, names\n"
                       "for d in ['data/', 'data/shaders/', 'data/shaders/sub/', 'data/textures/']: assert d in names, d\n"
                       "assert all(i.compress_type == zipfile.ZIP_DEFLATED for i in infos if not i.is_dir())\n"
                       "assert len(names) == 10, names\""),
              0);
    ASSERT_EQ(tree.Run("mkdir x && cd x && unzip -q ../made.zip"), 0);
    // Reads by the sample's own spelling, so on a case-sensitive disk this also proves that create
    // kept the capitals.
    for (const SampleFile& file : SampleContent()) EXPECT_EQ(tree.Read(std::string("x/") + file.path), file.bytes);
}

TEST_F(PackCommandTest, CreateLeavesThePackageItselfOut) {
    tree.Write("content/a.txt", "a");
    ASSERT_EQ(Pack("create content content/self.zip").status, 0);
    // The second run finds the first run's self.zip already in the directory. Without the
    // exclusion the package would take in its own earlier copy.
    ASSERT_EQ(Pack("create content content/self.zip").status, 0);
    EXPECT_EQ(Pack("list content/self.zip").out, "a.txt\n");
}

TEST_F(PackCommandTest, FailuresSayWhatWentWrong) {
    WriteSampleContent(tree, "content");
    ASSERT_EQ(MakeZip(tree, ZipTool::InfoZip, "content", "data.dat"), 0);
    tree.Write("text.txt", "not a zip");
    ExpectOneLineFailure(Pack("cat data.dat data/nothing.txt"), "no member data/nothing.txt");
    ExpectOneLineFailure(Pack("list text.txt"), "cannot read text.txt as a zip package");
    ExpectOneLineFailure(Pack("cat missing.zip a"), "cannot read missing.zip");
    // Here the name exists but is a directory, which must fail with a message just as a missing
    // file does.
    ExpectOneLineFailure(Pack("list content"), "cannot read content");
    ExpectOneLineFailure(Pack("create nowhere out.zip"), "not a directory: nowhere");
    ExpectOneLineFailure(Pack("create content no/such/dir/out.zip"), "cannot create");
    ExpectOneLineFailure(Pack("list"), "wrong number of arguments");
    ExpectOneLineFailure(Pack("unpack x"), "unknown action unpack");
    ExpectOneLineFailure(Pack(""), "missing action");
    // The create from a missing directory must fail before it leaves an output file behind.
    EXPECT_FALSE(tree.Exists("out.zip"));
}

TEST_F(PackCommandTest, CatRefusesADamagedMember) {
    // The -0 option stores the text uncompressed, so it can be found byte for byte in the archive.
    ASSERT_EQ(tree.Run("mkdir c && printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' > c/m.txt && cd c && zip -q -0 ../data.dat m.txt"), 0);
    std::string bytes = tree.Read("data.dat");
    const size_t at = bytes.find("aaaa");
    ASSERT_NE(at, std::string::npos);
    // Changes one data byte and no length, so the archive's structure stays valid and only the
    // member's checksum disagrees.
    bytes[at + 3] = 'b';
    tree.Write("data.dat", bytes);
    ExpectOneLineFailure(Pack("cat data.dat m.txt"), "error reading member m.txt");
}

TEST_F(PackCommandTest, AnEmptyZipListsNothing) {
    ASSERT_EQ(tree.Run("python3 -c \"import zipfile; zipfile.ZipFile('empty.zip', 'w').close()\""), 0);
    ASSERT_EQ(tree.Read("empty.zip").size(), 22u);   // the end record alone
    // A zip without members is still a valid package, so listing it succeeds silently, unlike a
    // file that is not a zip.
    const PackRun list = Pack("list empty.zip");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(list.err, "");
    ExpectOneLineFailure(Pack("cat empty.zip a.txt"), "no member a.txt in empty.zip");
}

TEST_F(PackCommandTest, CatRefusesAMemberItCannotDecompress) {
    std::string script;
    // The repetition makes the text compress well. zip stores a member that would not shrink, and
    // then the method would be 0 instead of bzip2's 12.
    for (int i = 0; i < 40; ++i) script += "FXLOAD ESCENA_00\r\nWAIT 1\r\n";
    tree.Write("c/data/script.txt", script);
    ASSERT_EQ(tree.Run("cd c && zip -q -Z bzip2 ../data.dat data/script.txt"), 0);
    ExpectOneLineFailure(Pack("cat data.dat data/script.txt"), "unsupported compression method 12 in data/script.txt");
}

TEST_F(PackCommandTest, HelpShowsTheUsage) {
    const PackRun run = Pack("--help");
    EXPECT_EQ(run.status, 0);
    // Searching backwards from position 0 can match only at the very start, so the usage must open
    // the output. It goes to stdout with status 0, since help was asked for.
    EXPECT_EQ(run.out.rfind("usage: tessaly pack list ZIP\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("tessaly pack cat ZIP MEMBER"), std::string::npos);
    EXPECT_NE(run.out.find("tessaly pack create DIR ZIP"), std::string::npos);
}

}  // namespace
