// The rule editors and their window picker: drag the target icon onto a window, or let a
// countdown take the window under the cursor, or (window rules) choose a top-level window
// from a menu (window_menu_win.cpp); the window's title, program file, class and identifier
// fill the fields.
#include "settings/rule_editor_win.h"

#include <commdlg.h>
#include <windowsx.h>

#include <initializer_list>

#include "common/wndutil.h"
#include "settings/app_win.h"
#include "settings/editor_dialog_win.h"
#include "settings/frame_win.h"
#include "settings/page_common_win.h"
#include "settings/resource.h"
#include "settings/resource_pages.h"
#include "settings/window_menu_win.h"

namespace {

// Setting this timer id again replaces the running timer instead of adding a second one.
constexpr UINT_PTR kCountdownTimer = 1;

// State of one open dialog: InitEditor allocates it zeroed, the dialog's user data holds it and
// WM_DESTROY frees it. All zeros is a valid start: nothing picked, outlined, dragged or counting.
struct Editor {
    RuleEditorArgs* args;
    // Outlives a drag or countdown, so the window may be gone by the next use; hence the IsWindow
    // tests.
    HWND picked;   // the last window the picker stood on, or the one chosen in the menu
    HWND outlined; // the window whose outline is drawn
    // Kept from the drawing, because EraseOutline has to repeat the call with the same mode.
    int outlineMode;
    bool dragging;
    int countdown;           // ticks left, 0 = no countdown
    HRGN menuClip;           // keeps the outline off the open window menu
    WindowMenu menu;         // items of the open window menu
    WCHAR barSearchText[64]; // 1127's own text, back when cursor keys are off
};

// Null until InitEditor has stored the state and again once WM_DESTROY has cleared it.
Editor* EditorOf(HWND dlg) {
    return reinterpret_cast<Editor*>(GetWindowLongPtrW(dlg, GWLP_USERDATA));
}

bool IsWheel(const Editor* e) {
    return e->args->kind == RuleKindWheel;
}

bool Checked(HWND dlg, int id) {
    return IsDlgButtonChecked(dlg, id) == BST_CHECKED;
}

// Checked in the callback form that BoxBits takes; the dialog comes back as the void* handed over
// with it.
bool CheckedIn(void* dlg, int id) {
    return Checked(static_cast<HWND>(dlg), id);
}

void Check(HWND dlg, int id, bool on) {
    CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void Enable(HWND dlg, int id, bool on) {
    EnableWindow(GetDlgItem(dlg, id), on);
}

// The pressed state is the top bit of the SHORT result, so a held key reads as negative.
bool ShiftHeld() {
    return GetKeyState(VK_SHIFT) < 0;
}

void SetPickerIcon(HWND dlg, int icon) {
    // LR_SHARED leaves ownership with the system: the icon is not destroyed here, and repeated
    // loads do not pile up handles.
    HICON h = static_cast<HICON>(
        LoadImageW(g_App.module, MAKEINTRESOURCEW(icon), IMAGE_ICON, 0, 0, LR_SHARED));
    SendDlgItemMessageW(dlg, IDC_RED_PICKER, STM_SETICON, reinterpret_cast<WPARAM>(h), 0);
}

// ---- outline ---------------------------------------------------------------------------------

void EraseOutline(Editor* e) {
    // A second drawing with the same mode and clip takes the outline away, so neither may change
    // in between.
    if (e->outlined) DrawWindowOutline(e->outlined, e->outlineMode, e->menuClip);
    e->outlined = nullptr;
}

// The outline moves to t, which becomes the picked window.
void OutlineTo(Editor* e, HWND t) {
    // Drawing again on the same window would wipe its outline out.
    if (t == e->outlined) return;
    EraseOutline(e);
    // With no window under the point the old outline goes, but picked keeps the last real window.
    if (t) {
        e->outlineMode = OutlineMode(t, g_App.osMajor);
        DrawWindowOutline(t, e->outlineMode, e->menuClip);
        e->outlined = t;
        e->picked = t;
    }
}

// Erases the outline and repaints the screen where it may have left traces.
void ClearOutline(Editor* e) {
    // Must be read before EraseOutline clears the field. A null window repaints the whole screen,
    // so this is done only when something was drawn.
    bool drawn = e->outlined != nullptr;
    EraseOutline(e);
    if (drawn) InvalidateRect(nullptr, nullptr, FALSE);
}

// ---- fields ---------------------------------------------------------------------------------

void FillFromWindow(HWND dlg, Editor* e, HWND w) {
    // The window may have closed since it was picked; the fields then keep their text.
    if (!w || !IsWindow(w)) return;
    PickedBuffers bufs;
    PickedWindow facts = ReadPickedWindow(w, e->args->query, &bufs);
    // The present texts go in and all of them are written back, so whatever FillRuleFromWindow
    // leaves alone survives.
    PickFields f{};
    GetDlgItemTextW(dlg, IDC_RED_TITLE, f.title, kRuleTextCap);
    GetDlgItemTextW(dlg, IDC_RED_FILE, f.file, kRuleTextCap);
    GetDlgItemTextW(dlg, IDC_RED_CLASS, f.cls, kRuleTextCap);
    if (IsWheel(e)) GetDlgItemTextW(dlg, IDC_RED_ID, f.id, 16);
    PickBoxes boxes{};
    boxes.caption = Checked(dlg, IDC_RED_CAPTION);
    boxes.file = Checked(dlg, IDC_RED_MATCHFILE);
    boxes.cls = Checked(dlg, IDC_RED_MATCHCLASS);
    boxes.id = IsWheel(e) && Checked(dlg, IDC_RED_MATCHID);
    boxes.followTitle = (e->args->item->flags & kRuleFollowTitle) != 0;
    boxes.fileBound = e->args->query != nullptr;
    FillRuleFromWindow(facts, boxes, &f);
    SetDlgItemTextW(dlg, IDC_RED_TITLE, f.title);
    SetDlgItemTextW(dlg, IDC_RED_FILE, f.file);
    SetDlgItemTextW(dlg, IDC_RED_CLASS, f.cls);
    if (IsWheel(e)) SetDlgItemTextW(dlg, IDC_RED_ID, f.id);
    SetDlgItemTextW(dlg, IDC_RED_BITNESS, f.bitness);
}

// At least one of file, class or, for wheel rules, id must be ticked. The caption box alone does
// not allow a pick.
bool CanPick(HWND dlg, Editor* e) {
    if (Checked(dlg, IDC_RED_MATCHFILE) || Checked(dlg, IDC_RED_MATCHCLASS) ||
        (IsWheel(e) && Checked(dlg, IDC_RED_MATCHID)))
        return true;
    MessageBeep(0); // nothing to fill
    return false;
}

// ---- drag and countdown ----------------------------------------------------------------------

HWND TargetAt(Editor* e, POINT pt) {
    // Window rules deal with top-level windows, so a child control under the point leads to its
    // top-level window. A wheel rule can take the control itself, and Shift switches to the plain
    // answer of WindowFromPoint.
    if (!IsWheel(e)) return GetTopLevelWnd(WindowFromPoint(pt));
    return ShiftHeld() ? WindowFromPoint(pt) : RealWndFromPoint(pt);
}

void StartDrag(HWND dlg, Editor* e) {
    if (!CanPick(dlg, e)) return;
    // With the capture, moves and the button release reach this dialog even while the cursor is
    // over other programs' windows.
    SetCapture(dlg);
    // Shows the earlier pick at once. Releasing the button while still on the icon then fills the
    // fields from that window again.
    if (e->picked && IsWindow(e->picked)) OutlineTo(e, e->picked);
    e->dragging = true;
    SetCursor(static_cast<HCURSOR>(LoadImageW(g_App.module, MAKEINTRESOURCEW(IDC_PICKER_DRAG),
                                              IMAGE_CURSOR, 0, 0, LR_SHARED)));
    SetPickerIcon(dlg, IDI_PICKER_BUSY);
}

void EndDrag(HWND dlg, Editor* e, bool fill) {
    // Several messages can end a drag, so a call without one does nothing. With fill false the
    // drag is abandoned and the fields stay as they are.
    if (!e->dragging) return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with the flag still
    // set, that message would enter EndDrag a second time.
    e->dragging = false;
    ReleaseCapture();
    ClearOutline(e);
    SetPickerIcon(dlg, IDI_PICKER);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    if (fill) FillFromWindow(dlg, e, e->picked);
}

// pt: the message's position in the editor's client coordinates (the editor holds the capture);
// the cursor position read later may be stale under input injection.
void DragMove(HWND dlg, Editor* e, LPARAM lp) {
    // The macros keep the sign, which matters left of or above the dialog: a low word of 0xFFF6 is
    // -10, not 65526.
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ClientToScreen(dlg, &pt);
    HWND icon = GetDlgItem(dlg, IDC_RED_PICKER);
    RECT r;
    GetWindowRect(icon, &r);
    // Over the icon itself the pick stays as it was, so the first small movements do not select
    // the editor's own controls.
    if (PtInRect(&r, pt)) return;
    // Holding Ctrl fills the fields during the drag. This runs before OutlineTo, so it uses the
    // window picked by the preceding move.
    if (IsWheel(e) && GetKeyState(VK_CONTROL) < 0) FillFromWindow(dlg, e, e->picked);
    OutlineTo(e, TargetAt(e, pt));
}

// The bitness field doubles as the countdown display; CountdownTick empties it at the end.
void SetCountdownText(HWND dlg, int ticks) {
    WCHAR text[16];
    wsprintfW(text, L"%d", CountdownSeconds(ticks));
    SetDlgItemTextW(dlg, IDC_RED_BITNESS, text);
}

void StartCountdown(HWND dlg, Editor* e) {
    if (e->countdown > 0) {
        // A click during the countdown: the wheel editor adds time with Shift, else ends it now.
        if (IsWheel(e) && ShiftHeld()) {
            e->countdown += kCountdownTicks;
        } else {
            // One tick left and no delay: the next WM_TIMER brings the count to 0, so an early end
            // takes the same path through CountdownTick as a normal one.
            e->countdown = 1;
            SetTimer(dlg, kCountdownTimer, 0, nullptr);
        }
        return;
    }
    if (!CanPick(dlg, e)) return;
    e->countdown = kCountdownTicks;
    SetTimer(dlg, kCountdownTimer, kCountdownTickMs, nullptr);
    SetPickerIcon(dlg, IDI_PICKER_BUSY);
}

// Each tick moves the outline to the window under the cursor, and the tick that reaches 0 fills
// the fields. From 2 the count drops to 1 and another tick follows; from 1 it drops to 0 and the
// pick is taken.
void CountdownTick(HWND dlg, Editor* e) {
    if (--e->countdown >= 1) {
        // Restores the full interval, which StartCountdown may have cut to zero before a Shift
        // click added time again.
        SetTimer(dlg, kCountdownTimer, kCountdownTickMs, nullptr);
        SetCountdownText(dlg, e->countdown);
        POINT pt;
        GetCursorPos(&pt);
        // Unlike in TargetAt, Shift has no say here, as it starts and extends the countdown.
        OutlineTo(e, IsWheel(e) ? RealWndFromPoint(pt) : GetTopLevelWnd(WindowFromPoint(pt)));
        return;
    }
    // The last tick reads no cursor position: the pick is the window that an earlier tick or pick
    // left in picked.
    e->countdown = 0;
    KillTimer(dlg, kCountdownTimer);
    // Removes the countdown number first, because FillFromWindow then writes the bitness into the
    // same field.
    SetDlgItemTextW(dlg, IDC_RED_BITNESS, L"");
    ClearOutline(e);
    SetPickerIcon(dlg, IDI_PICKER);
    FillFromWindow(dlg, e, e->picked);
}

// ---- the top-level window menu (window rule editor) --------------------------------------------

void MenuPick(HWND dlg, Editor* e, POINT at) {
    if (!CanPick(dlg, e)) return;
    // While the menu is open, its messages come back through EditorProc: MenuSelect outlines the
    // highlighted window, using the items in e->menu, and the measure and draw messages are passed
    // on. A null result leaves the fields unchanged.
    HWND chosen = TrackWindowMenu(dlg, at, &e->menu);
    if (chosen) {
        e->picked = chosen;
        FillFromWindow(dlg, e, e->picked);
    }
    // The outline has to go before the region is deleted, since erasing it draws through that same
    // clip.
    EraseOutline(e);
    if (e->menuClip) {
        DeleteObject(e->menuClip);
        e->menuClip = nullptr;
    }
    InvalidateRect(nullptr, nullptr, FALSE);
}

void MenuSelect(HWND dlg, Editor* e, WPARAM wp, LPARAM lp) {
    HWND w = HighlightedWindow(e->menu, wp, lp);
    if (!w || w == e->outlined) return;
    // Measured once, at the first highlighted window, when the menu is already on the screen, and
    // kept until MenuPick deletes it. It must exist before OutlineTo draws, or the outline would
    // run across the menu.
    if (!e->menuClip) e->menuClip = WindowMenuArea(dlg, reinterpret_cast<HMENU>(lp), e->menu.count);
    OutlineTo(e, w);
}

// ---- browse ---------------------------------------------------------------------------------

void Browse(HWND dlg) {
    WCHAR filter[64];
    // The file dialog wants zero-ended strings in pairs, with an empty one at the end. A resource
    // text such as Programs|*.exe| becomes such a pair, and the zero stored at n closes the list.
    // Asking for 63 of the 64 units keeps filter[n] inside the buffer.
    int n = LoadText(IDS_EXE_FILTER, filter, 63);
    for (int i = 0; i < n; ++i)
        if (filter[i] == L'|') filter[i] = 0;
    filter[n] = 0;
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dlg;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = L"C:\\";
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!GetOpenFileNameW(&ofn)) return;
    // nFileOffset is where the file name begins: for C:\Tools\app.exe it is 9, so the field gets
    // app.exe. With Shift held the full path is entered.
    SetDlgItemTextW(dlg, IDC_RED_FILE, ShiftHeld() ? file : file + ofn.nFileOffset);
}

// ---- dependencies of the wheel editor -------------------------------------------------------

uint32_t WheelBoxBits(HWND dlg) {
    // Reads the boxes as they stand now, not the rule, which stays unchanged until OK.
    return BoxBits(kWheelValueBoxes, 14, CheckedIn, dlg);
}

// Works from the current boxes, so it has to run again after every change to them, including
// changes made by code.
void ApplyWheelEnables(HWND dlg, Editor* e) {
    WheelEditorEnables s = WheelEditorState(WheelBoxBits(dlg));
    Enable(dlg, 1132, s.passThrough);
    Enable(dlg, 1127, s.barSearch);
    Enable(dlg, 1126, s.shiftHScroll);
    WCHAR keys[64];
    // The text of 1127 depends on the boxes too. The keys text is loaded just for the case that
    // shows it; otherwise the text saved by InitEditor returns.
    if (s.barSearchAsKeys) LoadText(IDS_BAR_SEARCH_KEYS, keys, 64);
    SetDlgItemTextW(dlg, 1127, s.barSearchAsKeys ? keys : e->barSearchText);
}

void AxisClicked(HWND dlg, Editor* e) {
    // With Shift held the combos keep their selection and only the enabled states follow the
    // click.
    if (!ShiftHeld()) {
        AxisCombos now{
            static_cast<int>(SendDlgItemMessageW(dlg, IDC_RED_VLINES, CB_GETCURSEL, 0, 0)),
            static_cast<int>(SendDlgItemMessageW(dlg, IDC_RED_HCOLUMNS, CB_GETCURSEL, 0, 0))};
        // Combines the boxes as they are after the click with the combo selections from before it.
        AxisCombos next = AxisCombosAfterClick(WheelBoxBits(dlg), now);
        SendDlgItemMessageW(dlg, IDC_RED_VLINES, CB_SETCURSEL, static_cast<WPARAM>(next.vertical),
                            0);
        SendDlgItemMessageW(dlg, IDC_RED_HCOLUMNS, CB_SETCURSEL,
                            static_cast<WPARAM>(next.horizontal), 0);
    }
    ApplyWheelEnables(dlg, e);
}

// "なし" in an axis combo: that axis neither converts nor detects.
void AxisNone(HWND dlg, Editor* e, int combo) {
    // Only the first entry, index 0, acts on the boxes; choosing another one changes nothing here.
    if (SendDlgItemMessageW(dlg, combo, CB_GETCURSEL, 0, 0) != 0) return;
    bool vertical = combo == IDC_RED_VLINES;
    // Setting a box from code sends no BN_CLICKED, so the enabled states must be brought up to
    // date by hand afterwards.
    Check(dlg, vertical ? 1125 : 1126, false);
    Check(dlg, vertical ? 1129 : 1061, false);
    ApplyWheelEnables(dlg, e);
    // Has to follow ApplyWheelEnables, which sets 1127 as well. With the other axis' box also off,
    // 1127 is disabled whatever that call decided.
    if (!Checked(dlg, vertical ? 1126 : 1125)) Enable(dlg, 1127, false);
}

// ---- open and close --------------------------------------------------------------------------

void ShowHiddenBox(HWND dlg, int id, bool set) {
    // A rule that already uses the option must show its box, or the user could neither see nor
    // clear it. Otherwise the box stays as the dialog has it.
    if (!set) return;
    Check(dlg, id, true);
    ShowWindow(GetDlgItem(dlg, id), SW_SHOWNA);
}

void FillCombo(HWND dlg, int combo, UINT textId, uint32_t count) {
    // The number of entries is needed to turn the stored count into a selection, so the combo is
    // filled first.
    int items = FillComboFromString(GetDlgItem(dlg, combo), g_App.module, textId);
    SendDlgItemMessageW(dlg, combo, CB_SETCURSEL,
                        static_cast<WPARAM>(ScrollCountToIndex(count, items)), 0);
}

BOOL InitEditor(HWND dlg, RuleEditorArgs* args) {
    auto* e = static_cast<Editor*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Editor)));
    // The user data stays null on this path, so EditorProc ignores the messages that still follow.
    if (!e) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    e->args = args;
    // Stored before the controls are filled, because that can send messages to this dialog and
    // EditorProc drops them without the state.
    SetWindowLongPtrW(dlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(e));
    OpenEditorDialog(dlg);
    const RuleItem& r = *args->item;
    // The limit holds for typing only. A longer text set by code stays whole, which is why Ok
    // checks the lengths again.
    for (int id : {IDC_RED_TITLE, IDC_RED_FILE, IDC_RED_CLASS})
        SendDlgItemMessageW(dlg, id, EM_LIMITTEXT, 63, 0);
    SetDlgItemTextW(dlg, IDC_RED_TITLE, r.title);
    SetDlgItemTextW(dlg, IDC_RED_FILE, r.file);
    SetDlgItemTextW(dlg, IDC_RED_CLASS, r.cls);
    // One table serves both dialogs, so boxes that this one lacks are skipped.
    for (const BitBox& b : kRuleFlagBoxes)
        if (GetDlgItem(dlg, b.ctrl)) Check(dlg, b.ctrl, (r.flags & b.bit) != 0);
    ShowHiddenBox(dlg, IDC_RED_CAPTION, r.flags & kRuleMatchTitle);
    ShowHiddenBox(dlg, IDC_RED_CLASSPREFIX, r.flags & kRuleClassPrefix);
    ShowHiddenBox(dlg, IDC_RED_PREFIXCAP, r.flags & kRuleTitlePrefix);
    SetPickerIcon(dlg, IDI_PICKER);
    // An id of 0 appears only if the rule matches on it: with kRuleMatchId the field shows 0,
    // without it the field is empty and Ok reads that back as 0.
    if (IsWheel(e)) {
        // -1 is "no id given": the field stays empty.
        if (r.id != -1 && ((r.flags & kRuleMatchId) || r.id))
            SetDlgItemInt(dlg, IDC_RED_ID, static_cast<UINT>(r.id), TRUE);
        for (const BitBox& b : kWheelValueBoxes)
            Check(dlg, b.ctrl, (r.value & b.bit) != 0);
        FillCombo(dlg, IDC_RED_VLINES, IDS_VLINES, FlagField(r.value, VScrollLines));
        FillCombo(dlg, IDC_RED_HCOLUMNS, IDS_HCOLUMNS, FlagField(r.value, HScrollColumns));
        // Must be saved before ApplyWheelEnables, which may replace the text with the keys
        // version.
        GetDlgItemTextW(dlg, 1127, e->barSearchText, 64);
        ApplyWheelEnables(dlg, e);
    } else {
        for (const BitBox& b : kWindowValueBoxes)
            Check(dlg, b.ctrl, (r.value & b.bit) != 0);
        // The same dependency that Command keeps up when 1137 is clicked.
        Enable(dlg, 1153, (r.value & Snap) != 0);
    }
    return TRUE;
}

// Ends a drag or countdown without filling the fields. Each part tests its own state, so the
// second call from WM_DESTROY, after OK or Cancel, does no harm.
void StopPicking(HWND dlg, Editor* e) {
    EndDrag(dlg, e, false);
    if (e->countdown) {
        KillTimer(dlg, kCountdownTimer);
        e->countdown = 0;
    }
    ClearOutline(e);
}

void Ok(HWND dlg, Editor* e) {
    // Edits go into a copy, so a refused OK leaves the caller's rule untouched, and members
    // without a control carry over.
    RuleItem r = *e->args->item;
    GetDlgItemTextW(dlg, IDC_RED_TITLE, r.title, kRuleTextCap);
    GetDlgItemTextW(dlg, IDC_RED_FILE, r.file, kRuleTextCap);
    GetDlgItemTextW(dlg, IDC_RED_CLASS, r.cls, kRuleTextCap);
    WCHAR noTitle[kRuleTextCap];
    LoadText(IDS_NO_TITLE, noTitle, kRuleTextCap);
    CleanRuleTitle(r.title, noTitle);
    // A text the file cannot hold would be lost on writing and leave its match bit testing
    // nothing: the user shortens it first.
    if (int field = FirstTooLongText(r.title, r.file, r.cls)) {
        WCHAR text[256], caption[64];
        LoadText(IDS_RULE_TOO_LONG, text, 256);
        LoadText(IDS_SAVE_CAPTION, caption, 64);
        MessageBoxW(dlg, text, caption, MB_ICONWARNING | MB_OK);
        // The result is the control id of the offending field, so it can take the focus with its
        // text selected. The dialog stays open.
        SetFocus(GetDlgItem(dlg, field));
        SendDlgItemMessageW(dlg, field, EM_SETSEL, 0, -1);
        return;
    }
    // A box missing from this dialog reads as unchecked, so its bit comes in as 0.
    r.flags = RuleFlagsOnOk(BoxBits(kRuleFlagBoxes, 7, CheckedIn, dlg));
    if (IsWheel(e)) {
        // The old value goes in as well, because the boxes do not cover all of it; the two combo
        // fields are then written over the result.
        uint32_t v = RuleValueOnOk(r.value, kWheelValueBoxes, 14, WheelBoxBits(dlg));
        int items = static_cast<int>(SendDlgItemMessageW(dlg, IDC_RED_VLINES, CB_GETCOUNT, 0, 0));
        v = WithFlagField(v, VScrollLines,
                          ScrollIndexToCount(static_cast<int>(SendDlgItemMessageW(
                                                 dlg, IDC_RED_VLINES, CB_GETCURSEL, 0, 0)),
                                             items));
        items = static_cast<int>(SendDlgItemMessageW(dlg, IDC_RED_HCOLUMNS, CB_GETCOUNT, 0, 0));
        v = WithFlagField(v, HScrollColumns,
                          ScrollIndexToCount(static_cast<int>(SendDlgItemMessageW(
                                                 dlg, IDC_RED_HCOLUMNS, CB_GETCURSEL, 0, 0)),
                                             items));
        r.value = v;
        // GetDlgItemInt returns 0 both for a typed 0 and for a field without a number; only this
        // flag tells them apart.
        BOOL number = FALSE;
        int id = static_cast<int>(GetDlgItemInt(dlg, IDC_RED_ID, &number, TRUE));
        // An empty field keeps a rule without an id as it was written.
        r.id = number ? id : r.id == -1 ? -1 : 0;
    } else {
        r.value = RuleValueOnOk(r.value, kWindowValueBoxes, 6,
                                BoxBits(kWindowValueBoxes, 6, CheckedIn, dlg));
    }
    *e->args->item = r;
    StopPicking(dlg, e);
    EndDialog(dlg, IDOK);
}

void Command(HWND dlg, Editor* e, int id, int code) {
    switch (id) {
    case IDOK:
        Ok(dlg, e);
        return;
    case IDCANCEL:
        StopPicking(dlg, e);
        EndDialog(dlg, IDCANCEL);
        return;
    case IDC_RED_PICKER:
        if (code == STN_CLICKED) {
            // A static control reports the click as the button goes down, so a drag can begin with
            // the button still held. During a countdown every click goes to StartCountdown, with
            // or without Shift.
            if (ShiftHeld() || e->countdown)
                StartCountdown(dlg, e);
            else
                StartDrag(dlg, e);
        } else if (code == STN_DBLCLK) {
            // The second press of a quick pair arrives as a double click instead of a click, and
            // must start a drag just the same.
            StartDrag(dlg, e);
        }
        return;
    case IDC_RED_BROWSE:
        Browse(dlg);
        return;
    }
    // Drops the other notifications, such as those the edit fields send at every keystroke.
    if (code != BN_CLICKED && code != CBN_SELCHANGE) return;
    if (IsWheel(e)) {
        switch (id) {
        case 1124:
        case 1133:
            ApplyWheelEnables(dlg, e);
            break;
        case 1125:
        case 1126:
        case 1129:
        case 1061:
        case 1128:
            AxisClicked(dlg, e);
            break;
        case IDC_RED_VLINES:
        case IDC_RED_HCOLUMNS:
            AxisNone(dlg, e, id);
            break;
        }
    } else if (id == 1137) {
        Enable(dlg, 1153, Checked(dlg, 1137));
    }
}

INT_PTR CALLBACK EditorProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) return InitEditor(dlg, reinterpret_cast<RuleEditorArgs*>(lp));
    Editor* e = EditorOf(dlg);
    // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG, when there is no state
    // yet.
    if (!e) return FALSE;
    switch (msg) {
    case WM_COMMAND:
        Command(dlg, e, LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_MOUSEMOVE:
        if (e->dragging) DragMove(dlg, e, lp);
        return TRUE;
    case WM_SETCURSOR:
        if (e->dragging) {
            SetCursor(static_cast<HCURSOR>(LoadImageW(
                g_App.module, MAKEINTRESOURCEW(IDC_PICKER_DRAG), IMAGE_CURSOR, 0, 0, LR_SHARED)));
            // The return value of a dialog procedure only says that the message was handled; the
            // actual answer goes here. TRUE stops further processing, which could put another
            // cursor in place.
            SetWindowLongPtrW(dlg, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONUP:
        // The window under the drop point is the pick, even when no move was seen there.
        if (e->dragging) DragMove(dlg, e, lp);
        // Does nothing without a drag, so ordinary button releases pass through harmlessly.
        EndDrag(dlg, e, true);
        return TRUE;
    case WM_RBUTTONDOWN:
    case WM_CANCELMODE:
        EndDrag(dlg, e, false);
        return FALSE;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the button release would not arrive here and the
        // drag has to end now.
        if (e->dragging && reinterpret_cast<HWND>(lp) != dlg) EndDrag(dlg, e, false);
        return FALSE;
    case WM_TIMER:
        // KillTimer does not remove a WM_TIMER already in the queue; the countdown test discards
        // such a late one.
        if (wp == kCountdownTimer && e->countdown) CountdownTick(dlg, e);
        return TRUE;
    case WM_CONTEXTMENU:
        if (!IsWheel(e) && reinterpret_cast<HWND>(wp) == GetDlgItem(dlg, IDC_RED_PICKER)) {
            POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // Both coordinates are -1 when the menu was called up from the keyboard; it then opens
            // at the cursor.
            if (at.x == -1 && at.y == -1) GetCursorPos(&at);
            MenuPick(dlg, e, at);
            return TRUE;
        }
        return FALSE;
    case WM_MENUSELECT:
        MenuSelect(dlg, e, wp, lp);
        return FALSE;
    case WM_MEASUREITEM:
        if (reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->CtlType == ODT_MENU) {
            MeasureWindowMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM:
        if (reinterpret_cast<DRAWITEMSTRUCT*>(lp)->CtlType == ODT_MENU) {
            DrawWindowMenuItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
            return TRUE;
        }
        return FALSE;
    case WM_RBUTTONDBLCLK:
        RevealHiddenControl(dlg, lp, 0);
        return TRUE;
    case WM_DESTROY:
        // The timer and the outline depend on the state, so they must end before it is freed.
        // Clearing the user data makes EditorProc ignore whatever arrives afterwards.
        StopPicking(dlg, e);
        SetWindowLongPtrW(dlg, GWLP_USERDATA, 0);
        HeapFree(GetProcessHeap(), 0, e);
        return FALSE;
    }
    return FALSE;
}

} // namespace

// The call returns only after the dialog has closed, so args may live on the caller's stack. If
// the dialog cannot be created, the result is -1 or 0 instead of a button id.
INT_PTR RunRuleEditor(HWND owner, RuleEditorArgs* args) {
    int id = args->kind == RuleKindWheel ? IDD_WHEELRULE : IDD_WNDRULE;
    return DialogBoxParamW(g_App.module, MAKEINTRESOURCEW(id), owner, EditorProc,
                           reinterpret_cast<LPARAM>(args));
}
