#pragma once
// The drawing tests' small demos, each with the times worth drawing: one list for the GL
// cross-check and for the browser test (through write_fixture_demos).

#include <functional>
#include <span>

#include "app/demo_fixture.h"

struct FixtureCase {
    const char* name;
    const char* script;
    std::function<void(const TestDemo&)> files;  // the demo's files beside its script and font
    const char* times;                           // seconds, comma-separated
};

std::span<const FixtureCase> FixtureDemos();
