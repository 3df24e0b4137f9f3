// The watch over a demo directory: what each kind of change reports, that an editor's save
// (several events) is one path, that new directories are followed, and that polling never
// waits. Every change is made before the poll, so no test waits for the kernel.

#include "platform/disk/file_watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "files/temp_tree.h"

namespace fs = std::filesystem;

namespace {

// Starts from an empty list because FileWatch::Poll appends, so the result holds just what this
// one poll reported.
std::vector<std::string> Poll(FileWatch& watch) {
    std::vector<std::string> changed;
    watch.Poll(&changed);
    return changed;
}

struct ChangeCase {
    const char* name;
    // Runs after the watch is open and before the first poll.
    std::function<void(const TempTree&)> change;
    // Compared element by element, so order counts: rows with several paths give them in byte
    // order, not in the order of the events.
    std::vector<std::string> reported;
};

class FileWatchTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(FileWatchTest, ReportsEachChangedPathOnce) {
    TempTree tree;
    // Written before the watch opens, so these creations must not show up in the poll.
    tree.Write("data/script.txt", "WAIT 1\n");
    tree.Write("data/shaders/a.txt", "<SHADER></SHADER>");
    tree.Write("data/images/old.tga", "x");
    FileWatch watch;
    ASSERT_EQ(watch.Open(tree.Root().c_str()), 0);
    GetParam().change(tree);
    EXPECT_EQ(Poll(watch), GetParam().reported);
    EXPECT_TRUE(Poll(watch).empty()) << "a second poll reports nothing new";
}

const ChangeCase kChangeCases[] = {
    {"FileRewritten", [](const TempTree& t) { t.Write("data/script.txt", "WAIT 2\n"); }, {"data/script.txt"}},
    {"FileWrittenThreeTimesIsOnePath",
     [](const TempTree& t) {
         // Writes 0, 1 and then 2 bytes: three separate changes between two polls must collapse
         // into one path.
         for (int i = 0; i < 3; ++i) t.Write("data/shaders/a.txt", std::string(static_cast<size_t>(i), 'x'));
     },
     {"data/shaders/a.txt"}},
    {"EditorSaveThroughTemporaryAndRename",
     [](const TempTree& t) {
         // Write a temporary beside the file, keep a backup, rename the temporary over it.
         t.Write("data/shaders/.a.txt.swp", "<SHADER>new</SHADER>");
         fs::copy_file(t.Path("data/shaders/a.txt"), t.Path("data/shaders/a.txt~"));
         // By the time of the poll the temporary has been renamed and the backup removed, yet both
         // are expected. A reported path may therefore name a file that no longer exists.
         fs::rename(t.Path("data/shaders/.a.txt.swp"), t.Path("data/shaders/a.txt"));
         fs::remove(t.Path("data/shaders/a.txt~"));
     },
     {"data/shaders/.a.txt.swp", "data/shaders/a.txt", "data/shaders/a.txt~"}},
    {"FileDeleted", [](const TempTree& t) { fs::remove(t.Path("data/images/old.tga")); }, {"data/images/old.tga"}},
    {"FileMovedAwayAndIn",
     [](const TempTree& t) { fs::rename(t.Path("data/images/old.tga"), t.Path("data/images/new.tga")); },
     {"data/images/new.tga", "data/images/old.tga"}},
    {"NewDirectoryAndItsFiles",
     [](const TempTree& t) {
         t.MakeDirectory("data/scenes");
         // Directory and file both exist before the poll, so the file has to be found even though
         // its directory was not there when the watch opened. The directory itself is not
         // reported.
         t.Write("data/scenes/room.txt", "<SCENE/>");
     },
     {"data/scenes/room.txt"}},
    {"DirectoryTreeMovedIn",
     [](const TempTree& t) {
         // Built under the watched root after the watch opened, but moved before the poll. Only
         // the file at its final place is expected, two levels down in the moved tree, and nothing
         // under outside/.
         t.Write("outside/textures/deep/wall.tga", "w");
         fs::rename(t.Path("outside/textures"), t.Path("data/textures"));
     },
     {"data/textures/deep/wall.tga"}},
    {"FileOnlyOpenedAndReadIsNoChange",
     [](const TempTree& t) { EXPECT_EQ(t.Read("data/script.txt"), "WAIT 1\n"); },
     {}},
    {"EmptyDirectoryMadeIsNoChange", [](const TempTree& t) { t.MakeDirectory("data/music"); }, {}},
};

// The row's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, FileWatchTest, testing::ValuesIn(kChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

TEST(FileWatch, FilesOfADirectoryMadeAfterTheWatchAreFollowedLater) {
    TempTree tree;
    FileWatch watch;
    ASSERT_EQ(watch.Open(tree.Root().c_str()), 0);
    tree.MakeDirectory("data/texts");
    // This poll consumes the directory's creation without reporting it. The file comes afterwards,
    // so the watch must by now be following the new directory.
    EXPECT_TRUE(Poll(watch).empty());
    tree.Write("data/texts/text.txt", "<TEXT/>");
    EXPECT_EQ(Poll(watch), std::vector<std::string>{"data/texts/text.txt"});
}

TEST(FileWatch, PollWithNothingPendingReturnsAtOnce) {
    TempTree tree;
    FileWatch watch;
    ASSERT_EQ(watch.Open(tree.Root().c_str()), 0);
    std::vector<std::string> changed{"kept"};
    EXPECT_EQ(watch.Poll(&changed), 0);
    EXPECT_EQ(changed, std::vector<std::string>{"kept"}) << "Poll appends";
}

TEST(FileWatch, RootThatIsNotADirectoryIsRefused) {
    TempTree tree;
    tree.Write("file", "x");
    FileWatch watch;
    EXPECT_EQ(watch.Open(tree.Path("file").c_str()), -1);
    EXPECT_EQ(watch.Open(tree.Path("missing").c_str()), -1);
    EXPECT_FALSE(watch.IsOpen());
    std::vector<std::string> changed;
    // A watch whose Open failed can still be polled: it returns 0, as when nothing is pending.
    EXPECT_EQ(watch.Poll(&changed), 0);
}

TEST(FileWatch, ClosedWatchReportsNothing) {
    TempTree tree;
    FileWatch watch;
    ASSERT_EQ(watch.Open(tree.Root().c_str()), 0);
    watch.Close();
    // Changed after Close, so the poll must stay empty even though the tree was being watched
    // before.
    tree.Write("a.txt", "x");
    EXPECT_TRUE(Poll(watch).empty());
}

}  // namespace
