#pragma once
// The Win32 side of the wheel in hooked processes: the window queries and actions of the
// mouse hook (where a turn goes, activation) and of the message hook (turning the wheel into
// scroll-bar messages or cursor keys). The decisions themselves are portable
// (hook/wheel_route.h, hook/wheel_convert.h).
#include <windows.h>

#include <cstdint>

// ---- mouse hook ----------------------------------------------------------------------------

// Whether the window under the cursor may be activated by the wheel: 0 never (drop-down lists
// and menus), 1 an ordinary window, 2 the desktop or the taskbar.
int GetActivationClass(HWND wnd, HWND top);
// Activates the top-level window from the hooking thread, attached to the foreground thread's
// input for the time of the call. The previously active window, or null when nothing was
// activated.
HWND ActivateWndFromHook(HWND top);
// The MDI child (or "EXCEL7" workbook window, *isWorkbook set) that holds the window, or null.
HWND GetMdiChildWnd(HWND wnd, bool* isWorkbook);
// The window itself or its nearest ancestor, climbing while WS_CHILD is set, whose extended
// style has all `required` bits and none of `forbidden`; null when the chain ends first.
HWND FindAncestorWithExStyle(HWND wnd, DWORD required, DWORD forbidden);
// The window beneath the window under the cursor (the window itself over its own scroll bar
// or when nothing lies beneath).
HWND GetPassThroughWnd(HWND wnd, POINT pt);
// Class names equal ignoring case (two empty names are equal).
bool IsSameWndClass(HWND a, HWND b);

// ---- message hook --------------------------------------------------------------------------

// The conversion state of a process that has just mapped the DLL (DllMain).
void WheelScrollAttach();

// Scroll-bar controls: the direction (WS_HSCROLL or WS_VSCROLL) of the bar when the window is
// one and the direction matches `wanted` (0: any), else 0.
uint32_t GetScrollBarCtlDir(HWND wnd, uint32_t wanted);
uint32_t GetNuiScrollBarDir(HWND wnd, uint32_t wanted);
// GetScrollInfo of a scroll-bar control (SB_CTL), bounded like every send when the bar
// belongs to another thread.
bool ReadScrollBarCtl(HWND ctl, SCROLLINFO* si);
// The scroll-bar control of the direction beside the window (or in its container), or null.
HWND FindScrollBarNear(HWND wnd, uint32_t direction, POINT pt);
// The nearest ancestor of a child window whose style has all `required` bits and none of
// `forbidden`; null for a top-level window or when the chain of child windows ends first.
HWND FindAncestorWithStyle(HWND wnd, DWORD required, DWORD forbidden);

// What the message hook does with a WM_MOUSEWHEEL before the rest of its work.
enum WheelMsgOutcome {
    WMO_CONTINUE, // go on with the message (possibly changed) as with any other message
    WMO_DONE,     // the message has been passed on; return *result
    WMO_PASS,     // pass it on untouched and do nothing else with it
};
WheelMsgOutcome HandleWheelMessage(int code, WPARAM removal, MSG* msg, LRESULT* result);
