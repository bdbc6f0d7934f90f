#pragma once
// The seventeen global hotkeys of the main program and the decisions behind their actions:
// which key a settings value registers, the priority ladder, whether the close key goes to
// the desktop, and the "%exe%" / "%dir%" tokens of the Exec command lines. Portable: no
// <windows.h>; the Win32 side is hotkeys_win.cpp.
#include <cstdint>

#include "common/config.h"

// What a hotkey does; the Win32 side carries it out.
enum HotkeyAction : uint8_t {
    HkaStartSettings, // start the settings program
    HkaPause,         // pause the hooks, or suspend/resume the foreground process
    HkaClickThrough,  // the click-through toggle of the window effects
    HkaTopmost,       // toggle the foreground window's topmost state
    HkaBandBottom,    // raise in its band, or send to the band's bottom when on top already
    HkaPriorityUp,
    HkaPriorityDown,
    HkaMinimize, // minimise, or restore a minimised window
    HkaMaximize, // maximise, or restore a maximised window
    HkaClose,    // WM_CLOSE to the foreground window or the desktop
    HkaVolumeUp,
    HkaVolumeDown,
    HkaVolumeMute,
    HkaExec,    // run ExecFile1 or ExecFile2 (arg 0 or 1)
    HkaCommand, // post a menu command of the main window (arg)
};

// What the user notices when a hotkey cannot do its work.
enum HotkeyRefusal : uint8_t {
    RefuseSilently,
    RefuseWithBeep,
};

struct HotkeyDef {
    HotkeyId id; // also the id registered with the system
    CfgKey key;  // the settings key that holds its HotkeyValue
    HotkeyAction action;
    HotkeyRefusal refusal;
    unsigned arg;
};

// In id order; registration, dispatch and the settings program's hotkey page read it.
inline constexpr HotkeyDef kHotkeys[HotkeyCount] = {
    {HkProp, CfgHkProp, HkaStartSettings, RefuseWithBeep, 0},
    {HkPause, CfgHkPause, HkaPause, RefuseWithBeep, 0},
    {HkLayTop, CfgHkLayTop, HkaClickThrough, RefuseSilently, 0},
    {HkWndTop, CfgHkWndTop, HkaTopmost, RefuseWithBeep, 0},
    {HkWndBtm, CfgHkWndBtm, HkaBandBottom, RefuseSilently, 0},
    {HkPrioHigh, CfgHkPrioHigh, HkaPriorityUp, RefuseSilently, 0},
    {HkPrioLow, CfgHkPrioLow, HkaPriorityDown, RefuseSilently, 0},
    {HkWndMin, CfgHkWndMin, HkaMinimize, RefuseWithBeep, 0},
    {HkWndMax, CfgHkWndMax, HkaMaximize, RefuseWithBeep, 0},
    {HkWndClose, CfgHkWndClose, HkaClose, RefuseSilently, 0},
    {HkVolUp, CfgHkVolUp, HkaVolumeUp, RefuseSilently, 0},
    {HkVolDown, CfgHkVolDown, HkaVolumeDown, RefuseSilently, 0},
    {HkVolMute, CfgHkVolMute, HkaVolumeMute, RefuseSilently, 0},
    {HkExec1, CfgHkExec1, HkaExec, RefuseWithBeep, 0},
    {HkExec2, CfgHkExec2, HkaExec, RefuseWithBeep, 1},
    {HkMouseBtn, CfgHkMouseBtn, HkaCommand, RefuseSilently, 40007},
    {HkDbgHook, CfgHkDbgHook, HkaCommand, RefuseSilently, 40006},
};

// A value whose virtual key is 0 is not registered.
constexpr bool HotkeyIsSet(uint32_t value) {
    return (value & HotkeyVKey) != 0;
}
// RegisterHotKey's modifiers and virtual key of a value.
constexpr unsigned HotkeyModifiers(uint32_t value) {
    return FlagField(value, HotkeyMods);
}
constexpr unsigned HotkeyVirtualKey(uint32_t value) {
    return FlagField(value, HotkeyVKey);
}

// ---- process priority ------------------------------------------------------------------

enum PriorityClass : uint32_t {
    PrioIdle = 0x40,
    PrioBelowNormal = 0x4000,
    PrioNormal = 0x20,
    PrioAboveNormal = 0x8000,
    PrioHigh = 0x80,
    PrioRealtime = 0x100,
};
// Options of a priority step.
constexpr uint32_t PrioHasMiddleClasses = 0x01; // the system knows below/above normal
constexpr uint32_t PrioAllowRealtime = 0x10;    // both keys of a modifier pair are held

// The options for the OS major version and the key state at the hotkey.
uint32_t PriorityOptions(unsigned osMajor, bool bothShift, bool bothCtrl, bool bothAlt,
                         bool bothWin);
// The class one step up (+1) or down (-1) from `current`; 0 for a class not on the ladder.
uint32_t NextPriorityClass(uint32_t current, int direction, uint32_t options);
// The level shown on the tray icon (-2 idle ... 3 realtime); kNoPriorityLevel off the ladder.
constexpr int kNoPriorityLevel = -99;
int PriorityLevel(uint32_t priorityClass);

// ---- the close key -----------------------------------------------------------------------

// Whether the close key goes to the desktop window for a foreground window of this class.
// `list` is MainSettings::CloseProgmanCls: null (no list) never; an empty list always;
// otherwise when a name of the list equals the class up to the end of the shorter one. An
// empty name in the list matches nothing.
bool CloseTargetIsDesktop(const WChar* className, WChar* const* list);

// ---- "%exe%" and "%dir%" -------------------------------------------------------------------

// Gives the program file of the foreground window's process into buf (cap units); returns
// its length, 0 when it cannot be had. Asked at most once per expansion.
using ExePathSource = int (*)(void* context, WChar* buf, int cap);
constexpr int kExePathCap = 260;
constexpr int kExpandTooLong = -1;
constexpr int kExpandRefused = -2;

// Copies `text` into out (cap units) with "%exe%" replaced by the program path and "%dir%" by
// its folder without the trailing separator, each in quotes unless the token stands within
// quotes of the text already; any other '%' is copied. Returns the length; 0 when a token
// needs the path and it cannot be had; kExpandTooLong when the result does not fit (a path is
// never cut); kExpandRefused when the path holds a quote.
int ExpandExeTokensWith(const WChar* text, ExePathSource source, void* context, WChar* out,
                        int cap);
