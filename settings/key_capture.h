#pragma once
// The decisions of the key capture control ("KeyWndClass"): how key presses and releases,
// the modifier menu, wheel stepping and the owner's restrictions change its hotkey value.
// Portable: no <windows.h>; the window side (key_capture_win.cpp) paints and asks the system.
#include <cstdint>

#include "common/wchar16.h"

// Messages of the control.
constexpr unsigned KWM_GETKEY = 0x0400 + 1;
constexpr unsigned KWM_SETKEY = 0x0400 + 2;
constexpr unsigned KWM_SETKEYFLAGS = 0x0400 + 3;
constexpr unsigned KWM_SETEMPTYTEXT = 0x0400 + 4;
// KWM_SETKEYFLAGS with this wParam sets the options.
constexpr uint32_t KWF_OPTIONS = 0x1000;

// Options.
constexpr uint32_t KWO_MODMENU = 0x10000;
constexpr uint32_t KWO_WHEELSCAN = 0x20000;

// Key flags; entry 0 applies to every key (bits 0x01 to 0x40).
constexpr uint8_t KWF_NOALT = 0x01;
constexpr uint8_t KWF_NOCTRL = 0x02;
constexpr uint8_t KWF_NOSHIFT = 0x04;
constexpr uint8_t KWF_NOWIN = 0x08;
constexpr uint8_t KWF_NEEDMOD = 0x10;
constexpr uint8_t KWF_NOSHIFTONLY = 0x20;
constexpr uint8_t KWF_NOCTRLONLY = 0x40;
constexpr uint8_t KWF_IGNORE = 0x80; // per key only

// Modifiers held, as the control collects them (the RegisterHotKey bits).
constexpr unsigned KeyModAlt = 1, KeyModCtrl = 2, KeyModShift = 4, KeyModWin = 8;

constexpr int kEmptyTextMax = 15;

struct KeyCapture {
    uint32_t value;
    uint32_t saved; // returned to when a pending combination is abandoned; 0 = none
    uint32_t options;
    uint8_t flags[256];
    WChar emptyText[kEmptyTextMax + 1]; // empty: "none"
};

// What the window side does after an event.
struct KeyResult {
    bool repaint;
    bool notify;  // WM_COMMAND with EN_CHANGE to the parent
    int navigate; // -1 none; 0 next control, 1 previous (WM_NEXTDLGCTL)
};

void KeyCaptureInit(KeyCapture* k);
// A key press (WM_KEYDOWN / WM_SYSKEYDOWN) of virtual key vk with its lParam, the modifiers
// held and whether the control is a tab stop.
KeyResult KeyCaptureKeyDown(KeyCapture* k, unsigned vk, uint32_t lParam, unsigned mods,
                            bool tabStop);
// A key release (WM_KEYUP / WM_SYSKEYUP).
KeyResult KeyCaptureKeyUp(KeyCapture* k, unsigned vk, uint32_t lParam);
// The focus leaves: a pending or empty value returns to the saved one.
bool KeyCaptureKillFocus(KeyCapture* k);
// A left click while the right button is held: back to the value before wheel stepping.
bool KeyCaptureRestore(KeyCapture* k);
// The right button is released: true when the modifier menu should appear (a saved value from
// wheel stepping is dropped instead).
bool KeyCaptureWantsMenu(KeyCapture* k);
// A modifier menu item (1 Alt, 2 Ctrl, 4 Shift, 8 Win) toggles it.
void KeyCaptureToggle(KeyCapture* k, unsigned modifier);
// The scan code -> virtual key mapping (MapVirtualKeyW with MAPVK_VSC_TO_VK).
using ScanToVKeyFn = unsigned (*)(unsigned scan);
// A wheel turn of delta with only the right button held steps through the scan codes.
bool KeyCaptureWheel(KeyCapture* k, int delta, ScanToVKeyFn map);
// The control's own messages; false for a message it does not answer this way.
bool KeyCaptureMessage(KeyCapture* k, unsigned msg, uint64_t wParam, const WChar* text,
                       uint32_t lParamValue, int64_t* result, bool* repaint);
