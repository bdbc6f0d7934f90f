#pragma once
// The low-level hook's remapping report: which entry and button message it carries, and what
// it does to the pointer speed ("MouseSpeed" while a remapped button is held). Portable: no
// <windows.h>; remap_report_win.cpp carries it out.
#include <cstdint>

struct RemapReport {
    unsigned entry;   // index of the remapping entry
    unsigned message; // the button message, or WM_CANCELMODE
    int x;
    int y;
};
// wParam = entry × 65536 + message; lParam = the point, signed 16-bit x and y.
constexpr RemapReport DecodeRemapReport(uint64_t wParam, uint64_t lParam) {
    return {static_cast<unsigned>((wParam >> 16) & 0xFFFF), static_cast<unsigned>(wParam & 0xFFFF),
            static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

// Whether the report runs its entry's command line: a press of entry 0 … 7. A release has no
// entry (0xFFFF), and the cancel report (WM_CANCELMODE, wParam 0x1F) only looks like entry 0.
bool RemapRunsEntry(const RemapReport& report);

enum SpeedChange {
    SpeedKeep,    // nothing to do
    SpeedApply,   // save the current speed, then set MouseSpeed
    SpeedRestore, // set the saved speed back and forget it
};
// `saved` is 0 when no speed is saved. A second press while the speed is changed already
// keeps the first saved value.
SpeedChange RemapSpeedChange(unsigned message, uint32_t mouseSpeed, uint32_t current,
                             uint32_t saved);
