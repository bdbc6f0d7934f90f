#pragma once
// The main program's reaction to the low-level hook's remapping report.
#include <windows.h>

#include <cstdint>

// KHM_LLMOUSE: the report line in the about window (with ReportLLMouse while it shows); with
// `acts` (the program's own remapper posted it) the pointer speed while a remapped button is
// held, and the entry's command line.
void OnLLMouseReport(HWND mainWnd, uint32_t state, WPARAM wParam, LPARAM lParam, bool acts);
// Sets a pointer speed that a remapped button changed back (at shutdown).
void RestoreMouseSpeed();
