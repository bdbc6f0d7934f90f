#pragma once
// The tray icon of the main program: adding it and keeping it alive, the pictures of the
// volume, mute state and priority, its tooltip, its clicks and its menu.
#include <windows.h>

#include <mmsystem.h>

#include <cstdint>

#include "main/tray.h"

// The main window, its state word and the two state icons (101, 102), once at set-up.
void TrayAttach(HINSTANCE module, HWND wnd, uint32_t* state, HICON normal, HICON paused);

// Shell_NotifyIconW (NIM_ADD 0, NIM_MODIFY 1, NIM_DELETE 2) with the parts that are given.
BOOL TrayIcon(DWORD op, HWND wnd, UINT id, UINT callbackMsg, HICON icon, const wchar_t* tip);

// Deletes the three strips and loads them again, from "num.bmp", "mute.bmp" and "prio.bmp"
// of the current directory when fromFiles, each falling back to its resource.
void LoadIconBitmaps(HINSTANCE module, bool fromFiles);
void FreeIconBitmaps();
// The width x height piece at (x, y) of a strip as an icon; with `transparent` the strip's
// transparent colour is see-through. Null for a null strip.
HICON MakeIconFromBitmap(HBITMAP strip, int x, int y, int width, int height, bool transparent);
// The 16 x 16 picture of a number from the digit strip.
HICON MakeNumberIcon(int n, bool transparent);

// Opens or closes the volume back-end as the settings ask, and sets VolumeReady.
void OpenVolumeControl();

// Timers 12 ... 15.
void OnIconTimer(UINT id);
// KMM_TRAYNOTIFY of icon 1; `facts` tells the menu what is available.
void OnTrayNotify(UINT mouseMsg, const TrayMenuFacts& facts);
// KMM_VOLUMENOTIFY, MM_MIXM_CONTROL_CHANGE and the hook's volume-key report: the picture of
// the new state for 2 seconds. 0 when the icon could not be changed.
BOOL OnVolumeNotify(WPARAM wParam, LPARAM lParam);
BOOL OnMixerChange(HMIXER mixer, DWORD controlId);
void OnVolumeKeyReport(uint32_t result);
// The picture of a process priority level (-2 ... 3) for 2 seconds, unless NoTrayIcon; the
// icon is added by it when it was not there.
void ShowPriorityPicture(int level);

// A hotkey could not be registered again: icon 102 for a moment.
void TrayShowHotkeyWarning();
// Timer 12 in 20 ms (a state change the icon shows).
void TrayRefreshSoon();
// "TaskbarCreated": the icon is added again if it was there.
void TrayOnTaskbarCreated();
// Control code 6: the icon is deleted and added again.
void TrayReset();
// After the settings were reloaded: strips, volume, and the icon removed or brought back.
void TrayOnSettingsReloaded();
// Shutdown: the icon is deleted, the strips and the volume freed.
void TrayShutdown();
// Where the cursor was last seen over the icon (kNoPoint when unknown).
POINT TrayIconPoint();
