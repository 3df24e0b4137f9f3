// Pixel-format conversion (general road against the specialised rows) and mip-chain filling.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "render/image.h"
#include "render/image_convert_rows.h"

namespace {

constexpr uint32_t kSide = 512;

struct Pair {
    const PixelFormat* src;
    const PixelFormat* dst;
};

const Pair kPairs[] = {
    {&FormatX8R8G8B8, &FormatR5G6B5},   {&FormatX8R8G8B8, &FormatX1R5G5B5}, {&FormatA8R8G8B8, &FormatA4R4G4B4},
    {&FormatA8R8G8B8, &FormatA1R5G5B5}, {&FormatBGR24, &FormatA8R8G8B8},    {&FormatRGB24, &FormatX8R8G8B8},
    {&FormatR5G6B5, &FormatA8R8G8B8},   {&FormatA8R8G8B8, &FormatX8R8G8B8},
};
const char* const kPairNames[] = {"X8R8G8B8>R5G6B5", "X8R8G8B8>X1R5G5B5", "A8R8G8B8>A4R4G4B4", "A8R8G8B8>A1R5G5B5",
                                  "BGR24>A8R8G8B8",  "RGB24>X8R8G8B8",     "R5G6B5>A8R8G8B8",  "A8R8G8B8>X8R8G8B8"};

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
    FillRandom(dst, *pair.dst, kSide, kSide);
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
    for (uint32_t k = 0; k < levels.size(); ++k) FillRandom(levels[k], *levelFormat, kSide >> k, kSide >> k);
    for (auto _ : state) {
        FillMipChain(src, levels.data(), static_cast<uint32_t>(levels.size()));
        benchmark::DoNotOptimize(levels[0].pixels);
    }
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
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

}  // namespace

BENCHMARK(BM_ConvertGeneral)->DenseRange(0, 7);
BENCHMARK(BM_ConvertFast)->DenseRange(0, 7);
BENCHMARK_CAPTURE(BM_FillMipChain, argb_to_r5g6b5, &FormatA8R8G8B8, &FormatR5G6B5);
BENCHMARK_CAPTURE(BM_FillMipChain, rgb24_to_r5g6b5, &FormatRGB24, &FormatR5G6B5);
BENCHMARK_CAPTURE(BM_FillMipChain, argb_to_a4r4g4b4, &FormatA8R8G8B8, &FormatA4R4G4B4);
BENCHMARK_CAPTURE(BM_FillMipChain, argb_to_argb, &FormatA8R8G8B8, &FormatA8R8G8B8);
BENCHMARK(BM_FillMipChainResampled);
