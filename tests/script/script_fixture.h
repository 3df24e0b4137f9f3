#pragma once
// A fresh effect registry with recording effects, captured messages and traces, and helpers
// that parse a script and step it the way DemoControl does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/effect_registry.h"
#include "fx/recording_effect.h"
#include "script/script_command.h"

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Parses a copy of the text against the fixture's registry.
    int Parse(const std::string& text, bool loop = false, bool preloaded = true);
    // One frame's script step at time t.
    int Frame(float t);
    // DemoControl's RunToTime, without the drawing: restart, catch up to t.
    int RunToTime(float t);
    void PressKey(uint32_t key);

    std::vector<const ScriptCommand*> Commands() const;
    // Entries of the log that start with the prefix ("ESCENA_00.Start").
    std::vector<std::string> LogOf(const std::string& prefix) const;
    std::vector<std::string> ActiveNames() const;
    // The traces without the effect list that every parse writes.
    std::vector<std::string> RunTraces() const;

    EffectRegistry registry;
    std::vector<std::string> log;
    RecordingEffect text{"TEXT_00", registry, &log};
    RecordingEffect filter{"FILTER", registry, &log};
    RecordingEffect image{"IMAGE_01", registry, &log};
    RecordingEffect scene{"ESCENA_00", registry, &log};

    std::vector<std::string> messages;  // "CAPTION|text"
    std::vector<std::string> traces;
};
