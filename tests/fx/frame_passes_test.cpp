/*
 * Checks the order in which the layer, begin-frame and end-frame passes call the active effects,
 * and which effects they pass over. Four recording effects write into one shared log that the
 * tests compare with the expected calls. The passes work on program-wide state (active list, key
 * table, runtime state and current time), so SetUp prepares it before each test. Layer ranges
 * exclude their end: LayerPass(3, 4) draws layer 3 alone.
 */
#include "fx/frame_passes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/active_list.h"
#include "fx/key_table.h"
#include "fx/runtime_state.h"
#include "platform/base/demo_time.h"
#include "platform/base/trace.h"
#include "recording_effect.h"

namespace {

using V = std::vector<std::string>;

// CaptureTrace has no fixture to work on, so it reaches the running test's traces through this
// pointer, which must be set whenever the sink is installed.
std::vector<std::string>* g_traces = nullptr;
void CaptureTrace(const char* text) { g_traces->push_back(text); }

class FramePassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ActiveList::Program().Clear();
        KeyTable::Program().Clear();
        GetRuntimeState().appActive = true;
        GetRuntimeState().streamPlaying = false;
        SetTime(1.5f);
        a.layer = 0;
        b.layer = 3;
        c.layer = 3;
        d.layer = 12;
        g_traces = &traces;
        SetTraceSink(CaptureTrace);
    }
    void TearDown() override {
        // The sink goes first, because CaptureTrace uses g_traces without a null check.
        SetTraceSink(nullptr);
        g_traces = nullptr;
        // The program's list outlives the fixture; left filled, it would hold pointers to
        // destroyed effects.
        ActiveList::Program().Clear();
    }
    void Start(std::initializer_list<RecordingEffect*> effects) {
        for (RecordingEffect* e : effects) ActiveList::Program().Add(e);
    }

    EffectRegistry registry;
    V log;
    V traces;
    RecordingEffect a{"A", registry, &log}, b{"B", registry, &log}, c{"C", registry, &log},
        d{"D", registry, &log};
};

// BeginPass and EndPass go layer by layer, and by start order within a layer, so starting D, C, A,
// B gives A (layer 0), C and B (layer 3), D (layer 12). BeginLayer and EndLayer reach all four in
// plain start order, whatever their own layer, and carry the index of the layer being drawn.
TEST_F(FramePassesTest, OneLayerRunsPassesOverAllLayersAndRendersOnlyItsOwn) {
    Start({&d, &c, &a, &b});
    EXPECT_EQ(LayerPass(3, 4), 1);
    EXPECT_EQ(log, (V{"A.BeginPass 1.50", "C.BeginPass 1.50", "B.BeginPass 1.50", "D.BeginPass 1.50",
                      "D.BeginLayer 3", "C.BeginLayer 3", "A.BeginLayer 3", "B.BeginLayer 3",
                      "C.Render 1.50", "B.Render 1.50",
                      "D.EndLayer 3", "C.EndLayer 3", "A.EndLayer 3", "B.EndLayer 3",
                      "A.EndPass 1.50", "C.EndPass 1.50", "B.EndPass 1.50", "D.EndPass 1.50"}));
}

TEST_F(FramePassesTest, ARangeOfLayersRendersEachLayerInTurn) {
    a.recordPasses = b.recordPasses = c.recordPasses = d.recordPasses = false;
    Start({&d, &b, &a, &c});
    // Layers 8 to 15 hold only d, which sits on 12.
    LayerPass(8, 16);
    EXPECT_EQ(log, (V{"D.Render 1.50"}));
    log.clear();
    LayerPass(0, 16);
    EXPECT_EQ(log, (V{"A.Render 1.50", "B.Render 1.50", "C.Render 1.50", "D.Render 1.50"}));
}

TEST_F(FramePassesTest, SuspendedEffectsGetOnlyTheLayerCalls) {
    Start({&b});
    b.SetSuspended(1);
    LayerPass(3, 4);
    BeginFramePass(0, 16, 1.5f);
    EndFramePass(0, 16, 1.5f);
    EXPECT_EQ(log, (V{"B.BeginLayer 3", "B.EndLayer 3"}));
    EXPECT_TRUE(ActiveList::Program().Contains(&b));
}

// C answers 0 from Render, so it is stopped at once and gets no EndLayer or EndPass, although both
// begin calls had reached it. B comes next on the same layer and must still be rendered after the
// list has changed under the walk.
TEST_F(FramePassesTest, FinishedEffectIsStoppedRemovedAndTheWalkGoesOn) {
    Start({&c, &b, &d});
    c.renderResult = 0;
    LayerPass(3, 4);
    EXPECT_EQ(log, (V{"C.BeginPass 1.50", "B.BeginPass 1.50", "D.BeginPass 1.50",
                      "C.BeginLayer 3", "B.BeginLayer 3", "D.BeginLayer 3",
                      "C.Render 1.50", "C.Stop", "B.Render 1.50",
                      "B.EndLayer 3", "D.EndLayer 3",
                      "B.EndPass 1.50", "D.EndPass 1.50"}));
    EXPECT_FALSE(ActiveList::Program().Contains(&c));
    log.clear();
    LayerPass(3, 4);
    EXPECT_EQ(std::count(log.begin(), log.end(), "C.Stop"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "C.Render 1.50"), 0);
}

TEST_F(FramePassesTest, FinishedLastEffectLeavesAUsableList) {
    a.recordPasses = b.recordPasses = false;
    Start({&a, &b});
    // Moved from layer 3 to layer 0 so that the single-layer pass below draws both effects, with b
    // last in the list.
    b.layer = 0;
    b.renderResult = 0;
    LayerPass(0, 1);
    EXPECT_EQ(log, (V{"A.Render 1.50", "B.Render 1.50", "B.Stop"}));
    // With the last node gone, a new effect has to be linked behind A.
    ActiveList::Program().Add(&c);
    const ActiveNode* n = ActiveList::Program().First();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->effect, &a);
    ASSERT_NE(n->next, nullptr);
    EXPECT_EQ(n->next->effect, &c);
}

TEST_F(FramePassesTest, EffectsOutsideTheSixteenLayersAreNeverDrawn) {
    a.layer = 16;
    b.layer = -1;
    Start({&a, &b});
    LayerPass(0, 16);
    BeginFramePass(0, 16, 1.5f);
    for (const std::string& entry : log) {
        EXPECT_TRUE(entry.find("Layer") != std::string::npos) << entry;
    }
    // Two effects, a begin and an end entry for each, over 16 layers: 64 entries.
    EXPECT_EQ(log.size(), 2u * 2u * 16u);
}

TEST_F(FramePassesTest, AFrameRunsBeginPassNineTimes) {
    Start({&a});
    a.recordPasses = true;
    // Eight passes of one layer and one pass over layers 8 to 15 make nine. Each runs BeginPass
    // and EndPass for the effect, but only the pass that holds layer 0 renders it.
    for (int layer = 0; layer < 8; ++layer) LayerPass(layer, layer + 1);
    LayerPass(8, 16);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.BeginPass 1.50"), 9);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.EndPass 1.50"), 9);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.Render 1.50"), 1);
}

TEST_F(FramePassesTest, FramePassesWalkLayersThenStartOrder) {
    Start({&d, &c, &a, &b});
    b.SetSuspended(1);
    BeginFramePass(0, 16, 2.0f);
    // The range 3 to 12 leaves out a on layer 0 and still takes in d on 12. The logged times are
    // the arguments 2 and 3, not the 1.5 set as current time.
    EndFramePass(3, 13, 3.0f);
    EXPECT_EQ(log, (V{"A.BeginFrame 2.00", "C.BeginFrame 2.00", "D.BeginFrame 2.00",
                      "C.EndFrame 3.00", "D.EndFrame 3.00"}));
}

TEST_F(FramePassesTest, NothingIsDrawnWhileTheApplicationIsInactive) {
    Start({&a});
    GetRuntimeState().appActive = false;
    KeyTable::Program().OnKeyUp(kKeySpace, 0);
    EXPECT_EQ(LayerPass(0, 16), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(traces.empty());
    // The Space press stays latched for the first pass after reactivation.
    GetRuntimeState().appActive = true;
    LayerPass(0, 1);
    // One press gives two traces, the SYNC line and the SYNCTIME line.
    EXPECT_EQ(traces.size(), 2u);
}

TEST_F(FramePassesTest, SpaceTracesTheMusicPositionOnce) {
    GetRuntimeState().musicOrder = 3;
    GetRuntimeState().musicRow = 16;
    GetRuntimeState().debugMusicTime = -1.0f;
    KeyTable::Program().OnKeyDown(kKeySpace, 0);
    LayerPass(0, 1);
    EXPECT_TRUE(traces.empty());  // still held
    KeyTable::Program().OnKeyUp(kKeySpace, 0);
    LayerPass(0, 1);
    // The pass before this one used up the press, so this one must add no trace.
    LayerPass(1, 2);
    EXPECT_EQ(traces, (V{"SYNC 3 16 \n", "SYNCTIME -1.000000 \n"}));
    // SetUp does not reset the music fields and the runtime state outlives the test, so they are
    // set to -1 here.
    GetRuntimeState().musicOrder = -1;
    GetRuntimeState().musicRow = -1;
}

}  // namespace
