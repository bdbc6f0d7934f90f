#pragma once
// The hidden main dialog: the hub that receives everything the system and the hooks report.
#include <windows.h>

INT_PTR CALLBACK MainDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The registered number of the control message, set once at start-up before the dialog exists.
extern UINT g_notifyMsgId;
// The instance ping (kInstancePingMsgName), which the main dialog answers.
extern UINT g_pingMsgId;
