#pragma once
// The window rule editor's menu of the visible top-level windows: an owner-drawn item for each,
// with its small icon, title and class. While the menu is open the dialog passes its menu
// messages here; the editor outlines the window of the highlighted item.
#include <windows.h>

#include "settings/rule_editor.h"

struct WindowMenuItem {
    HWND wnd;
    int width;
    WCHAR text[kPickMenuTextCap];
};
// The items of the open menu (none while it is closed).
struct WindowMenu {
    WindowMenuItem* items;
    int count;
};

// Shows the menu at the screen point for dlg and returns the window chosen, null for none.
// `open` holds the items while the menu is shown and is empty again on return.
HWND TrackWindowMenu(HWND dlg, POINT at, WindowMenu* open);
// The window of the item a WM_MENUSELECT highlights, null for none.
HWND HighlightedWindow(const WindowMenu& open, WPARAM wp, LPARAM lp);
// The screen area of the open menu's items (a region for the caller to delete), null if unknown.
HRGN WindowMenuArea(HWND dlg, HMENU menu, int count);
void MeasureWindowMenuItem(MEASUREITEMSTRUCT* m);
void DrawWindowMenuItem(const DRAWITEMSTRUCT* d);
