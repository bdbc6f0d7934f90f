#pragma once
// The main program's side of main/report_check.h: the facts it can see itself about a report
// it received, gathered cheapest first (its own low-level hook's record and the system's last
// input time before any question about another program's window).
#include <windows.h>

#include "main/hook_binding_win.h"
#include "main/report_check.h"

// Whether the report being handled (its message time and position are the current message's)
// is to be acted on. `desktopClass` is the configured desktop class name, or empty; with
// `ownHook` the record of the program's own low-level hook counts too, when it runs.
bool ReportActs(const HookDll& dll, ReportSource source, WPARAM wParam, LPARAM lParam,
                const wchar_t* desktopClass, bool ownHook);
