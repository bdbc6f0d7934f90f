#pragma once
// Diagnostic lines of the hooks' reports, shown in the about window.
#include <windows.h>

// Four lines about a report at the screen point in lParam: the time, the report's wParam and
// the point's hit test; then the foreground window, the window under the point and its
// top-level window with their styles and hit tests.
void ReportLine(HWND mainWnd, LPARAM lParam, WPARAM wParam);
