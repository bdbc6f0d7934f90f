#pragma once
// The settings frame: a tabbed dialog built from an in-memory template (tab control, OK,
// Cancel) whose pages are modeless child dialogs created the first time their tab is shown.
//
// How a page plugs in: one FramePage row in the page table (page_table_win.cpp) names its
// dialog template and its dialog procedure. The procedure
//   - loads its controls from g_Settings on WM_INITDIALOG,
//   - stores them into g_Settings on WM_COMMAND with wParam IDOK and lParam 0 and answers
//     with PageAnswer(page, 1); to keep the frame open (a conflict the user must mend first)
//     it answers PageAnswer(page, 2): the frame then shows that page and stays open,
//   - does nothing on WM_COMMAND IDCANCEL (PageAnswer(page, 1)),
//   - calls RevealHiddenControl on WM_RBUTTONDBLCLK (page_common_win.h).
// Pages never shown receive nothing, so their settings are saved as loaded. When every page
// accepted OK the frame calls its commit function (the settings save); when that fails the
// frame stays open with every page as the user left it.
#include <windows.h>

// Sent to the frame: wParam 0, lParam the page index; shows that page.
constexpr UINT FRM_SELECTPAGE = WM_USER + 114;

struct FramePage {
    HWND wnd; // none until the page is first shown; written by the frame
    const wchar_t* title;
    HINSTANCE module;
    int templateId;
    DLGPROC proc;
    LPARAM param;
};

struct FrameDesc {
    HINSTANCE module;
    const wchar_t* fontFace; // null: "ＭＳ Ｐゴシック"
    WORD fontSize;           // 0: 9 points
    const wchar_t* okText;   // null: the template's
    const wchar_t* cancelText;
    const wchar_t* title; // null: the template's
    HICON icon;
    int pageCount;
    int startPage;    // clamped by the frame
    int focusControl; // 0 = none; looked for on the start page, then on the frame
    FramePage* pages;
    // Called after every page accepted OK; false keeps the frame open.
    bool (*commit)(HWND frame);
    int current; // the page shown; written by the frame
};

// Runs the frame with its own message loop until it closes: IDOK (1) or IDCANCEL (2), 0 when
// the loop ended otherwise, -1 when the frame could not be created.
int RunFrame(FrameDesc* desc);

// EnableThemeDialogTexture(dlg, ETDT_ENABLETAB), bound at first use.
void EnableTabTexture(HWND dlg);

// A page's answer to a message of the page protocol.
inline INT_PTR PageAnswer(HWND page, LONG_PTR result) {
    SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
    return TRUE;
}
