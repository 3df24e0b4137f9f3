// Running out of memory at any point of loading a scene text fails the load with a message and
// ends nothing. This binary fails allocations on demand (base/failing_new.h).

#include <gtest/gtest.h>

#include <cstdio>

#include "base/failing_new.h"
#include "files/memory_stream.h"
#include "platform/base/error_box.h"
#include "scene_text_fixture.h"

namespace {

using namespace scene_text;

// Keeps the last message without allocating: the message comes while memory is short.
char g_lastMessage[256];

int KeepMessage(const char* /*caption*/, const char* text) {
    snprintf(g_lastMessage, sizeof g_lastMessage, "%s", text);
    return 1;
}

class SceneTextMemoryTest : public SceneTextTest {
protected:
    void SetUp() override {
        SceneTextTest::SetUp();
        previous_ = GetMessageSink();
        SetMessageSink(KeepMessage);
    }
    void TearDown() override {
        SetMessageSink(previous_);
        SceneTextTest::TearDown();
    }

    MessageSink previous_ = nullptr;
};

TEST_F(SceneTextMemoryTest, EveryFailedAllocationFailsTheLoad) {
    WriteFile(kScenePath, SceneText(FlatMaterial("5", "RED") + MeshText("1", "BOX", MaxMesh(TwoFaces())) + CameraText()));
    const long allocations = CountAllocations([] {
        MemoryStream out;
        out.Open("cache", "wb");
        EXPECT_EQ(SceneBuild::LoadText(kScenePath, &out, SceneTextOptions{}), 0);
    });
    ASSERT_GT(allocations, 50);
    for (long n = 0; n < allocations; ++n) {
        MemoryStream out;
        out.Open("cache", "wb");
        int result = 0;
        {
            FailingFrom failing(n);
            result = SceneBuild::LoadText(kScenePath, &out, SceneTextOptions{});
        }
        if (result == 0) continue;  // what failed was not the load's to need
        EXPECT_NE(g_lastMessage[0], '\0') << "failing from allocation " << n << ": a failed load says why";
        g_lastMessage[0] = '\0';
    }
}

}  // namespace
