// The debug settings dialog: "DebugFlag" from its boxes and the hook-blocking hotkey
// "HkDbgHook". Modeless, run by the start-up code's own loop, which it ends with the exit code.
#include <windows.h>

#include "settings/app_win.h"
#include "settings/debug_flags.h"
#include "settings/hotkey_check_win.h"
#include "settings/key_capture.h"
#include "settings/key_capture_win.h"
#include "settings/pages_win.h"
#include "settings/resource.h"

namespace {

// Has the signature DebugFlagOnOk calls back with; the untyped context is the dialog's handle.
bool Checked(void* dlg, int id) {
    return IsDlgButtonChecked(static_cast<HWND>(dlg), id) == BST_CHECKED;
}

void Init(HWND dlg) {
    HICON icon = static_cast<HICON>(
        LoadImageW(g_App.module, MAKEINTRESOURCEW(IDI_SETTINGS), IMAGE_ICON, 16, 16, 0));
    // The icon is set on the window class and not on this one window.
    if (icon) SetClassLongPtrW(dlg, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    for (const DebugBox& b : kDebugBoxes)
        CheckDlgButton(dlg, b.ctrl, (g_Settings.DebugFlag & b.bit) ? BST_CHECKED : BST_UNCHECKED);
    SetUpHotkeyField(GetDlgItem(dlg, IdcDebugHotkey), g_Settings.Hotkey[HkDbgHook]);
}

// A modeless dialog is closed with DestroyWindow, not EndDialog. The code travels in WM_QUIT's
// wParam to the start-up loop, which returns it; IDOK arrives there as 1 and leads to the save.
void End(HWND dlg, int code) {
    DestroyWindow(dlg);
    PostQuitMessage(code);
}

// Both values are read first and stored only once the hotkey is accepted. When the check keeps the
// user here, g_Settings is unchanged, the dialog stays open and the key field gets the focus.
void Ok(HWND dlg) {
    uint32_t word = DebugFlagOnOk(Checked, dlg);
    uint32_t key =
        static_cast<uint32_t>(SendDlgItemMessageW(dlg, IdcDebugHotkey, KWM_GETKEY, 0, 0));
    if (CheckOneHotkeyStays(key, g_Settings.Hotkey, HotkeyCount, HkDbgHook, HkDbgHook,
                            HotkeyOps(&dlg))) {
        SetFocus(GetDlgItem(dlg, IdcDebugHotkey));
        return;
    }
    g_Settings.DebugFlag = word;
    g_Settings.Hotkey[HkDbgHook] = key;
    End(dlg, IDOK);
}

} // namespace

INT_PTR CALLBACK DebugDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        Init(dlg);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK)
            Ok(dlg);
        else if (LOWORD(wp) == IDCANCEL)
            End(dlg, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}
