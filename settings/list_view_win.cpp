#include "settings/list_view.h"

#include "settings/app_win.h"

void AddListColumns(HWND list, UINT textId, int max) {
    wchar_t text[129];
    LoadText(textId, text, 129);
    ListColumn columns[8];
    int n = SplitListColumns(text, columns, max < 8 ? max : 8);
    for (int i = 0; i < n; ++i) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        c.fmt = columns[i].format;
        c.cx = columns[i].width;
        c.pszText = const_cast<wchar_t*>(columns[i].title);
        c.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }
}

int ListSelectedRow(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED | LVNI_SELECTED));
}

void ListSetCell(HWND list, int row, int column, const wchar_t* text) {
    LVITEMW it{};
    it.iSubItem = column;
    it.pszText = const_cast<wchar_t*>(text);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

void ListSetChecked(HWND list, int row, bool checked) {
    LVITEMW it{};
    it.stateMask = LVIS_STATEIMAGEMASK;
    it.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

void ListSelectRow(HWND list, int row) {
    if (row < 0) return;
    LVITEMW it{};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void ListResetRows(HWND list, int count) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < count; ++i) {
        LVITEMW it{};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    }
}

bool ListCheckChanged(const NMLISTVIEW* c, bool* checked) {
    if (!(c->uChanged & LVIF_STATE) || !(c->uOldState & LVIS_STATEIMAGEMASK) ||
        !((c->uOldState ^ c->uNewState) & LVIS_STATEIMAGEMASK))
        return false;
    *checked = (c->uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
    return true;
}

int ListKeyCommand(const NMLVKEYDOWN* key, int newId, int deleteId, int editId) {
    switch (key->wVKey) {
    case VK_INSERT:
        return newId;
    case VK_DELETE:
        return deleteId;
    case VK_F2:
        return editId;
    }
    return 0;
}
