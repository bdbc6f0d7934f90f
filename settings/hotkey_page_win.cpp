// Page 5: the fifteen hotkeys of the main program, one key field each. On OK the page refuses
// duplicate combinations and ones another program holds, when the user wants to correct them.
#include <windows.h>

#include <initializer_list>

#include "common/wndpoint.h"
#include "settings/app_win.h"
#include "settings/frame_win.h"
#include "settings/hotkey_check_win.h"
#include "settings/key_capture.h"
#include "settings/key_capture_win.h"
#include "settings/page_common_win.h"
#include "settings/pages_win.h"
#include "settings/resource_pages.h"

namespace {

// The key fields in hotkey id order (HkProp ... HkExec2).
constexpr int kFields[kHotkeyPageCount] = {1101, 1102, 1106, 1107, 1108, 1062, 1063, 1109,
                                           1110, 1111, 1114, 1115, 1116, 1103, 1104};

void Init(HWND page) {
    for (int i = 0; i < kHotkeyPageCount; ++i)
        SetUpHotkeyField(GetDlgItem(page, kFields[i]), g_Settings.Hotkey[i]);
    if (g_Settings.Hotkey[HkExec1] || g_Settings.Hotkey[HkExec2])
        for (int id : {IDC_HK_EXEC1_LABEL, kFields[HkExec1], IDC_HK_EXEC2_LABEL, kFields[HkExec2]})
            ShowWindow(GetDlgItem(page, id), SW_SHOWNA);
}

INT_PTR Ok(HWND page) {
    // Read first: the values are kept even when the page then keeps the frame open.
    for (int i = 0; i < kHotkeyPageCount; ++i)
        g_Settings.Hotkey[i] =
            static_cast<uint32_t>(SendDlgItemMessageW(page, kFields[i], KWM_GETKEY, 0, 0));
    HotkeyCheckResult r = CheckHotkeyPage(g_Settings.Hotkey, kHotkeyPageCount, HotkeyOps(&page));
    if (r.stay) {
        SetFocus(GetDlgItem(page, kFields[r.focus]));
        return PageAnswer(page, 2);
    }
    return PageAnswer(page, 1);
}

} // namespace

INT_PTR CALLBACK HotkeyPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        Init(page);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK && lp == 0) return Ok(page);
        if (LOWORD(wp) == IDCANCEL && lp == 0) return PageAnswer(page, 1);
        return FALSE;
    case WM_RBUTTONDBLCLK: {
        // Geometry alone finds the hidden execution hotkeys.
        RevealHiddenControl(page, lp, WFP_NOHITTEST);
        // A label and its field appear together: one double click is enough for either.
        const int pairs[2][2] = {{IDC_HK_EXEC1_LABEL, kFields[HkExec1]},
                                 {IDC_HK_EXEC2_LABEL, kFields[HkExec2]}};
        for (const auto& pair : pairs)
            if (IsWindowVisible(GetDlgItem(page, pair[0])) ||
                IsWindowVisible(GetDlgItem(page, pair[1])))
                for (int id : pair)
                    ShowWindow(GetDlgItem(page, id), SW_SHOWNA);
        return TRUE;
    }
    }
    return FALSE;
}
