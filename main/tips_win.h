#pragma once
// The scroll tip (position of a dragged scroll bar or trackbar in any program) and the size
// tip (size of a window being sized), shown on the hooks' reports.
#include <windows.h>

// KHM_CALLWND with WM_CANCELMODE, WM_HSCROLL or WM_VSCROLL: a drag begins, moves or ends.
void OnScrollReport(WPARAM wParam, LPARAM lParam);
// KHM_GETMSG with WM_RBUTTONDOWN: a right click during a drag shows the tip. The tip ends
// also without a report when the drag is over: the primary button up, or the capture gone
// from the bar.
void ShowScrollTip(HINSTANCE module);
// KHM_CALLWND with WM_WINDOWPOSCHANGED or WM_SIZING during a move or size loop; `size` holds
// the width in bits 0-15 and the height in bits 16-31. 1 when the tip shows.
int ShowSizeTip(HINSTANCE module, HWND mainWnd, UINT msg, LPARAM size);
// 1 when there was a size tip to destroy.
int DestroySizeTip();
