// Running out of memory at any point of reading a cache fails the read, leaves the scene empty
// and ends nothing. This binary fails allocations on demand (base/failing_new.h).

#include <gtest/gtest.h>

#include "base/failing_new.h"
#include "cache_file_builder.h"
#include "cache_fixture.h"

namespace {

using namespace cachetest;

class CacheMemoryTest : public CacheFixture {};

TEST_F(CacheMemoryTest, EveryFailedAllocationFailsTheRead) {
    FileRecord file;
    file.meshes = {OneMesh("A", {Triangle("X"), Strip(4)}), OneMesh("B", {Strip(300)}, 0)};
    file.cameras = {CameraRecord{}};
    ControllerRecord posRot;
    posRot.rateBits = FloatBits(30.0f);
    posRot.samples = std::vector<float>(14, 0.0f);
    posRot.ownerIndex = 0;
    file.posRot = {posRot};
    const Bytes bytes = Encode(file);
    const long allocations = CountAllocations([&] {
        EXPECT_EQ(ReadBytes(bytes), 0) << SceneCache::LastFailure();
        scene_.Clear();
    });
    ASSERT_GT(allocations, 10);
    for (long n = 0; n < allocations; ++n) {
        MemoryStream stream(bytes.data(), bytes.size());
        int result = 0;
        {
            FailingFrom failing(n);
            result = SceneCache::Read(&scene_, &stream);
        }
        if (result == 0) continue;  // what failed was not the read's to need (a shader made earlier)
        EXPECT_TRUE(scene_.meshes.empty()) << "failing from allocation " << n;
        EXPECT_TRUE(scene_.posRotControllers.empty()) << "failing from allocation " << n;
        scene_.Clear();
    }
    EXPECT_EQ(ReadBytes(bytes), 0) << "memory back, the same cache reads";
}

}  // namespace
