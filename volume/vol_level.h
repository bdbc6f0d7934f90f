#pragma once
// Level arithmetic of the volume DLL, without any audio API: how a scalar level 0 ... 1 is
// exchanged with callers (an integer on a scale of `steps`, or the raw float bits), how a step
// moves it, and when a change is worth a notification.
#include <cstdint>

// Bit pattern of a float carried in a 32-bit int, and back.
int32_t VolFloatBits(float value);
float VolBitsFloat(int32_t bits);

// nearest(level) on a scale of `scale` positions: (0.5 / scale + level) * scale in double,
// truncated toward zero (halves round up for levels 0 ... 1). Saturates instead of overflowing;
// a scale that is not positive gives 0.
int VolNearest(float level, float scale);

// The level in the form a handle with `steps` reports it: nearest(level) for steps > 0, the
// float bits otherwise.
int VolReportLevel(float level, int steps);

// Whether a level may be set as it stands (0 ... 1; NaN is not).
bool VolLevelInRange(float level);

// The mute state a set-mute request wants: 0 and 1 as given, -1 the opposite of `current`,
// anything else `current` itself (only a query).
int VolMuteTarget(int mode, int current);

// One step from `current`. `grid` allows the grid of -steps positions for negative steps (the
// endpoint family); without it any steps <= 0 takes the delta as float bits.
struct VolStepPlan {
    bool set;    // the new level is to be set (false for delta 0: only a query)
    float level; // the new level, clamped to 0 ... 1 (current when not set)
    int result;  // what the step call returns when the set succeeds
};
VolStepPlan VolPlanStep(float current, int delta, int steps, bool grid);

// What a volume callback compares and posts. lastVolume -1.0 and the opening mute state (-1 if
// unreadable) at the start.
struct VolNotifyState {
    float lastVolume;
    int lastMute;
    int steps;
};
struct VolNotice {
    uint32_t wParam; // (last mute low byte) << 8 | (new mute low byte)
    int32_t lParam;  // the new level in the steps form of the handle
};
// Takes a reported level and mute: false when they repeat the last notified state (nothing to
// post); otherwise fills `out`, remembers the new state and returns true.
bool VolTakeChange(VolNotifyState* state, float level, int mute, VolNotice* out);

// wParam of the notification that the default console render device changed.
constexpr uint32_t kVolDefaultDeviceChanged = 0x10000;
