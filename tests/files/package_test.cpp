/*
 * Checks how zip packages are indexed, read and listed, and how damaged ones are refused. The
 * first group runs the same tests on one set of sample files packed in several ways; the second
 * builds a small archive for each special case. Most tests add the archive with AddPackage and
 * read members through the streams that FileSystem::Open gives, and some open a Package directly
 * to look at its index. The package list is shared by the whole of FileSystem, so handles start at
 * 0 only after a fresh Init, and Shutdown has to follow.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/package.h"
#include "platform/base/error_box.h"
#include "temp_tree.h"

namespace {

// Keeps the order and the repeats of the index, so a comparison checks its sorting as well as its
// names.
std::vector<std::string> IndexNames(const Package& package) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < package.MemberCount(); ++i) names.emplace_back(package.MemberName(i));
    return names;
}

// Reads a whole member the way the engine's loaders do: size from a seek to the end.
std::string ReadWhole(Stream* stream) {
    // Failures come back as marker texts, so a caller's comparison with the expected bytes fails
    // and shows which step went wrong.
    if (stream->Seek(0, kSeekEnd) != 0) return "<seek to end failed>";
    const int32_t size = stream->Tell();
    if (stream->Seek(0, kSeekStart) != 0) return "<seek to start failed>";
    std::string bytes(static_cast<size_t>(size), '\0');
    // Asks for the whole member as one item, so a short read or a damaged member gives something
    // other than 1. An empty member is not read at all, as zero bytes cannot make up an item.
    if (size > 0 && stream->Read(bytes.data(), static_cast<size_t>(size), 1) != 1) return "<read failed>";
    return bytes;
}

// Runs each test once for each way of packing, with the archive already added as handle 0.
class PackageByToolTest : public testing::TestWithParam<ZipTool> {
protected:
    // The samples stay on the disk under content/, where a request for data/... does not reach
    // them, so what the tests read comes from the archive. If an ASSERT fails here, gtest skips
    // the test body.
    void SetUp() override {
        WriteSampleContent(tree, "content");
        ASSERT_EQ(MakeZip(tree, GetParam(), "content", "data.dat"), 0);
        tree.Enter();
        FileSystem::Init();
        ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
    }
    void TearDown() override { FileSystem::Shutdown(); }

    // Folders have index entries of their own, with a trailing slash, except in the archive packed
    // without them. This changes the index and whether the package can answer a listing.
    bool HasDirectoryEntries() const { return GetParam() != ZipTool::InfoZipWithoutDirectories; }

    TempTree tree;
};

TEST_P(PackageByToolTest, IndexHoldsLowerCasedNamesInByteOrder) {
    // A second, separate opening of the same file, because FileSystem does not show the index of
    // the package it holds.
    Package package;
    ASSERT_EQ(package.Open("data.dat"), 0);
    std::vector<std::string> expected = {
        "data/", "data/big.bin", "data/shaders/", "data/shaders/a.txt", "data/shaders/sub/",
        "data/shaders/sub/b.txt", "data/shaders/upper.txt", "data/shaders/x.b.txt", "data/textures/",
        "data/textures/readme",
    };
    // Drops the folder entries, known by their trailing slash, and leaves the order of the rest as
    // it is.
    if (!HasDirectoryEntries()) std::erase_if(expected, [](const std::string& n) { return n.back() == '/'; });
    EXPECT_EQ(IndexNames(package), expected);
    // The package lies in the current directory, so nothing is put before its members' names.
    EXPECT_STREQ(package.Prefix(), "");
}

TEST_P(PackageByToolTest, EveryMemberReadsBackWhole) {
    for (const SampleFile& file : SampleContent()) {
        Stream* stream = FileSystem::Open(file.path, "rb");
        ASSERT_NE(stream, nullptr) << file.path;
        EXPECT_EQ(ReadWhole(stream), file.bytes) << file.path;
        EXPECT_EQ(FileSystem::Close(stream), 0);
    }
}

TEST_P(PackageByToolTest, APackageHeldInMemoryReadsLikeTheFile) {
    const std::string zip = tree.Read("data.dat");
    // Shared and constant, so one copy of the bytes can serve both the package in FileSystem and
    // the one opened directly below.
    const ZipBytes bytes = std::make_shared<const std::vector<uint8_t>>(zip.begin(), zip.end());
    // Drops the package that SetUp added from the disk. Otherwise it could answer the reads, and
    // the one in memory would go untested.
    FileSystem::Shutdown();
    FileSystem::Init();
    ASSERT_EQ(FileSystem::AddPackageBytes("data.dat", bytes), 0);
    for (const SampleFile& file : SampleContent()) {
        Stream* stream = FileSystem::Open(file.path, "rb");
        ASSERT_NE(stream, nullptr) << file.path;
        // Seeking restarts the member on a reader of its own over the same bytes.
        EXPECT_EQ(ReadWhole(stream), file.bytes) << file.path;
        EXPECT_EQ(FileSystem::Close(stream), 0);
    }
    Package package;
    ASSERT_EQ(package.OpenBytes("data.dat", bytes), 0);
    Package onDisk;
    ASSERT_EQ(onDisk.Open("data.dat"), 0);
    // Both ways of opening must give the same names in the same order.
    EXPECT_EQ(IndexNames(package), IndexNames(onDisk));
}

// A package is matched by other rules than the disk. Here '*' stops at the first dot but runs
// across slashes, so sub/b.txt is listed and x.b.txt is not, while on the disk it is the other way
// round.
TEST_P(PackageByToolTest, ListsADirectoryWithItsSubdirectories) {
    if (!HasDirectoryEntries()) {
        // No entry for the directory: the disk is listed instead, and it has no data/ here.
        EXPECT_FALSE(FileSystem::FindFirst("data/shaders/", "*.txt"));
        return;
    }
    ASSERT_TRUE(FileSystem::FindFirst("data/shaders/", "*.txt"));
    std::vector<std::string> found;
    char path[kMaxPath];
    while (FileSystem::FindNext(path)) found.emplace_back(path);
    FileSystem::FindClose();
    // x.b.txt has a dot before its last one and is left out; the directory itself never shows.
    // A subdirectory's entry ends while '*' looks for the '.', so it matches too.
    const std::vector<std::string> expected = {"data/shaders/a.txt", "data/shaders/sub/", "data/shaders/sub/b.txt",
                                               "data/shaders/upper.txt"};
    // The names come in the order of the index, which is byte order.
    EXPECT_EQ(found, expected);
}

TEST_P(PackageByToolTest, SeeksToTheEndAndBackThenReadsEverything) {
    const std::string& big = SampleContent()[4].bytes;
    Stream* stream = FileSystem::Open("data/big.bin", "rb");
    ASSERT_NE(stream, nullptr);
    // The loaders learn a member's size this way, so going to the end and back must lose nothing
    // of what is read afterwards.
    EXPECT_EQ(FileSystem::Seek(stream, 0, kSeekEnd), 0);
    EXPECT_EQ(FileSystem::Tell(stream), static_cast<int32_t>(big.size()));
    EXPECT_EQ(FileSystem::Seek(stream, 0, kSeekStart), 0);
    EXPECT_EQ(FileSystem::Tell(stream), 0);
    std::string bytes(big.size(), '\0');
    EXPECT_EQ(FileSystem::Read(bytes.data(), big.size(), 1, stream), 1);
    EXPECT_EQ(bytes, big);
    // At the end a read gives no whole item.
    char extra[4];
    // Items of one byte are asked for here, so the result is a count of bytes, and 0 means the
    // end.
    EXPECT_EQ(FileSystem::Read(extra, 1, sizeof extra, stream), 0);
    FileSystem::Close(stream);
}

TEST_P(PackageByToolTest, SeeksFromEveryOrigin) {
    const std::string& big = SampleContent()[4].bytes;
    Stream* stream = FileSystem::Open("data/big.bin", "rb");
    ASSERT_NE(stream, nullptr);
    struct Step {
        int32_t offset;
        int origin;
        int32_t position;
    };
    const int32_t size = static_cast<int32_t>(big.size());
    // The first step leaves the position at 150000 + 16 = 150016 after its read, so -100016 from
    // there gives 50000.
    const Step steps[] = {
        {150000, kSeekStart, 150000}, {-100016, kSeekCurrent, 50000}, {-1, kSeekEnd, size - 1},
        {70000, 7, 70000},  // an unknown origin counts from the start
        {10, kSeekEnd, size},   // past the end stops at the end
    };
    // Each step reads up to 16 bytes after seeking; the relative step allows for that.
    for (const Step& step : steps) {
        EXPECT_EQ(stream->Seek(step.offset, step.origin), 0);
        EXPECT_EQ(stream->Tell(), step.position);
        char bytes[16] = {};
        const int32_t left = size - step.position;
        // Fewer than 16 bytes remain near the end: after the seek to size - 1 one byte is left,
        // and after the seek past the end none, so the read must give 0.
        const int32_t wanted = left < 16 ? left : 16;
        EXPECT_EQ(stream->Read(bytes, 1, 16), wanted);
        EXPECT_EQ(std::string(bytes, static_cast<size_t>(wanted)), big.substr(static_cast<size_t>(step.position), wanted));
    }
    // Before the start is refused and the position stays.
    const int32_t before = stream->Tell();
    EXPECT_EQ(stream->Seek(-1, kSeekStart), -1);
    EXPECT_EQ(stream->Tell(), before);
    FileSystem::Close(stream);
}

TEST_P(PackageByToolTest, MembersCannotBeWritten) {
    Stream* stream = FileSystem::Open("data/shaders/a.txt", "rb");
    ASSERT_NE(stream, nullptr);
    // Refused with -1, which differs from a count of 0 items.
    EXPECT_EQ(FileSystem::Write("x", 1, 1, stream), -1);
    EXPECT_EQ(stream->Print("x"), -1);
    EXPECT_EQ(stream->Flush(), 0);
    // The refused writes have not moved the position, and the member still reads from its start.
    EXPECT_EQ(FileSystem::Tell(stream), 0);
    EXPECT_EQ(ReadWhole(stream), SampleContent()[0].bytes);
    FileSystem::Close(stream);
    // Write modes never reach a package; with no data/ on the disk nothing opens.
    for (const char* mode : {"wb", "ab", "W", "a+"}) EXPECT_EQ(FileSystem::Open("data/shaders/a.txt", mode), nullptr) << mode;
    // A write mode must not create the missing folder either.
    EXPECT_FALSE(tree.Exists("data"));
}

TEST_P(PackageByToolTest, TwoMembersReadInTurn) {
    const std::string& big = SampleContent()[4].bytes;
    const std::string& text = SampleContent()[0].bytes;
    Stream* first = FileSystem::Open("data/big.bin", "rb");
    Stream* second = FileSystem::Open("data/shaders/a.txt", "rb");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Alternate a chunk of one with a byte of the other: each has its own reader.
    std::string a, b;
    // Goes on until neither stream gives anything. The two members end at different times, so
    // stopping at the first empty read would cut the other one short.
    bool more = true;
    while (more) {
        char chunk[7];
        const int n = first->Read(chunk, 1, sizeof chunk);
        a.append(chunk, static_cast<size_t>(n));
        char byte;
        const int m = second->Read(&byte, 1, 1);
        if (m == 1) b += byte;
        more = n > 0 || m > 0;
    }
    FileSystem::Close(first);
    FileSystem::Close(second);
    EXPECT_EQ(a, big);
    EXPECT_EQ(b, text);
}

// The function at the end names each run after its tool. gtest needs these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tools, PackageByToolTest,
                         testing::Values(ZipTool::InfoZip, ZipTool::InfoZipWithoutDirectories, ZipTool::InfoZipStored,
                                         ZipTool::Python),
                         [](const testing::TestParamInfo<ZipTool>& info) { return std::string(ZipToolName(info.param)); });

// Starts with no package, so each test builds and adds its own.
class PackageTest : public testing::Test {
protected:
    void SetUp() override {
        tree.Enter();
        FileSystem::Init();
    }
    void TearDown() override { FileSystem::Shutdown(); }

    // Runs a Python zipfile script with z open for writing on root/name.
    void PythonZip(const std::string& name, const std::string& body) {
        // The script stands between double quotes for the shell, so the body may use only single
        // quotes. Warnings are silenced because zipfile warns about repeated names, which some
        // tests write on purpose. Closing the archive writes its directory, without which it could
        // not be opened.
        ASSERT_EQ(tree.Run("python3 -c \"import warnings, zipfile\nwarnings.simplefilter('ignore')\n"
                           "z = zipfile.ZipFile('" + name + "', 'w', zipfile.ZIP_DEFLATED)\n" + body + "\nz.close()\""),
                  0);
    }

    std::string ReadMember(const char* path) {
        Stream* stream = FileSystem::Open(path, "rb");
        // Also the answer for a member that exists but is refused, so tests that care about the
        // difference check the message too.
        if (!stream) return "<absent>";
        const std::string bytes = ReadWhole(stream);
        FileSystem::Close(stream);
        return bytes;
    }

    TempTree tree;
};

TEST_F(PackageTest, OfTwoEqualNamesTheLaterMemberWins) {
    // All three names become dup.txt once lower-cased. The index keeps all of them, and a lookup
    // must pick the one written last.
    PythonZip("data.dat", "z.writestr('dup.txt', 'old')\nz.writestr('DUP.TXT', 'new')\nz.writestr('dup.txt', 'newest')\n"
                          "z.writestr('other.txt', 'other')");
    ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
    EXPECT_EQ(ReadMember("dup.txt"), "newest");
    Package package;
    ASSERT_EQ(package.Open("data.dat"), 0);
    EXPECT_EQ(IndexNames(package), (std::vector<std::string>{"dup.txt", "dup.txt", "dup.txt", "other.txt"}));
}

TEST_F(PackageTest, TheNewestPackageAnswersFirst) {
    PythonZip("old.dat", "z.writestr('a.txt', 'old')\nz.writestr('only-old.txt', 'only old')");
    PythonZip("new.dat", "z.writestr('a.txt', 'new')");
    ASSERT_EQ(FileSystem::AddPackage("old.dat"), 0);   // handle 0
    ASSERT_EQ(FileSystem::AddPackage("new.dat"), 0);   // handle 1
    EXPECT_EQ(ReadMember("a.txt"), "new");
    // A name that the newest package lacks falls through to the older one.
    EXPECT_EQ(ReadMember("only-old.txt"), "only old");
    EXPECT_EQ(FileSystem::RemovePackage(1), 0);
    EXPECT_EQ(ReadMember("a.txt"), "old");
    // The handle is used up by the first removal. Handle 0 stays valid although the package after
    // it is gone.
    EXPECT_EQ(FileSystem::RemovePackage(1), -1);
    EXPECT_EQ(FileSystem::RemovePackage(0), 0);
    EXPECT_EQ(ReadMember("a.txt"), "<absent>");
    EXPECT_EQ(FileSystem::RemovePackage(-1), -1);
}

TEST_F(PackageTest, MembersOfAPackageInADirectoryBeginWithThatDirectory) {
    // The directory's letter case stays as it is on the disk for reopening the package.
    tree.MakeDirectory("Pk");
    // The data/ entry is written as well, since without it the package could not answer the
    // listing below.
    PythonZip("Pk/Data.DAT", "z.writestr('data/a.txt', 'in pk')\nz.writestr('data/', '')");
    ASSERT_EQ(FileSystem::AddPackage("Pk/Data.DAT"), 0);
    // Members are known as pk/ followed by their own name, in lower case like the rest, though the
    // folder is Pk on the disk. Without the folder in front the same member is not found.
    EXPECT_EQ(ReadMember("PK\\data/A.txt"), "in pk");
    EXPECT_EQ(ReadMember("data/a.txt"), "<absent>");
    ASSERT_TRUE(FileSystem::FindFirst("pk/data/", "*"));
    char path[kMaxPath];
    ASSERT_TRUE(FileSystem::FindNext(path));
    EXPECT_STREQ(path, "pk/data/a.txt");
    EXPECT_FALSE(FileSystem::FindNext(path));
    FileSystem::FindClose();
}

TEST_F(PackageTest, MembersStillOpenAfterTheCurrentDirectoryChanges) {
    PythonZip("data.dat", "z.writestr('a.txt', 'packaged')");
    ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
    tree.MakeDirectory("elsewhere");
    tree.Enter();
    // The relative name data.dat now leads nowhere, so opening a member must not depend on the
    // current directory being the one where the package was added.
    std::filesystem::current_path(tree.Root() / "elsewhere");
    EXPECT_EQ(ReadMember("a.txt"), "packaged");
}

TEST_F(PackageTest, AnEmptyZipIsAnEmptyPackage) {
    PythonZip("data.dat", "");
    ASSERT_EQ(tree.Read("data.dat").size(), 22u);   // the end record alone
    Package package;
    // An archive without members is valid and gets a handle, unlike a file of zero bytes, which is
    // refused.
    ASSERT_EQ(package.Open("data.dat"), 0);
    EXPECT_EQ(package.MemberCount(), 0);
    EXPECT_EQ(package.OpenMember("a.txt", "rb"), nullptr);
    // Nothing matches here, not even with an empty folder name and a pattern that takes
    // everything.
    EXPECT_EQ(package.FindFirst("", "*"), -1);
    ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
    EXPECT_EQ(ReadMember("a.txt"), "<absent>");
    EXPECT_FALSE(FileSystem::FindFirst("data/", "*"));
    EXPECT_EQ(FileSystem::RemovePackage(0), 0);
}

TEST_F(PackageTest, ThePackageIsFoundIgnoringLetterCase) {
    struct Case {
        const char* onDisk;
        const char* asked;
        const char* member;   // as the engine asks for it
    };
    const Case cases[] = {
        {"Data.dat", "data.dat", "a.txt"},
        {"DATA.DAT", "data.dat", "a.txt"},
        {"Demo/DATA.DAT", "demo/data.dat", "demo/a.txt"},
        {"data.dat", "data.dat", "a.txt"},
    };
    for (const Case& c : cases) {
        // A tree for each case, so the archive of an earlier case cannot be found in place of the
        // one meant.
        TempTree own;
        own.Enter();
        // Empty for an archive at the top of the tree, where no folder has to be made.
        const std::string directory = std::filesystem::path(c.onDisk).parent_path().string();
        if (!directory.empty()) own.MakeDirectory(directory);
        ASSERT_EQ(own.Run("python3 -c \"import zipfile\nz = zipfile.ZipFile('" + std::string(c.onDisk) +
                          "', 'w')\nz.writestr('a.txt', 'found')\nz.close()\""),
                  0);
        FileSystem::Init();
        ASSERT_EQ(FileSystem::AddPackage(c.asked), 0) << c.onDisk;
        // The folder part of the package's path goes in front of the member, so Demo/DATA.DAT
        // gives demo/a.txt.
        EXPECT_EQ(ReadMember(c.member), "found") << c.onDisk;
        FileSystem::Shutdown();
    }
}

// A member the reader cannot decompress is refused with a message naming it; its compressed
// bytes are never handed back as its content.
TEST_F(PackageTest, MembersThatCannotBeDecompressedAreRefused) {
    struct Case {
        const char* zipOptions;
        const char* message;   // "" when the member is refused without one
    };
    const Case cases[] = {
        {"-Z bzip2", "unsupported compression method 12 in data/script.txt"},
        {"-P secret", "encrypted member data/script.txt cannot be read"},
        {"-0 -P secret", "encrypted member data/script.txt cannot be read"},
    };
    // Static, because the sink is a lambda without captures and can reach only variables that need
    // none.
    static std::vector<std::string> messages;
    SetMessageSink([](const char*, const char* text) {
        messages.emplace_back(text);
        return 1;
    });
    // Long enough that zip compresses it rather than storing it.
    std::string script;
    for (int i = 0; i < 40; ++i) script += "FXLOAD ESCENA_00\r\nFXSTART ESCENA_00\r\nWAIT 1\r\n";
    tree.Write("c/data/script.txt", script);
    for (const Case& c : cases) {
        messages.clear();
        // The old archive has to go first, since zip adds to an archive that exists and would keep
        // members made with the earlier options.
        ASSERT_EQ(tree.Run("rm -f data.dat && cd c && zip -q " + std::string(c.zipOptions) + " ../data.dat data/script.txt"), 0);
        FileSystem::Init();
        // Adding succeeds, because only the index is read here. The refusal comes when the member
        // is opened.
        ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0) << c.zipOptions;
        EXPECT_EQ(ReadMember("Data/script.txt"), "<absent>") << c.zipOptions;
        // Compares the whole list, so a message reported twice fails as well.
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.zipOptions;
        FileSystem::Shutdown();
    }
    // Later tests must not go on writing into this test's list.
    SetMessageSink(nullptr);
}

TEST_F(PackageTest, NamesTooLongForAPathStayOutOfTheIndex) {
    const std::string longName(300, 'n');
    PythonZip("data.dat", "z.writestr('" + longName + "', 'long')\nz.writestr('short.txt', 'short')");
    Package package;
    // One name that cannot be used does not spoil the package: it is left out and the others stay
    // available.
    ASSERT_EQ(package.Open("data.dat"), 0);
    EXPECT_EQ(IndexNames(package), std::vector<std::string>{"short.txt"});
}

TEST_F(PackageTest, UnreadablePackagesAreNotAdded) {
    PythonZip("good.zip", "z.writestr('a.txt', 'a' * 1000)");
    PythonZip("two.zip", "z.writestr('a.txt', 'a')\nz.writestr('b.txt', 'b')");
    const std::string good = tree.Read("good.zip");
    // The second central-directory record loses its signature.
    std::string two = tree.Read("two.zip");
    // The search for the second signature starts one byte after the first, so that it does not
    // find the same one again.
    const size_t second = two.find("PK\x01\x02", two.find("PK\x01\x02") + 1);
    ASSERT_NE(second, std::string::npos);
    // Changes the third byte of the signature. The first record and the end of the file stay
    // whole, so the fault shows only when the directory is read through.
    two[second + 2] = 'X';
    tree.Write("bad-directory.zip", two);
    tree.Write("truncated.zip", good.substr(0, good.size() / 2));
    // Takes 10 bytes off the end record, which is 22 bytes long here, while the members themselves
    // stay complete.
    tree.Write("tail-cut.zip", good.substr(0, good.size() - 10));
    tree.Write("garbage.zip", PatternBytes(4096));
    tree.Write("empty.zip", "");
    tree.MakeDirectory("folder.zip");
    for (const char* path : {"truncated.zip", "tail-cut.zip", "bad-directory.zip", "garbage.zip", "empty.zip", "folder.zip", "missing.zip"}) {
        EXPECT_EQ(FileSystem::AddPackage(path), -1) << path;
    }
    // One character more than fits, as the closing null needs a byte too.
    const std::string tooLong(kMaxPath, 'z');
    EXPECT_EQ(FileSystem::AddPackage(tooLong.c_str()), -1);
    EXPECT_EQ(FileSystem::AddPackage(nullptr), -1);
    // The failed attempts have left nothing behind that could answer a read.
    EXPECT_EQ(ReadMember("a.txt"), "<absent>");
    // The list still works.
    EXPECT_EQ(FileSystem::AddPackage("good.zip"), 0);
    EXPECT_EQ(ReadMember("a.txt"), std::string(1000, 'a'));
}

TEST_F(PackageTest, ADamagedMemberFailsToReadWithoutHarm) {
    // Stored without compression, so the text stands in the archive byte for byte and can be
    // changed there.
    ASSERT_EQ(tree.Run("mkdir c && printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' > c/m.txt && cd c && zip -q -0 ../data.dat m.txt"), 0);
    std::string bytes = tree.Read("data.dat");
    // The archive's only other text is the name m.txt, so this finds the start of the content.
    const size_t at = bytes.find("aaaa");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 3] = 'b';   // stored data no longer matches its checksum
    tree.Write("data.dat", bytes);
    ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
    Stream* stream = FileSystem::Open("m.txt", "rb");
    // Opening succeeds, as the damage cannot be seen before the content is read.
    ASSERT_NE(stream, nullptr);
    // The size is told without reading; the checksum is checked once a read reaches the end.
    EXPECT_EQ(stream->Seek(0, kSeekEnd), 0);
    EXPECT_EQ(stream->Tell(), 40);
    EXPECT_EQ(stream->Seek(0, kSeekStart), 0);
    char buffer[40];
    // The one read takes all 40 bytes and so reaches the end, where the checksum fails. It then
    // reports no item, and the caller must not use the buffer.
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, 1), 0);
    EXPECT_EQ(stream->Read(buffer, 1, sizeof buffer), 0) << "nothing more after the end";
    FileSystem::Close(stream);
}

}  // namespace
