/*
 * Runs the tessaly program as a process of its own and checks its image command from outside, by
 * exit code, printed text and the PNG it writes. The pictures are made with the convert tool in a
 * scratch directory, and the result is read back with the same tool, so the expected pixels do not
 * come from the engine. The program's path is taken from the environment variable TESSALY_BIN.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "picture_fixture.h"

namespace {

class ImageCommand : public PictureFixture {
protected:
    // Runs `tessaly ARGS` in the scratch directory; stdout and stderr land in files.
    static int Run(const std::string& arguments) {
        const char* bin = getenv("TESSALY_BIN");
        EXPECT_NE(bin, nullptr) << "TESSALY_BIN is not set";
        if (!bin) return -1;
        // The program's path is quoted in case it contains spaces, while the arguments are left
        // for the shell to split. Each run overwrites both output files, so they have to be read
        // before the next one.
        const std::string command = std::string("'") + bin + "' " + arguments + " >stdout.txt 2>stderr.txt";
        const int status = system(command.c_str());
        // An exit code exists just for a normal exit; anything else becomes -1, which no test
        // takes for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ImageCommand, ConvertWritesWhatTheEngineDecodes) {
    const std::vector<uint32_t> argb = Pattern(9, 6, true);
    WriteSource("src.pam", 9, 6, argb, true);
    // Stored as Picture.tga but asked for as picture.tga: names match without regard to case.
    // Bottom-up rows, run lengths and alpha all have to survive the way to the PNG.
    Convert("src.pam -flip -compress RLE Picture.tga");
    ASSERT_EQ(Run("image convert picture.tga Out.png"), 0) << ReadBytes("stderr.txt");
    EXPECT_EQ(ReadBytes("stderr.txt"), "");
    EXPECT_EQ(DecodeWithConvert("Out.png"), argb);

    // Without an extension the candidates are tried, as the engine does.
    ASSERT_EQ(Run("image convert picture plain.png"), 0) << ReadBytes("stderr.txt");
    EXPECT_EQ(DecodeWithConvert("plain.png"), argb);
}

TEST_F(ImageCommand, ConvertTakesThePairFirst) {
    WriteSource("colour.ppm", 4, 3, Pattern(4, 3, false, 10), false);
    WriteSource("mask.ppm", 4, 3, Pattern(4, 3, false, 77), false);
    // The plain Targa has the same colours but no mask, so a run that overlooked the pair would
    // show in the alpha.
    Convert("colour.ppm -orient TopLeft sprite.tga");
    Convert("colour.ppm -quality 100 -sampling-factor 1x1 sprite@RGB.JPG");
    Convert("mask.ppm -quality 100 -sampling-factor 1x1 sprite@ALPHA.JPG");
    ASSERT_EQ(Run("image convert sprite.tga out.png"), 0) << ReadBytes("stderr.txt");
    const std::vector<uint32_t> got = DecodeWithConvert("out.png");
    const std::vector<uint32_t> colour = DecodeWithConvert("sprite@RGB.JPG");
    const std::vector<uint32_t> mask = DecodeWithConvert("sprite@ALPHA.JPG");
    ASSERT_EQ(got.size(), 12u);
    for (size_t i = 0; i < got.size(); ++i) {
        // Colour comes from the first file and alpha from the red byte of the second: a mask pixel
        // 0xFF402010 gives alpha 0x40.
        EXPECT_EQ(got[i], (colour[i] & 0xFFFFFF) | (((mask[i] >> 16) & 0xFF) << 24)) << i;
    }
}

// The loose packed.bmp lies outside data/images, so the path asked for exists just inside
// data.dat. It is also written in another case and without its extension.
TEST_F(ImageCommand, ConvertFindsPicturesInsideThePackage) {
    const std::vector<uint32_t> rgb = Pattern(5, 4, false);
    WriteSource("src.ppm", 5, 4, rgb, false);
    Convert("src.ppm -type truecolor BMP3:packed.bmp");
    const std::string zip =
        "python3 -c \"import zipfile; z = zipfile.ZipFile('data.dat', 'w', zipfile.ZIP_DEFLATED); "
        "z.write('packed.bmp', 'data/images/packed.bmp'); z.close()\"";
    ASSERT_EQ(system(zip.c_str()), 0);
    ASSERT_EQ(Run("image convert Data/Images/Packed out.png"), 0) << ReadBytes("stderr.txt");
    EXPECT_EQ(DecodeWithConvert("out.png"), rgb);
}

TEST_F(ImageCommand, UndecodableInputGivesOneLineAndFailure) {
    // Begins with genuine JPEG markers and goes on as text, so the failure comes from decoding and
    // not from an unknown file type.
    WriteBytes("broken.jpg", std::string("\xFF\xD8\xFF\xE0 this is no picture", 22));
    for (const char* in : {"broken.jpg", "missing.tga"}) {
        EXPECT_NE(Run(std::string("image convert ") + in + " out.png"), 0) << in;
        const std::string err = ReadBytes("stderr.txt");
        // The whole of stderr is compared, so a second line or a message from a library would fail
        // the test.
        EXPECT_EQ(err, std::string("tessaly image: cannot decode ") + in +
                           " (missing, or not a picture the engine reads)\n");
        EXPECT_EQ(ReadBytes("out.png"), "");
    }
}

// Asking for help succeeds and prints to stdout; a missing name or an unknown subcommand fails.
TEST_F(ImageCommand, UsageAndHelp) {
    EXPECT_EQ(Run("image --help"), 0);
    EXPECT_NE(ReadBytes("stdout.txt").find("usage: tessaly image convert IN OUT.png"), std::string::npos);
    EXPECT_NE(Run("image convert only-one-name"), 0);
    EXPECT_NE(ReadBytes("stderr.txt").find("tessaly image:"), std::string::npos);
    EXPECT_NE(Run("image shrink a b"), 0);
}

}  // namespace
