// Page 6: the mouse-button remapping entries of the low-level mouse hook, edited one at a time
// in the entry editor (dialog 123); the remapping start option and its hotkey. The page works
// on the settings program's copy; the frame's OK writes it.
#include <windows.h>

#include <commctrl.h>

#include <initializer_list>

#include "settings/app_win.h"
#include "settings/button_entry.h"
#include "settings/editor_dialog_win.h"
#include "settings/frame_win.h"
#include "settings/hotkey_check_win.h"
#include "settings/key_capture.h"
#include "settings/key_capture_win.h"
#include "settings/list_view.h"
#include "settings/page_common_win.h"
#include "settings/pages_win.h"
#include "settings/resource.h"
#include "settings/resource_pages.h"

namespace {

// The page's state, allocated zeroed in Init, kept in the window's user data and freed on
// WM_DESTROY. Edits change only this copy until Ok stores it in g_Settings.
struct ButtonPage {
    ButtonList list;
    // Set through its address by ListRefill and handed to ListPageNotified, which can so tell
    // whether a notification arrives during a refill.
    bool filling;
    // SplitLines fills sourceNames from this buffer, so both are kept for the page's whole life.
    wchar_t sources[129];
    wchar_t* sourceNames[8];
    int sourceCount;
};

// Null until Init has stored the state and again once WM_DESTROY has cleared it. The list
// functions use the result unchecked, so they may run only between the two.
ButtonPage* PageOf(HWND page) {
    return reinterpret_cast<ButtonPage*>(GetWindowLongPtrW(page, GWLP_USERDATA));
}

HWND List(HWND page) {
    return GetDlgItem(page, IDC_BTN_LIST);
}

// The entry's texts; whether it is on.
bool ShowEntry(HWND page, int row) {
    ButtonPage* p = PageOf(page);
    const BtnSetEntry& e = p->list.entries[row];
    HWND list = List(page);
    // The field has four bits and can hold up to 15, but at most eight names are loaded. A trigger
    // of 0x9000 gives source 9, which the test against sourceCount turns into an empty cell.
    uint32_t source = FlagField(e.Trigger, TrigSource);
    ListSetCell(list, row, 0,
                static_cast<int>(source) < p->sourceCount ? p->sourceNames[source] : L"");
    wchar_t conditions[16];
    FormatTriggerConditions(e.Trigger, conditions);
    ListSetCell(list, row, 1, conditions);
    // A result of 0 stands for no result and gets the IDS_NONE text instead of a key name.
    wchar_t result[129];
    if (e.Result)
        FormatHotkeyName(e.Result, result, 129);
    else
        LoadText(IDS_NONE, result, 129);
    ListSetCell(list, row, 2, result);
    return (e.Trigger & TrigEnabled) != 0;
}

// Rows are rebuilt from the list, which keeps row numbers equal to entry indexes. The New button
// is updated here because additions and deletions change whether there is room.
void Refill(HWND page, int select) {
    ButtonPage* p = PageOf(page);
    ListRefill(page, List(page), p->list.count, select, ShowEntry, &p->filling);
    EnableWindow(GetDlgItem(page, IDC_RUL_NEW), ButtonListCanAdd(p->list));
}

// Modal: the dialog writes through `e` only on OK. A dialog that cannot be created returns a value
// other than IDOK and so counts as cancelled.
bool Edit(HWND page, BtnSetEntry* e) {
    return DialogBoxParamW(g_App.module, MAKEINTRESOURCEW(IDD_BUTTONENTRY), page, ButtonEntryProc,
                           reinterpret_cast<LPARAM>(e)) == IDOK;
}

void EditEntry(HWND page, int row) {
    ButtonPage* p = PageOf(page);
    // The editor gets a copy, so Cancel leaves the row alone. The row's origin is not touched,
    // which keeps its command attached to the edited entry.
    BtnSetEntry e = p->list.entries[row];
    if (Edit(page, &e)) {
        p->list.entries[row] = e;
        Refill(page, row);
    }
}

// Room is checked before the editor opens, so nobody fills in an entry that cannot be stored. The
// new entry goes before the selected row, or to the end when `sel` is negative; -1 means that the
// list was full or the editor was cancelled.
int AddEntry(HWND page, int sel) {
    ButtonPage* p = PageOf(page);
    if (!ButtonListCanAdd(p->list)) return -1;
    BtnSetEntry e = kNewButtonEntry;
    return Edit(page, &e) ? ButtonListInsert(&p->list, sel, e) : -1;
}

// Changes only the enabled bit, for example 0x34000 to 0x24000 when unchecked. The row needs no
// refill, since the box already shows the new state.
void CheckEntry(HWND page, int row, bool checked) {
    ButtonPage* p = PageOf(page);
    if (row < 0 || row >= p->list.count) return;
    uint32_t& trigger = p->list.entries[row].Trigger;
    trigger = checked ? trigger | TrigEnabled : trigger & ~TrigEnabled;
}

// The callbacks through which the shared list-page code works on this page's entries. They are
// matched by position, so their order must follow ListPageRows.
const ListPageRows kRows = {
    EditEntry,
    AddEntry,
    [](HWND page, int row) { return ButtonListDelete(&PageOf(page)->list, row); },
    [](HWND page, int row, int by) { return ButtonListMove(&PageOf(page)->list, row, by); },
    CheckEntry,
    Refill,
};

void Notified(HWND page, ButtonPage* p, NMHDR* n) {
    if (n->idFrom != IDC_BTN_LIST) return;
    if (n->code == LVN_COLUMNCLICK && reinterpret_cast<NMLISTVIEW*>(n)->iSubItem == 0) {
        // The sorted order is the order the remapper tries the entries in.
        SortButtonList(&p->list);
        // Sorting moves the entries to other rows, so the old selection index would point at a
        // different one.
        Refill(page, -1);
    } else {
        ListPageNotified(page, kRows, n, p->filling);
    }
}

// For options whose boxes start out hidden: one that is already on must be visible so that the
// user can turn it off. One that is off is left as it is.
void ShowIfSet(HWND page, int id, bool set) {
    CheckDlgButton(page, id, set ? BST_CHECKED : BST_UNCHECKED);
    if (set) ShowWindow(GetDlgItem(page, id), SW_SHOWNA);
}

BOOL Init(HWND page) {
    auto* p =
        static_cast<ButtonPage*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ButtonPage)));
    // Without the state the page stays empty, and ButtonPageProc then answers commands with 1, so
    // the frame's OK is not held up.
    if (!p) return TRUE;
    // Must precede Refill, which finds the list and the source names through PageOf.
    SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
    LoadText(IDS_BUTTON_SOURCES, p->sources, 129);
    p->sourceCount = SplitLines(p->sources, p->sourceNames, 8);
    SetUpHotkeyField(GetDlgItem(page, IDC_BTN_HOTKEY), g_Settings.Hotkey[HkMouseBtn]);
    SetUpCheckList(List(page), IDS_BUTTON_COLUMNS, 3);
    // Limits the count to the arrays' size. The comparison comes before the cast, so a huge stored
    // number becomes kBtnSetMax and not a negative count.
    p->list.count =
        static_cast<int>(g_Settings.SetNum < kBtnSetMax ? g_Settings.SetNum : kBtnSetMax);
    for (int i = 0; i < p->list.count; ++i) {
        p->list.entries[i] = g_Settings.Entry[i];
        p->list.origin[i] = g_Settings.EntryOrigin[i];
    }
    Refill(page, -1);
    CheckDlgButton(page, IDC_BTN_ATSTART,
                   (g_Settings.BtnFlag & BtnRemapAtStart) ? BST_CHECKED : BST_UNCHECKED);
    ShowIfSet(page, IDC_BTN_WHEELTOPOINT, g_Settings.BtnFlag & BtnWheelToPoint);
    ShowIfSet(page, IDC_BTN_ACTIVATE, g_Settings.BtnFlag & BtnActivate);
    return TRUE;
}

bool Checked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

// Moves the page's copy into g_Settings and answers 1 to let the frame go on, or 2 to stay on this
// page because of the hotkey.
INT_PTR Ok(HWND page, ButtonPage* p) {
    g_Settings.SetNum = static_cast<uint32_t>(p->list.count);
    for (int i = 0; i < p->list.count; ++i) {
        g_Settings.Entry[i] = p->list.entries[i];
        g_Settings.EntryOrigin[i] = p->list.origin[i];
    }
    // A hidden box can still be read, so an option never revealed simply counts as off. The old
    // word is passed in for the bits that have no box here.
    g_Settings.BtnFlag =
        BtnFlagOnOk(g_Settings.BtnFlag, Checked(page, IDC_BTN_ATSTART),
                    Checked(page, IDC_BTN_WHEELTOPOINT), Checked(page, IDC_BTN_ACTIVATE));
    uint32_t key =
        static_cast<uint32_t>(SendDlgItemMessageW(page, IDC_BTN_HOTKEY, KWM_GETKEY, 0, 0));
    if (CheckOneHotkeyStays(key, g_Settings.Hotkey, HotkeyCount, HkMouseBtn, HkMouseBtn,
                            HotkeyOps(&page))) {
        SetFocus(GetDlgItem(page, IDC_BTN_HOTKEY));
        return PageAnswer(page, 2);
    }
    g_Settings.Hotkey[HkMouseBtn] = key;
    return PageAnswer(page, 1);
}

// ---- the entry editor -----------------------------------------------------------------------

// The result field: a double click of a mouse button makes that button the result, Ctrl+wheel
// a wheel direction. The release that ends a right double click opens no modifier menu.
LRESULT CALLBACK ResultFieldProc(HWND field, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    // Windows sends down, up, double click, up. The flag is set at the double click, so the first
    // release passes through and only the second is swallowed. One static is enough because the
    // editor is modal.
    static bool eatRightUp;
    int button = -1;
    switch (msg) {
    case WM_RBUTTONUP:
        if (eatRightUp) {
            eatRightUp = false;
            return 0;
        }
        break;
    case WM_LBUTTONDBLCLK:
        button = 0;
        break;
    case WM_RBUTTONDBLCLK:
        button = 1;
        eatRightUp = true;
        break;
    case WM_MBUTTONDBLCLK:
        button = 2;
        break;
    case WM_XBUTTONDBLCLK:
        button = GET_XBUTTON_WPARAM(wp) == XBUTTON1 ? 3 : 4;
        break;
    case WM_MOUSEWHEEL:
        // Without Ctrl the message goes on to the field's default handling. With it, a positive
        // delta means away from the user: with Shift on version 6 the result is 0x8C.
        if (GET_KEYSTATE_WPARAM(wp) & MK_CONTROL) {
            bool shift = (GET_KEYSTATE_WPARAM(wp) & MK_SHIFT) != 0;
            SendMessageW(field, KWM_SETKEY,
                         WheelResult(GET_WHEEL_DELTA_WPARAM(wp) > 0, shift, g_App.osMajor), 0);
            return 0;
        }
        break;
    }
    if (button >= 0) {
        SetFocus(field);
        SendMessageW(field, KWM_SETKEY, ButtonResultForClick(button), 0);
        // WM_XBUTTONDBLCLK is expected to return TRUE when handled, the other button messages 0.
        return msg == WM_XBUTTONDBLCLK;
    }
    return DefSubclassProc(field, msg, wp, lp);
}

// Stores the caller's pointer, not a copy, so the entry must outlive the dialog; the modal call in
// Edit ensures that.
void InitEntry(HWND dlg, BtnSetEntry* e) {
    SetWindowLongPtrW(dlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(e));
    OpenEditorDialog(dlg);
    HWND source = GetDlgItem(dlg, IdcTrigSource);
    FillComboFromString(source, g_App.module, IDS_BUTTON_SOURCES);
    // The item index serves as the source number, here and again on OK, so the strings must stand
    // in source order.
    SendMessageW(source, CB_SETCURSEL, FlagField(e->Trigger, TrigSource), 0);
    for (const TriggerBox& b : kTriggerBoxes)
        CheckDlgButton(dlg, b.ctrl, (e->Trigger & b.bit) ? BST_CHECKED : BST_UNCHECKED);
    // Reads the checks just set, so it must follow the loop. Either box is shown if its bit is on.
    for (int id : {1089, 1090})
        if (IsDlgButtonChecked(dlg, id) == BST_CHECKED) ShowWindow(GetDlgItem(dlg, id), SW_SHOWNA);
    HWND field = GetDlgItem(dlg, IdcTrigResult);
    wchar_t none[16];
    if (LoadText(IDS_NONE, none, 16))
        SendMessageW(field, KWM_SETEMPTYTEXT, 0, reinterpret_cast<LPARAM>(none));
    SendMessageW(field, KWM_SETKEYFLAGS, KWF_OPTIONS, KWO_MODMENU | KWO_WHEELSCAN);
    SendMessageW(field, KWM_SETKEY, e->Result, 0);
    // Setting a check by code sends no click, so the first state is applied here and later changes
    // in the IdcTrigEnabled case. A disabled field still holds its key, which OK reads as usual.
    EnableWindow(field, (e->Trigger & TrigEnabled) != 0);
    SetWindowSubclass(field, ResultFieldProc, 1, 0);
}

} // namespace

INT_PTR CALLBACK ButtonEntryProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        InitEntry(dlg, reinterpret_cast<BtnSetEntry*>(lp));
        return TRUE;
    }
    // Null for messages that arrive before WM_INITDIALOG, such as WM_SETFONT.
    auto* e = reinterpret_cast<BtnSetEntry*>(GetWindowLongPtrW(dlg, GWLP_USERDATA));
    if (!e) return FALSE;
    switch (msg) {
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK: {
            uint32_t bits = 0;
            for (const TriggerBox& b : kTriggerBoxes)
                if (IsDlgButtonChecked(dlg, b.ctrl) == BST_CHECKED) bits |= b.bit;
            int source =
                static_cast<int>(SendDlgItemMessageW(dlg, IdcTrigSource, CB_GETCURSEL, 0, 0));
            // The entry is changed only here, which is why Cancel needs no undo. A new entry
            // confirmed unchanged gives 0x4000 | 0x30000 = 0x34000 again.
            e->Trigger = TriggerOnOk(source, bits);
            e->Result =
                static_cast<uint32_t>(SendDlgItemMessageW(dlg, IdcTrigResult, KWM_GETKEY, 0, 0));
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        case IdcTrigEnabled:
            EnableWindow(GetDlgItem(dlg, IdcTrigResult),
                         IsDlgButtonChecked(dlg, IdcTrigEnabled) == BST_CHECKED);
            return TRUE;
        // Clears conditions only; the source and the enabled box keep their state.
        case IdcConditionHint:
            if (HIWORD(wp) == STN_DBLCLK)
                for (int id : kConditionBoxIds)
                    CheckDlgButton(dlg, id, BST_UNCHECKED);
            return TRUE;
        }
        return FALSE;
    case WM_RBUTTONDBLCLK:
        RevealHiddenControl(dlg, lp, 0);
        return TRUE;
    // A parent gets WM_DESTROY before its children are destroyed, so the field still exists and
    // the subclass can be removed. Procedure and id must match those given to SetWindowSubclass.
    case WM_DESTROY:
        RemoveWindowSubclass(GetDlgItem(dlg, IdcTrigResult), ResultFieldProc, 1);
        return FALSE;
    }
    return FALSE;
}

INT_PTR CALLBACK ButtonPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) return Init(page);
    ButtonPage* p = PageOf(page);
    if (!p) return msg == WM_COMMAND ? PageAnswer(page, 1) : FALSE;
    switch (msg) {
    case WM_COMMAND:
        // A control's own notification carries its window handle in lp; zero marks the frame's OK
        // or Cancel.
        if (LOWORD(wp) == IDOK && lp == 0) return Ok(page, p);
        if (LOWORD(wp) == IDCANCEL && lp == 0) return PageAnswer(page, 1);
        ListPageCommand(page, List(page), kRows, LOWORD(wp));
        return TRUE;
    case WM_NOTIFY:
        Notified(page, p, reinterpret_cast<NMHDR*>(lp));
        return FALSE;
    case WM_RBUTTONDBLCLK:
        RevealHiddenControl(page, lp, 0);
        return TRUE;
    case WM_DESTROY:
        // Cleared before the memory is freed, so messages that still follow find null and not a
        // dangling pointer.
        SetWindowLongPtrW(page, GWLP_USERDATA, 0);
        HeapFree(GetProcessHeap(), 0, p);
        return FALSE;
    }
    return FALSE;
}
