#pragma once
// Window and process utilities shared by the main program, the hook DLL and the settings
// program: the window really under a point, top-level windows, responsiveness, layered
// windows, the program file of a window's process, suspending a process.
//
// Library code of the hook DLL: no exceptions, no static constructors, and no wait on another
// window except SendMessageTimeoutW with SMTO_ABORTIFHUNG (20 ms per hit test in the point
// searches; the caller's time-out in IsWndResponding). Functions that came to Windows after
// its oldest supported release are bound at run time by name and skipped when missing.
#include <windows.h>

#include "common/layered.h"
#include "common/wndpoint.h"

// ---- windows and points --------------------------------------------------------------------

// The first window up the parent chain without WS_CHILD; null when the chain ends in null.
HWND GetTopLevelWnd(HWND hwnd);
// The window's class name in buf (size units, terminator included) and its length; 0 and an
// empty text for a null window or a failed query.
int GetWndClassName(HWND hwnd, wchar_t* buf, int size);
// Nonzero when the window's class is `name`: exact length, ASCII letters in either case.
BOOL IsWndClassName(HWND hwnd, const wchar_t* name);
// Nonzero when the window answers WM_NULL within timeoutMs (callers use 100 ms).
BOOL IsWndResponding(HWND hwnd, UINT timeoutMs);
// Nonzero when the window or one of its descendants holds the capture of its thread, as a
// scroll bar or trackbar does while its thumb is dragged.
BOOL WndHoldsCapture(HWND hwnd);
// The window that should get mouse input at the screen point: WindowFromPoint, and when that
// window answers the hit test as transparent, the visible, enabled window beneath it among
// its siblings (or its own children for a top-level window). Null only when WindowFromPoint
// finds nothing.
HWND RealWndFromPoint(POINT pt);
// The same from `found`, what WindowFromPoint(pt) gave, for a caller that asked already.
HWND RealWndBeneath(HWND found, POINT pt);
// The window under the screen point among the descendants of parent, or among the top-level
// windows when parent is null; skip is never matched; flags are WFP_ bits. With a parent and
// no matching descendant, the parent when its rectangle holds the point. Null otherwise.
HWND WndFromPointEx(HWND parent, POINT pt, HWND skip, UINT flags);
// The enumeration callback of both searches; lParam is a WndFromPointSearch*.
BOOL CALLBACK ChildWndFromPointProc(HWND hwnd, LPARAM lParam);
// 1 when the window's process (the current process for null) runs under WOW64, 0 when not;
// -1 when the process cannot be queried; -2 when the system has no IsWow64Process.
int IsWow64Wnd(HWND hwnd);

// ---- layered windows -----------------------------------------------------------------------

// Binds the layered-window functions once per process; returns the LAYERED_ mask (0, and
// tried again next time, when none is found).
UINT LoadLayeredApi();
// Forgets the binding (the main program at shutdown); returns 1.
int FreeLayeredApi();
// lwaFlags nonzero (LWA_COLORKEY, LWA_ALPHA): makes the window layered and sets the
// attributes, returning SetLayeredWindowAttributes' result. lwaFlags 0: removes the layering
// and repaints, returning 1. 0 when SetLayeredWindowAttributes is not available. The layered
// style of a window of another thread changes only when the window answers within 100 ms
// (the change waits for its thread): else 0, nothing set, and a removal makes it show opaque.
int SetWndLayered(HWND hwnd, COLORREF key, UINT alpha, DWORD lwaFlags);
// GetLayeredWindowAttributes; outputs may be null and stay untouched on failure (0).
int GetWndLayered(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* lwaFlags);
// Sets the window's alpha, keeping a colour key it has. Returns the alpha it had (255 when it
// was not layered), or 0 on failure.
int SetWndAlpha(HWND hwnd, UINT alpha);

// ---- processes -----------------------------------------------------------------------------

// Binds the toolhelp functions and OpenThread once; 1 bound, 0 unavailable (never retried).
int LoadToolhelpApi();
// 1 when ancestor is the parent, grandparent and so on of pid (see procutil.h for the bounds).
int IsAncestorProcess(DWORD ancestor, DWORD pid);
// The full program path of the window's process. With a buffer: copies at most size-1
// characters and returns the count copied; with a null buffer: returns the length plus 1.
// 0 on failure.
int GetWndProcessPathW(HWND hwnd, WCHAR* buf, int size);
int GetWndProcessPathA(HWND hwnd, char* buf, int size);
// Suspends (resume 0) or resumes every thread of the process; returns how many threads it
// acted on. Refuses (0) the current process and its ancestors.
int SuspendProcessThreads(DWORD pid, BOOL resume);
// With a process remembered: resumes it, forgets it, reports 0 through *pidOut and ignores
// hwnd (a null hwnd thus resumes at shutdown). Otherwise suspends the window's process and
// remembers and reports it when a thread was suspended. 1 when something was done, else 0.
int ToggleSuspendWndProcess(HWND hwnd, DWORD* pidOut);
// The process ToggleSuspendWndProcess holds suspended (0: none).
DWORD GetSuspendedProcessId();
