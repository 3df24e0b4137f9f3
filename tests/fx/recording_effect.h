/*
 * Lets the list, pass and timing tests see which calls an effect gets and in what order. The
 * overrides build an entry and hand it to Record, which puts the effect's name in front and
 * appends it to the log. Effects that share a log show how their calls interleave. The log is not
 * owned and must outlive the last recorded call.
 */
#pragma once
// A test effect that writes every call it receives into a shared log ("A.Render 1.50",
// "B.BeginLayer 3"...) and answers with configurable results.

#include <cstdio>
#include <string>
#include <vector>

#include "fx/effect.h"

class RecordingEffect : public Effect {
public:
    RecordingEffect(const char* effectName, EffectRegistry& registry, std::vector<std::string>* log)
        : Effect(effectName, registry), log_(log) {}

    int loadResult = 0;
    int commandResult = 0;
    // 1 keeps the effect running; a test sets 0 to make the layer pass stop and remove it.
    int renderResult = 1;
    std::string lastLoadText;
    std::string lastCommandText;
    bool recordPasses = true;  // BeginPass/EndPass/BeginLayer/EndLayer entries

    int Load(const char* text) override {
        // A std::string cannot be built from a null pointer, so null text is kept as a visible
        // marker.
        lastLoadText = text ? text : "(null)";
        Record("Load " + lastLoadText);
        return loadResult;
    }
    // The comma operator records first and then yields the 0 that is returned.
    int Shut() override { return Record("Shut"), 0; }
    int Start(float time) override { return Record("Start " + Time(time)), 0; }
    int Stop() override { return Record("Stop"), 0; }
    int Reset() override { return Record("Reset"), 0; }
    int BeginFrame(float time) override { return Record("BeginFrame " + Time(time)), 0; }
    int EndFrame(float time) override { return Record("EndFrame " + Time(time)), 0; }
    int BeginPass(float time) override {
        if (recordPasses) Record("BeginPass " + Time(time));
        return 0;
    }
    int EndPass(float time) override {
        if (recordPasses) Record("EndPass " + Time(time));
        return 0;
    }
    int BeginLayer(int32_t layerIndex, float) override {
        if (recordPasses) Record("BeginLayer " + std::to_string(layerIndex));
        return 0;
    }
    int EndLayer(int32_t layerIndex, float) override {
        if (recordPasses) Record("EndLayer " + std::to_string(layerIndex));
        return 0;
    }
    int Render(float time) override { return Record("Render " + Time(time)), renderResult; }
    int Command(float time, const char* text) override {
        // The base class runs first so that a LAYER text still sets the layer; its result is
        // dropped in favour of commandResult.
        Effect::Command(time, text);
        lastCommandText = text ? text : "(null)";
        Record("Command " + Time(time) + " " + lastCommandText);
        return commandResult;
    }

private:
    static std::string Time(float time) {
        char text[32];
        // Two fixed decimals give entries that can be compared exactly: 1.5 becomes 1.50.
        snprintf(text, sizeof text, "%.2f", time);
        return text;
    }
    void Record(const std::string& what) {
        if (log_) log_->push_back(std::string(name) + "." + what);
    }

    std::vector<std::string>* log_;
};
