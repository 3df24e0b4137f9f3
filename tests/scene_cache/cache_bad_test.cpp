// Damaged caches: every one is refused with -1, leaves the scene empty, allocates nothing for a
// count the file cannot hold and reads nothing past its bytes; only another version shows a
// message.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cache_file_builder.h"
#include "cache_fixture.h"
#include "files/read_limits.h"

namespace {

using namespace cachetest;

// Starts from one known good file, so a refusal can be put down to the damage alone: Complete
// builds the records, a test spoils a count, an index or the encoded bytes, and ExpectRefused
// reads the result and checks what is left in scene_.
class CacheBadTest : public CacheFixture {
protected:
    // A small but complete file: two meshes with a parent, a light, a camera and both kinds of
    // controller.
    static FileRecord Complete() {
        FileRecord file;
        file.meshes = {OneMesh("A", {Triangle("X"), Strip(4)}), OneMesh("B", {Strip(300)}, 0)};
        std::vector<uint8_t> light(104, 0);
        light[0] = 1;
        file.lights = {light};
        file.cameras = {CameraRecord{}};
        ControllerRecord posRot;
        // The rate here is the bits of the float 30.0, while the float controller below takes the
        // plain integer 30. The 14 floats make two samples of seven, so a sample count of 3 is one
        // too many.
        posRot.rateBits = FloatBits(30.0f);
        posRot.samples = std::vector<float>(14, 0.0f);
        posRot.ownerIndex = 0;
        ControllerRecord fov;
        fov.rateBits = 30;
        fov.samples = {45, 50};
        fov.ownerType = 2;
        fov.ownerIndex = 0;
        file.posRot = {posRot};
        file.floats = {fov};
        return file;
    }

    // Clears the messages first, so that one left by an earlier read is not counted here. The
    // checks are EXPECTs and do not stop the caller.
    void ExpectRefused(const Bytes& bytes, const std::string& what) {
        Messages().clear();
        EXPECT_EQ(ReadBytes(bytes), -1) << what;
        EXPECT_TRUE(scene_.meshes.empty()) << what;
        EXPECT_TRUE(scene_.lights.empty()) << what;
        EXPECT_TRUE(scene_.cameras.empty()) << what;
        EXPECT_TRUE(scene_.posRotControllers.empty()) << what;
        EXPECT_TRUE(Messages().empty()) << what << ": no message of its own";
    }
};

// Without this baseline the refusals in the other tests would prove nothing. The parent, given as
// index 0, must come back as a pointer to the first mesh.
TEST_F(CacheBadTest, TheCompleteFileReads) {
    ASSERT_EQ(ReadBytes(Encode(Complete())), 0) << SceneCache::LastFailure();
    EXPECT_EQ(scene_.meshes.size(), 2u);
    EXPECT_EQ(scene_.meshes[1]->parent, scene_.meshes[0].get());
}

TEST_F(CacheBadTest, TruncatedAtAnyByte) {
    const Bytes whole = Encode(Complete());
    for (size_t length = 0; length < whole.size(); ++length) {
        ExpectRefused(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
                      "cut at " + std::to_string(length));
        // One wrong cut is enough to report; the same failure could otherwise repeat for nearly
        // every length.
        if (HasFailure()) return;
    }
}

TEST_F(CacheBadTest, CountsAndIndicesTheFileCannotHold) {
    struct Case {
        const char* name;
        std::function<void(FileRecord&)> damage;
    };
    // Counts are set apart from the vectors, so a file can claim three meshes and carry two. Valid
    // indices end one below the vertex count: 3 is the first bad one for the triangle, 300 for the
    // strip of 300 vertices.
    const Case cases[] = {
        {"mesh count of 2^32-1", [](FileRecord& f) { f.meshCount = 0xFFFFFFFF; }},
        {"one mesh more than written", [](FileRecord& f) { f.meshCount = 3; }},
        {"element count of 2^32-1", [](FileRecord& f) { f.meshes[0].elementCount = 0xFFFFFFFF; }},
        {"a mesh without elements", [](FileRecord& f) { f.meshes[1].elementCount = 0; f.meshes[1].elements.clear(); }},
        {"vertex count of 2^32-1", [](FileRecord& f) { f.meshes[0].elements[0].vertexCount = 0xFFFFFFFF; }},
        {"vertex count just past the file",
         [](FileRecord& f) { f.meshes[1].elements[0].vertexCount = 400; }},
        {"index count of 2^32-1", [](FileRecord& f) { f.meshes[0].elements[0].indexCount = 0xFFFFFFFF; }},
        {"a byte index equal to the vertex count", [](FileRecord& f) { f.meshes[0].elements[0].indices[1] = 3; }},
        {"a byte index of 255", [](FileRecord& f) { f.meshes[0].elements[1].indices[0] = 255; }},
        {"a 16-bit index past the vertices", [](FileRecord& f) { f.meshes[1].elements[0].indices[4] = 300; }},
        {"a 16-bit index of 65535", [](FileRecord& f) { f.meshes[1].elements[0].indices[0] = 65535; }},
        {"light count of 2^32-1", [](FileRecord& f) { f.lightCount = 0xFFFFFFFF; }},
        {"camera count of 2^32-1", [](FileRecord& f) { f.cameraCount = 0xFFFFFFFF; }},
        {"camera count one past", [](FileRecord& f) { f.cameraCount = 2; }},
        {"posrot sample count of 2^32-1", [](FileRecord& f) { f.posRot[0].sampleCount = 0xFFFFFFFF; }},
        {"float sample count of 2^32-1", [](FileRecord& f) { f.floats[0].sampleCount = 0xFFFFFFFF; }},
        {"posrot samples one past", [](FileRecord& f) { f.posRot[0].sampleCount = 3; }},
    };
    for (const Case& c : cases) {
        FileRecord file = Complete();
        c.damage(file);
        ExpectRefused(Encode(file), c.name);
    }
}

TEST_F(CacheBadTest, ControllerCountsTheFileCannotHold) {
    // 0x20000000 times the 8 bytes of a sample count and a rate is 2^32, which is 0 in 32 bits, so
    // a size check done in 32 bits would let it pass. A count of 2 has only 24 bytes behind it: 16
    // for the real controller and 8 for its owner.
    for (uint32_t count : {0xFFFFFFFFu, 0x20000000u, 2u}) {
        Bytes bytes = Encode(Complete());
        // The float controller count sits after the last posrot owner: 8 + 4 + 2 x 4 + 8 bytes
        // from the end.
        const size_t at = bytes.size() - (4 + 4 + 4 + 8 + 8);
        // Complete has one float controller, so a 1 here shows that the offset still hits its
        // count. If the layout changes, the test stops before it overwrites another field.
        ASSERT_EQ(bytes[at], 1);
        bytes[at] = static_cast<uint8_t>(count);
        bytes[at + 1] = static_cast<uint8_t>(count >> 8);
        bytes[at + 2] = static_cast<uint8_t>(count >> 16);
        bytes[at + 3] = static_cast<uint8_t>(count >> 24);
        ExpectRefused(bytes, "float controller count " + std::to_string(count));
    }
}

// Version 6, no meshes, lights or cameras, then `count` position-rotation controllers without
// samples and their owners: 16 bytes a controller, each a record of the scene once read.
Bytes EmptyControllers(uint32_t count) {
    Bytes bytes;
    const auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // The 24 bytes are the five leading fields and the closing float controller count.
    bytes.reserve(24 + size_t{count} * 16);
    for (uint32_t v : {6u, 0u, 0u, 0u, count}) u32(v);
    for (uint32_t i = 0; i < count; ++i) {
        u32(0);
        u32(FloatBits(30.0f));
    }
    for (uint32_t i = 0; i < count; ++i) {
        u32(0);
        u32(0xFFFFFFFFu);
    }
    u32(0);
    return bytes;
}

TEST_F(CacheBadTest, ACacheOverItsCapIsRefusedBeforeItsRecordsAreMade) {
    const uint32_t fits = 1000;
    ASSERT_EQ(ReadBytes(EmptyControllers(fits)), 0) << SceneCache::LastFailure();
    EXPECT_EQ(scene_.posRotControllers.size(), fits);
    // Rounding down loses at most 15 bytes and the fixed fields add 24, so the file is past the
    // cap whatever its value.
    const uint32_t over = static_cast<uint32_t>(kSceneCacheReadLimit.bytes / 16);
    ExpectRefused(EmptyControllers(over), "empty controllers past the cap");
    EXPECT_STREQ(SceneCache::LastFailure(), "larger than a scene cache may be");
}

TEST_F(CacheBadTest, AnotherVersionShowsItsMessage) {
    for (int32_t version : {5, 7, 0, -6, 0x06000000}) {
        FileRecord file = Complete();
        file.version = version;
        Messages().clear();
        EXPECT_EQ(ReadBytes(Encode(file)), -1) << version;
        EXPECT_TRUE(scene_.meshes.empty());
        ASSERT_EQ(Messages().size(), 1u) << version;
        EXPECT_EQ(Messages()[0],
                  "ERROR: El .3px es de una version antigua. Borra todos los .3px y reexportalos por favor\n");
    }
    // These bytes begin like version 6, but the field needs four, so the file counts as cut short
    // and shows no message.
    ExpectRefused(Bytes{6, 0, 0}, "three bytes are no version");
}

TEST_F(CacheBadTest, AFailedReadAfterAGoodOneLeavesNothingBehind) {
    ASSERT_EQ(ReadBytes(Encode(Complete())), 0);
    FileRecord file = Complete();
    // The good read has left two meshes in scene_, and ExpectRefused needs them gone after this
    // one.
    file.meshes[1].elements[0].indices[0] = 301;
    ExpectRefused(Encode(file), "index past the vertices");
}

}  // namespace
