#pragma once
// Scene objects moved by a position-rotation controller from a start time.

#include "scene/controllers.h"

class Animatable {
public:
    virtual ~Animatable() = default;
    virtual void SetController(const PosRotController* value) { controller = value; }
    virtual void SetStartTime(float time) { startTime = time; }

    // The controller when it can be evaluated (it has samples), else null: the object is static.
    const PosRotController* ActiveController() const {
        return controller && controller->HasSamples() ? controller : nullptr;
    }

    const PosRotController* controller = nullptr;  // not owned; null when static
    float startTime = 0.0f;
};
