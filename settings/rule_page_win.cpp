// Pages 3 and 4: the per-window wheel and window rule lists. The RuleList is the page's copy
// of its file; the list view shows it. The file is written on Apply and on the frame's OK, and
// only when the list changed since it was loaded or last written, so comments and untouched
// files stay as they are.
#include <windows.h>

#include <commctrl.h>

#include <initializer_list>

#include "common/heap.h"
#include "common/notify.h"
#include "common/wndutil.h"
#include "settings/app_win.h"
#include "settings/list_view.h"
#include "settings/page_common_win.h"
#include "settings/pages_win.h"
#include "settings/resource.h"
#include "settings/resource_pages.h"
#include "settings/rule_editor_win.h"

namespace {

struct PageKind {
    RuleKind kind;
    const wchar_t* file;
    const wchar_t* initFile;
    int columns;
    unsigned notifyCode;
};
const PageKind kPages[2] = {
    {RuleKindWheel, L"MapFlag.ini", L"InitFlag.ini", 4, KNM_WHEELRULESCHANGED},
    {RuleKindWindow, L"MapWnd.ini", L"InitWnd.ini", 3, KNM_WINDOWRULESCHANGED},
};

struct RulePage {
    const PageKind* kind;
    RuleList list;
    HMODULE hookDll;
    WndPathQuery query;
    bool filling; // rows are being inserted: their check boxes are no user's change
    bool refused; // the file could not be read whole: the page shows it read-only
    char* seen;   // the file's bytes as read or last written (heap; null: none or empty)
};

// The file's bytes now, compared with the ones the list came from: a file edited by hand while
// the page was open is not written over unasked.
bool ChangedOnDisk(const RulePage* p) {
    int length = 0;
    char* now = LoadRuleFileText(p->kind->file, &length);
    const bool same = (!now && !p->seen) || (now && p->seen && lstrcmpA(now, p->seen) == 0);
    HeapFreeBytes(now);
    return !same;
}

void RememberFile(RulePage* p) {
    HeapFreeBytes(p->seen);
    p->seen = LoadRuleFileText(p->kind->file, nullptr);
}

RulePage* PageOf(HWND page) {
    return reinterpret_cast<RulePage*>(GetWindowLongPtrW(page, GWLP_USERDATA));
}

HWND List(HWND page) {
    return GetDlgItem(page, IDC_RUL_LIST);
}

// The rule's texts; whether it is in use.
bool ShowRule(HWND page, int row) {
    RulePage* p = PageOf(page);
    const RuleItem& r = *p->list.items[row];
    HWND list = List(page);
    ListSetCell(list, row, 0, r.title);
    ListSetCell(list, row, 1, r.file);
    ListSetCell(list, row, 2, r.cls);
    if (p->kind->columns > 3) {
        wchar_t id[16] = L"";
        // -1 is "no id given".
        if (r.id != -1 && (r.id || (r.flags & kRuleMatchId))) wsprintfW(id, L"%d", r.id);
        ListSetCell(list, row, 3, id);
    }
    return (r.flags & kRuleInUse) != 0;
}

// The rows from the list, after any change of order or count.
void Refill(HWND page, int select) {
    RulePage* p = PageOf(page);
    HWND list = List(page);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListRefill(page, list, p->list.count, select, ShowRule, &p->filling);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void UpdateApply(HWND page, RulePage* p) {
    EnableWindow(GetDlgItem(page, IDC_RUL_APPLY), p->list.changed);
}

// The rule file, or the template when there is no rule file at all: an empty file is the
// user's empty list. A file the reader cannot take whole is shown as nothing and never written.
void Load(HWND page, RulePage* p) {
    wchar_t noTitle[kRuleTextCap];
    LoadText(IDS_NO_TITLE, noTitle, kRuleTextCap);
    int length = 0;
    FileState state = FileMissing;
    char* text = LoadRuleFileText(p->kind->file, &length, &state);
    p->refused = state != FileRead && state != FileMissing;
    if (!p->refused) RuleListLoad(&p->list, text, length, noTitle);
    HeapFreeBytes(text);
    if (state == FileMissing) {
        text = LoadRuleFileText(p->kind->initFile, &length);
        // The template's rules become the user's file.
        wchar_t from[MAX_PATH], to[MAX_PATH];
        if (RuleListLoad(&p->list, text, length, noTitle) > 0 &&
            ProgramFolderFile(p->kind->initFile, from, MAX_PATH) &&
            ProgramFolderFile(p->kind->file, to, MAX_PATH))
            CopyFileW(from, to, TRUE);
        HeapFreeBytes(text);
    }
    RememberFile(p);
    Refill(page, -1);
    if (p->refused) {
        for (int id :
             {IDC_RUL_LIST, IDC_RUL_EDIT, IDC_RUL_NEW, IDC_RUL_DELETE, IDC_RUL_UP, IDC_RUL_DOWN})
            EnableWindow(GetDlgItem(page, id), FALSE);
        wchar_t path[MAX_PATH];
        ProgramFolderFile(p->kind->file, path, MAX_PATH);
        ShowFileRefused(page, path, state);
    }
}

void Message(HWND page, UINT textId, const wchar_t* a, const wchar_t* b) {
    wchar_t format[256], text[1024], caption[64];
    LoadText(textId, format, 256);
    LoadText(IDS_SAVE_CAPTION, caption, 64);
    // The rule's texts go in through the format's %s, never into the format itself.
    wsprintfW(text, format, a, b);
    MessageBoxW(page, text, caption, MB_ICONWARNING | MB_OK);
}

// Whether the list can be written: every text fits the file. A rule that does not is selected
// and named.
bool Check(HWND page, RulePage* p) {
    if (!p->list.changed) return true;
    auto* entries = static_cast<RuleEntryW*>(
        HeapAlloc(GetProcessHeap(), 0, sizeof(RuleEntryW) * (p->list.count + 1)));
    if (!entries) return false;
    RuleListEntries(p->list, entries);
    int bad = -1;
    const bool fits =
        FormatRuleFile(entries, p->list.count, p->list.trailing, nullptr, 0, &bad) >= 0;
    HeapFree(GetProcessHeap(), 0, entries);
    if (!fits && bad >= 0) {
        ListSelectRow(List(page), bad);
        Message(page, IDS_RULE_ROW_TOO_LONG, p->list.items[bad]->title, p->kind->file);
    }
    if (!fits || !ChangedOnDisk(p)) return fits;
    wchar_t format[256], text[512], caption[64];
    LoadText(IDS_RULE_CHANGED, format, 256);
    LoadText(IDS_SAVE_CAPTION, caption, 64);
    wsprintfW(text, format, p->kind->file);
    return MessageBoxW(page, text, caption, MB_ICONWARNING | MB_YESNO) == IDYES;
}

// Writes the file when the list changed; tells the main program only after a write. Without a
// report (the Apply button) a failure is shown at once.
bool Write(HWND page, RulePage* p, ApplyReport* report) {
    if (!p->list.changed) return true;
    if (!report && !Check(page, p)) return false;
    auto* entries = static_cast<RuleEntryW*>(
        HeapAlloc(GetProcessHeap(), 0, sizeof(RuleEntryW) * (p->list.count + 1)));
    bool ok = entries != nullptr;
    if (ok) {
        RuleListEntries(p->list, entries);
        ok = WriteRuleFile(p->kind->file, entries, p->list.count, p->list.trailing, nullptr,
                           p->list.utf8Mark) != 0;
        HeapFree(GetProcessHeap(), 0, entries);
    }
    if (ok) {
        p->list.changed = false;
        RememberFile(p);
        Notify(p->kind->notifyCode);
    }
    if (report)
        ReportApply(report, ok, p->kind->file);
    else if (!ok)
        Message(page, IDS_RULE_WRITE, p->kind->file, nullptr);
    UpdateApply(page, p);
    return ok;
}

bool Edit(HWND page, RulePage* p, RuleItem* item) {
    RuleEditorArgs args{p->kind->kind, item, p->query};
    return RunRuleEditor(page, &args) == IDOK;
}

void EditRule(HWND page, int row) {
    RulePage* p = PageOf(page);
    RuleItem item = *p->list.items[row];
    if (Edit(page, p, &item) && RuleListReplace(&p->list, row, item)) {
        ListShowRow(page, List(page), row, ShowRule, &p->filling);
        ListSelectRow(List(page), row);
    }
}

// Ctrl copies the selected rule; Shift starts a wheel rule from the page's settings.
int AddRule(HWND page, int sel) {
    RulePage* p = PageOf(page);
    if (GetKeyState(VK_CONTROL) < 0 && sel >= 0)
        return RuleListInsert(&p->list, sel, *p->list.items[sel]);
    wchar_t title[kRuleTextCap];
    LoadText(IDS_NEW_RULE, title, kRuleTextCap);
    RuleItem item =
        NewRuleItem(p->kind->kind, GetKeyState(VK_SHIFT) < 0, g_Settings.WheelFlag, title);
    return Edit(page, p, &item) ? RuleListInsert(&p->list, sel, item) : -1;
}

void CheckRule(HWND page, int row, bool checked) {
    RulePage* p = PageOf(page);
    RuleListSetChecked(&p->list, row, checked);
    UpdateApply(page, p);
}

const ListPageRows kRows = {
    EditRule,
    AddRule,
    [](HWND page, int row) { return RuleListDelete(&PageOf(page)->list, row); },
    [](HWND page, int row, int by) { return RuleListMove(&PageOf(page)->list, row, by); },
    CheckRule,
    Refill,
};

void Command(HWND page, RulePage* p, int id) {
    if (id == IDC_RUL_APPLY) {
        Write(page, p, nullptr);
        SetFocus(List(page));
    } else {
        ListPageCommand(page, List(page), kRows, id);
    }
    UpdateApply(page, p);
}

BOOL Init(HWND page, const PageKind* kind) {
    auto* p =
        static_cast<RulePage*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(RulePage)));
    if (!p) return TRUE;
    p->kind = kind;
    SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
    // The picker's program-file query: the process path from Windows 2000 on, which needs no
    // hook DLL; the DLL stays loaded for the page's life as its older query requires.
    if (g_App.platformId >= VER_PLATFORM_WIN32_NT) {
        wchar_t path[MAX_PATH];
        p->hookDll =
            ProgramFolderFile(L"KHookW64.dll", path, MAX_PATH) ? LoadLibraryW(path) : nullptr;
        if (g_App.osMajor >= 5)
            p->query = GetWndProcessPathW;
        else if (p->hookDll)
            p->query = reinterpret_cast<WndPathQuery>(
                reinterpret_cast<void*>(GetProcAddress(p->hookDll, "GetWndModuleNameW")));
    }
    SetUpCheckList(List(page), IDS_RULE_COLUMNS, kind->columns);
    Load(page, p);
    return TRUE;
}

INT_PTR RulePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp, const PageKind* kind) {
    if (msg == WM_INITDIALOG) return Init(page, kind);
    RulePage* p = PageOf(page);
    if (!p) return msg == WM_COMMAND ? PageAnswer(page, 1) : FALSE;
    switch (msg) {
    case WM_COMMAND:
        // OK only checks: the frame writes after every page accepted.
        if (LOWORD(wp) == IDOK && lp == 0) return PageAnswer(page, Check(page, p) ? 1 : 2);
        if (LOWORD(wp) == IDCANCEL && lp == 0) return PageAnswer(page, 1);
        Command(page, p, LOWORD(wp));
        return TRUE;
    case PGM_APPLY:
        Write(page, p, reinterpret_cast<ApplyReport*>(lp));
        return TRUE;
    case WM_NOTIFY:
        if (reinterpret_cast<NMHDR*>(lp)->idFrom == IDC_RUL_LIST)
            ListPageNotified(page, kRows, reinterpret_cast<NMHDR*>(lp), p->filling);
        return FALSE;
    case WM_RBUTTONDBLCLK:
        RevealHiddenControl(page, lp, 0);
        return TRUE;
    case WM_DESTROY:
        RuleListFree(&p->list);
        HeapFreeBytes(p->seen);
        if (p->hookDll) FreeLibrary(p->hookDll);
        SetWindowLongPtrW(page, GWLP_USERDATA, 0);
        HeapFree(GetProcessHeap(), 0, p);
        return FALSE;
    }
    return FALSE;
}

} // namespace

INT_PTR CALLBACK WheelRulePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    return RulePageProc(page, msg, wp, lp, &kPages[0]);
}

INT_PTR CALLBACK WindowRulePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    return RulePageProc(page, msg, wp, lp, &kPages[1]);
}
