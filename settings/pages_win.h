#pragma once
// The page dialog procedures of the settings frame and its page table (page_table_win.cpp).
#include <windows.h>

#include "settings/frame_win.h"
#include "settings/startup.h"

INT_PTR CALLBACK WheelPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK WindowPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK OtherPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
// Pages 3 and 4: the per-window wheel and window rule lists.
INT_PTR CALLBACK WheelRulePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK WindowRulePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
// Page 5: the fifteen hotkeys.
INT_PTR CALLBACK HotkeyPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
// Page 6: the mouse-button remapping entries, and the editor of one entry (dialog 123, the
// parameter a BtnSetEntry*).
INT_PTR CALLBACK ButtonPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK ButtonEntryProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// A page that edits nothing: it takes no part in OK.
INT_PTR CALLBACK EmptyPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);

// The debug settings dialog: a top-level dialog that ends the message loop with
// PostQuitMessage(IDOK or IDCANCEL) after storing its values into g_Settings on OK.
INT_PTR CALLBACK DebugDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// After every page accepted OK and the settings file was written, each page that writes files
// of its own (the rule files, the Startup shortcut) is sent PGM_APPLY with an ApplyReport* in
// lParam and adds what it wrote or failed to write. It shows no message itself.
constexpr UINT PGM_APPLY = WM_USER + 116;
struct ApplyReport {
    wchar_t written[512]; // names, one per line
    wchar_t failed[512];
};
// Adds `what` to the written or the failed names.
void ReportApply(ApplyReport* report, bool ok, const wchar_t* what);

// Page indexes the start-up code needs.
constexpr int kHotkeyPage = 5;
constexpr int kButtonPage = 6;

// Fills `pages` (kPageCount rows, in tab order) with the program's pages and their titles
// (the pieces of `titles`, split in place).
void BuildPageTable(HINSTANCE module, wchar_t* titles, FramePage (&pages)[kPageCount]);
