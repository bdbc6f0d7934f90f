// The top-level window menu of the window rule editor.
#include "settings/window_menu_win.h"

#include "common/wndutil.h"
#include "settings/window_picker_win.h"

namespace {

struct MenuBuild {
    WindowMenuItem* items;
    int count;
    int cap;
};

BOOL CALLBACK CollectTopLevel(HWND w, LPARAM lp) {
    auto* b = reinterpret_cast<MenuBuild*>(lp);
    RECT r;
    if (!IsWindowVisible(w) || !GetWindowRect(w, &r) || IsRectEmpty(&r)) return TRUE;
    if (b->count == b->cap) {
        int cap = b->cap ? b->cap * 2 : 32;
        auto* items = static_cast<WindowMenuItem*>(
            HeapAlloc(GetProcessHeap(), 0, sizeof(WindowMenuItem) * cap));
        if (!items) return FALSE;
        if (b->count) CopyMemory(items, b->items, sizeof(WindowMenuItem) * b->count);
        if (b->items) HeapFree(GetProcessHeap(), 0, b->items);
        b->items = items;
        b->cap = cap;
    }
    WindowMenuItem& m = b->items[b->count++];
    m.wnd = w;
    WCHAR title[64], cls[kRuleTextCap];
    BoundedWindowText(w, title, 64);
    GetWndClassName(w, cls, kRuleTextCap);
    FormatPickMenuText(title, cls, m.text);
    return TRUE;
}

HFONT MenuFont() {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return nullptr;
    return CreateFontIndirectW(&ncm.lfMenuFont);
}

} // namespace

HWND TrackWindowMenu(HWND dlg, POINT at, WindowMenu* open) {
    MenuBuild b{};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&b));
    HMENU menu = CreatePopupMenu();
    HDC dc = GetDC(nullptr);
    HFONT font = MenuFont();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    for (int i = 0; menu && i < b.count; ++i) {
        SIZE size{};
        GetTextExtentPoint32W(dc, b.items[i].text, lstrlenW(b.items[i].text), &size);
        b.items[i].width = size.cx + 24;
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
        mi.fType = MFT_OWNERDRAW;
        mi.wID = static_cast<UINT>(i + 1);
        mi.dwItemData = reinterpret_cast<ULONG_PTR>(&b.items[i]);
        InsertMenuItemW(menu, static_cast<UINT>(i), TRUE, &mi);
    }
    if (old) SelectObject(dc, old);
    if (font) DeleteObject(font);
    ReleaseDC(nullptr, dc);
    open->items = b.items;
    open->count = b.count;
    int chosen =
        menu ? TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, 0, dlg, nullptr) : 0;
    HWND w = chosen > 0 && chosen <= b.count ? b.items[chosen - 1].wnd : nullptr;
    if (menu) DestroyMenu(menu);
    open->items = nullptr;
    open->count = 0;
    if (b.items) HeapFree(GetProcessHeap(), 0, b.items);
    return w;
}

HWND HighlightedWindow(const WindowMenu& open, WPARAM wp, LPARAM lp) {
    HMENU menu = reinterpret_cast<HMENU>(lp);
    UINT id = LOWORD(wp);
    if (!open.items || (HIWORD(wp) == 0xFFFF && !menu) || (HIWORD(wp) & MF_POPUP) || id < 1 ||
        static_cast<int>(id) > open.count)
        return nullptr;
    return open.items[id - 1].wnd;
}

HRGN WindowMenuArea(HWND dlg, HMENU menu, int count) {
    RECT first, last;
    if (!GetMenuItemRect(dlg, menu, 0, &first) ||
        !GetMenuItemRect(dlg, menu, static_cast<UINT>(count - 1), &last))
        return nullptr;
    return CreateRectRgn(first.left - 3, first.top - 3, last.right + 3, last.bottom + 3);
}

void MeasureWindowMenuItem(MEASUREITEMSTRUCT* m) {
    auto* item = reinterpret_cast<WindowMenuItem*>(m->itemData);
    if (!item) return;
    m->itemWidth = static_cast<UINT>(item->width);
    m->itemHeight = 20;
}

void DrawWindowMenuItem(const DRAWITEMSTRUCT* d) {
    auto* item = reinterpret_cast<WindowMenuItem*>(d->itemData);
    if (!item) return;
    bool selected = (d->itemState & ODS_SELECTED) != 0;
    FillRect(d->hDC, &d->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetBkMode(d->hDC, TRANSPARENT);
    SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(item->wnd, GCLP_HICONSM));
    if (!icon) {
        HWND owner = GetWindow(item->wnd, GW_OWNER);
        if (owner) icon = reinterpret_cast<HICON>(GetClassLongPtrW(owner, GCLP_HICONSM));
    }
    if (icon)
        DrawIconEx(d->hDC, d->rcItem.left + 2, d->rcItem.top + 2, icon, 16, 16, 0, nullptr,
                   DI_NORMAL);
    TextOutW(d->hDC, d->rcItem.left + 22, d->rcItem.top + 2, item->text, lstrlenW(item->text));
}
