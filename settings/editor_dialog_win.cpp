#include "settings/editor_dialog_win.h"

#include "settings/frame_win.h"

void OpenEditorDialog(HWND dlg) {
    EnableTabTexture(dlg);
    // The owner's centre minus half the dialog's size, its size unchanged.
    HWND owner = GetWindow(dlg, GW_OWNER);
    RECT o, r;
    if (!owner || !GetWindowRect(owner, &o) || !GetWindowRect(dlg, &r)) return;
    int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(dlg, nullptr, (o.left + o.right) / 2 - w / 2, (o.top + o.bottom) / 2 - h / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
