#pragma once
// The shell's and common controls' few functions the main program calls, bound on first use:
// none of them is needed before the hooks are in place, so the program starts without loading
// either library. shell32 comes from the system folder; comctl32 by its bare name, which the
// program's manifest resolves to version 6 of the side-by-side assembly. When a library or
// function is missing, each call fails as the system's would (FALSE, 0).
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

BOOL ShellNotifyIcon(DWORD op, NOTIFYICONDATAW* data);
UINT_PTR ShellAppBarMessage(DWORD msg, APPBARDATA* data);
BOOL InitControlClasses(const INITCOMMONCONTROLSEX* icc);
