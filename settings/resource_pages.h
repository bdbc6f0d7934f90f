#pragma once
// Resource ids of the rule pages, the rule editors and their window picker, the hotkey page,
// the mouse-button page and its entry editor, and the debug dialog. Plain #defines (the
// resource compiler reads this too); the dialog ids are in resource.h.

#define IDI_PICKER 102      // the picker's target
#define IDI_PICKER_BUSY 103 // shown while a pick runs
#define IDC_PICKER_DRAG 104 // the cursor while dragging

#define IDS_HOTKEY_DUPLICATE 2
#define IDS_HOTKEY_TAKEN 3
#define IDS_RULE_COLUMNS 5
#define IDS_NO_TITLE 12
#define IDS_NEW_RULE 13
#define IDS_BAR_SEARCH_KEYS 15
#define IDS_BUTTON_COLUMNS 16
#define IDS_BUTTON_SOURCES 17
#define IDS_WARNING_CAPTION 40   // " Warning "
#define IDS_RULE_TOO_LONG 41     // a field of the rule editor is too long for the file
#define IDS_RULE_WRITE 42        // "%s" could not be written
#define IDS_RULE_ROW_TOO_LONG 43 // rule "%s" is too long for the file "%s"
#define IDS_EXE_FILTER 44        // file dialog filter, pieces separated by '|'
#define IDS_RULE_CHANGED 45      // "%s" changed on disk since the page read it: overwrite?

// Rule pages.
#define IDC_RUL_HINT 1301
#define IDC_RUL_LIST 1162
#define IDC_RUL_EDIT 1163
#define IDC_RUL_NEW 1164
#define IDC_RUL_DELETE 1165
#define IDC_RUL_UP 1166
#define IDC_RUL_DOWN 1167
#define IDC_RUL_APPLY 1168

// Rule editors (the match and value boxes are named in rule_editor.h).
#define IDC_RED_USE 1168
#define IDC_RED_MATCHFILE 1169
#define IDC_RED_MATCHCLASS 1170
#define IDC_RED_MATCHID 1171
#define IDC_RED_TITLE 1173
#define IDC_RED_FILE 1174
#define IDC_RED_ID 1175
#define IDC_RED_CLASS 1176
#define IDC_RED_PICKER 1177
#define IDC_RED_BROWSE 1178
#define IDC_RED_CAPTION 1179
#define IDC_RED_CLASSPREFIX 1180
#define IDC_RED_PREFIXCAP 1181
#define IDC_RED_BITNESS 1161
#define IDC_RED_HINT 1077
#define IDC_RED_VLINES 1143
#define IDC_RED_HCOLUMNS 1145

// Hotkey page: the fifteen key fields in entry order, the labels of the two hidden ones.
#define IDC_HK_EXEC1_LABEL 1096
#define IDC_HK_EXEC2_LABEL 1097

// Mouse-button page and its entry editor.
#define IDC_BTN_LIST 1091
#define IDC_BTN_LEGEND 1302
#define IDC_BTN_ATSTART 1180
#define IDC_BTN_HOTKEY_LABEL 1075
#define IDC_BTN_HOTKEY 1206
#define IDC_BTN_WHEELTOPOINT 1124
#define IDC_BTN_ACTIVATE 1095
