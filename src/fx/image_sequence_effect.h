#pragma once
// A flip-book of 2D pictures over the frame: each picture shown for a fixed time in turn and in
// a loop, each at its own position, all moving with one velocity, drawn with one of the image
// manager's blend modes and optionally faded in or out.

#include <cstdint>
#include <memory>

#include "fx/effect.h"

class ImageEffect final : public Effect {
public:
    explicit ImageEffect(const char* name, EffectRegistry& registry = EffectRegistry::Program());
    ~ImageEffect() override;

    // "nimages framelength name1 ... namen"; "_" is a frame without picture.
    int Load(const char* text) override;
    int Shut() override;
    int Start(float time) override;
    int Stop() override;
    int Reset() override;
    int Render(float time) override;
    int Command(float time, const char* text) override;
    int32_t GetLoadHelp(const HelpEntry** table) override;
    int32_t GetCommandHelp(const HelpEntry** table) override;

    // The frame shown at `time`, 0 to count - 1 (0 without frames).
    int32_t FrameAt(float time) const;
    // The colour the frame is drawn with at `time`; alpha 0 means it is not drawn.
    uint32_t ColourAt(float time) const;

    struct Position {
        float x;
        float y;
    };

    int32_t loaded = 0;
    int32_t blendMode = 0;
    std::unique_ptr<int32_t[]> pictures;    // image manager indices, -1 = no picture
    std::unique_ptr<Position[]> positions;  // top-left corners in virtual units
    int32_t count = 0;
    float frameLength = 1.0f;
    float startTime = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    float motionTime = 0.0f;
    bool fadeOut = false;
    bool fadeIn = false;
    float fadeStart = 0.0f;
    float fadeDuration = 0.0f;
};
