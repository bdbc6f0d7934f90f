#pragma once
// One item of a menu as the resource tests read it back.
#include <windows.h>

#include <string>

struct MenuItemRead {
    UINT id;
    UINT type;
    HMENU submenu;
    std::wstring text; // up to 127 units
};

// The item at position `pos`; false when the menu has none there.
inline bool ReadMenuItem(HMENU menu, int pos, MenuItemRead* out) {
    wchar_t text[128] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 128;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(pos), TRUE, &info)) return false;
    *out = {info.wID, info.fType, info.hSubMenu, text};
    return true;
}
