#include <string>

#include "files/file_system.h"
#include "platform/base/text_case.h"
#include "render/image.h"
#include "render/image_decoders.h"

namespace {

using Decoder = int (*)(Stream& stream, Image& image);

constexpr const char* kPairColourSuffix = "@RGB.JPG";
constexpr const char* kPairAlphaSuffix = "@ALPHA.JPG";

struct Candidate {
    const char* extension;
    Decoder decode;
};

// Tried in this order for a name without a known extension.
constexpr Candidate kCandidates[] = {{"TGA", DecodeTga}, {"BMP", DecodeBmp}, {"JPG", DecodeJpeg}};

int DecodeFile(const std::string& path, Decoder decode, Image& image) {
    Stream* stream = FileSystem::Open(path.c_str(), "rb");
    if (!stream) return -1;
    const int result = decode(*stream, image);
    FileSystem::Close(stream);
    return result;
}

// The text after the last '.' of the last path component, upper-cased; empty without one.
std::string UpperExtension(const std::string& name) {
    const size_t component = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (component != std::string::npos && dot < component)) return "";
    return UpperCased(name.substr(dot + 1));
}

// A colour JPEG and a second JPEG whose red channel is the alpha make one A8R8G8B8 picture.
int LoadPair(const std::string& name, Image& image) {
    const size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    Image colour, alpha;
    if (colour.Load((base + kPairColourSuffix).c_str(), false) != 0) return -1;
    if (alpha.Load((base + kPairAlphaSuffix).c_str(), false) != 0) return -1;
    // The merge below walks both pictures with one x and y and steps the mask by three bytes, so
    // sizes must agree and the mask must be 24-bit.
    if (colour.Width() != alpha.Width() || colour.Height() != alpha.Height() || !(alpha.Format() == FormatRGB24)) {
        return -1;
    }
    const ImageDesc desc = {colour.Width(), colour.Height(), 0, FormatA8R8G8B8};
    if (image.Create(desc, nullptr, nullptr) != 0 || image.Convert(colour) != 0) return -1;
    for (uint32_t y = 0; y < desc.height; ++y) {
        uint8_t* out = image.PixelAddress(0, y);
        const uint8_t* mask = alpha.PixelAddress(0, y);
        // Byte 3 of a little-endian A8R8G8B8 word is its alpha.
        for (uint32_t x = 0; x < desc.width; ++x) out[x * 4 + 3] = mask[x * 3];
    }
    return 0;
}

}  // namespace

int64_t BytesLeft(Stream& stream) {
    const int32_t position = stream.Tell();
    if (position < 0 || stream.Seek(0, kSeekEnd) != 0) return -1;
    const int32_t end = stream.Tell();
    if (stream.Seek(position, kSeekStart) != 0 || end < position) return -1;
    return end - position;
}

int Image::Load(const char* fileName, bool tryPairs) {
    const std::string name = fileName;
    const std::string extension = UpperExtension(name);
    // A pair beside the name takes precedence over the file of the name itself.
    if (tryPairs && LoadPair(name, *this) == 0) return 0;
    for (const Candidate& candidate : kCandidates) {
        // A known extension settles the matter: if its decoder fails, no other format is tried.
        if (extension == candidate.extension) return DecodeFile(name, candidate.decode, *this);
    }
    for (const Candidate& candidate : kCandidates) {
        // The extension is appended, not replaced, so "sky.x" is tried as "sky.x.TGA" first.
        if (DecodeFile(name + "." + candidate.extension, candidate.decode, *this) == 0) return 0;
    }
    return -1;
}
