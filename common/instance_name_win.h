#pragma once
// The full name of the main program's single-instance mutex on this desktop, as the settings
// program and the tests open it: "KeloWnd64 <desktop>" in the private namespace.
#include <windows.h>

#include "common/notify.h"
#include "common/private_names.h"

inline int MainInstanceMutexName(wchar_t* out, int cap) {
    wchar_t stem[40];
    const int32_t desktop = static_cast<int32_t>(reinterpret_cast<INT_PTR>(GetDesktopWindow()));
    return FormatInstanceMutexName(stem, 40, desktop) ? PrivateObjectName(stem, out, cap) : 0;
}
