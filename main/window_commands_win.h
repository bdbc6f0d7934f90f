#pragma once
// Window and process operations of the main program: starting programs, Z-order within a
// band, placing a window in the work area.
#include <windows.h>

#include "main/zorder.h"

// Starts a command line (a bare program name is taken from the main program's folder; of an
// unquoted path with blanks, the longest part that is a file), with an optional argument
// appended. Returns the process id, 0 on failure.
DWORD RunProgram(const wchar_t* commandLine, const wchar_t* argument);

HWND ZOrderSearch(HWND wnd, int mode, DWORD requiredStyle, bool nonEmpty);
// Puts `wnd` on top of its band without activating it; returns the window that was on top.
HWND RaiseInBand(HWND wnd);
BOOL SendToBandBottom(HWND wnd);
// Moves the restored rectangle to position 1 … 9 of the work area under the cursor.
void PlaceWindow(HWND wnd, int position);
