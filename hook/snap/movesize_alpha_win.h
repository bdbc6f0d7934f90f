#pragma once
// Translucency and size reports while a top-level window is moved or sized, driven by the
// call-window hook before the window procedure sees each message. One followed window per
// process; a window that is layered already is never touched. Reports are KHM_CALLWND posts
// to the call-window hook's owner.
#include <windows.h>

#include <cstdint>

#include "hook/hook_shared_win.h"

// Posts one report of the call-window hook to its owner; lost when it cannot be posted.
inline void PostCallWndReport(WPARAM wParam, LPARAM lParam) {
    const HookOwner& callWnd = Block().callWnd;
    if (callWnd.owner) PostMessageW(callWnd.owner, callWnd.msg, wParam, lParam);
}

// The desktop double click, to the same owner under its own number.
inline void PostDesktopRunReport(LPARAM view) {
    const HookOwner& callWnd = Block().callWnd;
    if (callWnd.owner) PostMessageW(callWnd.owner, DesktopRunReport, WM_NOTIFY, view);
}

// 1, 2 or 3 for the first of ddraw.dll, d3d8.dll, d3d9.dll loaded in the process; 0 for none.
int IsDirectXLoaded();

// WM_ENTERSIZEMOVE, after the snap preparation; merged: the window's flags with its rule.
void MoveSizeBegin(HWND wnd, uint32_t merged);
// WM_MOVING, WM_SIZING (proposed rectangle), WM_WINDOWPOSCHANGED of any window.
void MoveSizeMoving(HWND wnd);
void MoveSizeSizing(HWND wnd, WPARAM edge, const RECT* proposed);
void MoveSizePosChanged(HWND wnd, const WINDOWPOS* pos);
// The size report of a snapped window, from SnapWndProc after the window procedure handled
// WM_SIZING, with the final rectangle.
void MoveSizeSnappedSizing(HWND wnd, WPARAM edge, const RECT* final);
// WM_CAPTURECHANGED or WM_EXITSIZEMOVE (msg) of any window; WM_DESTROY of any window.
void MoveSizeEnd(HWND wnd, UINT msg);
void MoveSizeDestroyed(HWND wnd);
// The DLL is being unloaded from a running process: a window left translucent is made opaque.
void MoveSizeReleaseForUnload();
