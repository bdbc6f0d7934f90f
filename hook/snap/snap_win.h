#pragma once
// Snapping while a window is moved or sized, on the Win32 side: at WM_ENTERSIZEMOVE the
// call-window hook lets SnapBeginMoveSize decide and, when the window snaps, build the target
// list and put SnapWndProc in front of the window's procedure; SnapWndProc rewrites each
// proposed rectangle (hook/snap/snap_step.h) and takes itself out again when the loop ends.
//
// At most one window per process is subclassed at a time. Its previous procedure is set back
// at WM_EXITSIZEMOVE, at WM_CAPTURECHANGED before the first step, when the window is destroyed
// and when the DLL leaves the process. While it is subclassed the DLL holds a reference on
// itself, so removing the hooks mid-move cannot unload it under the window; SnapWndProc then
// also ends the move's translucency, which the call-window hook no longer sees. A procedure
// that another module put in front of SnapWndProc meanwhile is never cut out of the chain: the
// DLL then stays in the process and SnapWndProc keeps forwarding for that window.
//
// Everything runs in the moving window's thread. No allocation per step, no waits besides the
// window's own answer to WM_GETMINMAXINFO (bounded by 20 ms).
#include <windows.h>

#include <cstdint>

// WM_ENTERSIZEMOVE of wnd (before the window procedure sees it). Returns the window's merged
// flags (WndFlag with its per-window rule), which the translucency and size reports use.
uint32_t SnapBeginMoveSize(HWND wnd);
// The temporary window procedure.
LRESULT CALLBACK SnapWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// WM_GETMINMAXINFO of any window of the process: the system's defaults, kept while no window
// is subclassed.
void SnapCaptureMinMax(const MINMAXINFO* info);
// WM_DESTROY of any window of the process.
void SnapWindowDestroyed(HWND wnd);
// Whether wnd is the window SnapWndProc currently serves.
bool SnapIsSubclassed(HWND wnd);
// The DLL is being unloaded from a running process: put the previous procedure back.
void SnapReleaseForUnload();
