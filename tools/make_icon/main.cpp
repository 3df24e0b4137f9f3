// Writes the program's window icon as a PNG for the desktop entry, scaled up by whole pixels.
//   make_icon SIZE OUT.png     (SIZE: a multiple of the icon's own size)

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/shell/program_icon.h"
#include "render/image.h"
#include "render/png_writer.h"

// 512 pixels a side is the largest icon size desktops ask for.
constexpr int kMaxScale = 16;

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: make_icon SIZE OUT.png\n", stderr);
        return 2;
    }
    const int size = atoi(argv[1]);
    if (size < kProgramIconSize || size % kProgramIconSize != 0 || size > kMaxScale * kProgramIconSize) {
        fprintf(stderr, "make_icon: the size must be a multiple of %d up to %d\n", kProgramIconSize,
                kMaxScale * kProgramIconSize);
        return 2;
    }
    uint32_t icon[kProgramIconSize * kProgramIconSize];
    DrawProgramIcon(icon);
    const int scale = size / kProgramIconSize;
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) pixels[y * size + x] = icon[(y / scale) * kProgramIconSize + x / scale];
    }
    Image image;
    const ImageDesc desc = {static_cast<uint32_t>(size), static_cast<uint32_t>(size), static_cast<uint32_t>(size) * 4,
                            FormatA8R8G8B8};
    if (image.Create(desc, pixels.data(), nullptr) != 0 || WritePng(image, argv[2]) != 0) {
        fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
