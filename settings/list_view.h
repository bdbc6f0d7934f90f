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
#endif
