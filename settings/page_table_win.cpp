// The pages of the settings frame, in tab order: one row per page.
#include "settings/pages_win.h"

#include "settings/resource.h"

namespace {

struct PageRow {
    int templateId;
    DLGPROC proc;
};

// A row's position is its tab index, so kHotkeyPage (5) and kButtonPage (6) must follow when rows
// are moved or inserted.
const PageRow kPageRows[kPageCount] = {
    {IDD_PAGE_WHEEL, WheelPageProc},          // "ホイール"
    {IDD_PAGE_WINDOW, WindowPageProc},        // "ウインドウ"
    {IDD_PAGE_OTHER, OtherPageProc},          // "その他"
    {IDD_PAGE_WHEELRULES, WheelRulePageProc}, // "ホイール個別設定"
    {IDD_PAGE_WNDRULES, WindowRulePageProc},  // "ウインドウ個別設定"
    {IDD_PAGE_HOTKEY, HotkeyPageProc},        // "ホットキー"
    {IDD_PAGE_BUTTONS, ButtonPageProc},       // "マウスボタン"
};

} // namespace

INT_PTR CALLBACK EmptyPageProc(HWND page, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND) return PageAnswer(page, 0);
    return FALSE;
}

void ReportApply(ApplyReport* report, bool ok, const wchar_t* what) {
    wchar_t* list = ok ? report->written : report->failed;
    const int cap = 512;
    const int at = lstrlenW(list);
    // The 2 leaves room for the newline and the terminating null, so an empty list takes at most
    // 509 characters. A name that does not fit is dropped whole, without notice. The cap must
    // match the array sizes in ApplyReport.
    if (at + lstrlenW(what) + 2 < cap) {
        if (at) lstrcatW(list, L"\n");
        lstrcatW(list, what);
    }
}

// Title lines pair with the rows by index, so `titles` must list them in tab order.
void BuildPageTable(HINSTANCE module, wchar_t* titles, FramePage (&pages)[kPageCount]) {
    wchar_t* pieces[kPageCount] = {};
    SplitLines(titles, pieces, kPageCount);
    for (int i = 0; i < kPageCount; ++i)
        pages[i] = {nullptr, pieces[i], module, kPageRows[i].templateId, kPageRows[i].proc, 0};
}
