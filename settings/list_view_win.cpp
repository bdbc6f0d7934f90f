/*
 * Fills report list views through window messages and links a page's list to the page's own row
 * operations. Keys and double clicks are not acted on directly: ListPageNotified posts them as the
 * same command ids that ListPageCommand carries out on the selected row. Add, remove and move are
 * followed by a refill, which selects the row they returned. The caller owns the filling flag, by
 * which a check box set by code is told from one the user clicked.
 */
#include "settings/list_view.h"

#include "settings/app_win.h"
#include "settings/resource_pages.h"

void AddListColumns(HWND list, UINT textId, int max) {
    wchar_t text[129];
    LoadText(textId, text, 129);
    ListColumn columns[8];
    // The smaller of max and 8 is passed, since the local array holds eight columns.
    int n = SplitListColumns(text, columns, max < 8 ? max : 8);
    for (int i = 0; i < n; ++i) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        // The number from the text is used directly as an LVCFMT value: 0 left, 1 right, 2 centre.
        c.fmt = columns[i].format;
        c.cx = columns[i].width;
        c.pszText = const_cast<wchar_t*>(columns[i].title);
        c.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }
}

int ListSelectedRow(HWND list) {
    // The search from -1 includes row 0. Both flags must match, so a row that has the focus but is
    // not selected gives -1.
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
    // State image 1 is the empty box and 2 the ticked one; the mask leaves selection and focus
    // alone.
    it.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

void ListSelectRow(HWND list, int row) {
    // LVM_SETITEMSTATE takes -1 as all rows, so without this return "none" would select the whole
    // list.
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
    // Ticking a box changes the image bits from 0x1000 to 0x2000, which passes. A new row goes
    // from 0 to 0x1000 and fails the second test; a mere selection change leaves the image bits
    // equal and fails the third.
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

void SetUpCheckList(HWND list, UINT textId, int maxColumns) {
    // With wParam 0 the whole extended style is replaced, not just these three bits.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    AddListColumns(list, textId, maxColumns);
}

void ListShowRow(HWND page, HWND list, int row, bool (*show)(HWND page, int row), bool* filling) {
    const bool checked = show(page, row);
    *filling = true;
    ListSetChecked(list, row, checked);
    *filling = false;
}

void ListRefill(HWND page, HWND list, int count, int select, bool (*show)(HWND page, int row),
                bool* filling) {
    *filling = true;
    // This call sends change notifications too, so the flag is already set here; ListShowRow then
    // sets and clears it again for each row.
    ListResetRows(list, count);
    for (int i = 0; i < count; ++i)
        ListShowRow(page, list, i, show, filling);
    *filling = false;
    ListSelectRow(list, select);
}

void ListPageCommand(HWND page, HWND list, const ListPageRows& rows, int id) {
    // Read before any operation, because a refill deletes the rows and the selection with them.
    const int sel = ListSelectedRow(list);
    switch (id) {
    case IDC_RUL_EDIT:
        if (sel >= 0) rows.edit(page, sel);
        break;
    case IDC_RUL_NEW: {
        const int at = rows.add(page, sel);
        // With -1 from add the list is left as it is, selection included.
        if (at >= 0) rows.refill(page, at);
        break;
    }
    case IDC_RUL_DELETE:
        if (sel >= 0) rows.refill(page, rows.remove(page, sel));
        break;
    case IDC_RUL_UP:
    case IDC_RUL_DOWN:
        if (sel >= 0) rows.refill(page, rows.move(page, sel, id == IDC_RUL_UP ? -1 : +1));
        break;
    }
}

void ListPageNotified(HWND page, const ListPageRows& rows, const NMHDR* n, bool filling) {
    if (n->code == LVN_ITEMCHANGED) {
        const auto* c = reinterpret_cast<const NMLISTVIEW*>(n);
        bool checked = false;
        // Selection and focus changes arrive under the same code; ListCheckChanged sorts them out.
        if (!filling && ListCheckChanged(c, &checked)) rows.check(page, c->iItem, checked);
    } else if (n->code == LVN_KEYDOWN) {
        const int id = ListKeyCommand(reinterpret_cast<const NMLVKEYDOWN*>(n), IDC_RUL_NEW,
                                      IDC_RUL_DELETE, IDC_RUL_EDIT);
        // Posted rather than sent, so that the list finishes its own handling of the key before
        // the command changes its rows.
        if (id) PostMessageW(page, WM_COMMAND, static_cast<WPARAM>(id), 0);
    } else if (n->code == NM_DBLCLK) {
        PostMessageW(page, WM_COMMAND, IDC_RUL_EDIT, 0);
    }
}
