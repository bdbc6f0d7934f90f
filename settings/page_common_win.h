#pragma once
// Win32 side of the shared page mechanisms: check box tables, combos filled from one string,
// the reveal of hidden options by a right double click, scroll bars that carry a number and
// edits stepped by a scroll-bar spinner.
#include <windows.h>

#include "settings/page_rules.h"

// Sets the table's boxes from the words of g_Settings and shows the hidden ones whose rule
// says so.
void LoadChecks(HWND page, const CheckBit* table, int n);
// The checked bits of the table's boxes of word w (hidden boxes included).
uint32_t CheckedBits(HWND page, const CheckBit* table, int n, PageWord w);
bool IsChecked(HWND page, int id);
void EnableControl(HWND page, int id, bool on);

// Adds each line of string `id` to the combo, up to the first empty one; the item count.
int FillComboFromString(HWND combo, HINSTANCE module, UINT id);
// Shows the control under the point of a right double click on the page (the message's
// lParam), hidden ones included.
void RevealHiddenControl(HWND page, LPARAM click, UINT flags);
// A spinner's WM_VSCROLL request on the number in edit `editId`.
void SpinEdit(HWND page, int request, HWND spinner, int editId);

// A horizontal scroll bar whose position shows as a number in a label.
void SetNumberBar(HWND bar, int min, int max, int pos);
// WM_HSCROLL of such a bar: moves it; returns the new position.
int StepNumberBar(HWND bar, int request);
int NumberBarPos(HWND bar);
// The label of such a bar: `value` through the format string formatId (one %d).
void SetNumberLabel(HWND page, int labelId, UINT formatId, int value);

// A page that only shows settings and stores them on OK, and its dialog procedure: init runs
// on WM_INITDIALOG; the frame's OK runs store, and OK and Cancel are answered; any other
// command goes to command, a scroll bar's WM_HSCROLL to hscroll (either may be null); a right
// double click reveals the hidden control under it; with a spinner, its WM_VSCROLL steps its
// edit.
struct StoredPage {
    void (*init)(HWND page);
    void (*store)(HWND page);
    void (*command)(HWND page, WPARAM wp);
    void (*hscroll)(HWND page, HWND bar, int request);
    int spinnerId; // 0: none
    int editId;
};
INT_PTR StoredPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp, const StoredPage& kind);
