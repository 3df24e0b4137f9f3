// Texture creation with 16-bit mip levels, JPEG decoding, and a full-screen picture drawn by
// the image manager on the reference device.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/d3d/device_choice.h"
#include "files/file_system.h"
#include "platform/reference/reference.h"
#include "render/display_device.h"
#include "render/image.h"
#include "render/image_manager.h"
#include "render/resource_manager.h"

namespace {

// Each benchmark prepares its input before the timing loop, so the pixel counts are divided by the
// measured work alone. The texture and drawing benchmarks put a Display on the stack, give up with
// an error when it did not start, and fill an Image with MakePicture. The JPEG benchmark needs no
// device, only the file system and a picture made by an outside program. The Display has to live
// until the last resource call, because its destructor shuts the managers down.
constexpr uint32_t kTextureSide = 1024;
constexpr uint32_t kScreenWidth = 640;
constexpr uint32_t kScreenHeight = 480;

// A windowed 640x480 display with the managers started, for the length of one benchmark.
class Display {
public:
    Display() {
        // The adapter is chosen before the device is opened. The && chain stops at the first
        // failure, so a manager starts only once the device is open, and Ok() reports the whole
        // chain.
        D3DReference::SetAdapter(D3DReference::DefaultAdapter());
        ok_ = DisplayDevice::Startup() == 0 &&
              DisplayDevice::Open(nullptr, kScreenWidth, kScreenHeight, 32, false, false, nullptr, "", false, true,
                                  false) == 0 &&
              ResourceManager::Init() == 0 && ImageManager::Init() == 0 && DisplayDevice::UpdateTargetSize() == 0;
    }
    ~Display() {
        // Reverse of the start order: the managers let go of their resources while the device
        // still exists.
        ImageManager::Shutdown();
        ResourceManager::Shutdown();
        DisplayDevice::Close();
        DisplayDevice::Shutdown();
    }
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
};

// A smooth picture with some detail, so that dithering and filtering do real work.
void MakePicture(Image* image, uint32_t width, uint32_t height) {
    image->Create(ImageDesc{width, height, 0, FormatX8R8G8B8}, nullptr, nullptr);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Red follows x and green follows y: with a width of 1024, x = 512 gives 512 * 255 /
            // 1024 = 127, and the last column gives 254. The low byte of x ^ y changes from pixel
            // to pixel and supplies the fine detail in blue.
            const uint32_t argb = 0xFF000000u | ((x * 255 / width) << 16) | ((y * 255 / height) << 8) | ((x ^ y) & 0xFF);
            WritePixelValue(32, image->PixelAddress(0, y), x, argb);
        }
    }
}

void BM_CreateTexture16BitMips(benchmark::State& state) {
    Display display;
    if (!display.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    Image picture;
    MakePicture(&picture, kTextureSide, kTextureSide);
    for (auto _ : state) {
        const int slot = ResourceManager::CreateTexture(picture, D3DFMT_R5G6B5);
        if (slot == -1) {
            state.SkipWithError("texture not made");
            break;
        }
        // Releasing inside the loop keeps the number of live textures constant, so the time covers
        // one creation and one release.
        ResourceManager::ReleaseSlot(slot);
    }
    state.SetItemsProcessed(state.iterations() * kTextureSide * kTextureSide);
}
BENCHMARK(BM_CreateTexture16BitMips)->Unit(benchmark::kMillisecond);

// A 1024x1024 JPEG of fractal noise (detail in every block) written by ImageMagick in a scratch
// directory, decoded with Image::Load.
void BM_DecodeJpeg(benchmark::State& state) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tessaly_core_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const std::string dir = pattern;
    const std::string path = dir + "/picture.jpg";
    // The fixed seed asks for the same noise on each run, which keeps timings comparable.
    const std::string make = "convert -seed 7 -size 1024x1024 plasma:fractal -quality 85 " + path;
    if (system(make.c_str()) != 0) {
        state.SkipWithError("ImageMagick's convert is missing");
        return;
    }
    FileSystem::Init();
    for (auto _ : state) {
        // A new Image per iteration makes each decode start from an empty object; its destruction
        // is timed too.
        Image image;
        if (image.Load(path.c_str(), false) != 0) {
            state.SkipWithError("the JPEG did not load");
            break;
        }
        benchmark::DoNotOptimize(image.pixels);
    }
    FileSystem::Shutdown();
    state.SetItemsProcessed(state.iterations() * kTextureSide * kTextureSide);
    state.SetLabel("items/s = pixels/s");
    system(("rm -rf " + dir).c_str());
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

void BM_DrawFullScreenPicture(benchmark::State& state) {
    Display display;
    if (!display.Ok()) {
        state.SkipWithError("no display");
        return;
    }
    Image picture;
    MakePicture(&picture, kScreenWidth, kScreenHeight);
    const int index = ImageManager::Load("fullscreen", &picture);
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    // The value comes from the Arg calls of the registration, which give one run per blend mode.
    const int blendMode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        device->BeginScene();
        // The picture has the size of the screen, so drawing it at 0, 0 touches 640 * 480 =
        // 307,200 pixels, the number counted per iteration below.
        ImageManager::Draw(index, 0.0f, 0.0f, blendMode, 0xFFFFFFFFu);
        device->EndScene();
        FinishDeviceDrawing();  // the device may draw later than it is called
    }
    state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
    state.SetLabel(blendMode == kBlendNormal ? "opaque" : "additive");
}
BENCHMARK(BM_DrawFullScreenPicture)->Arg(kBlendNormal)->Arg(kBlendAdditive)->Unit(benchmark::kMillisecond);

}  // namespace
