#pragma once
// Rolling windows up to their title bar and the wheel translucency over captions, on real
// windows. The state lives in the window properties "kl WndHight" and "kl WndLay", so the main
// program can undo both on every window of the desktop. The arithmetic is hook/roll.h.
#include <windows.h>

// Rolls the window to its minimum tracking height; with a point, only when it lies on the
// caption strip. The rolled height, 0 when nothing was done.
int RollWindow(HWND wnd, const POINT* pt);
// Gives a rolled window its height back and removes the property in any case. The height
// restored, 0 when the window was not rolled or the stored height is not one it can have.
int UnrollWindow(HWND wnd);
// The window carries a restore height.
bool IsRolledWnd(HWND wnd);
// UnrollWindow on a rolled window, else RollWindow; non-zero when something was done.
int ToggleRoll(HWND wnd, POINT pt);
// UnrollWindow on every descendant.
void UnrollWindowTree(HWND wnd);
// Every rolled window of the desktop, top-level windows and their descendants.
void RestoreAllRolled();

// One wheel step over a top-level window's caption; 1 when something changed.
int WheelTransparencyStep(HWND top, int delta, UINT keys);
// A middle click on the caption: translucent or opaque again; 1 when something changed.
int ToggleWheelTransparency(HWND top);
// Every top-level window made translucent by the wheel becomes opaque again.
void ClearAllWheelTransparency();
