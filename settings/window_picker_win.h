#pragma once
// The window picker's Win32 side: what is read of a window under the cursor, with calls that
// cannot hang on a window that does not answer, and the inverted outline drawn over it.
#include <windows.h>

#include "settings/rule_editor.h"

// The program-file query the rule pages bind: (window, buffer, size in characters) -> the
// length of the full executable path written.
using WndPathQuery = int (*)(HWND, WCHAR*, int);

// A window's text through WM_GETTEXT with SMTO_ABORTIFHUNG and a bound, so a hung window gives
// an empty text instead of a hung settings program; at most cap - 1 units, always terminated.
int BoundedWindowText(HWND w, WCHAR* out, int cap);

// Reads what FillRuleFromWindow needs (texts in the caller's buffers, kRuleTextCap each).
struct PickedBuffers {
    WCHAR own[kRuleTextCap];
    WCHAR top[kRuleTextCap];
    WCHAR path[kRuleTextCap];
    WCHAR cls[kRuleTextCap];
};
PickedWindow ReadPickedWindow(HWND w, WndPathQuery query, PickedBuffers* b);

// The outline: mode 0 draws on the window's own DC, mode 1 (and any invisible window) on the
// screen; R2_NOT, so drawing it twice erases it. A window region is framed as a region.
// `exclude` (screen coordinates, may be null) is kept free of it, for an open menu.
void DrawWindowOutline(HWND w, int mode, HRGN exclude);
// The mode for a window: the screen for top-level windows from the major version 6 on (their
// own DC does not reach the frame the compositor draws).
int OutlineMode(HWND w, unsigned long osMajor);
