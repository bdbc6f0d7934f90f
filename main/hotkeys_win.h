#pragma once
// The global hotkeys of the main program and the window and process commands behind them.
#include <windows.h>

#include <cstdint>

// What the hotkey actions need to know of the main window.
struct HotkeyEnv {
    HWND mainWnd;
    HWND desktopWnd;
    uint32_t state; // MainState
    unsigned long osMajor;
};

// Registers every configured hotkey of g_MainSettings with the main window; 1 when all of
// them were registered, 0 when one was refused (another program holds the same keys).
int RegisterHotkeys(HWND wnd);
void UnregisterHotkeys(HWND wnd);
// WM_HOTKEY: the action of hotkey `id` on the foreground window. Unknown ids are ignored.
void OnHotkey(const HotkeyEnv& env, WPARAM id);

// Expands environment variables and "%exe%" / "%dir%" of the foreground window, then starts
// the command line as RunProgram does. 1 when a process was started.
int RunExecFile(const wchar_t* commandLine, const wchar_t* argument);
// One step up (+1) or down (-1) of the priority class of the window's process; stores the new
// level and returns the process id, 0 on failure.
DWORD ChangePriority(HWND wnd, int direction, int* level, uint32_t options);
