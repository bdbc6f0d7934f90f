#pragma once
// Resource ids of the settings program, shared by the .rc files and the code. Plain
// #defines (the resource compiler reads this too).

#define IDI_SETTINGS 101

// Dialogs: the debug dialog, the rule editors, the pages, the mouse-button entry editor.
#define IDD_DEBUG 106
#define IDD_WHEELRULE 109
#define IDD_PAGE_HOTKEY 111
#define IDD_PAGE_BUTTONS 112
#define IDD_PAGE_WHEELRULES 113
#define IDD_PAGE_WHEEL 114
#define IDD_PAGE_WINDOW 115
#define IDD_PAGE_OTHER 122
#define IDD_BUTTONENTRY 123
#define IDD_WNDRULE 124
#define IDD_PAGE_WNDRULES 125

// Strings.
#define IDS_NONE 1         // empty key field, volume area none
#define IDS_VLINES 6       // items of the vertical lines combo
#define IDS_HCOLUMNS 8     // items of the horizontal columns combo
#define IDS_TITLE_SUFFIX 9 // " 設定", after product name and version
#define IDS_PAGE_TITLES 10 // tab titles, one per line
#define IDS_FONT 18        // "face\nsize", or a leading line feed for the default
#define IDS_BUTTONS 19     // "OK\nCancel", or a leading line feed for the default
#define IDS_DEFAULT_DEVICE 20
#define IDS_VOLUME_AREAS 21
#define IDS_HOOK_VERSION 22
#define IDS_VOLUME_VERSION 23
#define IDS_SAVE_CAPTION 30    // caption of the save failure boxes
#define IDS_SAVE_WRITE 31      // the file could not be written
#define IDS_SAVE_UNREADABLE 32 // the file exists but cannot be read
#define IDS_SAVE_CHANGED 33    // the file was changed since it was read: overwrite?
#define IDS_NO_TIME 34         // label of the precise reset scroll bar at 0
#define IDS_MS_FORMAT 35       // "%d ms"
#define IDS_PERCENT_FORMAT 36  // "%d %%"
#define IDS_FILE_REFUSED 50    // "%s" (a path) is left as it is: "%s" (one of the reasons)
#define IDS_REFUSED_LOCKED 51  // reason: another program holds the file
#define IDS_REFUSED_TOO_LARGE 52
#define IDS_REFUSED_UTF16 53
#define IDS_REFUSED_NUL 54
#define IDS_APPLY_FAILED 55     // "%s" failed (names, one per line), "%s" already written
#define IDS_STARTUP_SHORTCUT 56 // the Startup shortcut, as named in that message

// The frame's controls.
#define IDC_FRAME_TAB 12320

// Page 0, wheel.
#define IDC_WHL_TOPOINT 1124
#define IDC_WHL_ACTIVATE 1130
#define IDC_WHL_ACTIVATEMDI 1131
#define IDC_WHL_TOVSCROLL 1125
#define IDC_WHL_SHIFTHSCROLL 1126
#define IDC_WHL_VBARDETECT 1129
#define IDC_WHL_HBARDETECT 1061
#define IDC_WHL_BARSEARCH 1127
#define IDC_WHL_PRECISE 1136
#define IDC_WHL_CTRLPAGE 1135
#define IDC_WHL_SCROLLLOCK 1138
#define IDC_WHL_WOW64 1137
#define IDC_WHL_VLINES 1143
#define IDC_WHL_HCOLUMNS 1145
#define IDC_WHL_RESETTIME 1150
#define IDC_WHL_RESETLABEL 1153

// Page 1, window.
#define IDC_WND_RAISE 1119
#define IDC_WND_TEMPALPHA 1120
#define IDC_WND_WHEELALPHA 1123
#define IDC_WND_FRAMEDRAG 1121
#define IDC_WND_INITALPHA 1147
#define IDC_WND_INITALPHALABEL 1152
#define IDC_WND_INITALPHACAPTION 1156
#define IDC_WND_SNAP 1137
#define IDC_WND_SNAPHIDE 1141
#define IDC_WND_SNAPRGN 1143
#define IDC_WND_NOSNAPLAY 1144
#define IDC_WND_NOSNAPCHILD 1145
#define IDC_WND_NOSNAPRGNCLIENT 1150
#define IDC_WND_NOSNAPDWM 1146
#define IDC_WND_SNAPINSIDE 1153
#define IDC_WND_MOVEALPHA 1138
#define IDC_WND_SIZEALPHA 1139
#define IDC_WND_NOALPHADX 1140
#define IDC_WND_SIZETIP 1122
#define IDC_WND_SNAPPIXELS 1142
#define IDC_WND_SNAPSPIN 1148
#define IDC_WND_ALPHA 1149
#define IDC_WND_ALPHALABEL 1154
#define IDC_WND_ALPHACAPTION 1157

// Page 2, other options.
#define IDC_OTH_VOLAREA 1100
#define IDC_OTH_DESKTOPVOL 1124
#define IDC_OTH_NOTRAY 1122
#define IDC_OTH_NOWHEELCLICK 1141
#define IDC_OTH_ICONBMP 1136
#define IDC_OTH_CAPTIONROLL 1139
#define IDC_OTH_F2RENAME 1134
#define IDC_OTH_SELECTALL 1135
#define IDC_OTH_NOWINKEY 1137
#define IDC_OTH_DBLCLICKUP 1140
#define IDC_OTH_WHEELCLICKUP 1142
#define IDC_OTH_SCROLLTIP 1138
#define IDC_OTH_MIXER 1159
#define IDC_OTH_VOLSTEP 1098
#define IDC_OTH_VOLSPIN 1099
#define IDC_OTH_STARTUP 1143
