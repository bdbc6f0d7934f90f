/*
 * Connects the portable hotkey checks to message boxes and system registration, and prepares the
 * fields in which hotkeys are entered. The callbacks share one context, a pointer to the caller's
 * HWND, which owns the boxes and takes the test registrations. A field is set up by messages:
 * first its empty text, then its restrictions or options, then its value.
 */
#include "settings/hotkey_check_win.h"

#include "settings/app_win.h"
#include "settings/key_capture.h"
#include "settings/key_capture_win.h"
#include "settings/resource.h"
#include "settings/resource_pages.h"

namespace {

HotkeyAnswer Ask(HWND owner, UINT textId) {
    wchar_t text[128], caption[16];
    LoadText(textId, text, 128);
    LoadText(IDS_WARNING_CAPTION, caption, 16);
    return MessageBoxW(owner, text, caption, MB_ICONWARNING | MB_YESNO) == IDYES ? HotkeyAnswerYes
                                                                                 : HotkeyAnswerNo;
}

HotkeyAnswer AskDuplicate(void* ctx) {
    return Ask(*static_cast<HWND*>(ctx), IDS_HOTKEY_DUPLICATE);
}

HotkeyAnswer AskRegistration(void* ctx, uint32_t value) {
    wchar_t format[160], name[128], text[320], caption[16];
    LoadText(IDS_HOTKEY_TAKEN, format, 160);
    FormatHotkeyName(value, name, 128);
    // The key's name goes in through the format's %s.
    wsprintfW(text, format, name);
    LoadText(IDS_WARNING_CAPTION, caption, 16);
    return MessageBoxW(*static_cast<HWND*>(ctx), text, caption, MB_ICONWARNING | MB_YESNO) == IDYES
               ? HotkeyAnswerYes
               : HotkeyAnswerNo;
}

bool CanRegister(void* ctx, int id, uint32_t modifiers, uint32_t vkey) {
    HWND owner = *static_cast<HWND*>(ctx);
    if (!RegisterHotKey(owner, id, modifiers, vkey)) return false;
    UnregisterHotKey(owner, id);
    return true;
}

} // namespace

HotkeyCheckOps HotkeyOps(HWND* owner) {
    // Only the pointer is kept, so the HWND variable must stay alive while the returned ops are in
    // use.
    return {owner, AskDuplicate, CanRegister, AskRegistration};
}

void SetUpHotkeyField(HWND field, uint32_t value) {
    // An empty field says so in the user's language.
    wchar_t none[16];
    if (LoadText(IDS_NONE, none, 16))
        SendMessageW(field, KWM_SETEMPTYTEXT, 0, reinterpret_cast<LPARAM>(none));
    if (g_Settings.KeyLimit) {
        // wParam 0 addresses the flags that apply to every key; together these refuse Ctrl+A but
        // take Alt+A and Ctrl+Shift+A.
        SendMessageW(field, KWM_SETKEYFLAGS, 0, KWF_NEEDMOD | KWF_NOSHIFTONLY | KWF_NOCTRLONLY);
    } else {
        SendMessageW(field, KWM_SETKEYFLAGS, KWF_OPTIONS, KWO_MODMENU | KWO_WHEELSCAN);
    }
    SendMessageW(field, KWM_SETKEY, value, 0);
}
