/*
 * Decides from a report's numbers alone whether it runs a command line and whether the pointer
 * speed is kept, changed or restored; the caller holds the speeds and carries the answer out.
 */
#include "main/remap_report.h"

#include "common/config.h"

namespace {

// The button messages of the low-level hook's report.
constexpr unsigned kCancelMode = 0x1F;
constexpr unsigned kDowns[] = {0x201, 0x204, 0x207, 0x20B};
constexpr unsigned kUps[] = {0x202, 0x205, 0x208, 0x20C};

bool OneOf(unsigned message, const unsigned (&set)[4]) {
    for (unsigned m : set)
        if (m == message) return true;
    return false;
}

} // namespace

bool RemapRunsEntry(const RemapReport& report) {
    return report.entry < static_cast<unsigned>(kBtnSetMax) && report.message != kCancelMode;
}

SpeedChange RemapSpeedChange(unsigned message, uint32_t mouseSpeed, uint32_t current,
                             uint32_t saved) {
    // Zero means no MouseSpeed: even a release with 7 saved answers SpeedKeep.
    if (!mouseSpeed) return SpeedKeep;
    if (OneOf(message, kDowns)) return current == mouseSpeed ? SpeedKeep : SpeedApply;
    if (OneOf(message, kUps) || message == kCancelMode) return saved ? SpeedRestore : SpeedKeep;
    return SpeedKeep;
}
