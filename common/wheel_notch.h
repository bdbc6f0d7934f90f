#pragma once
// High-resolution wheels (touchpads, free-spinning wheels) send deltas below one notch of 120.
// Whatever a wheel turn does, it does once per whole notch: the deltas of one target, kind and
// direction add up here, in the scroll conversion of the hook DLL as in the wheel actions of
// the main program. Portable: no <windows.h>.
#include <cstdint>

#include "common/wndpoint.h"

// The window the deltas add up for (HWND on Windows); null for a target that is no window.
using WheelNotchTarget = KWnd;

struct WheelNotchRest {
    WheelNotchTarget target;
    uint32_t kind;
    int32_t rest;  // below one notch, with the sign of its direction
    uint32_t time; // message time of the last delta that added to it
};

constexpr int32_t WheelNotch = 120;
// Without a reset time of precise scrolling a pause this long (ms) drops the rest all the same.
constexpr uint32_t WheelNotchPauseMs = 1000;
// One message converts at most this many notches: a delta posted by another program bounds
// the work, and no wheel sends more at once.
constexpr uint32_t WheelMaxNotches = 8;

// Adds the message's delta (its signed 16-bit value) to the rest and returns the whole notches
// completed. Another target or kind, the other direction, or a pause over the reset time of
// precise scrolling in the global WheelFlag (WheelNotchPauseMs when that is 0) drops the rest
// first. Multiples of 120 leave the rest as it was: 120 is always one notch, 240 two.
uint32_t WheelTakeNotches(WheelNotchRest* r, WheelNotchTarget target, uint32_t kind, int32_t delta,
                          uint32_t time, uint32_t globalWheel);
