#pragma once
// Display names of hotkey values: "Ctrl + Shift + F5", the mouse and wheel pseudo keys, and
// "0x41" for a key without a scan code. The system's key names come through `KeyNameFn`
// (GetKeyNameTextW on Windows), so the rules are tested with names of the test's choosing.
// Portable: no <windows.h>.
#include <cstdint>

#include "common/wchar16.h"

// GetKeyNameTextW: the name of the key whose key-message lParam is given; its length, 0 when
// there is none.
using KeyNameFn = int (*)(int32_t lParam, WChar* buf, int size);

// The name of the key part of `value` (no modifiers) into buf; its length, 0 for none. With a
// scan code the system's name when it has one; else the fixed names of the mouse and wheel
// codes, else "0x%02X" of the key byte (when buf holds at least 5 units).
int FormatKeyNameWith(uint32_t value, WChar* buf, int size, KeyNameFn systemName);
// "Ctrl + ", "Shift + ", "Alt + ", "Win + " (each unless the key is that modifier itself), then
// the key's name. Copies at most size - 1 units and a terminator and returns the number
// copied; with a null buf returns the length. A pending combination ends in a blank.
int FormatHotkeyNameWith(uint32_t value, WChar* buf, int size, KeyNameFn systemName);
