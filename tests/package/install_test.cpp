// 'cmake --install' of this build tree into a scratch root: the files a package carries and
// nothing else, and the installed program playing the installed sample demo from there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo_fixture.h"
#include "app/shell/program_icon.h"
#include "render/png_reader.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that PNG and other files compare byte for byte. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Single quotes keep blanks and shell characters in a path from splitting the command; the path
// itself must hold no single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A fresh root with this build tree installed under root/usr, removed afterwards.
class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = tree_.Root();
        // The prefix points into the scratch root, so the install leaves the machine's own /usr
        // alone. A failure here stops the test before its body runs.
        const RunResult install = RunCommand(std::string(Quoted(TESSALY_CMAKE)) + " --install " +
                                             Quoted(TESSALY_BUILD) + " --prefix " + Quoted(Usr()));
        ASSERT_EQ(install.status, 0) << install.output;
    }
    fs::path Usr() const { return root_ / "usr"; }
    fs::path Program() const { return Usr() / "bin/tessaly"; }
    fs::path Sample() const { return Usr() / "share/tessaly/demos/sample"; }

    // Owns the scratch directory, so it must live as long as the paths built from root_ are in
    // use.
    TempTree tree_;
    fs::path root_;
};

// Every regular file under dir, relative to it, scene caches left out.
std::vector<std::string> FilesUnder(const fs::path& dir) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        const std::string relative = fs::relative(entry.path(), dir).generic_string();
        // The name is looked for in the relative path, so a scenesbin somewhere above dir does not
        // hide the whole tree.
        if (relative.find("scenesbin") != std::string::npos || !entry.is_regular_file()) continue;
        files.push_back(relative);
    }
    return files;
}

// copy_file neither creates parent directories nor replaces an existing file, so the parents are
// made first and the target must be a fresh directory.
void CopyDemoWithoutCaches(const fs::path& from, const fs::path& to) {
    for (const std::string& file : FilesUnder(from)) {
        fs::create_directories((to / file).parent_path());
        fs::copy_file(from / file, to / file);
    }
}

}  // namespace

TEST_F(InstalledTree, HoldsTheProgramItsDataAndNothingElse) {
    const char* const expected[] = {
        "usr/bin/tessaly",
        "usr/share/man/man1/tessaly.1.gz",
        "usr/share/applications/tessaly.desktop",
        "usr/share/icons/hicolor/32x32/apps/tessaly.png",
        "usr/share/icons/hicolor/64x64/apps/tessaly.png",
        "usr/share/icons/hicolor/128x128/apps/tessaly.png",
        "usr/share/doc/tessaly/README.md",
        "usr/share/tessaly/demos/sample/data/script.txt",
    };
    for (const char* file : expected) EXPECT_TRUE(fs::is_regular_file(root_ / file)) << file << " is not installed";
    // A regular file is not enough for the program: the install must also have kept its execute
    // permission.
    EXPECT_NE(fs::status(Program()).permissions() & fs::perms::owner_exec, fs::perms::none);

    // No test, benchmark, fuzzer or tool rides along: only these places receive files.
    const char* const allowed[] = {
        "usr/bin/tessaly",         "usr/share/man/man1/tessaly.1.gz", "usr/share/applications/tessaly.desktop",
        "usr/share/icons/hicolor/", "usr/share/doc/tessaly/",         "usr/share/tessaly/demos/sample/",
    };
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
        if (entry.is_directory()) continue;
        const std::string relative = fs::relative(entry.path(), root_).generic_string();
        bool ok = false;
        // A match at position 0 means the path starts with that place; entries that end in a slash
        // admit whatever lies below them.
        for (const char* place : allowed) ok = ok || relative.rfind(place, 0) == 0;
        EXPECT_TRUE(ok) << relative << " should not be installed";
    }

    // The sample demo arrives whole, byte for byte.
    const fs::path source = fs::path(TESSALY_SOURCE) / "demos/sample";
    // The walk goes over the source, so a file the install forgot shows up as a difference.
    // FilesUnder passes over scene caches, which is why their absence gets its own check below.
    for (const std::string& file : FilesUnder(source)) {
        EXPECT_EQ(ReadFile(Sample() / file), ReadFile(source / file)) << file;
    }
    EXPECT_FALSE(fs::exists(Sample() / "data/scenesbin"));
    // So do the guides beside the README.
    if (fs::is_directory(fs::path(TESSALY_SOURCE) / "docs")) {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TESSALY_SOURCE) / "docs")) {
            if (entry.path().extension() != ".md") continue;
            EXPECT_TRUE(fs::is_regular_file(Usr() / "share/doc/tessaly" / entry.path().filename()))
                << entry.path().filename() << " is not installed";
        }
    }

    const RunResult validate =
        RunCommand("desktop-file-validate " + Quoted(Usr() / "share/applications/tessaly.desktop"));
    EXPECT_EQ(validate.status, 0) << "desktop-file-validate (package desktop-file-utils): " << validate.output;
    // The line breaks on both sides pin the whole line, so extra arguments would fail. %f is the
    // desktop entry code for a single file.
    EXPECT_NE(ReadFile(Usr() / "share/applications/tessaly.desktop").find("\nExec=tessaly %f\n"), std::string::npos);

    const RunResult man = RunCommand("gzip -dc " + Quoted(Usr() / "share/man/man1/tessaly.1.gz"));
    // The page is compared after unpacking, since the compressed bytes may differ with the gzip
    // settings.
    EXPECT_EQ(man.output, ReadFile(fs::path(TESSALY_SOURCE) / "docs/tessaly.1"));
}

TEST_F(InstalledTree, IconsShowTheWindowIcon) {
    // The expected picture, drawn by the same function the program uses, as one A8R8G8B8 word per
    // pixel.
    uint32_t icon[kProgramIconSize * kProgramIconSize];
    DrawProgramIcon(icon);
    for (const int size : {32, 64, 128}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string png = ReadFile(Usr() / "share/icons/hicolor" / name / "apps/tessaly.png");
        std::vector<uint8_t> bgra;
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_EQ(DecodePngBgra(reinterpret_cast<const uint8_t*>(png.data()), png.size(), 1u << 20, &bgra, &width,
                                &height),
                  0)
            << name;
        ASSERT_EQ(width, static_cast<uint32_t>(size));
        ASSERT_EQ(height, static_cast<uint32_t>(size));
        // Larger icons repeat each source pixel as a square block. With a source 32 wide, size 128
        // gives scale 4, and x = 5 reads source column 5 / 4 = 1.
        const int scale = size / kProgramIconSize;
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const uint8_t* p = &bgra[(static_cast<size_t>(y) * size + x) * 4];
                // The decoder delivers bytes in the order B, G, R, A: 10 20 30 FF in hex becomes
                // FF302010. Alpha is widened before the shift because a value of 128 or more would
                // reach the sign bit of an int.
                const uint32_t argb = static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
                // The comparison adds 0 or 1, so a wrong icon gives one failure with a count and
                // not one for each pixel.
                wrong += argb != icon[(y / scale) * kProgramIconSize + x / scale];
            }
        }
        EXPECT_EQ(wrong, 0) << name << ": pixels unlike the window icon";
    }
}

TEST_F(InstalledTree, ProgramPlaysTheInstalledSampleDemo) {
    const std::string program = Quoted(Program());
    const RunResult version = RunCommand(program + " --version");
    ASSERT_EQ(version.status, 0) << version.output;
    // The literals join into one string with the version between them, and the match at 0 makes it
    // the whole first line.
    EXPECT_EQ(version.output.rfind("tessaly " TESSALY_VERSION "\n", 0), 0u) << version.output;
    // Names with a line break and two blanks in front must begin an indented line, so a mention
    // elsewhere in the text does not count.
    for (const char* named : {"reference  software device", "SSE2", "AVX2", "\n  SDL2 ", "\n  mpg123 ",
                              "\n  libopenmpt ", "\n  zlib ", "\n  minizip ", "\n  libjpeg-turbo ", "\n  libpng ",
                              "\n  libdeflate ", "\n  assimp "}) {
        EXPECT_NE(version.output.find(named), std::string::npos) << "--version names no '" << named << "'";
    }

    const RunResult check = RunCommand(program + " check " + Quoted(Sample()));
    EXPECT_EQ(check.status, 0) << check.output;

    // A frame of the 3D scene part: the installed program on the installed demo draws what
    // the build tree's program draws from the source tree's demo.
    const fs::path reference = root_ / "reference";
    // The build tree's program gets a copy without scene caches, so a cache left in the source
    // tree cannot influence the reference frame.
    CopyDemoWithoutCaches(fs::path(TESSALY_SOURCE) / "demos/sample", reference);
    const std::string frame = " frame --time 30 --size 160x120 --out ";
    const RunResult built = RunCommand(Quoted(TessalyBinary()) + frame + Quoted(root_ / "built.png") + " " +
                                       Quoted(reference));
    ASSERT_EQ(built.status, 0) << built.output;
    const RunResult installed =
        RunCommand(program + frame + Quoted(root_ / "installed.png") + " " + Quoted(Sample()));
    ASSERT_EQ(installed.status, 0) << installed.output;
    // The files are compared as bytes, so the PNG encoding has to agree as well as the pixels.
    EXPECT_EQ(ReadFile(root_ / "installed.png"), ReadFile(root_ / "built.png"));

    // Without a demo directory the installed program plays its own copy, not the source tree's:
    // the same frame, and a failing start once that copy has lost its script.
    const RunResult byDefault = RunCommand(program + frame + Quoted(root_ / "default.png"));
    ASSERT_EQ(byDefault.status, 0) << byDefault.output;
    EXPECT_EQ(ReadFile(root_ / "default.png"), ReadFile(root_ / "built.png"));
    // This damages the installed demo, so it has to come last. If the program took its default
    // demo from the source tree, the check would still succeed.
    fs::remove(Sample() / "data/script.txt");
    EXPECT_NE(RunCommand(program + " check").status, 0);
}
