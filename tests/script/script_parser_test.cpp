/*
 * Checks how script text becomes a list of commands, and what Parse and Unload do to the state
 * that the script shares with the program. Two tables drive most of the cases: one compares the
 * commands, turned into short strings, with the expected ones, and the other compares the error
 * messages and what is left of the command list. The remaining tests look at the shared state
 * directly: active effects, keys, listeners, tunes and a pending wait. Parsing comes first and
 * running is separate, so files named in a script need not exist here.
 */
#include "script/script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/active_list.h"
#include "fx/effect.h"
#include "fx/key_table.h"
#include "platform/base/app_listeners.h"
#include "script/script_runtime.h"
#include "script/tune.h"
#include "script_fixture.h"

namespace {

using V = std::vector<std::string>;

// A command in one line: opcode, then each field that differs from its initial value.
std::string Describe(const ScriptCommand& c) {
    std::string s = std::to_string(c.opcode);
    if (c.effect) s += std::string(" fx=") + c.effect->name;
    if (c.text) s += std::string(" text=[") + c.text.get() + "]";
    // "(none)" marks a name that had no tune when the command was parsed, as with PLAYMUSIC ahead
    // of its LOADMP3.
    if (c.tuneName) s += std::string(" tune=") + c.tuneName.get() + (c.tune ? "" : "(none)");
    // The initial value is -1 and not 0, so that order 0 and row 0 still show: SKIPTO 3 0 gives
    // "at=3,0".
    if (c.order != -1 || c.row != -1) s += " at=" + std::to_string(c.order) + "," + std::to_string(c.row);
    // Zero is the initial value, so WAIT 0 would give a bare "23", the same as WAIT with a word
    // that is no number.
    if (c.seconds != 0.0f) {
        char text[32];
        snprintf(text, sizeof text, " s=%g", c.seconds);
        s += text;
    }
    if (c.loop) s += " loop";
    // The numbers are unsigned, so -1 in a script shows as 4294967295.
    if (c.video1 || c.video2 || c.video3 || c.videoFlag) {
        s += " video=" + std::to_string(c.video1) + "," + std::to_string(c.video2) + "," +
             std::to_string(c.video3) + "," + (c.videoFlag ? "1" : "0");
    }
    return s;
}

struct ParseCase {
    const char* name;
    const char* script;
    V commands;
};

class ScriptParserCases : public ScriptFixture, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ScriptParserCases, ParsesIntoCommands) {
    // The message is added on failure so that the log names the cause; the check for an empty list
    // guards messages[0].
    ASSERT_EQ(Parse(GetParam().script), 0) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(messages.empty());
    V described;
    for (const ScriptCommand* c : Commands()) described.push_back(Describe(*c));
    EXPECT_EQ(described, GetParam().commands);
}

// gtest makes this part of the test name, so names must be unique within a table and use letters
// and digits without spaces.
std::string CaseName(const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; }

// Opcodes are written as numbers, so renumbering them breaks these rows. VIDEOSTART stops at the
// first value that is no number: "5 x 7" gives 5,0,0 and the 7 is lost. Its fourth value counts as
// zero or not zero, so 4 becomes 1. Other numbers use their leading digits: "5y" is 5 and "x" is
// 0.
const ParseCase kParseCases[] = {
    {"Empty", "", {}},
    {"OnlyComments", "// a demo\n  // by nobody\r\n[ notes\n[nested]\n]\n", {}},
    {"FxCommands",
     "FXLOAD ESCENA_00 scene.txt fast\nFXSTART ESCENA_00\nFXSTOP ESCENA_00\nFXSHUT ESCENA_00\n"
     "FXCOMMAND IMAGE_01 LAYER 3\nFXLAYER TEXT_00 12\n",
     {"3 fx=ESCENA_00 text=[SCENE.TXT FAST]", "1 fx=ESCENA_00", "2 fx=ESCENA_00", "4 fx=ESCENA_00",
      "5 fx=IMAGE_01 text=[LAYER 3]", "6 fx=TEXT_00 text=[12]"}},
    {"LowerCaseIsAccepted", "fxstart escena_00\nwait 2.5\n", {"1 fx=ESCENA_00", "23 s=2.5"}},
    {"LoadTextKeepsItsNote", "FXLOAD ESCENA_00 a.txt // the intro\n",
     {"3 fx=ESCENA_00 text=[A.TXT // THE INTRO]"}},
    {"EmptyLoadTexts", "FXLOAD ESCENA_00\nFXLOAD TEXT_00 \r\nFXLOAD IMAGE_01",
     {"3 fx=ESCENA_00 text=[]", "3 fx=TEXT_00 text=[]", "3 fx=IMAGE_01 text=[]"}},
    {"BracketsBetweenCommands", "DUMP [ skip FXSTART\n [ NOPE ] ]\nCLEARON",
     {"22", "18"}},
    {"NoArgumentCommands",
     "VIDEOEND STOPMUSIC CLEARON CLEAROFF MEMBACKBUFFER VIDEOBACKBUFFER DUMP",
     {"9", "14", "18", "19", "20", "21", "22"}},
    {"Numbers", "SYNC 2 16\nSKIPTO 3 0\nSKIPTOTIME 1.5\nSYNCTIME 20\nWAIT 0.25",
     {"7 at=2,16", "15 at=3,0", "16 s=1.5", "17 s=20", "23 s=0.25"}},
    {"NonNumbersReadAsZero", "WAIT soon\nSYNC x 5y\nFXLAYER TEXT_00 top",
     {"23", "7 at=0,5", "6 fx=TEXT_00 text=[TOP]"}},
    {"VideoValues", "VIDEOSTART 1 2 3 4\nVIDEOSTART 5 x 7\nVIDEOSTART 1 2 3 0\nVIDEOSTART -1\n",
     {"8 video=1,2,3,1", "8 video=5,0,0,0", "8 video=1,2,3,0", "8 video=4294967295,0,0,0"}},
    {"LoadMusicMakesNoCommand", "LOADMUSIC\nDUMP", {"22"}},
    {"TunesComeFromLoadCommands",
     "PLAYMUSIC song loop\nLOADMP3 song song.mp3\nLOADTRACK mod tune.xm\nPLAYMUSIC SONG LOOP\n"
     "PLAYMUSIC MOD once\nFREEMUSIC mod\nFREEMUSIC other\nLOADMP3 SONG again.mp3",
     {"13 tune=SONG(none) loop", "10 text=[SONG.MP3] tune=SONG", "11 text=[TUNE.XM] tune=MOD",
      "13 tune=SONG loop", "13 tune=MOD", "12 tune=MOD", "12 tune=OTHER(none)",
      "10 text=[AGAIN.MP3] tune=SONG"}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptParserCases, ::testing::ValuesIn(kParseCases), CaseName);

struct FailCase {
    const char* name;
    const char* script;
    const char* message;  // the first message; "Error parsing script. Quitting" follows
    // Commands completed before the fault stay in the list; the one being read when it occurs is
    // not added. "DUMP SYNC 1" keeps 1.
    size_t commandsKept;
};

class ScriptParserFailures : public ScriptFixture, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ScriptParserFailures, ReportsTheFaultThenQuits) {
    EXPECT_EQ(Parse(GetParam().script), -1);
    EXPECT_EQ(messages, (V{std::string("ERROR|") + GetParam().message,
                           "ERROR|Error parsing script. Quitting\n"}));
    EXPECT_EQ(Commands().size(), GetParam().commandsKept);
    // Although commands may still be in the list, a failed parse leaves the script with nothing to
    // step, and Frame returns 0 at once.
    EXPECT_EQ(Frame(0.0f), 0);  // nothing to run
}

std::string FailName(const ::testing::TestParamInfo<FailCase>& info) { return info.param.name; }

// Arguments are taken word by word without regard to line ends. In "SYNC 3", then "WAIT 2", the
// word WAIT becomes the row, SYNC is complete, and the fault is reported at the 2. When the text
// ends too early the message names the command; otherwise it names the offending word.
const FailCase kFailCases[] = {
    {"UnknownKeyword", "DUMP\nfxplay ESCENA_00", "FXPLAY : Unexpected script command", 1},
    {"KeywordsAreWholeWords", "WAITS 2", "WAITS : Unexpected script command", 0},
    {"UnknownEffect", "FXSTART ESCENA_01", "ESCENA_01 : Referenced effect doesn't exist", 0},
    {"UnknownEffectInLoad", "FXLOAD NOPE a b c", "NOPE : Referenced effect doesn't exist", 0},
    {"UnknownEffectInLayer", "FXLAYER X 3", "X : Referenced effect doesn't exist", 0},
    {"PlayMusicEatsTheNextKeyword", "PLAYMUSIC SONG\nFXSTART ESCENA_00",
     "ESCENA_00 : Unexpected script command", 1},
    {"LoadMusicWithAWord", "LOADMUSIC SONG", "SONG : Unexpected script command", 0},
    {"SyncEatsTheNextKeyword", "SYNC 3\nWAIT 2", "2 : Unexpected script command", 1},
    {"EndInsteadOfEffect", "FXSTART", "FXSTART : Unexpected end of script", 0},
    {"EndInsteadOfLoadEffect", "FXLOAD // nothing\n", "FXLOAD : Unexpected end of script", 0},
    {"EndInsteadOfRow", "DUMP SYNC 1", "SYNC : Unexpected end of script", 1},
    {"EndInsteadOfSeconds", "WAIT", "WAIT : Unexpected end of script", 0},
    {"EndInsteadOfTimeOfSyncTime", "SYNCTIME [1]", "SYNCTIME : Unexpected end of script", 0},
    {"EndInsteadOfFileName", "LOADMP3 SONG", "LOADMP3 : Unexpected end of script", 0},
    {"EndInsteadOfTuneName", "FREEMUSIC", "FREEMUSIC : Unexpected end of script", 0},
    {"EndInsteadOfLoopWord", "PLAYMUSIC SONG", "PLAYMUSIC : Unexpected end of script", 0},
    {"EndInsteadOfOrder", "SKIPTO", "SKIPTO : Unexpected end of script", 0},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptParserFailures, ::testing::ValuesIn(kFailCases), FailName);

class ScriptParserTest : public ScriptFixture {};

// The fixture constructs TEXT_00, FILTER, IMAGE_01 and ESCENA_00 in that order and the trace shows
// the reverse, so the registry lists the latest effect first.
TEST_F(ScriptParserTest, TracesTheEffectsInRegistryOrder) {
    ASSERT_EQ(Parse(""), 0);
    EXPECT_EQ(traces, (V{"Enumerating effects...\n", "ESCENA_00\n", "IMAGE_01\n", "FILTER\n",
                         "TEXT_00\n", "Enumerating ended...\n"}));
}

// Each piece of shared state is first set to something a new script must not inherit, then Parse
// has to clear it and install both listeners again.
TEST_F(ScriptParserTest, StartsFromACleanRuntime) {
    ActiveList::Program().Add(&scene);
    KeyTable::Program().OnKeyUp(kKeyEscape, 0);
    SetKeyListener(nullptr);
    SetAppStateListener(nullptr);
    ASSERT_EQ(Parse("DUMP"), 0);
    EXPECT_EQ(ActiveList::Program().First(), nullptr);
    EXPECT_FALSE(KeyTable::Program().WasPressed(kKeyEscape));
    EXPECT_EQ(GetKeyListener(), &KeyTable::Program());
    EXPECT_NE(GetAppStateListener(), nullptr);
    EXPECT_FALSE(ScriptRuntime::CatchUp());
    EXPECT_EQ(ScriptRuntime::LastSyncPoint(), 0.0f);
}

TEST_F(ScriptParserTest, ParsingAgainReplacesTheCommands) {
    ASSERT_EQ(Parse("DUMP\nDUMP"), 0);
    ASSERT_EQ(Parse("CLEARON"), 0);
    // One command and not three: the second parse does not append to the first.
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0]->opcode, kOpClearOn);
}

// A tune is identified by its name alone. LOADMP3 and LOADTRACK with the same name yield one Tune,
// and the commands hold the same pointer to it.
TEST_F(ScriptParserTest, LoadCommandsShareTheirTune) {
    ASSERT_EQ(Parse("LOADMP3 A x.mp3\nLOADTRACK A y.xm\nPLAYMUSIC A LOOP"), 0);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 3u);
    ASSERT_NE(commands[0]->tune, nullptr);
    EXPECT_STREQ(commands[0]->tune->name.get(), "A");
    EXPECT_EQ(commands[1]->tune, commands[0]->tune);
    EXPECT_EQ(commands[2]->tune, commands[0]->tune);
    EXPECT_EQ(TuneList::Find("A"), commands[0]->tune);
    // Parsing creates the entry without reading a file, so x.mp3 need not exist; the data comes
    // when the load command runs.
    EXPECT_EQ(commands[0]->tune->data.get(), nullptr);
}

TEST_F(ScriptParserTest, UnloadDeletesCommandsTunesAndListeners) {
    ASSERT_EQ(Parse("LOADMP3 A x.mp3\nFXSTART ESCENA_00"), 0);
    // Drops what was logged up to here, so that the comparison below sees Unload's calls alone.
    log.clear();
    ScriptRuntime::Unload();
    EXPECT_EQ(ScriptRuntime::FirstCommand(), nullptr);
    EXPECT_EQ(TuneList::First(), nullptr);
    EXPECT_EQ(GetKeyListener(), nullptr);
    EXPECT_EQ(GetAppStateListener(), nullptr);
    // Every effect in the registry is shut, in registry order, even though the script names just
    // one and no frame has run.
    EXPECT_EQ(log, (V{"ESCENA_00.Shut", "IMAGE_01.Shut", "FILTER.Shut", "TEXT_00.Shut"}));
}

TEST_F(ScriptParserTest, EmbeddedZeroEndsTheText) {
    // The explicit length 10 (4 + 1 + 5) keeps the zero and BOGUS in the string. Were BOGUS read,
    // Parse would fail on an unknown command.
    const std::string script("DUMP\0BOGUS", 10);
    ASSERT_EQ(Parse(script), 0);
    EXPECT_EQ(Commands().size(), 1u);
}

// A wait pending in the old script belongs to it: the new script's first WAIT counts from the
// frame that reaches it, not from when the old one started.
TEST_F(ScriptParserTest, ParseClearsAPendingWait) {
    ASSERT_EQ(Parse("WAIT 1\nFXSTART TEXT_00"), 0);
    EXPECT_EQ(Frame(0.0f), 1);
    ASSERT_EQ(Parse("WAIT 1\nFXSTART TEXT_00"), 0);
    // Removes the first script's traces, so that the WAIT start seen next belongs to the second
    // script.
    traces.clear();
    // A wait left over from time 0 would be long over at 5 s and the effect would start here.
    // Instead the new wait starts now and lasts until 5 + 1 = 6 s.
    EXPECT_EQ(Frame(5.0f), 1);
    EXPECT_TRUE(LogOf("TEXT_00.Start").empty());
    EXPECT_EQ(RunTraces(), std::vector<std::string>{"WAIT: 1.00 Start\n"});
    EXPECT_EQ(Frame(5.5f), 1);
    EXPECT_TRUE(LogOf("TEXT_00.Start").empty());
    // FXSTART is the last command, so the frame that runs it also reports the end of the script
    // with 0.
    EXPECT_EQ(Frame(6.0f), 0);
    EXPECT_EQ(LogOf("TEXT_00.Start"), std::vector<std::string>{"TEXT_00.Start 6.00"});
}

}  // namespace
