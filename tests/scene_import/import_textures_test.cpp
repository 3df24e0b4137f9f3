// Texture files of an imported model reach data/textures/ only as pictures: a picture made by
// another tool is copied byte for byte when it is nothing but a picture, and anything after
// its picture (another file appended, the missing end of a cut JPEG) is left out by writing
// the decoded pixels instead.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx_scene/scene_fixture.h"
#include "render_core/core_fixture.h"
#include "scene/import_textures.h"

namespace {

class ImportTextures : public coretest::ScratchFixture {};

struct PictureFile {
    const char* name;
    const char* convert;   // ImageMagick's arguments after the picture
    const char* file;      // made by ImageMagick, named as a model names it
    size_t appended;       // bytes of another file added after the picture
    size_t cut;            // bytes taken off the end
    bool copied;           // written as it is (else as a Targa of the decoded pixels)
    bool footer = false;   // a version 2 Targa footer added after the pixels
};

// No extension area, no developer area, the signature.
const std::string kTargaFooter = std::string(8, '\0') + std::string("TRUEVISION-XFILE.\0", 18);

class ImportTexturePicture : public ImportTextures, public testing::WithParamInterface<PictureFile> {};

TEST_P(ImportTexturePicture, IsWrittenOnlyAsItsPicture) {
    const PictureFile& c = GetParam();
    const std::string command = std::string("convert -size 8x8 xc:'#FF0000' ") + c.convert + " " + c.file;
    ASSERT_EQ(system(command.c_str()), 0) << command;
    std::string bytes = scenetest::ReadBytes(c.file);
    if (c.footer) bytes += kTargaFooter;
    ASSERT_GT(bytes.size(), c.cut);
    bytes.resize(bytes.size() - c.cut);
    const std::string secret = "-----BEGIN PRIVATE KEY-----\nnot for publishing\n";
    for (size_t i = 0; i < c.appended; ++i) bytes += secret[i % secret.size()];

    ModelTexture texture;
    texture.path = c.file;
    texture.hint = std::string(c.file).substr(std::string(c.file).rfind('.') + 1);
    texture.bytes.assign(bytes.begin(), bytes.end());
    std::vector<uint8_t> out;
    std::string extension;
    std::string why;
    ASSERT_EQ(SceneImport::ConvertTexture(texture, &out, &extension, &why), 0) << why;
    const std::string written(out.begin(), out.end());
    if (c.copied) {
        EXPECT_EQ(written, bytes);
        EXPECT_EQ(extension, texture.hint);
        return;
    }
    EXPECT_EQ(extension, "tga");
    EXPECT_EQ(written.find("PRIVATE KEY"), std::string::npos);
    // An uncompressed 8 x 8 32-bit Targa of the decoded picture, nothing more.
    ASSERT_EQ(out.size(), 18u + 8 * 8 * 4);
    EXPECT_GE(out[18 + 2], 0xF0) << "red";
    EXPECT_LE(out[18 + 1], 0x10) << "red";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportTexturePicture,
    testing::Values(PictureFile{"Jpeg", "-quality 95", "paint.jpg", 0, 0, true},
                    PictureFile{"JpegAndMore", "-quality 95", "paint.jpg", 300, 0, false},
                    PictureFile{"JpegWithoutItsEnd", "-quality 95", "paint.jpg", 0, 2, false},
                    PictureFile{"Bitmap", "-type TrueColor", "paint.bmp", 0, 0, true},
                    PictureFile{"BitmapAndMore", "-type TrueColor", "paint.bmp", 300, 0, false},
                    PictureFile{"Targa", "", "paint.tga", 0, 0, true},
                    PictureFile{"TargaAndMore", "", "paint.tga", 300, 0, false},
                    PictureFile{"RunLengthTarga", "-compress RLE", "paint.tga", 0, 0, true},
                    PictureFile{"RunLengthTargaAndMore", "-compress RLE", "paint.tga", 300, 0, false},
                    PictureFile{"TargaWithFooter", "", "paint.tga", 0, 0, true, true},
                    PictureFile{"RunLengthTargaWithFooter", "-compress RLE", "paint.tga", 0, 0, true, true},
                    PictureFile{"TargaWithFooterAndMore", "", "paint.tga", 300, 0, false, true}),
    [](const testing::TestParamInfo<PictureFile>& info) { return info.param.name; });

}  // namespace
