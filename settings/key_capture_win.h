#pragma once
// The key capture control, window class "KeyWndClass": the user presses a combination, the
// field shows its name and holds it as a hotkey value (KWM_GETKEY, KWM_SETKEY,
// KWM_SETKEYFLAGS, KWM_SETEMPTYTEXT of key_capture.h). Dialog templates create it by class.
#include <windows.h>

#include "settings/key_capture.h"

constexpr wchar_t kKeyWndClass[] = L"KeyWndClass";

// Registers the class once at start-up; its atom, 0 on failure.
ATOM RegisterKeyWndClass(HINSTANCE module);

// The names of hotkey values with the system's key names (GetKeyNameTextW).
int FormatKeyName(uint32_t value, wchar_t* buf, int size);
int FormatHotkeyName(uint32_t value, wchar_t* buf, int size);
