/*
 * Checks what the effect base class and the registry do for a class that writes only the required
 * operations. PlainEffect supplies those and keeps the load texts and a count of shuts, so a test
 * can see what the base class called on it. Most effects here enrol in a registry local to their
 * test, declared before them so that it outlives them; one static effect enrols in the program's
 * registry instead.
 */
#include "fx/effect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fx/effect_help.h"
#include "fx/effect_registry.h"

namespace {

// Only the operations every class must write; everything else is the base behaviour.
class PlainEffect : public Effect {
public:
    PlainEffect(const char* effectName, EffectRegistry& registry) : Effect(effectName, registry) {}
    int Load(const char* text) override {
        // The text is copied into a std::string, so this class must not be loaded with a null
        // pointer.
        loads.push_back(text);
        return loadResult;
    }
    int Shut() override { return ++shuts, 0; }
    int Start(float) override { return 0; }
    int Stop() override { return 0; }
    int Reset() override { return 0; }

    std::vector<std::string> loads;
    int shuts = 0;
    int loadResult = 0;
};

// Enrols in the program's registry while this unit is statically initialised, in whatever
// order the units of the test program are initialised.
PlainEffect g_staticEffect("STATIC_TEST", EffectRegistry::Program());

TEST(EffectRegistryTest, StaticEffectsEnrolInTheProgramRegistry) {
    EXPECT_EQ(EffectRegistry::Program().Find("STATIC_TEST"), &g_staticEffect);
}

// New effects go in at the head, so creating ESCENA_00, ESCENA_01 and FILTER gives a walk of
// FILTER, ESCENA_01, ESCENA_00. Find needs the whole name in the same case: the shorter ESCENA_0
// and the longer ESCENA_000 both miss, and empty or null names find nothing.
TEST(EffectRegistryTest, EnrolsNewestFirstAndFindsByExactName) {
    EffectRegistry registry;
    EXPECT_EQ(registry.First(), nullptr);
    PlainEffect a("ESCENA_00", registry), b("ESCENA_01", registry), c("FILTER", registry);

    std::vector<std::string> order;
    for (Effect* e = registry.First(); e; e = e->next) order.push_back(e->name);
    EXPECT_EQ(order, (std::vector<std::string>{"FILTER", "ESCENA_01", "ESCENA_00"}));

    EXPECT_EQ(registry.Find("ESCENA_00"), &a);
    EXPECT_EQ(registry.Find("FILTER"), &c);
    EXPECT_EQ(registry.Find("escena_00"), nullptr);
    EXPECT_EQ(registry.Find("ESCENA_0"), nullptr);
    EXPECT_EQ(registry.Find("ESCENA_000"), nullptr);
    EXPECT_EQ(registry.Find(""), nullptr);
    EXPECT_EQ(registry.Find(nullptr), nullptr);
}

TEST(EffectRegistryTest, FindReturnsTheNewestOfTwoNamesakes) {
    EffectRegistry registry;
    PlainEffect older("TWIN", registry), newer("TWIN", registry);
    EXPECT_EQ(registry.Find("TWIN"), &newer);
}

TEST(EffectRegistryTest, TestRegistriesLeaveTheProgramsAlone) {
    // The head is read before the local effect exists and compared afterwards, so the test does
    // not depend on which static effect happens to be newest in the program's registry.
    Effect* const programHead = EffectRegistry::Program().First();
    EffectRegistry registry;
    PlainEffect a("SOLO", registry);
    EXPECT_EQ(EffectRegistry::Program().First(), programHead);
    EXPECT_EQ(EffectRegistry::Program().Find("SOLO"), nullptr);
}

TEST(EffectTest, StartsOnLayerZeroNotSuspendedAndKeepsTheNamePointer) {
    EffectRegistry registry;
    static const char kName[] = "IMAGE_07";
    PlainEffect e(kName, registry);
    // This compares addresses, not characters. The effect keeps the pointer it was given, so the
    // storage of a name must live as long as the effect.
    EXPECT_EQ(e.name, kName);
    EXPECT_EQ(e.layer, 0);
    EXPECT_EQ(e.suspended, 0);
    EXPECT_EQ(e.SetSuspended(5), 0);
    // The value is stored as given, not reduced to 0 or 1.
    EXPECT_EQ(e.suspended, 5);
}

TEST(EffectTest, BaseOperationsDoNothingAndRenderKeepsRunning) {
    EffectRegistry registry;
    PlainEffect e("X", registry);
    // The base Render answers 1 where the other calls answer 0, because the layer pass takes a 0
    // from Render as finished and removes the effect from the active list.
    EXPECT_EQ(e.Render(1.0f), 1);
    EXPECT_EQ(e.BeginFrame(1.0f), 0);
    EXPECT_EQ(e.EndFrame(1.0f), 0);
    EXPECT_EQ(e.BeginPass(1.0f), 0);
    EXPECT_EQ(e.EndPass(1.0f), 0);
    EXPECT_EQ(e.BeginLayer(3, 1.0f), 0);
    EXPECT_EQ(e.EndLayer(3, 1.0f), 0);
    EXPECT_EQ(e.layer, 0);
}

TEST(EffectTest, ReloadShutsThenLoadsAndPassesTheLoadResult) {
    EffectRegistry registry;
    PlainEffect e("X", registry);
    // Shut returns 0, so a 7 coming out of Reload can only be the result of Load.
    e.loadResult = 7;
    EXPECT_EQ(e.Reload("A.TXT"), 7);
    EXPECT_EQ(e.shuts, 1);
    EXPECT_EQ(e.loads, std::vector<std::string>{"A.TXT"});
}

struct LayerCase {
    const char* text;
    int32_t layer;  // layer afterwards, starting from 9
};

class BaseCommandTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(BaseCommandTest, SetsTheLayerFromTheWordAfterLayer) {
    EffectRegistry registry;
    PlainEffect e("X", registry);
    // Starting from 9 tells a text that leaves the layer alone (still 9) from one whose number
    // reads as 0, such as LAYER NOTANUMBER.
    e.layer = 9;
    EXPECT_EQ(e.Command(0.0f, GetParam().text), 0);
    EXPECT_EQ(e.layer, GetParam().layer);
}

// LAYER must be the whole first word, in upper case: LAYERS 3, LAYER3, layer 3 and FADE LAYER 3
// all leave 9. If a word follows, its leading number counts, so 5X gives 5 and NOTANUMBER gives 0.
// With no following word, as in a bare LAYER, the layer is kept.
INSTANTIATE_TEST_SUITE_P(Texts, BaseCommandTest,
                         ::testing::Values(LayerCase{"LAYER 3", 3}, LayerCase{"LAYER\t12", 12},
                                           LayerCase{"  LAYER   4  MORE WORDS", 4},
                                           LayerCase{"LAYER 5X", 5}, LayerCase{"LAYER -2", -2},
                                           LayerCase{"LAYER NOTANUMBER", 0},
                                           LayerCase{"LAYER", 9}, LayerCase{"LAYER   ", 9},
                                           LayerCase{"layer 3", 9}, LayerCase{"LAYERS 3", 9},
                                           LayerCase{"LAYER3", 9}, LayerCase{"COLOR 3", 9},
                                           LayerCase{"", 9}, LayerCase{"FADE LAYER 3", 9}));

TEST(BaseCommandTest, NullTextIsIgnored) {
    EffectRegistry registry;
    PlainEffect e("X", registry);
    EXPECT_EQ(e.Command(0.0f, nullptr), 0);
    EXPECT_EQ(e.layer, 0);
}

TEST(EffectHelpTest, BaseTablesHoldElevenDefaults) {
    EffectRegistry registry;
    PlainEffect e("X", registry);
    const HelpEntry* load = nullptr;
    const HelpEntry* command = nullptr;
    ASSERT_EQ(e.GetLoadHelp(&load), 11);
    ASSERT_EQ(e.GetCommandHelp(&command), 11);
    for (int i = 0; i < 11; ++i) {
        // The entries count from 1, so index 0 must read DEFAULT 1 and index 10 must read DEFAULT
        // 11.
        const std::string n = std::to_string(i + 1);
        EXPECT_STREQ(load[i].syntax, ("DEFAULT " + n).c_str());
        EXPECT_STREQ(load[i].description, ("default load " + n).c_str());
        EXPECT_STREQ(command[i].syntax, ("DEFAULT " + n).c_str());
        EXPECT_STREQ(command[i].description, ("default command " + n).c_str());
    }
}

TEST(EffectHelpTest, EditDialogsAreCancelledWithoutTouchingTheBuffer) {
    EffectRegistry registry;
    PlainEffect e("X", registry);
    char buffer[16] = "LAYER 2";
    EXPECT_EQ(e.EditCommand(buffer, sizeof buffer), -1);
    EXPECT_EQ(e.EditLoad(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "LAYER 2");
}

}  // namespace
