// Writes docs/settings.md from the program's own key table (kConfigKeys), the option bits and
// the rule flags, each with the words a user needs: what it does and what edits it.
//   settings_doc              the document on standard output
//   settings_doc --check F    exit 1 when F differs from it or a key has no description
// A key added to the table without a row here, or a document not regenerated, fails the check.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/config.h"
#include "common/notify.h"
#include "common/rules.h"

namespace {

// What a key does and what edits it; null `edit` means the settings program never writes it.
struct KeyDoc {
    CfgKey id;
    const char* meaning;
    const char* edit;
};

// clang-format off
constexpr KeyDoc kKeyDocs[CfgKeyCount] = {
    {CfgMainFlag, "General options: the `MainFlag` bits below.", "Window and Other pages (the boxes named with each bit)"},
    {CfgWheelFlag, "Global wheel options: the `WheelFlag` bits below.", "Wheel page (the boxes named with each bit)"},
    {CfgWndFlag, "Moving, sizing and snapping: the `WndFlag` bits below.", "Window page (the boxes named with each bit)"},
    {CfgMxType, "Upper half of the mixer id (see `MxId`).", nullptr},
    {CfgMxId, "Mixer device used for the volume before Windows Vista (lower half of the mixer id).", "Other page, \"Mixer device:\" (only before Windows Vista)"},
    {CfgVolStep, "Volume change in percent per wheel notch or hotkey press; a negative value turns the direction round.", "Other page, \"Step:\""},
    {CfgDebugFlag, "Diagnostics: the `DebugFlag` bits below.", "Debug dialog (`KSetDlg64.exe 7`)"},
    {CfgIconDelay, "Milliseconds from start-up to the first attempt to add the tray icon.", nullptr},
    {CfgClickRunFile, "Command line run on a double click on an empty spot of the desktop.", nullptr},
    {CfgDesktopClassName, "Class name of the desktop window, used when there is no window of class \"Progman\".", nullptr},
    {CfgHkProp, "Hotkey: open the settings program.", "Hotkeys page, \"Open settings:\""},
    {CfgHkPause, "Hotkey: pause every function (or suspend the foreground process, see `PauseProc`).", "Hotkeys page, \"Pause:\""},
    {CfgHkLayTop, "Hotkey: the foreground window becomes click-through, topmost and translucent, or back.", "Hotkeys page, \"Click-through:\""},
    {CfgHkWndTop, "Hotkey: the foreground window always on top, or not.", "Hotkeys page, \"Always on top:\""},
    {CfgHkWndBtm, "Hotkey: raise the foreground window, or send it to the bottom when it is already on top.", "Hotkeys page, \"Send to back:\""},
    {CfgHkPrioHigh, "Hotkey: raise the priority class of the foreground process.", "Hotkeys page, \"Higher priority:\""},
    {CfgHkPrioLow, "Hotkey: lower the priority class of the foreground process.", "Hotkeys page, \"Lower priority:\""},
    {CfgHkWndMin, "Hotkey: minimise the foreground window.", "Hotkeys page, \"Minimize window:\""},
    {CfgHkWndMax, "Hotkey: maximise the foreground window, or restore it.", "Hotkeys page, \"Maximize window:\""},
    {CfgHkWndClose, "Hotkey: close the foreground window.", "Hotkeys page, \"Close window:\""},
    {CfgHkVolUp, "Hotkey: volume up by `VolStep`.", "Hotkeys page, \"Volume up:\""},
    {CfgHkVolDown, "Hotkey: volume down by `VolStep`.", "Hotkeys page, \"Volume down:\""},
    {CfgHkVolMute, "Hotkey: mute, or unmute.", "Hotkeys page, \"Volume mute:\""},
    {CfgHkExec1, "Hotkey: run `ExecFile1` of this section.", "Hotkeys page, \"Run ExecFile1:\""},
    {CfgHkExec2, "Hotkey: run `ExecFile2` of this section.", "Hotkeys page, \"Run ExecFile2:\""},
    {CfgHkMouseBtn, "Hotkey: mouse-button remapping on or off.", "Mouse Buttons page, \"Button remapping hotkey:\""},
    {CfgHkDbgHook, "Hotkey: the hook-blocking debug hook on or off.", "Debug dialog, \"Hook-blocking hotkey:\""},
    {CfgExecFile, "Command lines of the hotkeys `HkExec1` and `HkExec2`. Environment variables are expanded, `%exe%` becomes the active window's program file and `%dir%` its folder; a bare program name is taken from the programs' folder.", nullptr},
    {CfgSeparator, "Separator of the list in `CloseProgmanCls` (only its first character counts).", nullptr},
    {CfgCloseProgmanCls, "Window classes, joined by the separator: when the foreground window has one of them, the close hotkey closes the desktop window instead.", nullptr},
    {CfgPauseProc, "When not 0, the pause hotkey suspends and resumes the foreground process instead of pausing the program.", nullptr},
    {CfgHHkVolUp, "Key (same encoding as a hotkey, with at least one modifier) that the hook DLL itself turns into volume up in the foreground program, when bit 0 of `HHkFlags` is set.", nullptr},
    {CfgHHkVolDown, "As `HHkVolUp`, for volume down.", nullptr},
    {CfgHHkVolMute, "As `HHkVolUp`, for mute.", nullptr},
    {CfgHHkFlags, "Bit 0 turns the hook DLL's own volume keys on; bit 16 is the main program's (set while the settings program is open).", nullptr},
    {CfgHHkVolStep, "Volume step in percent of the hook DLL's own volume keys.", nullptr},
    {CfgKeyLimit, "Mode of the key capture boxes of the settings program; the main program does not read it.", nullptr},
    {CfgBtnFlag, "Mouse-button remapping options: the `BtnFlag` bits below.", "Mouse Buttons page"},
    {CfgSetNum, "Number of remapping entries (`BtnSet0` ... ).", "Mouse Buttons page, the list"},
    {CfgBtnSet, "Remapping entry: trigger word, ':', result word (encoding below).", "Mouse Buttons page, \"Edit\" / \"New\""},
    {CfgBtnExecFile, "Command line run when remapping entry n fires.", nullptr},
    {CfgMouseSpeed, "Pointer speed (1 ... 20, the system's scale) while a remapped button is held; 0 leaves it alone.", nullptr},
    {CfgMmvwlFlags, "Pointer movement as wheel turns: bit 0 horizontal, bit 1 vertical, bit 4 one axis at a time.", nullptr},
    {CfgWheelVKey, "Key that must be held for pointer movement to become wheel turns.", nullptr},
    {CfgWheelX, "Horizontal movement wheel: pixels per turn, then the delta per turn (0 = the movement itself).", nullptr},
    {CfgWheelY, "Vertical movement wheel: pixels per turn, then the delta per turn (0 = the movement itself).", nullptr},
};

struct BitDoc {
    const char* word;
    uint32_t mask;
    const char* name;
    const char* meaning;
    const char* edit;  // null: no control (hidden, rule-only or set by the program)
};

constexpr BitDoc kBitDocs[] = {
    {"MainFlag", WheelRaise, "WheelRaise", "The wheel over a title bar or frame brings the window to the front.", "Window page, \"Bring windows to front with the wheel\""},
    {"MainFlag", WheelTempAlpha, "WheelTempAlpha", "A window brought forward by the wheel is translucent for a while.", "Window page, \"Temporarily translucent\""},
    {"MainFlag", WheelAlpha, "WheelAlpha", "The wheel over a title bar changes the window's translucency.", "Window page, \"Translucent with the wheel\""},
    {"MainFlag", NoTrayIcon, "NoTrayIcon", "No tray icon.", "Other page, \"Do not show the tray icon\""},
    {"MainFlag", NoWheelClick, "NoWheelClick", "No actions on a middle click on title bars.", "Other page, \"Disable middle-click actions\""},
    {"MainFlag", IconBitmaps, "IconBitmaps", "Tray pictures from num.bmp, mute.bmp and prio.bmp beside the programs.", "Other page, \"Load icon bitmaps from files\""},
    {"MainFlag", FrameDrag, "FrameDrag", "Windows can be moved by dragging their frame.", "Window page, \"Move windows by dragging the frame\""},
    {"MainFlag", CaptionRoll, "CaptionRoll", "A right click on a title bar rolls the window up to it, and down again.", "Other page, \"Right-click title bar to roll up\""},
    {"MainFlag", F2Rename, "F2Rename", "F2 in a file list selects the name without its extension, then the extension, then all.", "Other page, \"F2 rename helper\""},
    {"MainFlag", EditSelectAll, "EditSelectAll", "Ctrl+A selects all in edit controls.", "Other page, \"Ctrl+A selects all in edit controls\""},
    {"MainFlag", NoWinKeyStart, "NoWinKeyStart", "The Win key alone does not open the Start menu.", "Other page, \"Win key does not open the Start menu\""},
    {"MainFlag", DblClickUpFolder, "DblClickUpFolder", "A double click on empty space of a file list opens the parent folder.", "Other page, \"Double-click empty space to go up\""},
    {"MainFlag", WheelClickUpFolder, "WheelClickUpFolder", "A middle click there opens the parent folder.", "Other page, \"Middle-click to go up\""},
    {"MainFlag", ScrollTip, "ScrollTip", "A right click while scrolling shows the scroll position.", "Other page, \"Show scroll position on right-click\""},
    {"MainFlag", DesktopVolume, "DesktopVolume", "Shift+wheel on the desktop sets the volume, Shift+middle click mutes.", "Other page, \"Shift+wheel on the desktop controls the volume\""},
    {"MainFlag", VolumeArea, "VolumeArea", "Where the plain wheel sets the volume: 0 nowhere, 1 over the tray icon, 2 over the notification area, 3 over the taskbar.", "Other page, \"Change volume with the wheel:\""},
    {"MainFlag", ClickRunFileSet, "ClickRunFileSet", "Set by the main program when `ClickRunFile` is given.", "set by Kelo64.exe"},
    {"MainFlag", InitialAlpha, "InitialAlpha", "Opacity in tenths (1 ... 9) of the translucency functions.", "Window page, \"Initial opacity:\""},
    {"WheelFlag", WheelToPoint, "WheelToPoint", "The wheel goes to the window under the pointer.", "Wheel page, \"Send wheel to window under pointer\""},
    {"WheelFlag", WheelPassThrough, "WheelPassThrough", "Rule only: pass the wheel through to the window underneath.", "Wheel Rule dialog, \"Pass the wheel through\""},
    {"WheelFlag", WheelActivate, "WheelActivate", "Activate the window under the pointer.", "Wheel page, \"Activate the window under the pointer\""},
    {"WheelFlag", WheelActivateMdi, "WheelActivateMdi", "Activate MDI child windows (in a rule the same bit focuses the window under the pointer).", "Wheel page, \"Activate MDI child windows\"; Wheel Rule dialog, \"Focus the window under the pointer\""},
    {"WheelFlag", WheelToVScroll, "WheelToVScroll", "Turn the wheel into vertical scroll-bar steps.", "Wheel page, \"Convert wheel to vertical scrolling\""},
    {"WheelFlag", ShiftWheelToHScroll, "ShiftWheelToHScroll", "Turn Shift+wheel into horizontal scroll-bar steps.", "Wheel page, \"Convert Shift+wheel to horizontal scrolling\""},
    {"WheelFlag", VScrollBarDetect, "VScrollBarDetect", "Over a vertical scroll bar, scroll that bar.", "Wheel page, \"Detect pointer over vertical scroll bar\""},
    {"WheelFlag", HScrollBarDetect, "HScrollBarDetect", "Over a horizontal scroll bar, scroll that bar.", "Wheel page, \"Detect pointer over horizontal scroll bar\""},
    {"WheelFlag", ScrollBarSearch, "ScrollBarSearch", "Look for the scroll bar of a window that has none of its own.", "Wheel page, \"Search for scroll bars\""},
    {"WheelFlag", PreciseScroll, "PreciseScroll", "Add up small wheel deltas (touchpads) to whole steps.", "Wheel page, \"Use precise scrolling\""},
    {"WheelFlag", CursorKeyScroll, "CursorKeyScroll", "Rule only: scroll with cursor keys.", "Wheel Rule dialog, \"Scroll with arrow keys\""},
    {"WheelFlag", CtrlPageScroll, "CtrlPageScroll", "Ctrl while converting scrolls by pages.", "Wheel page, \"Ctrl+wheel scrolls by pages\""},
    {"WheelFlag", KeepIncomingWheel, "KeepIncomingWheel", "Rule only: a forwarded wheel also stays with its first receiver.", "Wheel Rule dialog, \"Don't discard the original when redirecting\""},
    {"WheelFlag", ShiftWheelToHWheel, "ShiftWheelToHWheel", "Rule only: Shift+wheel becomes the horizontal wheel.", "Wheel Rule dialog, \"Shift+wheel to horizontal wheel\""},
    {"WheelFlag", ScrollLockPage, "ScrollLockPage", "Scroll by pages while Scroll Lock is on.", "Wheel page, \"Page scrolling while Scroll Lock is on\""},
    {"WheelFlag", VScrollLines, "VScrollLines", "Lines per notch of the vertical conversion: 0 none, 1 ... 10, 15 a page.", "Wheel page, \"Lines per notch:\""},
    {"WheelFlag", HScrollColumns, "HScrollColumns", "Columns per notch of the horizontal conversion: 0 none, 1 ... 10, 15 a page.", "Wheel page, \"Columns per notch:\""},
    {"WheelFlag", PreciseResetTime, "PreciseResetTime", "Time in 100 ms after which a precise-scrolling remainder is dropped; 0 never.", "Wheel page, \"Precise scrolling reset after:\""},
    {"WheelFlag", Wow64Check, "Wow64Check", "Forward the wheel only to a window of the same bitness.", "Wheel page, \"WOW64 check of the wheel target\""},
    {"WndFlag", Snap, "Snap", "Snap windows while moving and sizing.", "Window page, \"Snap while moving or resizing\""},
    {"WndFlag", SnapHide, "SnapHide", "Every edge counts as visible (no hiding by windows above).", nullptr},
    {"WndFlag", SnapRgn, "SnapRgn", "Windows count by their visible bounds (region, compositor frame), not their rectangle.", nullptr},
    {"WndFlag", NoSnapLay, "NoSnapLay", "Click-through translucent windows are no targets and hide nothing.", nullptr},
    {"WndFlag", NoSnapChildWnd, "NoSnapChildWnd", "Child windows never snap, not even framed ones.", nullptr},
    {"WndFlag", NoSnapRgnClient, "NoSnapRgnClient", "A child window snaps with its visible bounds to the parent's area.", nullptr},
    {"WndFlag", NoSnapDWM, "NoSnapDWM", "Visible bounds from the window region only, never from the compositor.", nullptr},
    {"WndFlag", SnapInside, "SnapInside", "Snap also to the inside of other windows.", "Window page, \"Also snap on the inside of windows\""},
    {"WndFlag", MoveAlpha, "MoveAlpha", "Translucent while moving.", "Window page, \"Translucent while moving\""},
    {"WndFlag", SizeAlpha, "SizeAlpha", "Translucent while sizing.", "Window page, \"Translucent while resizing\""},
    {"WndFlag", NoAlphaDirectX, "NoAlphaDirectX", "No translucency for windows that draw with DirectX.", "Window page, \"No translucency for DirectX windows\""},
    {"WndFlag", SizeTip, "SizeTip", "A tip shows the size while sizing.", "Window page, \"Show the size while resizing\""},
    {"WndFlag", NoWheelClickWnd, "NoWheelClickWnd", "Rule only: no middle-click actions for this window.", "Window Rule dialog, \"Disable middle-click actions\""},
    {"WndFlag", NoSnapTarget, "NoSnapTarget", "Rule only: other windows do not snap to this one.", "Window Rule dialog, \"Exclude from snap targets\""},
    {"WndFlag", SnapPixels, "SnapPixels", "Snap distance in pixels, 1 ... 50.", "Window page, \"Snap distance in pixels:\""},
    {"WndFlag", MoveSizeAlpha, "MoveSizeAlpha", "Opacity in tenths (1 ... 9) while moving or sizing.", "Window page, \"Opacity:\""},
    {"DebugFlag", HookBlockMask, "HookBlockMask", "Bit t + 1 blocks other programs' hooks of type t (bit 0 WH_MSGFILTER ... bit 15 WH_MOUSE_LL).", "Debug dialog, \"Hooks to block\""},
    {"DebugFlag", DebugHookAtStart, "DebugHookAtStart", "Start blocking at start-up.", "Debug dialog, \"Start blocking at startup\""},
    {"DebugFlag", DebugHookForeOnly, "DebugHookForeOnly", "Block only in the foreground window's thread.", "Debug dialog, \"Foreground window only\""},
    {"DebugFlag", ReportGetMsg, "ReportGetMsg", "Show message-hook reports in the about window.", "Debug dialog, \"Show GetMsgHook reports\""},
    {"DebugFlag", ReportMouse, "ReportMouse", "Show mouse-hook reports there.", "Debug dialog, \"Show MouseHook reports\""},
    {"DebugFlag", ReportLLMouse, "ReportLLMouse", "Show remapping reports there.", "Debug dialog, \"Show LLMs reports\""},
    {"BtnFlag", BtnRemapAtStart, "BtnRemapAtStart", "Start mouse-button remapping at start-up.", "Mouse Buttons page, \"Start button remapping at startup\""},
    {"BtnFlag", BtnWheelToPoint, "BtnWheelToPoint", "Remapped wheel turns go to the window under the pointer.", nullptr},
    {"BtnFlag", BtnActivate, "BtnActivate", "That window is activated first.", nullptr},
    {"BtnSet trigger", TrigLButton, "TrigLButton", "Condition: left button held.", "Mouse Button Remapping dialog, \"Left button\""},
    {"BtnSet trigger", TrigRButton, "TrigRButton", "Condition: right button held.", "Mouse Button Remapping dialog, \"Right button\""},
    {"BtnSet trigger", TrigMButton, "TrigMButton", "Condition: middle button held.", "Mouse Button Remapping dialog, \"Middle button\""},
    {"BtnSet trigger", TrigXButton1, "TrigXButton1", "Condition: X button 1 held.", "Mouse Button Remapping dialog, \"X button 1\""},
    {"BtnSet trigger", TrigXButton2, "TrigXButton2", "Condition: X button 2 held.", "Mouse Button Remapping dialog, \"X button 2\""},
    {"BtnSet trigger", TrigAlt, "TrigAlt", "Condition: Alt held.", "Mouse Button Remapping dialog, \"Alt\""},
    {"BtnSet trigger", TrigCtrl, "TrigCtrl", "Condition: Ctrl held.", "Mouse Button Remapping dialog, \"Ctrl\""},
    {"BtnSet trigger", TrigShift, "TrigShift", "Condition: Shift held.", "Mouse Button Remapping dialog, \"Shift\""},
    {"BtnSet trigger", TrigWin, "TrigWin", "Condition: Win held.", "Mouse Button Remapping dialog, \"Win\""},
    {"BtnSet trigger", TrigSource, "TrigSource", "The input converted: 0 left click, 1 right click, 2 wheel forward, 3 wheel backward, 4 wheel click, 5 X button 1, 6 X button 2.", "Mouse Button Remapping dialog, \"Button to remap:\""},
    {"BtnSet trigger", TrigEnabled, "TrigEnabled", "The entry is on.", "Mouse Button Remapping dialog, \"Enabled\""},
    {"BtnSet trigger", TrigSuppress, "TrigSuppress", "The converted input itself is swallowed.", "Mouse Button Remapping dialog, \"Suppress original input\""},
    {"BtnSet trigger", TrigReport, "TrigReport", "Report the entry's firing in the about window.", nullptr},
    {"BtnSet trigger", TrigMsg, "TrigMsg", "Produce the result as messages to the window instead of input.", nullptr},
};

struct RuleFlagDoc {
    uint32_t mask;
    const char* meaning;
};

constexpr RuleFlagDoc kRuleFlagDocs[] = {
    {kRuleInUse, "the rule is in use (rule dialogs: \"Use this rule\")"},
    {kRuleInImage, "kept for the hooks although not in use"},
    {kRuleShortForm, "set in short-form rules (a line that is only a class name)"},
    {kRuleMatchId, "match the control id"},
    {kRuleMatchFile, "match the program file (a bare name or a full path)"},
    {kRuleMatchClass, "match the class name"},
    {kRuleMatchTitle, "match the title"},
    {kRuleClassPrefix, "the class name matches as a prefix"},
    {kRuleTitlePrefix, "the title matches as a prefix"},
    {kRuleFollowTitle, "editor only: the title follows the picked window"},
};

struct CodeDoc {
    NotifyCode code;
    const char* name;
    const char* sender;
    const char* meaning;
};

constexpr CodeDoc kCodeDocs[] = {
    {KNM_SHOW, "KNM_SHOW", "a second start of Kelo64.exe", "bring the about window forward, or open the settings program"},
    {KNM_SETTINGSOPEN, "KNM_SETTINGSOPEN", "the settings program, before it shows", "hotkeys off while the settings are open"},
    {KNM_SETTINGSSAVED, "KNM_SETTINGSSAVED", "the settings program, after OK", "read Kelo64.ini again, then as code 3"},
    {KNM_SETTINGSCLOSED, "KNM_SETTINGSCLOSED", "the settings program, on any other end", "hotkeys on again"},
    {KNM_WHEELRULESCHANGED, "KNM_WHEELRULESCHANGED", "the Wheel Rules page, after MapFlag.ini was written", "publish the wheel rules anew"},
    {KNM_WINDOWRULESCHANGED, "KNM_WINDOWRULESCHANGED", "the Window Rules page, after MapWnd.ini was written", "publish the window rules anew"},
    {KNM_RESETICON, "KNM_RESETICON", "`Kelo64.exe -i` while it runs", "remove the tray icon and add it again"},
};
// clang-format on

std::string Hex(uint32_t v, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%0*X", digits, v);
    return b;
}

std::string Ascii(const WChar* s) {
    std::string out;
    for (; s && *s; ++s)
        out += static_cast<char>(*s);
    return out;
}

std::string KeyNames(const CfgKeyDef& row) {
    char name[kCfgNameCap];
    if (row.count == 1 && CfgKeyName(row.id, 0, name, sizeof name))
        return std::string("`") + name + "`";
    std::string out;
    for (unsigned n = row.first; n < unsigned(row.first) + row.count; ++n) {
        CfgKeyName(row.id, n, name, sizeof name);
        if (n == row.first || n + 1 == unsigned(row.first) + row.count) {
            if (!out.empty()) out += n == row.first + 1u ? ", " : " ... ";
            out += std::string("`") + name + "`";
        }
    }
    return out;
}

std::string Default(const CfgKeyDef& row) {
    switch (row.reader) {
    case CfgHex:
        return row.def ? Hex(row.def, 8) : "0";
    case CfgDec:
        return std::to_string(static_cast<int32_t>(row.def));
    case CfgPair:
        return "0:0";
    case CfgStr: {
        std::string t;
        for (char c : Ascii(row.text))
            t += c == '|' ? std::string("\\|") : std::string(1, c);
        return t.empty() ? "empty" : "`" + t + "`";
    }
    }
    return "";
}

std::string Range(const CfgKeyDef& row) {
    const CfgLimit& l = row.limit;
    switch (l.kind) {
    case CfgNoLimit:
        return row.reader == CfgPair ? "two hex words" : "any";
    case CfgLow16:
        return "low 16 bits kept";
    case CfgStep:
        return "0 gives the default; " + std::to_string(l.lo) + " ... " + std::to_string(l.hi);
    case CfgAtMost:
        return "0 ... " + std::to_string(l.hi) + " (more, or negative, gives " +
               std::to_string(l.hi) + ")";
    case CfgZeroAbove:
        return "0 ... " + std::to_string(l.hi) + " (more gives 0)";
    case CfgChars:
        return "at most " + std::to_string(l.hi) + " characters (longer reads as empty)";
    case CfgAnyLength:
        return "any length";
    }
    return "";
}

const char* Readers(const CfgKeyDef& row) {
    if (row.readBy == CfgReadByBoth) return "both";
    return row.readBy == CfgReadByMain ? "Kelo64.exe" : "KSetDlg64.exe";
}

// Checks what the document cannot show: one description per key, an editing control exactly
// for the keys the settings program writes. Returns the problems, one a line.
std::string Problems() {
    std::string out;
    for (int i = 0; i < CfgKeyCount; ++i) {
        const CfgKeyDef& row = kConfigKeys[i];
        const KeyDoc& d = kKeyDocs[i];
        char name[kCfgNameCap] = "?";
        CfgKeyName(row.id, row.first, name, sizeof name);
        if (d.id != i || !d.meaning) {
            out += std::string("key ") + name + " has no description in tests/settings_doc\n";
            continue;
        }
        if ((row.written == CfgWrittenNever) != (d.edit == nullptr))
            out += std::string("key ") + name +
                   (d.edit ? " is never written but names a control\n"
                           : " is written by the settings program but names no control\n");
    }
    return out;
}

std::string Table(const char* word) {
    std::string out = "| mask | name | what it does | edited by |\n|---|---|---|---|\n";
    for (const BitDoc& b : kBitDocs)
        if (!std::strcmp(b.word, word))
            out += "| " + Hex(b.mask, 8) + " | `" + b.name + "` | " + b.meaning + " | " +
                   (b.edit ? b.edit : "hand-edited") + " |\n";
    return out;
}

std::string Document() {
    std::ostringstream o;
    o << "# Kelo64.ini, the rule files and the control message\n\n"
         "Generated by `scripts/settings-doc` from the program's own key table "
         "(`common/config.h`); a test fails when the two differ. Do not edit by hand.\n\n"
         "`Kelo64.ini` lives beside the programs. The settings program (`KSetDlg64.exe`, opened "
         "from the tray menu) writes it; keys marked hand-edited are never written by it, and "
         "`Kelo64.exe` reads them on every load. Numbers are hexadecimal (`0x...`) or decimal "
         "as the default shows; a value out of range is brought into range when read. Pages are "
         "named by their tab titles in the English settings program.\n\n";
    const char* section = "";
    for (const CfgKeyDef& row : kConfigKeys) {
        if (std::strcmp(section, row.section)) {
            section = row.section;
            o << "## [" << section << "]\n\n"
              << "| key | default | range | read by | what it does | edited by |\n"
                 "|---|---|---|---|---|---|\n";
        }
        const KeyDoc& d = kKeyDocs[row.id];
        o << "| " << KeyNames(row) << " | " << Default(row) << " | " << Range(row) << " | "
          << Readers(row) << " | " << d.meaning << " | " << (d.edit ? d.edit : "hand-edited")
          << " |\n";
        const CfgKey next = static_cast<CfgKey>(row.id + 1);
        if (next == CfgKeyCount || std::strcmp(section, kConfigKeys[next].section)) o << "\n";
    }
    o << "The hotkey page's keys are written once that page was opened; the mouse-button keys "
         "once the Mouse Buttons page was opened; `DebugFlag` and `HkDbgHook` by the debug "
         "dialog. `ExecFile1`/`ExecFile2` of [HotKey] count from 1, `BtnSet%u` and "
         "`ExecFile%u` of [MouseBtn] from 0.\n\n";

    o << "## Hotkey values\n\n"
         "Every `Hk...` key and the result word of a remapping entry: bits 0-7 the virtual-key "
         "code (0 = none; as a remapping result also 1 left, 2 right, 4 middle, 5 and 6 the X "
         "buttons, 0x8A/0x8B wheel forward/backward, 0x8C/0x8D horizontal wheel), bits 8-11 "
         "the modifiers 0x100 Alt, 0x200 Ctrl, 0x400 Shift, 0x800 Win. Example: Ctrl+Alt+T is "
         "`HkWndTop=0x00000354`.\n\n";

    for (const char* word : {"MainFlag", "WheelFlag", "WndFlag", "DebugFlag", "BtnFlag"})
        o << "## " << word << " bits\n\n" << Table(word) << "\n";
    o << "Bits not listed carry no option and are kept as read. The `WheelFlag` and `WndFlag` "
         "layouts are also the value words of the per-window rules; bits marked \"rule only\" "
         "appear only there.\n\n";
    o << "## Remapping entries\n\n"
         "`BtnSet%u=TRIGGER:RESULT`, written as `0x%06X:0x%08X`. The result is a hotkey value "
         "(the key or button produced). With no condition bit set the entry fires "
         "unconditionally.\n\n"
      << Table("BtnSet trigger")
      << "\nExample: X button 1 becomes Alt+Left (back), the button itself swallowed:\n\n"
         "    [MouseBtn]\n    SetNum=1\n    BtnSet0=0x035000:0x00000125\n\n";

    o << "## Rule files\n\n"
         "`MapFlag.ini` holds the wheel rules (value = a `WheelFlag` word for the matching "
         "window), `MapWnd.ini` the window rules (value = a `WndFlag` word). The settings "
         "program's Wheel Rules and Window Rules pages edit them; when one is missing, the "
         "main program copies `InitFlag.ini` / `InitWnd.ini` to it once. Text in the system's "
         "ANSI code page, lines ending in CR LF; a line starting with `;` or `!` is a comment. "
         "Every other line is one rule:\n\n"
         "    flags|value|value2|title|id|file|class length|class\n\n"
         "flags, value and value2 are hexadecimal; id is a decimal control id (-1 none); class "
         "length is the byte length of the class (0: the rest of the line). A line without all "
         "seven `|` is a class name alone (flags 0x45). The first rule that matches a window "
         "wins.\n\n"
         "| flag | meaning |\n|---|---|\n";
    for (const RuleFlagDoc& f : kRuleFlagDocs)
        o << "| " << Hex(f.mask, 4) << " | " << f.meaning << " |\n";
    o << "\nExamples:\n\n"
         "    ; editors of this class: the wheel converted to 3 lines per notch\n"
         "    0x0041|0x00030011|0|Editors|-1||4|Edit\n"
         "    ; windows of notepad.exe: snap at 20 pixels, no translucency\n"
         "    0x0021|0x00140001|0|Notepad|-1|notepad.exe|0|\n\n";

    o << "## Control message\n\n"
         "Other processes talk to the running `Kelo64.exe` by posting the registered message "
         "\""
      << Ascii(kNotifyMsgName)
      << "\" to HWND_BROADCAST, the code in wParam and the "
         "sender's thread id in lParam. Any other code acts as 0.\n\n"
         "| code | name | sent by | effect |\n|---|---|---|---|\n";
    for (const CodeDoc& c : kCodeDocs)
        o << "| " << static_cast<unsigned>(c.code) << " | `" << c.name << "` | " << c.sender
          << " | " << c.meaning << " |\n";
    o << "\n`Kelo64.exe -s` started while it runs does nothing (for an automatic start); "
         "`-i` sends code 6; any other second start sends code 0.\n";
    return o.str();
}

} // namespace

int main(int argc, char** argv) {
    const std::string problems = Problems();
    if (!problems.empty()) {
        std::fputs(problems.c_str(), stderr);
        return 1;
    }
    const std::string doc = Document();
    if (argc == 3 && !std::strcmp(argv[1], "--check")) {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream have;
        have << in.rdbuf();
        if (have.str() == doc) return 0;
        std::fprintf(stderr, "%s is not what the key table gives: run scripts/settings-doc\n",
                     argv[2]);
        return 1;
    }
    if (argc != 1) {
        std::fputs("usage: settings_doc [--check FILE]\n", stderr);
        return 2;
    }
    std::fputs(doc.c_str(), stdout);
    return 0;
}
