#pragma once
// The Win32 side of the hotkey checks on OK: the two "correct it?" questions and the
// registration test, for the hotkey page, the mouse-button page and the debug dialog; and the
// key capture fields' set-up by "KeyLimit".
#include <windows.h>

#include "settings/hotkey_check.h"

// Questions in boxes owned by `owner`, test registrations on `owner`.
HotkeyCheckOps HotkeyOps(HWND* owner);

// A hotkey field as the hotkey page, the mouse-button page and the debug dialog set it up:
// with "KeyLimit" a modifier is needed and the empty field reads "なし"; without it the
// modifier menu and wheel stepping are on. Then the value.
void SetUpHotkeyField(HWND field, uint32_t value);
