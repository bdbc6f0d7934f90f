// Page 0, the wheel options.
#include <windows.h>

#include "settings/app_win.h"
#include "settings/page_common_win.h"
#include "settings/page_wheel.h"
#include "settings/pages_win.h"
#include "settings/resource.h"

namespace {

// One bar position stands for 100 ms, so 5 shows 500 and 15 shows 1500. Position 0 has a text of
// its own instead of a number.
void ShowResetLabel(HWND page) {
    const int pos = NumberBarPos(GetDlgItem(page, IDC_WHL_RESETTIME));
    if (pos) {
        SetNumberLabel(page, IDC_WHL_RESETLABEL, IDS_MS_FORMAT, 100 * pos);
        return;
    }
    wchar_t text[32];
    LoadText(IDS_NO_TIME, text, 32);
    SetDlgItemTextW(page, IDC_WHL_RESETLABEL, text);
}

// Returns CB_ERR, which is -1, when nothing is selected. The axis functions don't take that for
// "none" (0), and LinesFieldOf turns it into 15.
int ComboIndex(HWND page, int id) {
    return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
}

// Bar search is available while at least one conversion is on. The box keeps its check mark when
// greyed, so its bit is still stored.
void UpdateBarSearch(HWND page) {
    EnableControl(page, IDC_WHL_BARSEARCH,
                  IsChecked(page, IDC_WHL_TOVSCROLL) || IsChecked(page, IDC_WHL_SHIFTHSCROLL));
}

// A conversion or detection box turned on with its axis at "none" sets three lines, unless
// Shift is held.
void AxisClicked(HWND page, int combo, int convert, int detect) {
    // GetKeyState is negative while the key is down, so >= 0 means Shift is up. Item 3 is three
    // lines because items below the last equal their field value. CB_SETCURSEL raises no
    // CBN_SELCHANGE, so this does not lead back into Command.
    if (GetKeyState(VK_SHIFT) >= 0 && ComboIndex(page, combo) == 0 &&
        (IsChecked(page, convert) || IsChecked(page, detect)))
        SendDlgItemMessageW(page, combo, CB_SETCURSEL, 3, 0);
    UpdateBarSearch(page);
}

// "None" chosen for an axis turns its conversion and detection off.
void AxisNone(HWND page, int combo, int convert, int detect, int otherConvert) {
    if (ComboIndex(page, combo) != 0) return;
    CheckDlgButton(page, convert, BST_UNCHECKED);
    CheckDlgButton(page, detect, BST_UNCHECKED);
    // CheckDlgButton sends no BN_CLICKED, so AxisClicked does not run and the bar search box has
    // to be greyed here. It stays enabled if the other axis still converts.
    if (!IsChecked(page, otherConvert)) EnableControl(page, IDC_WHL_BARSEARCH, false);
}

void Init(HWND page) {
    const uint32_t w = g_Settings.WheelFlag;
    LoadChecks(page, kWheelChecks, kWheelCheckCount);
    EnableControl(page, IDC_WHL_BARSEARCH, (w & (WheelToVScroll | ShiftWheelToHScroll)) != 0);
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(page, GWLP_HINSTANCE));
    // The combos must be filled before their selection is set below, since CB_SETCURSEL fails on
    // an index the list does not have yet.
    FillComboFromString(GetDlgItem(page, IDC_WHL_VLINES), module, IDS_VLINES);
    FillComboFromString(GetDlgItem(page, IDC_WHL_HCOLUMNS), module, IDS_HCOLUMNS);
    SendDlgItemMessageW(page, IDC_WHL_VLINES, CB_SETCURSEL,
                        LinesIndexOf(FlagField(w, VScrollLines)), 0);
    SendDlgItemMessageW(page, IDC_WHL_HCOLUMNS, CB_SETCURSEL,
                        LinesIndexOf(FlagField(w, HScrollColumns)), 0);
    SetNumberBar(GetDlgItem(page, IDC_WHL_RESETTIME), 0, 15,
                 static_cast<int>(FlagField(w, PreciseResetTime)));
    ShowResetLabel(page);
}

// The old word is not read: whatever this page has no control for becomes 0. That makes it
// essential that Init has loaded all the controls first.
void Store(HWND page) {
    g_Settings.WheelFlag =
        WheelFlagOf(CheckedBits(page, kWheelChecks, kWheelCheckCount, WordWheel),
                    ComboIndex(page, IDC_WHL_VLINES), ComboIndex(page, IDC_WHL_HCOLUMNS),
                    NumberBarPos(GetDlgItem(page, IDC_WHL_RESETTIME)));
}

// The notification code in the high word is tested before the id. Both boxes of an axis lead to
// the same call, which looks at their new state rather than at which one was clicked.
void Command(HWND page, WPARAM wp) {
    if (HIWORD(wp) == BN_CLICKED) {
        switch (LOWORD(wp)) {
        case IDC_WHL_TOVSCROLL:
        case IDC_WHL_VBARDETECT:
            AxisClicked(page, IDC_WHL_VLINES, IDC_WHL_TOVSCROLL, IDC_WHL_VBARDETECT);
            break;
        case IDC_WHL_SHIFTHSCROLL:
        case IDC_WHL_HBARDETECT:
            AxisClicked(page, IDC_WHL_HCOLUMNS, IDC_WHL_SHIFTHSCROLL, IDC_WHL_HBARDETECT);
            break;
        }
    } else if (HIWORD(wp) == CBN_SELCHANGE) {
        if (LOWORD(wp) == IDC_WHL_VLINES)
            AxisNone(page, IDC_WHL_VLINES, IDC_WHL_TOVSCROLL, IDC_WHL_VBARDETECT,
                     IDC_WHL_SHIFTHSCROLL);
        else if (LOWORD(wp) == IDC_WHL_HCOLUMNS)
            AxisNone(page, IDC_WHL_HCOLUMNS, IDC_WHL_SHIFTHSCROLL, IDC_WHL_HBARDETECT,
                     IDC_WHL_TOVSCROLL);
    }
}

void HScroll(HWND page, HWND bar, int request) {
    // The page receives the scroll messages of its bars here, so any other sender is turned away
    // by its handle.
    if (bar != GetDlgItem(page, IDC_WHL_RESETTIME)) return;
    StepNumberBar(bar, request);
    // The label reads the bar's position, so it must come after the step.
    ShowResetLabel(page);
}

// The two zeros stand where the window page names its spinner and the edit it steps; this page has
// neither.
const StoredPage kPage = {Init, Store, Command, HScroll, 0, 0};

} // namespace

INT_PTR CALLBACK WheelPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    return StoredPageProc(page, msg, wp, lp, kPage);
}
