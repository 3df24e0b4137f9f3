#include "platform/audio/module_timeline.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/openmpt_module.h"

namespace {
// The last instant still inside a song that has ended, for the row it ended on.
constexpr double kLastInstant = 1e-3;
// A row that starts this close after the time asked for counts as reached (float rounding).
constexpr double kRowTolerance = 1e-6;
}  // namespace

std::unique_ptr<ModuleTimeline> ModuleTimeline::Create(const uint8_t* data, size_t size) {
    openmpt_module* module = OpenSilentModule(data, size);
    if (!module) return nullptr;
    std::unique_ptr<ModuleTimeline> timeline(new ModuleTimeline());
    timeline->module_ = module;
    return timeline;
}

ModuleTimeline::~ModuleTimeline() {
    if (module_) openmpt_module_destroy(module_);
}

double ModuleTimeline::SecondsAt(int32_t order, int32_t row) {
    return openmpt_module_set_position_order_row(module_, order, row);
}

ModuleTimeline::Place ModuleTimeline::After(int32_t order, int32_t row, double seconds, bool loop) {
    const double duration = openmpt_module_get_duration_seconds(module_);
    double target = SecondsAt(order, row) + std::fmax(seconds, 0.0);
    Place place;
    if (!(target < duration)) {
        if (loop && duration > 0.0) {
            target = std::fmod(target, duration);
        } else {
            place.ended = true;
            target = std::fmax(duration - kLastInstant, 0.0);
        }
    }
    openmpt_module_set_position_seconds(module_, target);
    place.order = openmpt_module_get_current_order(module_);
    place.row = openmpt_module_get_current_row(module_);
    // Between two rows the library goes to the later one; the row playing is the earlier.
    if (openmpt_module_get_position_seconds(module_) > target + kRowTolerance) {
        if (place.row > 0) {
            --place.row;
        } else if (place.order > 0) {
            --place.order;
            const int32_t pattern = openmpt_module_get_order_pattern(module_, place.order);
            place.row = std::max(openmpt_module_get_pattern_num_rows(module_, pattern) - 1, 0);
        }
    }
    return place;
}
