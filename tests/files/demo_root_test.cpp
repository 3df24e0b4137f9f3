// A downloaded demo must reach nothing of the disk outside its own directory: no name of its
// script and no symbolic link among its files leads a read, a write or a removal elsewhere.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "platform/base/trace.h"
#include "temp_tree.h"
#include "read_through.h"

namespace {

namespace fs = std::filesystem;

// Static storage, because the sink is a bare function with no object to hold the lines. The list
// outlives a test, so SetUp empties it.
std::vector<std::string>& Traces() {
    static std::vector<std::string> traces;
    return traces;
}

// Keeps a copy of the text, so the lines can be read after the call that traced them has returned.
void CaptureTrace(const char* text) { Traces().push_back(text); }

// The demo is root/demo; root/outside stands for the rest of the disk.
class DemoRootTest : public testing::Test {
public:
    // The tree is filled with names from its root, then root/demo becomes the current directory
    // before Init. From there on, paths given to FileSystem or fs:: start at demo, while those
    // given to tree still start at the root. The sink comes last, so a line traced by Init would
    // not count as a refusal.
    void SetUp() override {
        tree.Write("outside/evil.txt", "outside");
        // Has capitals on the disk, so a request in all capitals can reach it only through the
        // search that ignores letter case.
        tree.Write("Outside2/Evil.txt", "outside");
        tree.Write("demo/data/scenes/inside.txt", "inside");
        tree.MakeDirectory("demo/data/scenesbin");
        tree.Enter();
        fs::current_path("demo");
        FileSystem::Init();
        Traces().clear();
        SetTraceSink(CaptureTrace);
    }
    // The sink goes first, so nothing traced during Shutdown lands in the list.
    void TearDown() override {
        SetTraceSink(nullptr);
        FileSystem::Shutdown();
    }

    // The target is stored as given: a relative one is resolved from the folder that holds the
    // link, not from the current directory. The link's own name starts at the tree root. A failed
    // ASSERT here ends only this helper, not the test that called it.
    void Link(const std::string& target, const std::string& link) const {
        ASSERT_EQ(symlink(target.c_str(), tree.Path(link).c_str()), 0) << link;
    }

    static std::string ReadFile(const char* path) { return ReadThroughFileSystem(path); }

    // Whether a stream for writing is given (and closed again).
    static bool OpensForWriting(const char* path) {
        Stream* stream = FileSystem::Open(path, "wb");
        // Close accepts a null stream and answers -1, so a refused open needs no branch.
        FileSystem::Close(stream);
        return stream != nullptr;
    }

    // Looks for the part anywhere in the lines kept since the last clear, so callers clear the
    // list before the step they check.
    static bool Traced(const std::string& part) {
        for (const std::string& line : Traces()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Public, as the tables' lambdas reach it through a DemoRootTest reference. They live in
    // classes derived from this one, where a protected member could not be used through a base
    // reference.
    TempTree tree;
};

// The files asked for exist outside, so "<absent>" comes from a refusal and not from a missing
// file. For example, data/scenes/../../../outside/evil.txt goes two folders down and three up,
// from demo to root, and then into outside.
TEST_F(DemoRootTest, ANameThatLeadsOutsideIsMissingAndTraced) {
    const struct {
        const char* name;
        std::function<void(const DemoRootTest&)> setUp;
        // Empty stands for the absolute path of outside/evil.txt, which the loop fills in because
        // the tree's place is known only at run time.
        std::string asked;
        const char* expected;
    } cases[] = {
        {.name = "dot-dot", .setUp = nullptr, .asked = "data/scenes/../../../outside/evil.txt", .expected = "<absent>"},
        {.name = "backslashes", .setUp = nullptr, .asked = "data\\scenes\\..\\..\\..\\outside\\evil.txt",
         .expected = "<absent>"},
        {.name = "mixed separators", .setUp = nullptr, .asked = "data/..\\../demo\\../outside/evil.txt", .expected = "<absent>"},
        {.name = "mixed case, found by the case fallback", .setUp = nullptr, .asked = "DATA/../../OUTSIDE2/EVIL.TXT",
         .expected = "<absent>"},
        {.name = "absolute", .setUp = nullptr, .asked = "", .expected = "<absent>"},
        {.name = "a relative file link out of data/",
         .setUp = [](const DemoRootTest& t) { t.Link("../../../outside/evil.txt", "demo/data/scenes/rel.txt"); },
         .asked = "data/scenes/rel.txt", .expected = "<absent>"},
        {.name = "an absolute file link out of data/",
         .setUp = [](const DemoRootTest& t) { t.Link(t.tree.Path("outside/evil.txt"), "demo/data/scenes/abs.txt"); },
         .asked = "data/scenes/abs.txt", .expected = "<absent>"},
        {.name = "a folder link out of data/",
         .setUp = [](const DemoRootTest& t) { t.Link(t.tree.Path("outside"), "demo/data/music"); },
         .asked = "data/Music/evil.txt", .expected = "<absent>"},
    };
    for (const auto& c : cases) {
        // Without this the refusal of an earlier case would satisfy the check of a later one. The
        // links do stay from case to case, which is harmless as each has its own name.
        Traces().clear();
        if (c.setUp) c.setUp(*this);
        const std::string asked = c.asked.empty() ? tree.Path("outside/evil.txt") : c.asked;
        EXPECT_EQ(ReadFile(asked.c_str()), c.expected) << c.name;
        // The trace tells a refusal apart from a name that was simply not found, since both read
        // as "<absent>".
        EXPECT_TRUE(Traced("leads outside the demo directory")) << c.name;
    }
}

// The rule is about where a name ends, not how it looks: links, dot-dot, backslashes and an
// absolute path are accepted as long as the file lies under root/demo.
TEST_F(DemoRootTest, NamesAndLinksThatStayInsideAreRead) {
    Link("inside.txt", "demo/data/scenes/alias.txt");
    Link(tree.Path("demo/data/scenes"), "demo/data/more");
    for (const std::string& asked : {std::string("data/scenes/inside.txt"), std::string("data/scenes/alias.txt"),
                                     std::string("data/more/inside.txt"), std::string("data/scenes/../scenes/inside.txt"),
                                     std::string("DATA\\Scenes\\Inside.TXT"), tree.Path("demo/data/scenes/inside.txt")}) {
        EXPECT_EQ(ReadFile(asked.c_str()), "inside") << asked;
    }
    // A name that stays inside must not be reported, not even when it passes through a link.
    EXPECT_TRUE(Traces().empty());
}

TEST_F(DemoRootTest, ADemoReachedThroughALinkReadsItsOwnFiles) {
    Link(tree.Path("demo"), "demolink");
    // The demo's directory is now entered by way of a link. Its own files must still count as
    // inside, and the existing ../outside/evil.txt as outside.
    fs::current_path(tree.Path("demolink"));
    EXPECT_EQ(ReadFile("data/scenes/inside.txt"), "inside");
    EXPECT_EQ(ReadFile("../outside/evil.txt"), "<absent>");
}

TEST_F(DemoRootTest, AFolderListingThatLeadsOutsideListsNothing) {
    Link(tree.Path("outside"), "demo/data/shaders");
    // The linked folder holds evil.txt, which fits the pattern, so false here means that the
    // folder was refused and not that nothing matched.
    EXPECT_FALSE(FileSystem::FindFirst("data/shaders/", "*.txt"));
    FileSystem::FindClose();
    EXPECT_TRUE(Traced("leads outside the demo directory"));
}

TEST_F(DemoRootTest, APackageThatIsALinkOutsideIsNotOpened) {
    // Commands start at the tree root although the test stands in root/demo. The zip holds
    // evil.txt at its top level, so the last read would find it if the package had been added.
    ASSERT_EQ(tree.Run("cd outside && zip -q ../outside.zip evil.txt"), 0);
    Link(tree.Path("outside.zip"), "demo/data.dat");
    EXPECT_EQ(FileSystem::AddPackage("data.dat"), -1);
    EXPECT_EQ(ReadFile("evil.txt"), "<absent>");
}

TEST_F(DemoRootTest, APackageMemberNameWithDotDotMatchesOnlyItself) {
    ASSERT_EQ(tree.Run("python3 -c \"import zipfile; z = zipfile.ZipFile('demo/data.dat', 'w'); "
                       "z.writestr('data/y.txt', 'plain'); z.writestr('data/x/../z.txt', 'dotted'); z.close()\""),
              0);
    ASSERT_EQ(FileSystem::AddPackage("data.dat"), 0);
    EXPECT_EQ(ReadFile("data/y.txt"), "plain");
    EXPECT_EQ(ReadFile("data/x/../y.txt"), "<absent>");
    EXPECT_EQ(ReadFile("data/z.txt"), "<absent>");
    EXPECT_EQ(ReadFile("data/x/../z.txt"), "dotted");
}

// Caches are written, made and removed only in place: through real folders, never a link.
TEST_F(DemoRootTest, NothingIsWrittenOrRemovedThroughALink) {
    const struct {
        const char* name;
        // Null where the asked name alone leads outside and no link is needed.
        std::function<void(const DemoRootTest&)> setUp;
        // Holds its own check, because the cases call different operations with different results.
        std::function<void()> act;
        const char* outsidePath;      // relative to the tree root
        const char* outsideAfter;     // its bytes afterwards, or null when it must not exist
    } cases[] = {
        {.name = "the cache folder is a link: write",
         .setUp = [](const DemoRootTest& t) {
             // The real folder must be gone first, since symlink fails on a name that exists.
             fs::remove("data/scenesbin");
             t.Link(t.tree.Path("outside"), "demo/data/scenesbin");
         },
         .act = [] { EXPECT_FALSE(OpensForWriting("data/scenesbin/test.3px")); },
         .outsidePath = "outside/test.3px", .outsideAfter = nullptr},
        {.name = "the cache folder is a link: remove",
         .setUp = [](const DemoRootTest& t) {
             // Gives the removal something to destroy: if the link were followed, this file would
             // be gone afterwards.
             t.tree.Write("outside/test.3px", "precious");
             fs::remove("data/scenesbin");
             t.Link(t.tree.Path("outside"), "demo/data/scenesbin");
         },
         .act = [] { EXPECT_EQ(FileSystem::Remove("data/scenesbin/TEST.3PX"), -1); },
         .outsidePath = "outside/test.3px", .outsideAfter = "precious"},
        {.name = "the cache folder is a link: make it",
         .setUp = [](const DemoRootTest& t) {
             // MakeDirectory answers 0 for a real folder that already exists. A link to a folder
             // must not pass as one, or the caches written next would land outside.
             fs::remove("data/scenesbin");
             t.Link(t.tree.Path("outside"), "demo/data/scenesbin");
         },
         .act = [] { EXPECT_EQ(FileSystem::MakeDirectory("data/scenesbin/"), -1); },
         .outsidePath = "outside/evil.txt", .outsideAfter = "outside"},
        {.name = "a dangling cache link",
         .setUp = [](const DemoRootTest& t) { t.Link(t.tree.Path("outside/new.txt"), "demo/data/scenesbin/test.3px"); },
         .act = [] { EXPECT_FALSE(OpensForWriting("data/scenesbin/test.3px")); },
         .outsidePath = "outside/new.txt", .outsideAfter = nullptr},
        {.name = "a cache link to a file outside",
         .setUp = [](const DemoRootTest& t) { t.Link(t.tree.Path("outside/evil.txt"), "demo/data/scenesbin/test.3px"); },
         .act = [] { EXPECT_FALSE(OpensForWriting("data/scenesbin/test.3px")); },
         .outsidePath = "outside/evil.txt", .outsideAfter = "outside"},
        {.name = "a cache link is not removed either",
         .setUp = [](const DemoRootTest& t) { t.Link(t.tree.Path("outside/evil.txt"), "demo/data/scenesbin/test.3px"); },
         .act = [] {
             // Removing the link itself would leave the outside file whole, yet that is refused
             // too, so the link must still be there.
             EXPECT_EQ(FileSystem::Remove("data/scenesbin/test.3px"), -1);
             EXPECT_TRUE(fs::is_symlink("data/scenesbin/test.3px"));
         },
         .outsidePath = "outside/evil.txt", .outsideAfter = "outside"},
        {.name = "a name with dot-dot",
         .setUp = nullptr,
         .act = [] { EXPECT_FALSE(OpensForWriting("data/scenesbin/../../../outside/new.txt")); },
         .outsidePath = "outside/new.txt", .outsideAfter = nullptr},
    };
    for (const auto& c : cases) {
        Traces().clear();
        if (c.setUp) c.setUp(*this);
        c.act();
        // Two kinds of harm are looked for: an existing file that was changed or removed, and a
        // new file that was created. The second matters for the dangling link, where an ordinary
        // open for writing would create the target.
        if (c.outsideAfter) {
            EXPECT_EQ(tree.Read(c.outsidePath), c.outsideAfter) << c.name;
        } else {
            EXPECT_FALSE(fs::exists(tree.Path(c.outsidePath))) << c.name;
        }
        EXPECT_FALSE(Traces().empty()) << c.name << ": the refusal is traced";
        // Each case starts again from a real, empty cache folder.
        fs::remove_all("data/scenesbin");
        // The remove_all above deletes a link itself and not what it points to, so outside/ keeps
        // its files. Only the file that the remove case wrote there is left to clear, and removing
        // a missing file is no error.
        fs::remove(tree.Path("outside/test.3px"));
        fs::create_directory("data/scenesbin");
    }
}

// The counterpart of the refusals: the same calls succeed in a real folder, so the checks do not
// simply block every write.
TEST_F(DemoRootTest, CachesInARealFolderAreWrittenAndRemoved) {
    Stream* stream = FileSystem::Open("data/scenesbin/test.3px", "wb");
    ASSERT_NE(stream, nullptr);
    // One item of 5 bytes was asked for, so success is 1 and not 5.
    EXPECT_EQ(FileSystem::Write("cache", 5, 1, stream), 1);
    FileSystem::Close(stream);
    EXPECT_EQ(tree.Read("demo/data/scenesbin/test.3px"), "cache");
    EXPECT_EQ(FileSystem::Remove("data/scenesbin/TEST.3PX"), 0);
    EXPECT_FALSE(tree.Exists("demo/data/scenesbin/test.3px"));
    // fs::remove takes only an empty folder, which this one is again after the cache was removed.
    // MakeDirectory then has to create it anew.
    fs::remove("data/scenesbin");
    EXPECT_EQ(FileSystem::MakeDirectory("data/scenesbin/"), 0);
    EXPECT_TRUE(fs::is_directory("data/scenesbin"));
    EXPECT_TRUE(Traces().empty());
}

TEST_F(DemoRootTest, APipeIsNeverOpenedAsAFile) {
    // With no writer at the other end, an ordinary open for reading would wait without end, so a
    // mistake here would show as a hanging test.
    ASSERT_EQ(mkfifo("data/scenes/pipe.txt", 0600), 0);
    EXPECT_EQ(ReadFile("data/scenes/pipe.txt"), "<absent>");
}

}  // namespace
