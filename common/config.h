#pragma once
// The dictionary of "Kelo64.ini": every section and key with its reader, default, limit and
// writer, the option bits of the packed words, the blocks handed to the hook DLL, and the main
// program's load. The table kConfigKeys is the only place where a key name, a default or a
// limit is written; the main program's load and the settings program's load and save read it.
// Portable: no <windows.h>.
#include <cstddef>
#include <cstdint>
#include "common/wchar16.h"

// ---------------------------------------------------------------------------------------------
// Option words

// Value of the bit field `mask` in `word` (shifted down to bit 0), and `word` with that field
// replaced by `value`.
constexpr uint32_t FlagField(uint32_t word, uint32_t mask) {
    return (word & mask) / (mask & (~mask + 1));
}
constexpr uint32_t WithFlagField(uint32_t word, uint32_t mask, uint32_t value) {
    return (word & ~mask) | ((value * (mask & (~mask + 1))) & mask);
}

// MainFlag: general options. Bits 0, 1, 20-23 and 28-31 carry no option and are kept as read.
constexpr uint32_t WheelRaise = 0x00000004;
constexpr uint32_t WheelTempAlpha = 0x00000008;
constexpr uint32_t WheelAlpha = 0x00000010;
constexpr uint32_t NoTrayIcon = 0x00000020;
constexpr uint32_t NoWheelClick = 0x00000040;
constexpr uint32_t IconBitmaps = 0x00000080;
constexpr uint32_t FrameDrag = 0x00000100;
constexpr uint32_t CaptionRoll = 0x00000200;
constexpr uint32_t F2Rename = 0x00000400;
constexpr uint32_t EditSelectAll = 0x00000800;
constexpr uint32_t NoWinKeyStart = 0x00001000;
constexpr uint32_t DblClickUpFolder = 0x00002000;
constexpr uint32_t WheelClickUpFolder = 0x00004000;
constexpr uint32_t ScrollTip = 0x00008000;
constexpr uint32_t DesktopVolume = 0x00010000;
constexpr uint32_t VolumeArea = 0x00060000;      // field: where the plain wheel sets the volume
constexpr uint32_t ClickRunFileSet = 0x00080000; // set by the load when "ClickRunFile" is given
// The call-window hook's report of a double click on an empty spot of the desktop goes to the
// call-window hook's owner under this number of its own: the other reports are let through the
// privilege filter for lower-integrity programs, this one never (only the shell sends it).
constexpr uint32_t DesktopRunReport = 0x8019;
constexpr uint32_t InitialAlpha = 0x0F000000; // field: opacity in tenths

// Values of the VolumeArea field.
enum : uint32_t { VolumeAreaNone, VolumeAreaIcon, VolumeAreaTray, VolumeAreaTaskbar };

// WheelFlag: global wheel options; also the value word of a per-window wheel rule (the bits
// marked "rule" only appear there).
constexpr uint32_t WheelToPoint = 0x00000001;
constexpr uint32_t WheelPassThrough = 0x00000002; // rule
constexpr uint32_t WheelActivate = 0x00000004;
constexpr uint32_t WheelActivateMdi = 0x00000008; // in the global word
constexpr uint32_t WheelFocus = 0x00000008;       // the same bit in a rule
constexpr uint32_t WheelToVScroll = 0x00000010;
constexpr uint32_t ShiftWheelToHScroll = 0x00000020;
constexpr uint32_t VScrollBarDetect = 0x00000040;
constexpr uint32_t HScrollBarDetect = 0x00000080;
constexpr uint32_t ScrollBarSearch = 0x00000100;
constexpr uint32_t PreciseScroll = 0x00000200;
constexpr uint32_t CursorKeyScroll = 0x00000400; // rule
constexpr uint32_t CtrlPageScroll = 0x00000800;
constexpr uint32_t KeepIncomingWheel = 0x00001000;  // rule
constexpr uint32_t ShiftWheelToHWheel = 0x00002000; // rule
constexpr uint32_t ScrollLockPage = 0x00004000;
constexpr uint32_t VScrollLines = 0x000F0000;     // field: 0 none, 1-10 lines, 15 a page
constexpr uint32_t HScrollColumns = 0x00F00000;   // field: 0 none, 1-10 columns, 15 a page
constexpr uint32_t PreciseResetTime = 0x0F000000; // field: units of 100 ms, 0 never
constexpr uint32_t Wow64Check = 0x10000000;

// Lines or columns value that means a page.
constexpr uint32_t ScrollByPage = 15;

// WndFlag: moving, sizing and snapping; also the value word of a per-window window rule.
constexpr uint32_t Snap = 0x00000001;
constexpr uint32_t SnapHide = 0x00000002;
constexpr uint32_t SnapRgn = 0x00000004;
constexpr uint32_t NoSnapLay = 0x00000008;
constexpr uint32_t NoSnapChildWnd = 0x00000010;
constexpr uint32_t NoSnapRgnClient = 0x00000020;
constexpr uint32_t NoSnapDWM = 0x00000040;
constexpr uint32_t SnapInside = 0x00000080;
constexpr uint32_t MoveAlpha = 0x00000100;
constexpr uint32_t SizeAlpha = 0x00000200;
constexpr uint32_t NoAlphaDirectX = 0x00000400;
constexpr uint32_t SizeTip = 0x00001000;
constexpr uint32_t NoWheelClickWnd = 0x00004000; // rule
constexpr uint32_t NoSnapTarget = 0x00008000;    // rule
constexpr uint32_t SnapPixels = 0x00FF0000;      // field: 1-50 pixels
constexpr uint32_t MoveSizeAlpha = 0x0F000000;   // field: opacity in tenths, 1-9

// DebugFlag. Bit t + 1 of HookBlockMask blocks hooks of type t (WH_MSGFILTER = -1 is bit 0).
constexpr uint32_t HookBlockMask = 0x0000FFFF;
constexpr uint32_t DebugHookAtStart = 0x00100000;
constexpr uint32_t DebugHookForeOnly = 0x00200000;
constexpr uint32_t ReportGetMsg = 0x01000000;
constexpr uint32_t ReportMouse = 0x02000000;
constexpr uint32_t ReportLLMouse = 0x10000000;

// BtnFlag.
constexpr uint32_t BtnRemapAtStart = 0x00000001;
constexpr uint32_t BtnWheelToPoint = 0x00000002;
constexpr uint32_t BtnActivate = 0x00000004;

// HotkeyValue: a hotkey key's value and the result word of a remapping entry. Two hotkeys are
// duplicates when bits 0-11 are equal; bits above 11 belong to the key capture control.
constexpr uint32_t HotkeyVKey = 0x000000FF; // field: virtual key, 0 = no hotkey
constexpr uint32_t HotkeyMods = 0x00000F00; // field: RegisterHotKey modifiers
constexpr uint32_t HotkeyAlt = 0x00000100;
constexpr uint32_t HotkeyCtrl = 0x00000200;
constexpr uint32_t HotkeyShift = 0x00000400;
constexpr uint32_t HotkeyWin = 0x00000800;
constexpr uint32_t HotkeyIdentity = HotkeyVKey | HotkeyMods;
// Key codes that are meaningful only as remapping results.
constexpr uint32_t KeyLButton = 0x01;
constexpr uint32_t KeyRButton = 0x02;
constexpr uint32_t KeyMButton = 0x04;
constexpr uint32_t KeyXButton1 = 0x05;
constexpr uint32_t KeyXButton2 = 0x06;
constexpr uint32_t KeyWheelForward = 0x8A;
constexpr uint32_t KeyWheelBackward = 0x8B;
constexpr uint32_t KeyHWheelRight = 0x8C;
constexpr uint32_t KeyHWheelLeft = 0x8D;

// Trigger word of a remapping entry ("BtnSet%u", first value).
constexpr uint32_t TrigLButton = 0x00000001;
constexpr uint32_t TrigRButton = 0x00000002;
constexpr uint32_t TrigMButton = 0x00000010;
constexpr uint32_t TrigXButton1 = 0x00000020;
constexpr uint32_t TrigXButton2 = 0x00000040;
constexpr uint32_t TrigAlt = 0x00000100;
constexpr uint32_t TrigCtrl = 0x00000200;
constexpr uint32_t TrigShift = 0x00000400;
constexpr uint32_t TrigWin = 0x00000800;
constexpr uint32_t TrigSource = 0x0000F000; // field: the input that is converted
constexpr uint32_t TrigEnabled = 0x00010000;
constexpr uint32_t TrigSuppress = 0x00020000;
constexpr uint32_t TrigReport = 0x00040000;
constexpr uint32_t TrigMsg = 0x00080000;
constexpr uint32_t TrigButtons =
    TrigLButton | TrigRButton | TrigMButton | TrigXButton1 | TrigXButton2;
constexpr uint32_t TrigConditions = TrigButtons | TrigAlt | TrigCtrl | TrigShift | TrigWin;

// Values of the TrigSource field.
enum : uint32_t {
    TrigSrcLClick,
    TrigSrcRClick,
    TrigSrcWheelForward,
    TrigSrcWheelBackward,
    TrigSrcWheelClick,
    TrigSrcXButton1,
    TrigSrcXButton2,
};

// MapFlags: run-time word of the main program, fourth argument of SetHookFlag.
constexpr uint32_t MapWheelCounter = 0x000000FF; // field: counter of the wheel rule image
constexpr uint32_t MapWndCounter = 0x0000FF00;   // field: counter of the window rule image
constexpr uint32_t MapWheelImage = 0x00010000;
constexpr uint32_t MapWheelRulesOn = 0x00020000;
constexpr uint32_t MapWndImage = 0x00040000;
constexpr uint32_t MapWndRulesOn = 0x00080000;

// HHkFlags bit set by the main program while the settings program is open.
constexpr uint32_t HHkSettingsOpen = 0x00010000;

// ---------------------------------------------------------------------------------------------
// The key dictionary

inline constexpr const char kSectionFlags[] = "FLAGS";
inline constexpr const char kSectionHotKey[] = "HotKey";
inline constexpr const char kSectionMouseBtn[] = "MouseBtn";

// Remapping entries: "SetNum" is limited to this, and "BtnSet%u" and "ExecFile%u" count to it.
constexpr int kBtnSetMax = 8;

// Every key, in file order; the hotkeys run from CfgHkProp in hotkey id order.
enum CfgKey : int {
    CfgMainFlag,
    CfgWheelFlag,
    CfgWndFlag,
    CfgMxType,
    CfgMxId,
    CfgVolStep,
    CfgDebugFlag,
    CfgIconDelay,
    CfgClickRunFile,
    CfgDesktopClassName,
    CfgHkProp,
    CfgHkPause,
    CfgHkLayTop,
    CfgHkWndTop,
    CfgHkWndBtm,
    CfgHkPrioHigh,
    CfgHkPrioLow,
    CfgHkWndMin,
    CfgHkWndMax,
    CfgHkWndClose,
    CfgHkVolUp,
    CfgHkVolDown,
    CfgHkVolMute,
    CfgHkExec1,
    CfgHkExec2,
    CfgHkMouseBtn,
    CfgHkDbgHook,
    CfgExecFile, // "ExecFile1", "ExecFile2" of section "HotKey"
    CfgSeparator,
    CfgCloseProgmanCls,
    CfgPauseProc,
    CfgHHkVolUp,
    CfgHHkVolDown,
    CfgHHkVolMute,
    CfgHHkFlags,
    CfgHHkVolStep,
    CfgKeyLimit,
    CfgBtnFlag,
    CfgSetNum,
    CfgBtnSet,      // "BtnSet0" ... "BtnSet7"
    CfgBtnExecFile, // "ExecFile0" ... "ExecFile7" of section "MouseBtn"
    CfgMouseSpeed,
    CfgMmvwlFlags,
    CfgWheelVKey,
    CfgWheelX,
    CfgWheelY,
    CfgKeyCount
};

// Hotkey ids: the id registered with the system and the position in MainSettings::Hotkey.
enum HotkeyId : int {
    HkProp,
    HkPause,
    HkLayTop,
    HkWndTop,
    HkWndBtm,
    HkPrioHigh,
    HkPrioLow,
    HkWndMin,
    HkWndMax,
    HkWndClose,
    HkVolUp,
    HkVolDown,
    HkVolMute,
    HkExec1,
    HkExec2,
    HkMouseBtn,
    HkDbgHook,
    HotkeyCount
};
// The ids that the hotkey page edits (the others belong to the mouse-button page and the
// debug dialog).
constexpr int kHotkeyPageCount = HkExec2 + 1;

constexpr CfgKey CfgHotkeyKey(int id) {
    return static_cast<CfgKey>(CfgHkProp + id);
}

enum CfgReader : uint8_t {
    CfgHex,  // IniGetHex
    CfgDec,  // IniGetInt
    CfgStr,  // IniGetString
    CfgPair, // IniGetHexList of two values
};

enum CfgLimitKind : uint8_t {
    CfgNoLimit,
    CfgLow16,     // only the low 16 bits are kept (of each value of a pair)
    CfgStep,      // 0 becomes the default, then clamped to lo ... hi
    CfgAtMost,    // taken as unsigned; above hi becomes hi
    CfgZeroAbove, // taken as unsigned; above hi becomes 0
    CfgChars,     // a string of at most hi characters; a longer value reads as empty
    CfgAnyLength, // a string of any length, read into a heap buffer
};

struct CfgLimit {
    CfgLimitKind kind;
    int32_t lo;
    int32_t hi;
};

// Who writes a key into the file.
enum CfgWriter : uint8_t {
    CfgWrittenNever,       // hand-edited, or only read
    CfgWrittenAlways,      // every save of the settings program
    CfgWrittenBeforeVista, // every save, only when the OS major version is below 6
    CfgWrittenHotkeyPage,  // saves after the hotkey page was opened
    CfgWrittenButtonPage,  // saves after the mouse-button page was opened
    CfgWrittenDebugDialog, // the debug dialog's save
};

// Which program reads a key.
enum : uint8_t {
    CfgReadByMain = 1,
    CfgReadBySettings = 2,
    CfgReadByBoth = CfgReadByMain | CfgReadBySettings,
};

struct CfgKeyDef {
    CfgKey id;
    const char* section;
    const char* name; // numbered keys end in "%u" or "%d"
    CfgReader reader;
    uint32_t def;      // number keys; also each value of a pair
    const WChar* text; // default of a string key
    CfgLimit limit;
    CfgWriter written;
    uint8_t readBy;
    uint8_t first; // numbered keys: the first number and how many there are; else 0 and 1
    uint8_t count;
};

namespace cfg_detail {
constexpr CfgLimit None{CfgNoLimit, 0, 0};
constexpr CfgLimit Low16{CfgLow16, 0, 0xFFFF};
constexpr CfgLimit Step{CfgStep, -50, 50};
constexpr CfgLimit AtMost(int32_t hi) {
    return {CfgAtMost, 0, hi};
}
constexpr CfgLimit ZeroAbove(int32_t hi) {
    return {CfgZeroAbove, 0, hi};
}
constexpr CfgLimit Chars(int32_t hi) {
    return {CfgChars, 0, hi};
}
constexpr CfgLimit AnyLength{CfgAnyLength, 0, 0};
constexpr const WChar* kEmpty = KW("");

constexpr CfgKeyDef Num(CfgKey id, const char* sec, const char* name, CfgReader r, uint32_t def,
                        CfgLimit lim, CfgWriter w, uint8_t by) {
    return {id, sec, name, r, def, nullptr, lim, w, by, 0, 1};
}
constexpr CfgKeyDef Str(CfgKey id, const char* sec, const char* name, const WChar* def,
                        CfgLimit lim, CfgWriter w, uint8_t by) {
    return {id, sec, name, CfgStr, 0, def, lim, w, by, 0, 1};
}
constexpr CfgKeyDef Hotkey(CfgKey id, const char* name, CfgWriter w) {
    return Num(id, kSectionHotKey, name, CfgHex, 0, None, w, CfgReadByBoth);
}
constexpr CfgKeyDef Numbered(CfgKeyDef row, uint8_t first, uint8_t count) {
    row.first = first;
    row.count = count;
    return row;
}

// clang-format off
inline constexpr CfgKeyDef kTable[CfgKeyCount] = {
    Num(CfgMainFlag, kSectionFlags, "MainFlag", CfgHex, 0x05030004, None, CfgWrittenAlways, CfgReadByBoth),
    Num(CfgWheelFlag, kSectionFlags, "WheelFlag", CfgHex, 0x053F0BE9, None, CfgWrittenAlways, CfgReadByBoth),
    Num(CfgWndFlag, kSectionFlags, "WndFlag", CfgHex, 0x050A040D, None, CfgWrittenAlways, CfgReadByBoth),
    Num(CfgMxType, kSectionFlags, "MxType", CfgHex, 0, None, CfgWrittenNever, CfgReadByBoth),
    Num(CfgMxId, kSectionFlags, "MxId", CfgDec, 0, Low16, CfgWrittenBeforeVista, CfgReadByBoth),
    Num(CfgVolStep, kSectionFlags, "VolStep", CfgDec, 5, Step, CfgWrittenAlways, CfgReadByBoth),
    Num(CfgDebugFlag, kSectionFlags, "DebugFlag", CfgHex, 0, None, CfgWrittenDebugDialog, CfgReadByBoth),
    Num(CfgIconDelay, kSectionFlags, "IconDelay", CfgDec, 20, AtMost(60000), CfgWrittenNever, CfgReadByMain),
    Str(CfgClickRunFile, kSectionFlags, "ClickRunFile", kEmpty, AnyLength, CfgWrittenNever, CfgReadByMain),
    Str(CfgDesktopClassName, kSectionFlags, "DesktopClassName", kEmpty, Chars(31), CfgWrittenNever, CfgReadByMain),
    Hotkey(CfgHkProp, "HkProp", CfgWrittenHotkeyPage),
    Hotkey(CfgHkPause, "HkPause", CfgWrittenHotkeyPage),
    Hotkey(CfgHkLayTop, "HkLayTop", CfgWrittenHotkeyPage),
    Hotkey(CfgHkWndTop, "HkWndTop", CfgWrittenHotkeyPage),
    Hotkey(CfgHkWndBtm, "HkWndBtm", CfgWrittenHotkeyPage),
    Hotkey(CfgHkPrioHigh, "HkPrioHigh", CfgWrittenHotkeyPage),
    Hotkey(CfgHkPrioLow, "HkPrioLow", CfgWrittenHotkeyPage),
    Hotkey(CfgHkWndMin, "HkWndMin", CfgWrittenHotkeyPage),
    Hotkey(CfgHkWndMax, "HkWndMax", CfgWrittenHotkeyPage),
    Hotkey(CfgHkWndClose, "HkWndClose", CfgWrittenHotkeyPage),
    Hotkey(CfgHkVolUp, "HkVolUp", CfgWrittenHotkeyPage),
    Hotkey(CfgHkVolDown, "HkVolDown", CfgWrittenHotkeyPage),
    Hotkey(CfgHkVolMute, "HkVolMute", CfgWrittenHotkeyPage),
    Hotkey(CfgHkExec1, "HkExec1", CfgWrittenHotkeyPage),
    Hotkey(CfgHkExec2, "HkExec2", CfgWrittenHotkeyPage),
    Hotkey(CfgHkMouseBtn, "HkMouseBtn", CfgWrittenButtonPage),
    Hotkey(CfgHkDbgHook, "HkDbgHook", CfgWrittenDebugDialog),
    Numbered(Str(CfgExecFile, kSectionHotKey, "ExecFile%d", kEmpty, AnyLength, CfgWrittenNever, CfgReadByMain), 1, 2),
    Str(CfgSeparator, kSectionHotKey, "Separator", KW("|"), Chars(3), CfgWrittenNever, CfgReadByMain),
    Str(CfgCloseProgmanCls, kSectionHotKey, "CloseProgmanCls", kEmpty, Chars(259), CfgWrittenNever, CfgReadByMain),
    Num(CfgPauseProc, kSectionHotKey, "PauseProc", CfgHex, 0, None, CfgWrittenNever, CfgReadByMain),
    Num(CfgHHkVolUp, kSectionHotKey, "HHkVolUp", CfgHex, 0, None, CfgWrittenNever, CfgReadByMain),
    Num(CfgHHkVolDown, kSectionHotKey, "HHkVolDown", CfgHex, 0, None, CfgWrittenNever, CfgReadByMain),
    Num(CfgHHkVolMute, kSectionHotKey, "HHkVolMute", CfgHex, 0, None, CfgWrittenNever, CfgReadByMain),
    Num(CfgHHkFlags, kSectionHotKey, "HHkFlags", CfgHex, 0, Low16, CfgWrittenNever, CfgReadByMain),
    Num(CfgHHkVolStep, kSectionHotKey, "HHkVolStep", CfgDec, 5, Step, CfgWrittenNever, CfgReadByMain),
    Num(CfgKeyLimit, kSectionHotKey, "KeyLimit", CfgDec, 1, None, CfgWrittenNever, CfgReadBySettings),
    Num(CfgBtnFlag, kSectionMouseBtn, "BtnFlag", CfgHex, 0, None, CfgWrittenButtonPage, CfgReadByBoth),
    Num(CfgSetNum, kSectionMouseBtn, "SetNum", CfgDec, 0, AtMost(kBtnSetMax), CfgWrittenButtonPage, CfgReadByBoth),
    Numbered(Num(CfgBtnSet, kSectionMouseBtn, "BtnSet%u", CfgPair, 0, None, CfgWrittenButtonPage, CfgReadByBoth), 0, kBtnSetMax),
    Numbered(Str(CfgBtnExecFile, kSectionMouseBtn, "ExecFile%u", kEmpty, AnyLength, CfgWrittenNever, CfgReadByMain), 0, kBtnSetMax),
    Num(CfgMouseSpeed, kSectionMouseBtn, "MouseSpeed", CfgDec, 0, ZeroAbove(20), CfgWrittenNever, CfgReadByMain),
    Num(CfgMmvwlFlags, kSectionMouseBtn, "MmvwlFlags", CfgHex, 0, None, CfgWrittenNever, CfgReadByMain),
    Num(CfgWheelVKey, kSectionMouseBtn, "WheelVKey", CfgHex, 0, None, CfgWrittenNever, CfgReadByMain),
    Num(CfgWheelX, kSectionMouseBtn, "WheelX", CfgPair, 0, Low16, CfgWrittenNever, CfgReadByMain),
    Num(CfgWheelY, kSectionMouseBtn, "WheelY", CfgPair, 0, Low16, CfgWrittenNever, CfgReadByMain),
};
// clang-format on

// Each row sits at its key's position, and only string keys have string limits.
constexpr bool TableIsWellFormed() {
    for (int i = 0; i < CfgKeyCount; ++i) {
        const CfgKeyDef& row = kTable[i];
        bool textLimit = row.limit.kind == CfgChars || row.limit.kind == CfgAnyLength;
        if (row.id != i || row.count < 1 || (row.reader == CfgStr) != textLimit) return false;
    }
    return true;
}
} // namespace cfg_detail
static_assert(cfg_detail::TableIsWellFormed(), "one row per key, in CfgKey order");

inline constexpr const CfgKeyDef (&kConfigKeys)[CfgKeyCount] = cfg_detail::kTable;
static_assert(CfgHotkeyKey(HkDbgHook) == CfgHkDbgHook, "hotkey rows in id order");

constexpr const CfgKeyDef& CfgKeyInfo(CfgKey key) {
    return kConfigKeys[key];
}
// Buffer size for a bounded string key: its character limit plus the terminator.
constexpr int CfgTextCap(CfgKey key) {
    return kConfigKeys[key].limit.hi + 1;
}
// Room for any key name, numbered ones included.
constexpr int kCfgNameCap = 24;

// The key name of row `key` with number `n` (ignored for plain keys) into `out`; returns its
// length, or 0 when n is outside the row's numbers or the name does not fit.
int CfgKeyName(CfgKey key, unsigned n, char* out, int cap);
// A raw value of a number key (or one value of a pair) with the key's limit applied.
uint32_t CfgApplyLimit(CfgKey key, uint32_t raw);
// Number key: the value from the text with its limit applied, the default when the text or
// the key is missing.
uint32_t CfgGetWord(CfgKey key, const char* text);
// Pair key number n: both values (limited) into out, the defaults for missing ones; returns
// how many were read.
int CfgGetPair(CfgKey key, unsigned n, uint32_t out[2], const char* text);
// Bounded string key into out (cap = CfgTextCap): returns the number of units, 0 for an empty,
// missing or too long value (out then holds the default, or the empty string).
int CfgGetText(CfgKey key, WChar* out, int cap, const char* text);
// String key of any length, number n: a new heap string (HeapFreeBytes), or null when the value
// is missing, empty or cannot be held.
WChar* CfgGetTextAlloc(CfgKey key, unsigned n, const char* text);
// The value text of a pair key as the settings program writes it: the first value as "0x%06X"
// (or "0"), ':', the second as "0x%08X" (or "0"). Returns its length, 0 when cap is too small
// (kCfgPairCap always suffices).
constexpr int kCfgPairCap = 22;
int CfgFormatPair(uint32_t first, uint32_t second, WChar* out, int cap);

// ---------------------------------------------------------------------------------------------
// The blocks handed to the hook DLL and the main program's copy of the settings

// Copied by SetHookHotkey.
struct HHkBlock {
    uint32_t HHkFlags; // low 16 bits from the file, HHkSettingsOpen owned by the main program
    uint32_t HHkVolUp;
    uint32_t HHkVolDown;
    uint32_t HHkVolMute;
    int32_t HHkVolStep;
};
static_assert(sizeof(HHkBlock) == 20, "five 32-bit words");

struct BtnSetEntry {
    uint32_t Trigger; // Trig* bits
    uint32_t Result;  // HotkeyValue
};

struct WheelPoint {
    uint16_t X;
    uint16_t Y;
};

// Copied by SetHookLLMouse; its layout is shared with the hook DLL.
struct LLBlock {
    uint32_t BtnFlag;
    uint32_t SetNum;
    BtnSetEntry Entry[kBtnSetMax]; // entries from SetNum on as last loaded
    uint32_t MmvwlFlags;
    uint32_t WheelVKey;
    WheelPoint Wheel[2]; // (WheelX[0], WheelY[0]), (WheelX[1], WheelY[1])
};
static_assert(offsetof(LLBlock, BtnFlag) == 0, "LLBlock layout");
static_assert(offsetof(LLBlock, SetNum) == 4, "LLBlock layout");
static_assert(offsetof(LLBlock, Entry) == 8, "LLBlock layout");
static_assert(sizeof(BtnSetEntry) == 8, "LLBlock layout");
static_assert(offsetof(LLBlock, MmvwlFlags) == 72, "LLBlock layout");
static_assert(offsetof(LLBlock, WheelVKey) == 76, "LLBlock layout");
static_assert(offsetof(LLBlock, Wheel) == 80, "LLBlock layout");
static_assert(sizeof(LLBlock) == 88, "LLBlock is 88 bytes");

// The main program's settings. Heap strings are null or non-empty. CloseProgmanCls is null
// (no list) or one heap block: a null-terminated array of name pointers followed by the names.
struct MainSettings {
    uint32_t MainFlag;
    uint32_t WheelFlag;
    uint32_t WndFlag;
    uint32_t MixerId;    // "MxType" in bits 16-31, "MxId" in bits 0-15
    int32_t VolumeScale; // 100, or -100 (grid steps) from Vista on with a mixer id
    int32_t VolStep;
    uint32_t DebugFlag;
    uint32_t IconDelay;
    WChar* ClickRunFile;
    WChar DesktopClassName[CfgTextCap(CfgDesktopClassName)];
    uint32_t Hotkey[HotkeyCount];
    WChar* ExecFile[2]; // "ExecFile1", "ExecFile2"
    WChar** CloseProgmanCls;
    uint32_t PauseProc;
    ::HHkBlock HHkBlock;
    ::LLBlock LLBlock;
    WChar* BtnExecFile[kBtnSetMax]; // "ExecFile%u" of the remapping entries
    uint32_t MouseSpeed;
};

// Splits `text` at every `sep` into a new class list (see MainSettings); null when the text is
// empty or on allocation failure. A text that starts with the separator gives an empty list.
WChar** BuildClassList(const WChar* text, WChar sep);
// Number of names in a class list (0 for null).
int ClassListCount(WChar* const* list);

// Fills s from the settings text (null = no file), freeing the strings of the previous load.
// osMajor is the OS major version. Returns 1 when there was a text, 0 otherwise.
int LoadMainSettingsText(MainSettings* s, const char* text, unsigned osMajor);
// Frees the strings and the list; the numbers stay.
void FreeMainSettings(MainSettings* s);

// Win32 side: the one instance of the main program, and its load from the file `name` beside
// the program ("Kelo64.ini"): 1 if the file was read, 0 otherwise (every value then default);
// *state (when given) says what the load found.
extern MainSettings g_MainSettings;
enum FileState : int; // common/ini_file.h
int LoadMainSettings(const WChar* name, FileState* state = nullptr);
