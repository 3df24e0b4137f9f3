// Pixel-format conversion (general road against the specialised rows) and mip-chain filling.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "files/file_system.h"
#include "render/image.h"
#include "render/image_convert_rows.h"

namespace {

// Times pixel-format conversion, mip-chain filling and JPEG loading on images built before the
// timed loops. The two conversion benchmarks index the same table of pairs with their range
// argument, so one pair can be compared between row-by-row ConvertRowGeneral and Image::Convert.
// FillRandom prepares sources and destinations alike, and the loops overwrite the same
// destinations on every pass. Items are pixels, so the reported rate is pixels per second. Only
// the JPEG benchmark touches the disk and needs FileSystem running.
constexpr uint32_t kSide = 512;

struct Pair {
    const PixelFormat* src;
    const PixelFormat* dst;
};

// The position in this table is the benchmark argument: kPairNames must keep the same order, and
// DenseRange(0, 7) below must cover the same eight entries.
const Pair kPairs[] = {
    {&FormatX8R8G8B8, &FormatR5G6B5},   {&FormatX8R8G8B8, &FormatX1R5G5B5}, {&FormatA8R8G8B8, &FormatA4R4G4B4},
    {&FormatA8R8G8B8, &FormatA1R5G5B5}, {&FormatBGR24, &FormatA8R8G8B8},    {&FormatRGB24, &FormatX8R8G8B8},
    {&FormatR5G6B5, &FormatA8R8G8B8},   {&FormatA8R8G8B8, &FormatX8R8G8B8},
};
const char* const kPairNames[] = {"X8R8G8B8>R5G6B5", "X8R8G8B8>X1R5G5B5", "A8R8G8B8>A4R4G4B4", "A8R8G8B8>A1R5G5B5",
                                  "BGR24>A8R8G8B8",  "RGB24>X8R8G8B8",     "R5G6B5>A8R8G8B8",  "A8R8G8B8>X8R8G8B8"};

// The generator is seeded anew on each call, so every run converts the same bytes. Rows are
// reached through PixelAddress, so nothing is assumed about how they follow each other in memory.
void FillRandom(Image& image, const PixelFormat& format, uint32_t width, uint32_t height) {
    const ImageDesc desc = {width, height, 0, format};
    image.Create(desc, nullptr, nullptr);
    std::mt19937 random(42);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = image.PixelAddress(0, y);
        for (uint32_t i = 0; i < width * format.BytesPerPixel(); ++i) row[i] = static_cast<uint8_t>(random());
    }
}

void BM_ConvertGeneral(benchmark::State& state) {
    const Pair& pair = kPairs[state.range(0)];
    Image src, dst;
    FillRandom(src, *pair.src, kSide, kSide);
    // The destination is filled too, so its memory has been written before the first timed pass.
    FillRandom(dst, *pair.dst, kSide, kSide);
    // Working space of one 32-bit value per pixel of a row, allocated once to keep the allocation
    // out of the timing.
    std::vector<uint32_t> scratch(kSide);
    for (auto _ : state) {
        for (uint32_t y = 0; y < kSide; ++y) {
            ConvertRowGeneral(*pair.src, src.PixelAddress(0, y), *pair.dst, dst.PixelAddress(0, y), kSide,
                              scratch.data());
        }
        benchmark::DoNotOptimize(dst.pixels);
    }
    state.SetLabel(kPairNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ConvertFast(benchmark::State& state) {
    const Pair& pair = kPairs[state.range(0)];
    Image src, dst;
    FillRandom(src, *pair.src, kSide, kSide);
    FillRandom(dst, *pair.dst, kSide, kSide);
    for (auto _ : state) {
        dst.Convert(src);
        benchmark::DoNotOptimize(dst.pixels);
    }
    state.SetLabel(kPairNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// A 512x512 picture into a full chain of ten levels, as a texture upload does.
void BM_FillMipChain(benchmark::State& state, const PixelFormat* source, const PixelFormat* levelFormat) {
    Image src;
    FillRandom(src, *source, kSide, kSide);
    std::vector<Image> levels(10);
    // 512 >> k runs from 512 at k = 0 to 1 at k = 9, which is why there are ten levels.
    for (uint32_t k = 0; k < levels.size(); ++k) FillRandom(levels[k], *levelFormat, kSide >> k, kSide >> k);
    for (auto _ : state) {
        FillMipChain(src, levels.data(), static_cast<uint32_t>(levels.size()));
        benchmark::DoNotOptimize(levels[0].pixels);
    }
    // Counts the 262,144 pixels of the source, not the 349,525 written over all ten levels.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// The same chain when the picture must first be resized (a 640x480 picture into 512x512).
void BM_FillMipChainResampled(benchmark::State& state) {
    Image src;
    FillRandom(src, FormatRGB24, 640, 480);
    std::vector<Image> levels(10);
    for (uint32_t k = 0; k < levels.size(); ++k) FillRandom(levels[k], FormatR5G6B5, kSide >> k, kSide >> k);
    for (auto _ : state) {
        FillMipChain(src, levels.data(), static_cast<uint32_t>(levels.size()));
        benchmark::DoNotOptimize(levels[0].pixels);
    }
    // Counts the 512x512 top level, not the 307,200 pixels of the source, so the rate compares
    // directly with BM_FillMipChain.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// Writes a smooth 1024x1024 colour picture as a baseline JPEG with the library's defaults.
std::string WriteTestJpeg(uint32_t side) {
    // The process id keeps two runs at the same time from writing the same file.
    const std::string path = "/tmp/tessaly_image_bench_" + std::to_string(getpid()) + ".jpg";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return "";
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, which reports through it.
    // The standard one ends the process on a fatal error, so no return codes are checked below.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = side;
    cinfo.image_height = side;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; the quality call then replaces
    // the default tables.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(side * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < side) {
        const uint32_t y = cinfo.next_scanline;
        for (uint32_t x = 0; x < side; ++x) {
            // The divisors keep a side of 1024 within a byte: 1023 / 4 is 255 and (1023 + 1023) /
            // 8 is 255.
            row[x * 3] = static_cast<uint8_t>(x / 4);
            row[x * 3 + 1] = static_cast<uint8_t>(y / 4);
            row[x * 3 + 2] = static_cast<uint8_t>((x + y) / 8);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    // Finishing writes the remaining data through the stdio destination, so it must come before
    // fclose.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(file);
    return path;
}

// Image::Load of a 1024x1024 JPEG from the disk: opening, the source manager and decoding.
void BM_LoadJpeg(benchmark::State& state) {
    constexpr uint32_t kJpegSide = 1024;
    const std::string path = WriteTestJpeg(kJpegSide);
    FileSystem::Init();
    for (auto _ : state) {
        // A new Image per pass makes its allocation and release part of the measured time.
        Image image;
        if (image.Load(path.c_str(), false) != 0) {
            state.SkipWithError("the JPEG did not load");
            break;
        }
        benchmark::DoNotOptimize(image.pixels);
    }
    FileSystem::Shutdown();
    remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kJpegSide * kJpegSide);
}

}  // namespace

BENCHMARK(BM_ConvertGeneral)->DenseRange(0, 7);
BENCHMARK(BM_ConvertFast)->DenseRange(0, 7);
BENCHMARK_CAPTURE(BM_FillMipChain, argb_to_r5g6b5, &FormatA8R8G8B8, &FormatR5G6B5);
BENCHMARK_CAPTURE(BM_FillMipChain, rgb24_to_r5g6b5, &FormatRGB24, &FormatR5G6B5);
BENCHMARK_CAPTURE(BM_FillMipChain, argb_to_a4r4g4b4, &FormatA8R8G8B8, &FormatA4R4G4B4);
BENCHMARK_CAPTURE(BM_FillMipChain, argb_to_argb, &FormatA8R8G8B8, &FormatA8R8G8B8);
BENCHMARK(BM_FillMipChainResampled);
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond);
