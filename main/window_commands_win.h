#pragma once
// Window and process operations of the main program: starting programs, Z-order within a
// band, placing a window in the work area.
#include <windows.h>

#include "main/zorder.h"

// Starts a command line (a bare program name is taken from the main program's folder; of an
// unquoted path with blanks, the longest part that is a file), with an optional argument
// appended. Returns the process id, 0 on failure.
DWORD RunProgram(const wchar_t* commandLine, const wchar_t* argument);

// A call that changes a window of another thread waits for that thread, which may hang. Such
// a window is asked first, with a bound, and moved without waiting.
// The window is this thread's own, or answers within 100 ms.
bool WndAnswers(HWND wnd);
// SetWindowPos (no move, no size), asynchronous for a window of another thread.
BOOL SetWndPosNoWait(HWND wnd, HWND insertAfter, UINT flags);

HWND ZOrderSearch(HWND wnd, int mode, DWORD requiredStyle, bool nonEmpty);
// Puts `wnd` on top of its band without activating it; returns the window that was on top.
// A window that does not answer is left where it is (and the result is still the top).
HWND RaiseInBand(HWND wnd);
BOOL SendToBandBottom(HWND wnd);
// Moves the restored rectangle to position 1 … 9 of the work area under the cursor.
void PlaceWindow(HWND wnd, int position);
