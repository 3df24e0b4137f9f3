/*
 * Connects script tests to the parser, the runtime and the message and trace sinks. Setup points
 * two file-level pointers at the fixture's own vectors and installs the sinks; a test then parses
 * a script, steps it at chosen times and reads back commands, active effects, log entries and
 * traces. Teardown unloads the script while the sinks still work, and only then clears them.
 */
#include "script_fixture.h"

#include "fx/active_list.h"
#include "fx/effect.h"
#include "fx/key_table.h"
#include "fx/runtime_state.h"
#include "platform/base/demo_time.h"
#include "platform/base/error_box.h"
#include "platform/base/trace.h"
#include "script/script_parser.h"
#include "script/script_runtime.h"

namespace {

// The sinks are plain functions with no context argument, so they find the running fixture through
// these pointers, which are null outside a test.
std::vector<std::string>* g_messages = nullptr;
std::vector<std::string>* g_traces = nullptr;

int CaptureMessage(const char* caption, const char* text) {
    g_messages->push_back(std::string(caption) + "|" + text);
    return 1;
}

void CaptureTrace(const char* text) { g_traces->push_back(text); }

}  // namespace

void ScriptFixture::SetUp() {
    g_messages = &messages;
    g_traces = &traces;
    SetMessageSink(CaptureMessage);
    SetTraceSink(CaptureTrace);
    // This state outlives the fixture, so each test starts it afresh; at position -1 even SYNC 0 0
    // still holds.
    GetRuntimeState().appActive = true;
    GetRuntimeState().musicOrder = -1;
    GetRuntimeState().musicRow = -1;
    SetTime(0.0f);
}

void ScriptFixture::TearDown() {
    ScriptRuntime::Unload();
    SetTraceSink(nullptr);
    SetMessageSink(nullptr);
    g_messages = nullptr;
    g_traces = nullptr;
}

int ScriptFixture::Parse(const std::string& script, bool loop, bool preloaded) {
    // Copying by range keeps embedded zeros, and the added terminator ends the text.
    std::vector<char> buffer(script.begin(), script.end());
    buffer.push_back('\0');
    const int result = ScriptParser::Parse(buffer.data(), loop, preloaded, registry);
    // The list must not depend on the text it came from.
    std::fill(buffer.begin(), buffer.end(), '#');
    return result;
}

int ScriptFixture::Frame(float t) {
    SetTime(t);
    return ScriptRuntime::Step();
}

int ScriptFixture::RunToTime(float t) {
    // Restarting first makes the catch-up frame run from the first command.
    ScriptRuntime::Reset();
    ScriptRuntime::SetCatchUp(true);
    const int result = Frame(t);
    ScriptRuntime::SetCatchUp(false);
    return result;
}

void ScriptFixture::PressKey(uint32_t key) {
    KeyTable::Program().OnKeyDown(key, 0);
    KeyTable::Program().OnKeyUp(key, 0);
}

std::vector<const ScriptCommand*> ScriptFixture::Commands() const {
    std::vector<const ScriptCommand*> commands;
    for (const ScriptCommandNode* n = ScriptRuntime::FirstCommand(); n; n = n->next) {
        commands.push_back(n->command);
    }
    return commands;
}

std::vector<std::string> ScriptFixture::LogOf(const std::string& prefix) const {
    std::vector<std::string> entries;
    for (const std::string& e : log) {
        // An entry shorter than the prefix does not match.
        if (e.compare(0, prefix.size(), prefix) == 0) entries.push_back(e);
    }
    return entries;
}

std::vector<std::string> ScriptFixture::ActiveNames() const {
    std::vector<std::string> names;
    for (const ActiveNode* n = ActiveList::Program().First(); n; n = n->next) {
        names.push_back(n->effect->name);
    }
    return names;
}

std::vector<std::string> ScriptFixture::RunTraces() const {
    std::vector<std::string> result;
    // The flag drops the block between the two markers, and the markers too, for each parse.
    bool enumerating = false;
    for (const std::string& t : traces) {
        if (t == "Enumerating effects...\n") enumerating = true;
        else if (t == "Enumerating ended...\n") enumerating = false;
        else if (!enumerating) result.push_back(t);
    }
    return result;
}
