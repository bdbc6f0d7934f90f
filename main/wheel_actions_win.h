#pragma once
// Wheel and middle-click actions that need state across windows: the wheel volume, raising
// and temporary translucency of a window by the wheel over its title bar, click-through, and
// middle clicks on the caption buttons. The hooks report; this acts.
#include <windows.h>

#include <cstdint>

// The shell windows the actions compare with, kept by the main window.
struct ShellWnds {
    HWND desktop;
    HWND taskbar;
    HWND trayArea;
};
// Where a report found the mouse: the cursor, the window under it (W), its top-level window
// (T) and the foreground window (F).
struct ReportPlace {
    POINT cursor;
    HWND under;
    HWND top;
    HWND fore;
};
ReportPlace PlaceOfReport();

// Once at set-up: the main window's state word, its shell windows and how to find the desktop
// again.
void WheelActionsAttach(uint32_t* state, ShellWnds* shell, HWND (*findDesktop)());
// Once at set-up, after the layering functions are known: undoes a click-through that an
// earlier run of the program left behind (a walk over every top-level window).
void WheelActionsUndoLeftovers();

// KHM_GETMSG WM_MOUSEWHEEL: key state, wheel delta (positive forward). The place under the
// cursor is asked only as far as the features that are on need it (WheelReportNeeds).
void OnWheelReport(unsigned keys, int delta);
// KHM_GETMSG WM_NCMBUTTONDOWN / DBLCLK and WM_NCMBUTTONUP with the hit-test code.
void OnNcMiddleDown(const ReportPlace& at);
void OnNcMiddleUp(int hitTest, const ReportPlace& at);
// KHM_GETMSG WM_MBUTTONDOWN / DBLCLK: Shift+middle click on the desktop mutes.
void OnMiddleDown(unsigned keys, const ReportPlace& at);
// KHM_MOUSE moves: the wheel effect ends when the mouse leaves its window.
void OnMouseReport();
// Hotkey HkLayTop: click-through on the foreground window, or off again.
void OnClickThroughHotkey();
// KHM_CALLWND WM_NCACTIVATE: the click-through window was activated.
void EndClickThroughOnActivate(HWND wnd);
// KHM_CALLWND WM_ENTERSIZEMOVE (the window) and WM_EXITSIZEMOVE / WM_CAPTURECHANGED (null).
void SetMovingWnd(HWND wnd);
HWND MovingWnd();
// Shutdown: the temporary translucency and the click-through are undone.
void EndWindowEffects();
