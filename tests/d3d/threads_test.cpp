// The raster threads: the count TESSALY_THREADS asks for, row bands that cover every row once,
// and clears, copies and presented frames that do not depend on the number of threads.

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "d3d_fixture.h"
#include "platform/d3d/headless_presenter.h"
#include "platform/reference/pipeline/raster_threads.h"

namespace {

using D3DReference::kMaxRasterThreads;

// Exercises the raster thread pool from its parts up to whole frames: parsing and clamping of the
// count, the split of rows into bands, the hand-over between jobs, then the same device work
// repeated with different counts. The count is shared by the whole process, so the tests that
// change it set it to 2 as their last use of the pool. The frame test takes its one-thread run as
// the reference and compares complete pixel buffers with it.
TEST(RasterThreadCount, ParsesOnlyPositiveDecimalCounts) {
    struct Case {
        const char* text;
        int count;
    };
    const Case cases[] = {
        {.text = "1", .count = 1},
        {.text = "12", .count = 12},
        {.text = "007", .count = 7},
        {.text = "100000000000000000000", .count = kMaxRasterThreads},  // capped, never wrapped
        {.text = "0", .count = -1},
        {.text = "", .count = -1},
        {.text = "-3", .count = -1},
        {.text = "+3", .count = -1},
        {.text = " 3", .count = -1},
        {.text = "3 ", .count = -1},
        {.text = "3x", .count = -1},
        {.text = "four", .count = -1},
    };
    for (const Case& c : cases) EXPECT_EQ(D3DReference::RasterThreads::ParseCount(c.text), c.count) << c.text;
    EXPECT_EQ(D3DReference::RasterThreads::ParseCount(nullptr), -1);
}

TEST(RasterThreadCount, SetCountIsClampedToTheLimits) {
    // Zero is raised to one, so there is always at least the calling thread to do the work.
    D3DReference::SetRasterThreads(0);
    EXPECT_EQ(D3DReference::RasterThreadCount(), 1);
    D3DReference::SetRasterThreads(kMaxRasterThreads + 5);
    EXPECT_EQ(D3DReference::RasterThreadCount(), kMaxRasterThreads);
    D3DReference::SetRasterThreads(2);
}

// Fewer rows than threads, odd counts, and work below the threshold (all on the caller).
TEST(RasterThreadBands, CoverEveryRowExactlyOnce) {
    struct Case {
        int threads;
        int rows;
        size_t pixels;
    };
    const Case cases[] = {
        {.threads = 1, .rows = 100, .pixels = size_t{1} << 20},
        {.threads = 3, .rows = 100, .pixels = size_t{1} << 20},
        {.threads = 5, .rows = 7, .pixels = size_t{1} << 20},
        {.threads = 15, .rows = 4, .pixels = size_t{1} << 20},
        {.threads = 64, .rows = 1000, .pixels = size_t{1} << 20},
        {.threads = 64, .rows = 3, .pixels = size_t{1} << 20},
        {.threads = 8, .rows = 100, .pixels = 10},
    };
    for (const Case& c : cases) {
        D3DReference::SetRasterThreads(c.threads);
        // Plain ints are enough because bands that do not overlap write different elements.
        std::vector<int> hits(static_cast<size_t>(c.rows), 0);
        // The lambda holds references to hits, and hits is read straight afterwards, so ForBands
        // has to return only once every band is done.
        D3DReference::RasterThreads::ForBands(c.rows, c.pixels, [&](int begin, int end) {
            // An empty band must not be handed out: with 15 threads and 4 rows, the threads left
            // over get no call at all.
            ASSERT_LT(begin, end);
            for (int y = begin; y < end; ++y) ++hits[static_cast<size_t>(y)];
        });
        // A count of 0 is a gap between bands, 2 an overlap.
        for (int y = 0; y < c.rows; ++y) EXPECT_EQ(hits[static_cast<size_t>(y)], 1) << c.threads << " threads, row " << y;
    }
    D3DReference::SetRasterThreads(2);
}

// A started job runs every part once, and whatever comes next (Run, another Start, a change of
// count) waits for it first: the device's batches rely on that order.
TEST(RasterThreadJobs, AStartedJobFinishesBeforeTheNextBegins) {
    for (const int threads : {1, 3, 8}) {
        D3DReference::SetRasterThreads(threads);
        // One slot for each part; the part number is used as the index, so it must stay below the
        // thread count.
        std::vector<std::atomic<int>> hits(static_cast<size_t>(threads));
        std::atomic<int> finished{0};
        D3DReference::RasterThreads::Start([&](int part) {
            ++hits[static_cast<size_t>(part)];
            ++finished;
        });
        // Run adds nothing to the total. Each of its parts checks that the whole first job is
        // done, for example that finished is already 3 with three threads.
        D3DReference::RasterThreads::Run([&](int) { EXPECT_EQ(finished.load(), threads); });
        D3DReference::RasterThreads::Start([&](int) { ++finished; });
        D3DReference::RasterThreads::Wait();
        EXPECT_EQ(finished.load(), 2 * threads) << threads << " threads";
        D3DReference::RasterThreads::Start([&](int) { ++finished; });
        // Asking for one thread more makes this a real change of count. No Wait comes before the
        // check below, so the change itself has to wait for the job: 9 parts in total for three
        // threads.
        D3DReference::SetRasterThreads(threads + 1);
        EXPECT_EQ(finished.load(), 3 * threads) << threads << " threads";
        for (const std::atomic<int>& hit : hits) EXPECT_EQ(hit.load(), 1) << threads << " threads";
        D3DReference::RasterThreads::Wait();  // nothing left: returns at once
    }
    D3DReference::SetRasterThreads(2);
}

class ThreadedFrameTest : public d3dtest::DeviceFixture {};

// A target large enough for its clears and copies to be shared out: rectangles, viewport
// clipping, depth and stencil, then a copy and a presented frame with a pitch wider than a row.
TEST_F(ThreadedFrameTest, ClearsCopiesAndPresentsDoNotDependOnTheNumberOfThreads) {
    constexpr UINT kSide = 300;
    IDirect3DSurface8* target = nullptr;
    IDirect3DSurface8* copy = nullptr;
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(kSide, kSide, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target), D3D_OK);
    ASSERT_EQ(device_->CreateRenderTarget(kSide, kSide, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &copy), D3D_OK);
    ASSERT_EQ(device_->CreateDepthStencilSurface(kSide, kSide, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    device_->GetRenderTarget(&back);
    IDirect3DSurface8* backDepth = nullptr;
    device_->GetDepthStencilSurface(&backDepth);
    ASSERT_EQ(device_->SetRenderTarget(target, depth), D3D_OK);

    // The pitch counts pixels, here 313 for rows of 300. Code that took the width for the pitch
    // would slip by 13 pixels with every row.
    constexpr int kPitch = kSide + 13;
    std::vector<uint32_t> framePixels(static_cast<size_t>(kPitch) * kSide);
    for (size_t i = 0; i < framePixels.size(); ++i) framePixels[i] = static_cast<uint32_t>(i * 2654435761u);

    std::vector<std::vector<uint32_t>> results;
    for (const int threads : {1, 3, 5, 15, 64}) {
        D3DReference::SetRasterThreads(threads);
        // This first clear covers the whole surface, so nothing of the previous run is left to
        // hide a difference.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030u, 0.75f,
                                 9),
                  D3D_OK);
        // The second rectangle reaches past the left and right sides, and the third has its left
        // edge, 200, beyond its right edge, 100.
        const D3DRECT rects[] = {{10, 20, 290, 280}, {-50, 250, 400, 299}, {200, 0, 100, 50}};
        ASSERT_EQ(device_->Clear(3, rects, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFA0B0C0u, 0.25f, 0), D3D_OK);
        const D3DVIEWPORT8 vp{5, 7, 283, 270, 0.0f, 1.0f};
        ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
        // No depth flag is given, so the 0.0f is ignored and the depth from the rectangles stays.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_TARGET, 0xFF445566u, 0.0f, 3), D3D_OK);
        ASSERT_EQ(device_->CopyRects(target, nullptr, 0, copy, nullptr), D3D_OK);
        D3DOutput::HeadlessPresenter presenter;
        presenter.PresentFrame({framePixels.data(), static_cast<int>(kSide), static_cast<int>(kSide), kPitch});
        std::vector<uint32_t> all = Pixels(copy);
        const std::vector<uint32_t> z = Pixels(depth);
        // The result holds three pictures of 90000 values each: the copy, the depth, then the
        // presented frame.
        all.insert(all.end(), z.begin(), z.end());
        all.insert(all.end(), presenter.Pixels().begin(), presenter.Pixels().end());
        results.push_back(all);
        // Spot checks of the first run's picture.
        if (threads == 1) {
            EXPECT_EQ(all[0], 0xFF102030u);
            EXPECT_EQ(all[25 * kSide + 12], 0xFF445566u) << "the viewport clear";
            EXPECT_EQ(all[292 * kSide + 2], 0xFFA0B0C0u) << "the clipped rectangle";
            // Depth 0.25 of the 24-bit maximum 0xFFFFFF is 4194303.75, which rounds to 0x400000.
            EXPECT_EQ(all[kSide * kSide + 25 * kSide + 12], 0x400000u) << "depth of the rectangles";
            EXPECT_EQ(presenter.Pixels()[(kSide - 1) * kSide + 5], framePixels[(kSide - 1) * kPitch + 5]);
        }
        // Without the full viewport, the next run's first clear would be clipped to 283 x 270.
        const D3DVIEWPORT8 whole{0, 0, kSide, kSide, 0.0f, 1.0f};
        device_->SetViewport(&whole);
    }
    for (size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[0], results[i]) << "run " << i;
    D3DReference::SetRasterThreads(2);
    device_->SetRenderTarget(back, backDepth);
    back->Release();
    backDepth->Release();
    depth->Release();
    copy->Release();
    target->Release();
}

}  // namespace
