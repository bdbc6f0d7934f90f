#pragma once
// Resource ids of the main program (shared by Kelo64.rc and the code).

#define IDI_MAIN 101   // normal icon
#define IDI_PAUSED 102 // paused or warning icon
#define IDD_MAIN 103   // the hidden main dialog, shown as the about window

#define IDC_ABOUT_TEXT 1000
#define IDC_EXIT 1045     // "終了 (&X)"
#define IDC_SETTINGS 1046 // "設定 (&P)"

#define IDM_TRAY 105     // the tray menu (its commands: MainCommand in main_state.h)
#define IDB_DIGITS 111   // digit strip, 96 x 16
#define IDB_MUTE 112     // mute strip, 32 x 16
#define IDB_PRIORITY 113 // priority strip, 96 x 16

#define IDS_DLLVERSION 3         // the hook DLL's version differs
#define IDS_DLLLOAD 4            // the hook DLL could not be loaded
#define IDS_VOLUME 5             // tooltip word
#define IDS_MUTE 6               // tooltip word
#define IDS_SETTINGS_UNREAD 7    // the settings file cannot be read: path, reason
#define IDS_SETTINGS_TOO_LARGE 8 // reason: 64 KiB or more
#define IDS_SETTINGS_LOCKED 9    // reason: another program holds it
