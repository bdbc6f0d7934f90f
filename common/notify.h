#pragma once
// The control message: the one channel by which the settings program and a second start of
// the main program talk to the running main program. It is always posted to HWND_BROADCAST
// (the senders do not know the main window) with the code in wParam and the sender's thread
// id in lParam. Also the name of the main program's single-instance mutex, which the settings
// program opens to learn whether the main program runs. Portable: no <windows.h>.
#include <stdint.h>

#include "common/strutil.h"
#include "common/wchar16.h"

// RegisterWindowMessageW of this name gives every process the same message number.
constexpr WChar kNotifyMsgName[] = KW("KeloNotifyMsg");

enum NotifyCode : unsigned {
    KNM_SHOW = 0,               // second start without a switch: about window or settings
    KNM_SETTINGSOPEN = 1,       // settings program opened: hotkeys off
    KNM_SETTINGSSAVED = 2,      // "Kelo64.ini" written: reload, then as KNM_SETTINGSCLOSED
    KNM_SETTINGSCLOSED = 3,     // settings program closed: hotkeys on again
    KNM_WHEELRULESCHANGED = 4,  // "MapFlag.ini" written: rebuild the wheel rule image
    KNM_WINDOWRULESCHANGED = 5, // "MapWnd.ini" written: rebuild the window rule image
    KNM_RESETICON = 6,          // second start with -i: re-create the tray icon
};

// The main program's single-instance mutex: this stem, then the desktop.
constexpr WChar kInstanceMutexStem[] = KW("KeloWnd64 ");

// Sent, not posted, by a start to the main window of what may be the running copy, which
// answers with kInstancePingAnswer: a process that only holds the mutex's name has no such
// window, so it does not stop the start.
constexpr WChar kInstancePingMsgName[] = KW("KeloInstancePing");
constexpr intptr_t kInstancePingAnswer = 0x4B656C6F;

// Writes "KeloWnd64 <desktop>" (the desktop window handle as a signed 32-bit decimal, so each
// desktop has its own mutex) into buf of size units. Returns the length, 0 if it does not fit.
inline int FormatInstanceMutexName(WChar* buf, int size, int32_t desktop) {
    return FormatStemDecW(buf, size, kInstanceMutexStem, desktop);
}
