#pragma once
// The list views of the rule and mouse-button pages. Their column list
// ("タイトル;150\nファイル名;110..."): one line per column with its title, ';', its width in pixels
// and optionally ';' and a format. A width that does not start with a digit counts as 100; the
// format defaults to 0 (left).
#include <cstdint>

#include "common/wchar16.h"

struct ListColumn {
    const WChar* title; // points into the split text
    int width;
    int format;
};
// Splits `columns` in place into at most `max` columns; returns how many.
int SplitListColumns(WChar* columns, ListColumn* out, int max);

#ifdef _WIN32
// ---- the report list views of the rule and mouse-button pages (list_view_win.cpp) ----
#include <windows.h>

#include <commctrl.h>

// Adds the columns of string `textId` (at most `max`) to a report list view.
void AddListColumns(HWND list, UINT textId, int max);
// The row that is focused and selected, -1 for none.
int ListSelectedRow(HWND list);
void ListSetCell(HWND list, int row, int column, const wchar_t* text);
void ListSetChecked(HWND list, int row, bool checked);
// Selects and focuses the row and scrolls it into view (nothing for -1).
void ListSelectRow(HWND list, int row);
// Empties the list and inserts `count` rows without texts.
void ListResetRows(HWND list, int count);
// A change of a row's check box by the user: the old state had a check box image (rows being
// inserted have none) and the image changed. *checked tells the new state.
bool ListCheckChanged(const NMLISTVIEW* change, bool* checked);
// The page command a key in the list stands for: Insert new, Delete delete, F2 edit; 0 else.
int ListKeyCommand(const NMLVKEYDOWN* key, int newId, int deleteId, int editId);
// A list of rows with check boxes, selected whole, with tips, and the columns of string textId.
void SetUpCheckList(HWND list, UINT textId, int maxColumns);

// Shows the row again: show sets its texts and tells whether it is checked. *filling is true
// while its check box is set, so that the change is not taken for the user's.
void ListShowRow(HWND page, HWND list, int row, bool (*show)(HWND page, int row), bool* filling);
// All rows anew, `count` of them, each shown so; then `select` is selected (-1: none).
void ListRefill(HWND page, HWND list, int count, int select, bool (*show)(HWND page, int row),
                bool* filling);

// ---- a list page: a check list of the page's own rows and its buttons New, Edit, Delete, Up
// and Down (IDC_RUL_*); the rule pages and the mouse-button page ----
struct ListPageRows {
    // Edits the row and shows the result.
    void (*edit)(HWND page, int row);
    // Makes a new row before `sel` (-1: at the end); the new row, -1 for none.
    int (*add)(HWND page, int sel);
    // Each returns the row to select after the change.
    int (*remove)(HWND page, int row);
    int (*move)(HWND page, int row, int by);
    // The user turned the row's check box on or off.
    void (*check)(HWND page, int row, bool checked);
    // Shows every row anew and selects one (-1: none).
    void (*refill)(HWND page, int select);
};
// A button's command on the list's selected row; other commands do nothing.
void ListPageCommand(HWND page, HWND list, const ListPageRows& rows, int id);
// A notification of the list: a key or a double click is posted to the page as its command; a
// check box the user changed, outside a refill, goes to rows.check. Others do nothing.
void ListPageNotified(HWND page, const ListPageRows& rows, const NMHDR* n, bool filling);
#endif
