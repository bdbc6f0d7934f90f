// Shared page mechanisms over Win32 controls.
#include "settings/page_common_win.h"

#include <windowsx.h>

#include "common/wndutil.h"
#include "settings/app_win.h"
#include "settings/frame_win.h"

void LoadChecks(HWND page, const CheckBit* table, int n) {
    for (int i = 0; i < n; ++i) {
        const CheckBit& c = table[i];
        const uint32_t word = PageWordOf(g_Settings, c.word);
        CheckDlgButton(page, c.id, (word & c.mask) ? BST_CHECKED : BST_UNCHECKED);
        // RevealVisible boxes are left as the dialog has them; for the others ShowAtStart compares
        // the stored word with its default.
        if (c.reveal != RevealVisible && ShowAtStart(c, word, g_App.osMajor))
            ShowWindow(GetDlgItem(page, c.id), SW_SHOWNA);
    }
}

// Hidden boxes count as well: LoadChecks gave them their stored state, so their bits come back
// unchanged unless the box was revealed and clicked.
uint32_t CheckedBits(HWND page, const CheckBit* table, int n, PageWord w) {
    uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
        if (table[i].word == w && IsChecked(page, table[i].id)) bits |= table[i].mask;
    return bits;
}

bool IsChecked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void EnableControl(HWND page, int id, bool on) {
    EnableWindow(GetDlgItem(page, id), on);
}

int FillComboFromString(HWND combo, HINSTANCE module, UINT id) {
    wchar_t text[129];
    // If the string cannot be loaded the text stays empty, nothing is added and the result is 0.
    text[0] = 0;
    LoadStringW(module, id, text, 129);
    int n = 0;
    wchar_t* p = text;
    while (*p) {
        wchar_t* end = p;
        while (*end && *end != L'\n')
            ++end;
        // Noted before the zero is written, because afterwards a line break and the end of the
        // text look the same. For "A\nB" it is false at A and true at B.
        const bool last = !*end;
        *end = 0;
        if (!*p) break;
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
        ++n;
        if (last) break;
        p = end + 1;
    }
    return n;
}

void RevealHiddenControl(HWND page, LPARAM click, UINT flags) {
    POINT screen{GET_X_LPARAM(click), GET_Y_LPARAM(click)};
    ClientToScreen(page, &screen);
    HWND h = WndFromPointEx(page, screen, nullptr, flags);
    // A result equal to the page means that no control lies under the point.
    if (h && h != page) ShowWindow(h, SW_SHOWNA);
}

void SpinEdit(HWND page, int request, HWND spinner, int editId) {
    HWND edit = GetDlgItem(page, editId);
    if (!IsWindowEnabled(edit)) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // The spinner only supplies limits and step size: its range bounds the number and its page is
    // the step. Its own position is not used.
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (!GetScrollInfo(spinner, SB_CTL, &si)) return;
    BOOL ok = FALSE;
    // A field without a valid number reads as 0, and the step starts from there.
    const int a = static_cast<int>(GetDlgItemInt(page, editId, &ok, TRUE));
    const int v = SpinEditStep(a, request, si.nMin, si.nMax, static_cast<int>(si.nPage));
    SetDlgItemInt(page, editId, static_cast<UINT>(v), FALSE);
}

void SetNumberBar(HWND bar, int min, int max, int pos) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // SIF_DISABLENOSCROLL greys the bar instead of hiding it when there is nothing to scroll.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = min;
    si.nMax = max;
    // Windows limits the position to max - page + 1, so a page of 1 lets the thumb reach max
    // itself.
    si.nPage = 1;
    si.nPos = pos;
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
}

int StepNumberBar(HWND bar, int request) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // The thumb position is fetched here because callers pass only the request code; it is also a
    // full 32-bit value, unlike the 16 bits in the message.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    GetScrollInfo(bar, SB_CTL, &si);
    si.nPos =
        ScrollBarStep(si.nPos, request, si.nTrackPos, si.nMin, si.nMax, static_cast<int>(si.nPage));
    // Only the position is written back; range and page stay as SetNumberBar left them.
    si.fMask = SIF_POS;
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    return si.nPos;
}

int NumberBarPos(HWND bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    GetScrollInfo(bar, SB_CTL, &si);
    return si.nPos;
}

void SetNumberLabel(HWND page, int labelId, UINT formatId, int value) {
    // With one %d, a format of 15 characters gives at most 13 + 11 characters, which fits in 32.
    wchar_t text[32], format[16];
    LoadText(formatId, format, 16);
    wsprintfW(text, format, value);
    SetDlgItemTextW(page, labelId, text);
}

INT_PTR StoredPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp, const StoredPage& kind) {
    switch (msg) {
    case WM_INITDIALOG:
        kind.init(page);
        return TRUE;
    case WM_COMMAND:
        // Control notifications carry their window in lp, so only a command without one counts as
        // the frame's OK or Cancel. The store comes before the answer.
        if (lp == 0 && (wp == IDOK || wp == IDCANCEL)) {
            if (wp == IDOK) kind.store(page);
            return PageAnswer(page, 1);
        }
        if (kind.command) kind.command(page, wp);
        return FALSE;
    case WM_HSCROLL:
        if (!kind.hscroll) return FALSE;
        kind.hscroll(page, reinterpret_cast<HWND>(lp), LOWORD(wp));
        return TRUE;
    case WM_VSCROLL:
        if (!kind.spinnerId) return FALSE;
        // Vertical scrolling from any other bar is taken as handled but changes nothing.
        if (reinterpret_cast<HWND>(lp) == GetDlgItem(page, kind.spinnerId))
            SpinEdit(page, LOWORD(wp), reinterpret_cast<HWND>(lp), kind.editId);
        return TRUE;
    case WM_RBUTTONDBLCLK:
        RevealHiddenControl(page, lp, 0);
        return TRUE;
    }
    return FALSE;
}
