/*
 * Checks how pictures are loaded: which Targa, bitmap and JPEG files decode and to what pixels,
 * which are refused, and which file a name leads to. Inputs come from the convert tool, or are
 * built or altered byte by byte where a header field or a cut matters. Loaded pictures are turned
 * into ARGB values before they are compared, so one expected list serves every pixel format.
 * Refusals are as important as successes here: a bad file has to give -1 and let the process carry
 * on.
 */
#include <gtest/gtest.h>

#include "image_test_util.h"
#include "platform/base/trace.h"
#include "picture_fixture.h"
#include "render/image.h"
#include "render/image_decoders.h"

namespace {

// Holds the two checks most tests end in. Both load with the pair lookup off, so the named file
// itself is what gets decoded.
class ImageDecode : public PictureFixture {
protected:
    // Loads name and expects the given format and pixels.
    void ExpectLoads(const std::string& name, const PixelFormat& format, uint32_t width, uint32_t height,
                     const std::vector<uint32_t>& argb) {
        Image image;
        // The format and size are checked as well as the pixels, since different formats can give
        // the same ARGB values.
        ASSERT_EQ(image.Load(name.c_str(), false), 0) << name;
        EXPECT_TRUE(image.Format() == format) << name << " has " << image.Format().bits << " bits";
        ASSERT_EQ(image.Width(), width);
        ASSERT_EQ(image.Height(), height);
        EXPECT_EQ(ArgbPixels(image), argb) << name;
    }
    void ExpectRefused(const std::string& name) {
        Image image;
        EXPECT_EQ(image.Load(name.c_str(), false), -1) << name;
    }
    static std::vector<uint32_t> Opaque(std::vector<uint32_t> argb) {
        for (uint32_t& c : argb) c |= 0xFF000000;
        return argb;
    }
};

// An odd size, 13 by 7, shows mistakes in row length or order that a square picture could hide.
// Each layout has to give the same pixels, top row first, however the file stores them.
TEST_F(ImageDecode, TargaFromConvertInEveryLayout) {
    const uint32_t w = 13, h = 7;
    const std::vector<uint32_t> rgb = Pattern(w, h, false), argb = Pattern(w, h, true);
    WriteSource("rgb.ppm", w, h, rgb, false);
    WriteSource("argb.pam", w, h, argb, true);
    struct Case {
        const char* options;
        bool alpha;
        uint8_t imageType;
        bool topFirst;
    };
    // convert keeps its rows in the order they came and marks a plain Targa as bottom-up, so
    // flipping the source first gives a true bottom-up file.
    const Case cases[] = {
        {"rgb.ppm -orient TopLeft", false, 2, true},
        {"rgb.ppm -flip", false, 2, false},
        {"argb.pam -orient TopLeft", true, 2, true},
        {"argb.pam -flip", true, 2, false},
        {"rgb.ppm -flip -compress RLE", false, 10, false},
        {"argb.pam -orient TopLeft -compress RLE", true, 10, true},
    };
    for (const Case& c : cases) {
        Convert(std::string(c.options) + " out.tga");
        const std::string bytes = ReadBytes("out.tga");
        // A Targa header is 18 bytes: byte 2 is the image type (2 plain, 10 run-length), byte 16
        // the bits per pixel, and bit 0x20 of byte 17 says that the top row comes first. Checking
        // them makes sure that convert wrote the layout this row is meant to test.
        ASSERT_GT(bytes.size(), 18u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[2]), c.imageType) << c.options;
        EXPECT_EQ(static_cast<uint8_t>(bytes[16]), c.alpha ? 32 : 24) << c.options;
        EXPECT_EQ((bytes[17] & 0x20) != 0, c.topFirst) << c.options;
        ExpectLoads("out.tga", c.alpha ? FormatA8R8G8B8 : FormatBGR24, w, h, c.alpha ? argb : rgb);
    }
}

// Bitmap rows are padded to a multiple of 4 bytes. The widths make that matter: 5 pixels of 3
// bytes fill 15 of 16, and 17 palette pixels fill 17 of 20.
TEST_F(ImageDecode, BitmapsFromConvert) {
    struct Case {
        uint32_t width, height, colours;  // 0 colours: true colour
        const char* options;
        uint32_t bitCount;
    };
    const Case cases[] = {
        {3, 4, 0, "-type truecolor BMP3:", 24},  // rows of 9 bytes padded to 12
        {5, 3, 0, "-type truecolor ", 24},       // a longer information header
        {17, 5, 40, "-type palette -compress None BMP3:", 8},
        {6, 9, 200, "-type palette -compress None ", 8},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> pixels = c.colours ? FewColours(c.width, c.height, c.colours)
                                                       : Pattern(c.width, c.height, false);
        WriteSource("src.ppm", c.width, c.height, pixels, false);
        Convert(std::string("src.ppm ") + c.options + "out.bmp");
        const std::string bytes = ReadBytes("out.bmp");
        // The file header takes 14 bytes and the usual information header 40; the bit count lies
        // at byte 28.
        ASSERT_GT(bytes.size(), 54u);
        ASSERT_EQ(static_cast<uint8_t>(bytes[28]), c.bitCount) << c.options;
        ExpectLoads("out.bmp", c.bitCount == 8 ? FormatP8 : FormatBGR24, c.width, c.height, pixels);
    }
}

TEST_F(ImageDecode, BitmapWithAShortPalette) {
    // 2x2, 8 bits, two palette entries: 14 + 40 + 8 + 2 rows of 4 bytes.
    std::string bmp = "BM";
    auto le32 = [&bmp](uint32_t v) { for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i)); };
    auto le16 = [&bmp](uint32_t v) { for (int i = 0; i < 2; ++i) bmp += static_cast<char>(v >> (8 * i)); };
    // File size 70, a reserved field, and the pixels' offset: 14 + 40 + 2 * 4 = 62. A full palette
    // of 256 entries would put them at 1078, so a reader that assumed one would miss them.
    le32(70); le32(0); le32(62);
    // Header size, width, height, planes, bits per pixel, compression, image size, two
    // resolutions, colours used (2) and important colours.
    le32(40); le32(2); le32(2); le16(1); le16(8); le32(0); le32(8); le32(0); le32(0); le32(2); le32(0);
    // Written low byte first, an entry lies in the file as blue, green, red, zero, so 0x00112233
    // reads back as the opaque 0xFF112233.
    le32(0x00112233); le32(0x00445566);
    // Two indices and two padding bytes a row. The first row stored, 0 1, is the bottom one, and
    // the second, 1 1, is the top. The length is given because the data contains zero bytes.
    bmp += std::string("\x00\x01\x00\x00\x01\x01\x00\x00", 8);
    WriteBytes("short.bmp", bmp);
    // Stored bottom row first.
    ExpectLoads("short.bmp", FormatP8, 2, 2, {0xFF445566, 0xFF445566, 0xFF112233, 0xFF445566});
}

TEST_F(ImageDecode, BitmapsThatAreRefused) {
    const std::vector<uint32_t> pixels = FewColours(6, 4, 40);
    WriteSource("src.ppm", 6, 4, pixels, false);
    Convert("src.ppm -type palette -compress RLE rle.bmp");
    Convert("src.ppm -define bmp:subtype=RGB565 sixteen.bmp");
    Convert("src.ppm -type truecolor BMP3:plain.bmp");
    ExpectRefused("rle.bmp");
    ExpectRefused("sixteen.bmp");

    std::string bytes = ReadBytes("plain.bmp");
    std::string topDown = bytes;
    // The height is a signed field at byte 22, and a negative one means that rows are stored from
    // the top. The pixel data itself is complete, so the sign alone causes the refusal.
    topDown[22] = static_cast<char>(0xFC), topDown[23] = topDown[24] = topDown[25] = static_cast<char>(0xFF);  // -4
    WriteBytes("topdown.bmp", topDown);
    ExpectRefused("topdown.bmp");

    std::string huge = bytes;
    // 0x4001 is one more than the longest side allowed, 16384.
    huge[18] = 0x01, huge[19] = 0x40, huge[20] = 0x00, huge[21] = 0x00;  // 16385 wide
    WriteBytes("huge.bmp", huge);
    ExpectRefused("huge.bmp");

    // An empty file, one cut inside the information header, one a byte short of both headers (54
    // bytes), and one that lacks just its last byte.
    for (size_t cut : {size_t{0}, size_t{20}, size_t{53}, bytes.size() - 1}) {
        WriteBytes("cut.bmp", bytes.substr(0, cut));
        ExpectRefused("cut.bmp");
    }
}

TEST_F(ImageDecode, TargaPacketsAndHeaderFields) {
    // Fills the fields a case needs and leaves the rest zero. Width and height are 16-bit values
    // at bytes 12 and 14, low byte first.
    auto header = [](uint8_t idLength, uint8_t mapType, uint8_t type, uint16_t w, uint16_t h, uint8_t depth,
                     uint8_t descriptor) {
        std::string t(18, '\0');
        t[0] = static_cast<char>(idLength), t[1] = static_cast<char>(mapType), t[2] = static_cast<char>(type);
        t[12] = static_cast<char>(w), t[13] = static_cast<char>(w >> 8);
        t[14] = static_cast<char>(h), t[15] = static_cast<char>(h >> 8);
        t[16] = static_cast<char>(depth), t[17] = static_cast<char>(descriptor);
        return t;
    };
    const std::string a("\x01\x02\x03\x80", 4), b("\x04\x05\x06\xFF", 4), c("\x07\x08\x09\x10", 4);
    // The same pixels as the strings above, which hold blue, green, red, alpha: 01 02 03 80
    // becomes 0x80030201.
    const uint32_t A = 0x80030201, B = 0xFF060504, C = 0x10090807;
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        uint32_t width, height;
        std::vector<uint32_t> argb;
    };
    // In run-length data the top bit of a packet's first byte marks a run and the low seven bits
    // hold the count less one: 0x85 repeats a pixel 6 times, 0x02 is followed by 3 separate ones.
    // A packet that goes past the picture's end is cut there and the load succeeds, but data that
    // ends before the picture is full fails it. 24-bit pixels get alpha 0xFF.
    const Case cases[] = {
        {"run 0x85 repeats one pixel six times", header(0, 0, 10, 6, 1, 32, 0x20) + "\x85" + a, 0, 6, 1,
         std::vector<uint32_t>(6, A)},
        {"literal 0x02 holds three pixels", header(0, 0, 10, 3, 1, 32, 0x20) + "\x02" + a + b + c, 0, 3, 1, {A, B, C}},
        {"a run past the end is cut", header(0, 0, 10, 2, 1, 32, 0x20) + "\x85" + a + b, 0, 2, 1, {A, A}},
        {"a literal past the end is cut", header(0, 0, 10, 2, 1, 32, 0x20) + "\x02" + a + b, 0, 2, 1, {A, B}},
        {"bottom-up rows", header(0, 0, 2, 1, 3, 32, 0) + a + b + c, 0, 1, 3, {C, B, A}},
        {"top-down rows", header(0, 0, 2, 1, 3, 32, 0x20) + a + b + c, 0, 1, 3, {A, B, C}},
        {"identification field skipped", header(3, 0, 2, 1, 1, 32, 0) + "abc" + a, 0, 1, 1, {A}},
        {"24-bit run-length", header(0, 0, 10, 3, 1, 24, 0) + "\x81" + a.substr(0, 3) + std::string(1, '\0') + b.substr(0, 3), 0,
         3, 1, {0xFF030201, 0xFF030201, 0xFF060504}},
        {"colour-mapped", header(0, 1, 2, 1, 1, 32, 0) + a, -1, 0, 0, {}},
        {"colour-mapped image type", header(0, 1, 1, 1, 1, 8, 0) + "\x00", -1, 0, 0, {}},
        {"greyscale", header(0, 0, 3, 1, 1, 8, 0) + "\x00", -1, 0, 0, {}},
        {"truncated run-length data", header(0, 0, 10, 8, 1, 32, 0) + "\x83" + a + "\x05" + b, -1, 0, 0, {}},
        {"truncated pixels", header(0, 0, 2, 2, 2, 32, 0) + a + b + c, -1, 0, 0, {}},
        {"truncated header", header(0, 0, 2, 2, 2, 32, 0).substr(0, 17), -1, 0, 0, {}},
        {"too wide", header(0, 0, 10, 16385, 1, 32, 0) + "\xFF" + a, -1, 0, 0, {}},
        {"empty", header(0, 0, 2, 0, 5, 32, 0), -1, 0, 0, {}},
    };
    for (const Case& t : cases) {
        WriteBytes("case.tga", t.bytes);
        Image image;
        ASSERT_EQ(image.Load("case.tga", false), t.result) << t.what;
        // A refused picture has no size or pixels to compare.
        if (t.result != 0) continue;
        EXPECT_EQ(image.Width(), t.width) << t.what;
        EXPECT_EQ(image.Height(), t.height) << t.what;
        EXPECT_EQ(ArgbPixels(image), t.argb) << t.what;
    }
}

// The expected pixels are convert's own decoding of the same file, not the source, so lossy files
// can be compared exactly. The options cover full colour resolution, ordinary quality and a
// progressive file.
TEST_F(ImageDecode, JpegDecodesLikeTheLibraryDefaults) {
    const uint32_t w = 19, h = 11;
    const std::vector<uint32_t> rgb = Pattern(w, h, false);
    WriteSource("src.ppm", w, h, rgb, false);
    for (const char* options : {"-quality 100 -sampling-factor 1x1", "-quality 85", "-quality 90 -interlace Plane"}) {
        Convert(std::string("src.ppm ") + options + " out.jpg");
        Image image;
        ASSERT_EQ(image.Load("out.jpg", false), 0) << options;
        // JPEGs keep red as the first byte, whereas 24-bit Targas and bitmaps load as BGR24.
        EXPECT_TRUE(image.Format() == FormatRGB24);
        ASSERT_EQ(image.Width(), w);
        ASSERT_EQ(image.Height(), h);
        EXPECT_EQ(ArgbPixels(image), DecodeWithConvert("out.jpg")) << options;
    }
    // At full quality without subsampling the source comes back within a few steps.
    Convert("src.ppm -quality 100 -sampling-factor 1x1 best.jpg");
    Image best;
    ASSERT_EQ(best.Load("best.jpg", false), 0);
    EXPECT_EQ(*best.PixelAddress(0, 0), (rgb[0] >> 16) & 0xFF);  // red byte first, within rounding below
    for (uint32_t i = 0; i < w * h; ++i) {
        const uint32_t got = ArgbPixel(best, i % w, i / w);
        for (int shift : {0, 8, 16}) {
            // The channels are subtracted as signed values, so a result one step too low gives -1
            // and not a huge unsigned number.
            const int diff = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((rgb[i] >> shift) & 0xFF);
            EXPECT_LE(std::abs(diff), 3) << "pixel " << i;
        }
    }
}

// Greyscale and CMYK files are proper JPEGs, but have one and four colour channels where the
// engine takes three.
TEST_F(ImageDecode, JpegsThatAreRefused) {
    const std::vector<uint32_t> rgb = Pattern(16, 16, false);
    WriteSource("src.ppm", 16, 16, rgb, false);
    Convert("src.ppm -colorspace Gray grey.jpg");
    Convert("src.ppm -colorspace CMYK cmyk.jpg");
    Convert("src.ppm -quality 90 good.jpg");
    ExpectRefused("grey.jpg");
    ExpectRefused("cmyk.jpg");

    const std::string good = ReadBytes("good.jpg");
    // Frame header (FFC0): length, precision, height, width. Widen it past the limit.
    std::string wide = good;
    const size_t frame = wide.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // After the two marker bytes come two of length, one of precision and two of height, so the
    // width starts at offset 7. Its high byte is first: 0x4001 is 16385.
    wide[frame + 7] = 0x40, wide[frame + 8] = 0x01;  // 16385
    WriteBytes("wide.jpg", wide);
    ExpectRefused("wide.jpg");
    WriteBytes("empty.jpg", "");
    ExpectRefused("empty.jpg");
    // Forty bytes hold the start of the headers but no picture data.
    WriteBytes("header.jpg", good.substr(0, 40));
    ExpectRefused("header.jpg");
    WriteBytes("notjpeg.jpg", "this is not a picture at all");
    ExpectRefused("notjpeg.jpg");
    // Corrupt markers make the library give up; the load fails and the process goes on.
    std::string corrupt = good;
    // Starts at byte 2, so the opening marker stays whole and the file is still taken for a JPEG
    // before the damage is met.
    for (size_t i = 2; i < 200 && i < corrupt.size(); i += 3) corrupt[i] = static_cast<char>(0xFF);
    WriteBytes("corrupt.jpg", corrupt);
    ExpectRefused("corrupt.jpg");
}

// Sets a 16-bit field of a picture's header: little-endian for Targa and bitmaps, big-endian
// for JPEG frame headers.
void PatchLe16(std::string& bytes, size_t at, uint32_t value) {
    // Overwrites two bytes in place and leaves the length alone: 4096 is 0x1000 and is stored as
    // 00 10.
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}
void PatchBe16(std::string& bytes, size_t at, uint32_t value) {
    // High byte first: 16384 is 0x4000 and is stored as 40 00.
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
}

// Small files from convert whose headers declare pictures far larger than their data: each is
// refused before the picture is allocated (the decoder leaves the image without pixels).
TEST_F(ImageDecode, HeadersThatDeclareMoreThanTheFileHoldsAreRefusedBeforeAllocating) {
    WriteSource("src.ppm", 16, 16, Pattern(16, 16, false), false);
    WriteSource("src.pam", 16, 16, Pattern(16, 16, true), true);
    Convert("src.ppm -orient TopLeft small24.tga");
    Convert("src.pam -orient TopLeft small32.tga");
    Convert("src.ppm -compress RLE small-rle.tga");
    Convert("src.ppm -type truecolor BMP3:small24.bmp");
    WriteSource("few.ppm", 16, 16, FewColours(16, 16, 20), false);
    Convert("few.ppm -type palette -compress None BMP3:small8.bmp");
    Convert("src.ppm -interlace JPEG progressive.jpg");
    Convert("src.ppm -interlace none baseline.jpg");

    // The decoder is named directly because Load gives back just a result, while the test also has
    // to see the Image that the decoder leaves behind.
    struct Case {
        const char* from;
        const char* name;
        int (*decode)(Stream&, Image&);
        const char* sizeMarker;   // JPEG frame marker, or null for a little-endian header
        size_t widthAt, heightAt;
        uint32_t width, height;
    };
    // A 24-bit picture of 4096 by 4096 needs 50331648 bytes, and 8192 by 8192 in run lengths needs
    // at least 524288 packets; these files hold under 2000 bytes. 8192 by 8192 is 67108864 pixels,
    // exactly the budget, so those rows are refused for their missing data. 16384 by 4097 is one
    // row over it.
    const Case cases[] = {
        // Uncompressed pixel data shorter than declared (sizes within the pixel budget).
        {"small24.tga", "tall24.tga", DecodeTga, nullptr, 12, 14, 4096, 4096},
        {"small32.tga", "tall32.tga", DecodeTga, nullptr, 12, 14, 8192, 8192},
        {"small24.bmp", "tall24.bmp", DecodeBmp, nullptr, 18, 22, 4096, 4096},
        {"small8.bmp", "tall8.bmp", DecodeBmp, nullptr, 18, 22, 8000, 8000},
        // Run-length data cannot cover more than 128 pixels a packet.
        {"small-rle.tga", "tall-rle.tga", DecodeTga, nullptr, 12, 14, 8192, 8192},
        // Over the pixel budget of 64 megapixels, though each side is allowed.
        {"progressive.jpg", "huge-progressive.jpg", DecodeJpeg, "\xFF\xC2", 7, 5, 16384, 16384},
        {"baseline.jpg", "huge-baseline.jpg", DecodeJpeg, "\xFF\xC0", 7, 5, 16384, 16384},
        {"progressive.jpg", "wide-progressive.jpg", DecodeJpeg, "\xFF\xC2", 7, 5, 16384, 4097},
    };
    for (const Case& c : cases) {
        std::string bytes = ReadBytes(c.from);
        if (c.sizeMarker) {
            // The size lies at a fixed distance from the frame marker, and the marker's place
            // depends on the segments before it. FFC0 starts a baseline frame, FFC2 a progressive
            // one.
            const size_t frame = bytes.find(c.sizeMarker);
            ASSERT_NE(frame, std::string::npos) << c.name;
            PatchBe16(bytes, frame + c.widthAt, c.width);
            PatchBe16(bytes, frame + c.heightAt, c.height);
        } else {
            PatchLe16(bytes, c.widthAt, c.width);
            PatchLe16(bytes, c.heightAt, c.height);
        }
        // Keeps the premise true: the files must stay tiny beside the sizes they declare.
        ASSERT_LT(bytes.size(), 2000u) << c.name;
        WriteBytes(c.name, bytes);
        Stream* stream = FileSystem::Open(c.name, "rb");
        ASSERT_NE(stream, nullptr) << c.name;
        Image image;
        EXPECT_EQ(c.decode(*stream, image), -1) << c.name;
        // The result alone would not tell whether memory had been taken before the refusal; the
        // null pixels do.
        EXPECT_EQ(image.pixels, nullptr) << c.name << " was allocated " << image.Width() << "x" << image.Height();
        FileSystem::Close(stream);
        ExpectRefused(c.name);
    }
}

// Two limits apply together: no side above 16384 and no more than 67108864 pixels in all, with
// zero sides refused. 16384 by 4096 meets the total exactly, and 8193 by 8192 is over it by 8192
// pixels.
TEST(ImageSizeLimits, SidesAndTotalPixelsAreBounded) {
    struct Case {
        uint64_t width, height;
        bool sensible;
    };
    const Case cases[] = {
        {1, 1, true},         {8192, 8192, true},  {16384, 4096, true}, {16384, 4097, false},
        {16385, 1, false},    {1, 16385, false},   {0, 5, false},       {5, 0, false},
        {8193, 8192, false},  {UINT32_MAX, UINT32_MAX, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSensibleImageSize(c.width, c.height), c.sensible) << c.width << "x" << c.height;
    }
}

// The trace sink is a plain function, so it collects into a global. Text is appended, and the test
// searches it, because other messages may come as well.
std::string g_traced;
void CaptureTrace(const char* text) { g_traced += text; }

TEST_F(ImageDecode, AJpegCutInItsScanDataStillLoadsWithAWarning) {
    // Running out of data in the scan ends the picture early as the library does (its warning
    // "Premature end of JPEG file"), rather than failing it.
    const std::vector<uint32_t> rgb = Pattern(32, 32, false);
    WriteSource("src.ppm", 32, 32, rgb, false);
    Convert("src.ppm -quality 90 good.jpg");
    const std::string good = ReadBytes("good.jpg");
    // Taking 200 bytes off the end leaves the headers and the first part of the scan, unlike the
    // 40-byte file above, which is refused.
    WriteBytes("cut.jpg", good.substr(0, good.size() - 200));
    g_traced.clear();
    SetTraceSink(CaptureTrace);
    Image image;
    // An EXPECT, so that the test goes on and takes its sink away even if the load fails.
    EXPECT_EQ(image.Load("cut.jpg", false), 0);
    SetTraceSink(nullptr);
    EXPECT_NE(g_traced.find("JPEG: Premature end of JPEG file\n"), std::string::npos);
    EXPECT_EQ(image.Width(), 32u);
}

// Prepares sources that differ in their first pixel. A test gives them competing file names, loads
// one name and asks which source came back.
class ImageLoadRules : public PictureFixture {
protected:
    void SetUp() override {
        // The base class comes first, since the sources are written into the directory it sets up.
        PictureFixture::SetUp();
        WriteSource("a.ppm", 4, 4, Pattern(4, 4, false, 0), false);
        WriteSource("b.ppm", 4, 4, Pattern(4, 4, false, 100), false);
        WriteSource("c.ppm", 4, 4, Pattern(4, 4, false, 200), false);
        WriteSource("small.ppm", 2, 2, Pattern(2, 2, false, 50), false);
    }
    // Which of the sources a load gave, told apart by their first pixel.
    static std::string Which(const Image& image) {
        const uint32_t first = ArgbPixel(image, 0, 0) & 0xFFFFFF;
        for (const char* name : {"a", "b", "c"}) {
            // The seeds must match those in SetUp. The comparison is exact, which suits Targas and
            // bitmaps; a JPEG may come back a few steps off and count as "other", so tests
            // recognise one by its format.
            const uint32_t seed = name[0] == 'a' ? 0 : name[0] == 'b' ? 100 : 200;
            if (first == (Pattern(4, 4, false, seed)[0] & 0xFFFFFF)) return name;
        }
        return "other";
    }
};

// All three files exist and carry different sources, so the result shows which were read: with
// pairs allowed, colour from b and alpha from c, and otherwise a.
TEST_F(ImageLoadRules, APairTakesPrecedenceOverThePlainFile) {
    Convert("a.ppm -orient TopLeft x.tga");
    Convert("b.ppm -quality 100 -sampling-factor 1x1 x@RGB.JPG");
    Convert("c.ppm -quality 100 -sampling-factor 1x1 x@ALPHA.JPG");
    Image image;
    ASSERT_EQ(image.Load("x.tga", true), 0);
    ASSERT_TRUE(image.Format() == FormatA8R8G8B8);
    // Expected values come from the JPEGs as convert decodes them, because the compression may
    // have changed the source colours.
    const std::vector<uint32_t> colour = DecodeWithConvert("x@RGB.JPG"), mask = DecodeWithConvert("x@ALPHA.JPG");
    const std::vector<uint32_t> got = ArgbPixels(image);
    ASSERT_EQ(got.size(), colour.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i] & 0xFFFFFF, colour[i] & 0xFFFFFF);
        EXPECT_EQ(got[i] >> 24, (mask[i] >> 16) & 0xFF);  // alpha is the red of the second file
    }
    // The same name without pairs is the Targa.
    Image plain;
    ASSERT_EQ(plain.Load("x.tga", false), 0);
    EXPECT_EQ(Which(plain), "a");
}

// The colour half stays in place while its alpha half is first missing, then 2 by 2 instead of 4
// by 4, then greyscale. Each time the load still succeeds, with the Targa.
TEST_F(ImageLoadRules, AnIncompletePairFallsBackToThePlainName) {
    Convert("a.ppm -orient TopLeft x.tga");
    Convert("b.ppm x@RGB.JPG");
    Image onlyColour;
    ASSERT_EQ(onlyColour.Load("x.tga", true), 0);
    EXPECT_EQ(Which(onlyColour), "a");

    Convert("small.ppm x@ALPHA.JPG");  // a different size
    Image mismatched;
    ASSERT_EQ(mismatched.Load("x.tga", true), 0);
    EXPECT_EQ(Which(mismatched), "a");

    Convert("c.ppm -colorspace Gray x@ALPHA.JPG");  // greyscale alpha files do not load
    Image grey;
    ASSERT_EQ(grey.Load("x.tga", true), 0);
    EXPECT_EQ(Which(grey), "a");
}

// Files are added from the last candidate to the first, JPEG, bitmap, Targa, so each load has to
// move on to the newer file although the older ones are still there. The same Image is loaded
// again and again, and must take on the new picture each time.
TEST_F(ImageLoadRules, ANameWithoutExtensionTriesTargaThenBitmapThenJpeg) {
    Convert("c.ppm -quality 100 y.jpg");
    Image image;
    ASSERT_EQ(image.Load("y", false), 0);
    EXPECT_TRUE(image.Format() == FormatRGB24);

    Convert("b.ppm -type truecolor y.bmp");
    ASSERT_EQ(image.Load("y", false), 0);
    EXPECT_EQ(Which(image), "b");

    // A Targa that does not decode is skipped for the next candidate.
    WriteBytes("y.tga", std::string("\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x01\x00\x08\x00", 18));
    ASSERT_EQ(image.Load("y", false), 0);
    EXPECT_EQ(Which(image), "b");

    Convert("a.ppm -orient TopLeft y.tga");
    ASSERT_EQ(image.Load("y", false), 0);
    EXPECT_EQ(Which(image), "a");

    Convert("a.ppm -orient TopLeft Z.TGA");
    ASSERT_EQ(image.Load("z", true), 0);  // pairs tried and absent, then the candidates
    EXPECT_EQ(Which(image), "a");
}

TEST_F(ImageLoadRules, KnownExtensionsOpenOnlyThatFile) {
    Convert("a.ppm -orient TopLeft w.tga");
    Image image;
    // The Targa of the same name is there, but a name with a known extension does not fall back to
    // other types.
    EXPECT_EQ(image.Load("w.bmp", false), -1);
    // The case of the extension makes no difference.
    EXPECT_EQ(image.Load("w.TGA", false), 0);
    EXPECT_EQ(image.Load("missing.tga", true), -1);
    EXPECT_EQ(image.Load("missing", true), -1);
    EXPECT_EQ(image.Load("w.png", false), -1);  // w.png.TGA and the like do not exist
}

}  // namespace
