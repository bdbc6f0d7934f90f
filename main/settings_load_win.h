#pragma once
// The main program's load of "Kelo64.ini". A file that is there but cannot be read whole (64 KiB
// or more, held by another program) is no first start: the program runs with the defaults and
// says so, naming the file and the reason, once the window is idle.
#include <windows.h>

// Loads the settings into g_MainSettings; true when the file is missing or empty, which is
// the first start that opens the settings program.
bool LoadSettingsFile(HWND mainWnd);
// The timer that shows a pending report of an unreadable file.
constexpr UINT_PTR kTimerSettingsUnread = 21;
void OnSettingsUnreadTimer(HWND mainWnd);
