#include "scene/import_textures.h"

#include <cstring>

#include "files/memory_stream.h"
#include "render/image.h"
#include "render/image_decoders.h"
#include "render/png_reader.h"

namespace SceneImport {

namespace {

constexpr uint8_t kPngMagic[4] = {0x89, 'P', 'N', 'G'};
constexpr uint8_t kJpegMagic[3] = {0xFF, 0xD8, 0xFF};
constexpr uint8_t kBmpMagic[2] = {'B', 'M'};
constexpr uint8_t kJpegEnd[2] = {0xFF, 0xD9};
constexpr size_t kTgaHeader = 18;
constexpr uint8_t kTgaTrueColour = 2;
constexpr uint8_t kTgaRunLength = 10;
constexpr uint8_t kTgaCountMask = 0x7F;
constexpr uint8_t kTgaRunPacket = 0x80;
constexpr uint8_t kTgaTopLeftWithAlpha = 0x28;
// Version 2 Targa files end in a footer (extension and developer area offsets, signature) and
// may put a fixed-size extension area before it.
constexpr size_t kTgaFooter = 26;
constexpr uint8_t kTgaSignature[18] = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                       'N', '-', 'X', 'F', 'I', 'L', 'E', '.', '\0'};
constexpr size_t kTgaExtensionArea = 495;
// Largest texture side the import writes; the engine would cut larger ones to its device's limit.
constexpr uint32_t kMaxTextureSide = 2048;
// Largest PNG picture the import decodes (4096 x 4096; it writes 2048 x 2048 at most anyway).
constexpr uint64_t kMaxTexturePixels = uint64_t{4096} * 4096;

// The power of two nearest to a side (in proportion), at most kMaxTextureSide.
uint32_t PowerOfTwoSide(uint32_t side) {
    uint32_t power = 1;
    while (power < side && power < kMaxTextureSide) power *= 2;
    // Between power / 2 and power: the nearer one, compared in proportion.
    if (power > side && power / 2 >= 1 && static_cast<uint64_t>(side) * side < uint64_t{power} * power / 2) power /= 2;
    return power;
}

bool Starts(const std::vector<uint8_t>& bytes, const uint8_t* magic, size_t length) {
    return bytes.size() >= length && memcmp(bytes.data(), magic, length) == 0;
}

bool Ends(const std::vector<uint8_t>& bytes, const uint8_t* tail, size_t length) {
    return bytes.size() >= length && memcmp(bytes.data() + bytes.size() - length, tail, length) == 0;
}

// Where the pixels of a run-length Targa the decoder accepted end: its reads run ahead of
// the packets, so the end is found by walking them again.
size_t RunLengthTargaEnd(const std::vector<uint8_t>& in, uint64_t pixels, size_t bytesPerPixel) {
    size_t at = kTgaHeader + in[0];
    uint64_t filled = 0;
    while (filled < pixels && at < in.size()) {
        const uint8_t header = in[at++];
        const uint64_t count = (header & kTgaCountMask) + 1;
        at += header & kTgaRunPacket ? bytesPerPixel : count * bytesPerPixel;
        filled += count;
    }
    return at;
}

uint32_t Le32At(const std::vector<uint8_t>& in, size_t at) {
    return uint32_t{in[at]} | uint32_t{in[at + 1]} << 8 | uint32_t{in[at + 2]} << 16 | uint32_t{in[at + 3]} << 24;
}

// Whether a Targa's bytes after its pixels are its own closing records: the footer of
// version 2 files, after the extension area some tools write.
bool TargaEndsAt(const std::vector<uint8_t>& in, size_t pixelsEnd) {
    if (pixelsEnd == in.size()) return true;
    if (pixelsEnd > in.size() || in.size() - pixelsEnd < kTgaFooter) return false;
    const size_t footer = in.size() - kTgaFooter;
    if (memcmp(in.data() + footer + 8, kTgaSignature, sizeof kTgaSignature) != 0) return false;
    const uint32_t extension = Le32At(in, footer);
    const uint32_t developer = Le32At(in, footer + 4);
    if (developer != 0) return false;
    if (extension == 0) return footer == pixelsEnd;
    return extension == pixelsEnd && footer - pixelsEnd == kTgaExtensionArea &&
           (in[pixelsEnd] | in[pixelsEnd + 1] << 8) == kTgaExtensionArea;
}

// Whether the picture the decoder read takes the whole file.
bool PictureIsWholeFile(const std::vector<uint8_t>& in, const Image& picture, const std::string& extension,
                        size_t decoderEnd) {
    if (extension == "jpg") return Ends(in, kJpegEnd, sizeof kJpegEnd);
    if (extension == "tga" && in[2] == kTgaRunLength) {
        const size_t bytesPerPixel = picture.Format().BytesPerPixel();
        return TargaEndsAt(in, RunLengthTargaEnd(in, uint64_t{picture.Width()} * picture.Height(), bytesPerPixel));
    }
    return extension == "tga" ? TargaEndsAt(in, decoderEnd) : decoderEnd == in.size();
}

}  // namespace

std::vector<uint8_t> TgaFromBgra(const uint8_t* bgra, uint32_t width, uint32_t height) {
    std::vector<uint8_t> out(kTgaHeader, 0);
    out[2] = kTgaTrueColour;
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = 32;
    out[17] = kTgaTopLeftWithAlpha;
    out.insert(out.end(), bgra, bgra + size_t{width} * height * 4);
    return out;
}

int ConvertTexture(const ModelTexture& texture, std::vector<uint8_t>* bytes, std::string* extension,
                   std::string* why) {
    const std::vector<uint8_t>& in = texture.bytes;
    if (in.empty()) {
        *why = "the file was not found beside the model";
        return -1;
    }
    // The picture as the engine would decode it; raw and PNG pixels are wrapped as 32-bit ARGB
    // (blue, green, red, alpha bytes in memory).
    Image picture;
    std::vector<uint8_t> bgra;
    const char* kept = nullptr;  // the extension when the file is in a format the engine reads
    bool wholeFile = false;      // the picture takes all of the file, which can then be copied
    if (texture.width != 0 || texture.height != 0) {
        if (!IsSensibleImageSize(texture.width, texture.height) ||
            in.size() != size_t{texture.width} * texture.height * 4) {
            *why = "the embedded picture is not as large as it says";
            return -1;
        }
        bgra = in;
        const ImageDesc desc{texture.width, texture.height, texture.width * 4, FormatA8R8G8B8};
        picture.Create(desc, bgra.data(), nullptr);
    } else if (Starts(in, kPngMagic, sizeof kPngMagic)) {
        uint32_t width = 0;
        uint32_t height = 0;
        if (DecodePngBgra(in.data(), in.size(), kMaxTexturePixels, &bgra, &width, &height) != 0) {
            *why = "the PNG file does not decode or has more than 16 megapixels";
            return -1;
        }
        const ImageDesc desc{width, height, width * 4, FormatA8R8G8B8};
        picture.Create(desc, bgra.data(), nullptr);
    } else {
        struct Kind {
            bool matches;
            int (*decode)(Stream&, Image&);
            const char* extension;
            const char* refusal;
        };
        const Kind kinds[] = {
            {Starts(in, kJpegMagic, sizeof kJpegMagic), DecodeJpeg, "jpg", "a JPEG file the engine cannot decode"},
            {Starts(in, kBmpMagic, sizeof kBmpMagic), DecodeBmp, "bmp",
             "a bitmap the engine cannot read (only uncompressed 8- and 24-bit ones)"},
            {texture.hint == "tga", DecodeTga, "tga", "a Targa file the engine cannot read (only 24- and 32-bit ones)"},
        };
        for (const Kind& kind : kinds) {
            if (!kind.matches) continue;
            MemoryStream stream(in.data(), in.size());
            if (kind.decode(stream, picture) != 0) {
                *why = kind.refusal;
                return -1;
            }
            kept = kind.extension;
            // Bytes past the picture (another file appended, or a cut JPEG the decoder filled
            // in) are no picture: only the decoded pixels are written then.
            wholeFile = PictureIsWholeFile(in, picture, kind.extension, static_cast<size_t>(stream.Tell()));
            break;
        }
        if (!kept) {
            *why = "a picture format the engine cannot read" +
                   (texture.hint.empty() ? std::string() : " (" + texture.hint + ")");
            return -1;
        }
    }
    const uint32_t width = PowerOfTwoSide(picture.Width());
    const uint32_t height = PowerOfTwoSide(picture.Height());
    if (kept && wholeFile && width == picture.Width() && height == picture.Height()) {
        *bytes = in;
        *extension = kept;
        return 0;
    }
    // The engine's textures have sides that are powers of two: anything else is resampled.
    Image full;
    const Image* source = &picture;
    if (kept) {  // decoded files come in their own formats; raw and PNG pixels are ARGB already
        const ImageDesc fullDesc{picture.Width(), picture.Height(), 0, FormatA8R8G8B8};
        if (full.Create(fullDesc, nullptr, nullptr) != 0 || full.Convert(picture) != 0) {
            *why = "the picture cannot be converted";
            return -1;
        }
        source = &full;
    }
    Image sized;
    const ImageDesc sizedDesc{width, height, 0, FormatA8R8G8B8};
    if (sized.Create(sizedDesc, nullptr, nullptr) != 0 || sized.Resample(*source) != 0) {
        *why = "the picture cannot be converted";
        return -1;
    }
    std::vector<uint8_t> rows;
    rows.reserve(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = sized.PixelAddress(0, y);
        rows.insert(rows.end(), row, row + size_t{width} * 4);
    }
    *bytes = TgaFromBgra(rows.data(), width, height);
    *extension = "tga";
    return 0;
}

}  // namespace SceneImport
