#pragma once
// Opens the audio stand-in on the capture output for one test, so that time moves only when
// the test mixes, and closes it again.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/bass_api.h"

class AudioSession : public ::testing::Test {
protected:
    void SetUp() override {
        AudioOutput::Select(AudioOutputKind::Capture, nullptr);
        ASSERT_EQ(BASS_Init(-1, AudioOutput::kMixRate, 0, nullptr), BASS_TRUE);
    }
    void TearDown() override {
        BASS_Free();
        AudioOutput::ClearSelection();
    }

    // Mixes frames frames (capture output) and returns nothing; time moves on by them.
    static void Advance(uint32_t frames) { ASSERT_EQ(AudioOutput::CaptureFrames(frames), frames); }
};
