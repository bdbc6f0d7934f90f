// Page 1, the window options, with the opacity preview on the frame while a thumb is dragged.
#include <windows.h>

#include <initializer_list>

#include "common/wndutil.h"
#include "settings/app_win.h"
#include "settings/page_common_win.h"
#include "settings/page_window.h"
#include "settings/pages_win.h"
#include "settings/resource.h"

namespace {

// The frame is layered by this page while a thumb is dragged.
bool g_previewing;
// Valid only while g_previewing is true. It is sampled before the first preview call, and a frame
// that was layered already is left alone throughout.
bool g_frameWasLayered;

// Positions 1 to 9 show as 10 to 90 percent.
void ShowAlphaLabel(HWND page, int bar, int label) {
    SetNumberLabel(page, label, IDS_PERCENT_FORMAT, 10 * NumberBarPos(GetDlgItem(page, bar)));
}

// Greys the distance edit, its spinner and the inside box with snapping off. Their contents remain
// and are still stored on OK.
void SnapChanged(HWND page) {
    const bool on = IsChecked(page, IDC_WND_SNAP);
    for (int id : {IDC_WND_SNAPPIXELS, IDC_WND_SNAPSPIN, IDC_WND_SNAPINSIDE})
        EnableControl(page, id, on);
}

// The DirectX exception matters while moving or sizing is translucent, so either box is enough to
// enable it.
void AlphaChanged(HWND page) {
    EnableControl(page, IDC_WND_NOALPHADX,
                  IsChecked(page, IDC_WND_MOVEALPHA) || IsChecked(page, IDC_WND_SIZEALPHA));
}

void Init(HWND page) {
    // This flag is global and outlives the page window, so a new page must not inherit a drag from
    // an earlier one.
    g_previewing = false;
    const uint32_t main = g_Settings.MainFlag, wnd = g_Settings.WndFlag;
    LoadChecks(page, kWindowChecks, kWindowCheckCount);
    if (main & WheelAlpha) EnableControl(page, IDC_WND_TEMPALPHA, false);
    if (!(wnd & Snap)) SnapChanged(page);
    AlphaChanged(page);
    SetNumberBar(GetDlgItem(page, IDC_WND_INITALPHA), 1, 9,
                 static_cast<int>(FlagField(main, InitialAlpha)));
    SetNumberBar(GetDlgItem(page, IDC_WND_ALPHA), 1, 9,
                 static_cast<int>(FlagField(wnd, MoveSizeAlpha)));
    ShowAlphaLabel(page, IDC_WND_INITALPHA, IDC_WND_INITALPHALABEL);
    ShowAlphaLabel(page, IDC_WND_ALPHA, IDC_WND_ALPHALABEL);
    // Two digits still admit 51 to 99; SnapPixelsOfEntry brings those down to 50 when the page is
    // stored.
    SendDlgItemMessageW(page, IDC_WND_SNAPPIXELS, EM_LIMITTEXT, 2, 0);
    SetDlgItemInt(page, IDC_WND_SNAPPIXELS, FlagField(wnd, SnapPixels), FALSE);
    SetNumberBar(GetDlgItem(page, IDC_WND_SNAPSPIN), 1, 50,
                 static_cast<int>(FlagField(wnd, SnapPixels)));
    // Must stay after AlphaChanged, which could otherwise enable IDC_WND_NOALPHADX again. Without
    // layered window support all opacity controls are greyed, but their values were loaded above,
    // so Store writes them back.
    if (!(g_App.layeredMask & LAYERED_SETATTRIBUTES)) {
        for (int id : {IDC_WND_WHEELALPHA, IDC_WND_TEMPALPHA, IDC_WND_SIZEALPHA, IDC_WND_MOVEALPHA,
                       IDC_WND_NOALPHADX, IDC_WND_INITALPHACAPTION, IDC_WND_INITALPHALABEL,
                       IDC_WND_ALPHACAPTION, IDC_WND_ALPHALABEL, IDC_WND_INITALPHA, IDC_WND_ALPHA})
            EnableControl(page, id, false);
    }
}

void Store(HWND page) {
    const int n = kWindowCheckCount;
    // Starting from the stored word keeps the bits this page has no box for, unlike the wheel
    // page, which rebuilds its word from 0.
    uint32_t main = StoreChecks(kWindowChecks, n, WordMain, g_Settings.MainFlag,
                                CheckedBits(page, kWindowChecks, n, WordMain));
    main = WithFlagField(main, InitialAlpha,
                         static_cast<uint32_t>(NumberBarPos(GetDlgItem(page, IDC_WND_INITALPHA))));
    uint32_t wnd = StoreChecks(kWindowChecks, n, WordWnd, g_Settings.WndFlag,
                               CheckedBits(page, kWindowChecks, n, WordWnd));
    wnd = WithFlagField(wnd, MoveSizeAlpha,
                        static_cast<uint32_t>(NumberBarPos(GetDlgItem(page, IDC_WND_ALPHA))));
    // GetDlgItemInt returns 0 for an empty or unreadable edit, which SnapPixelsOfEntry turns into
    // 1. The edit is read, not the spinner's position, so typed and stepped values count alike.
    wnd = WithFlagField(wnd, SnapPixels,
                        SnapPixelsOfEntry(GetDlgItemInt(page, IDC_WND_SNAPPIXELS, nullptr, FALSE)));
    g_Settings.MainFlag = main;
    g_Settings.WndFlag = wnd;
}

// While a thumb is dragged the frame shows the opacity being chosen.
void Preview(HWND page, int request, int pos) {
    HWND frame = GetParent(page);
    if (request == SB_THUMBTRACK) {
        // The style is sampled on the first track message alone. Later in the drag the frame is
        // layered by the preview itself, and a new sample would wrongly say that it had been so
        // before.
        if (!g_previewing) {
            g_previewing = true;
            g_frameWasLayered = (GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        }
        // Alpha runs to 255, so 25 per position comes close to the label's percentage: position 9
        // gives 225, about 88 percent.
        if (!g_frameWasLayered) SetWndLayered(frame, 0, static_cast<UINT>(25 * pos), LWA_ALPHA);
    } else if (request == SB_THUMBPOSITION && g_previewing) {
        g_previewing = false;
        if (!g_frameWasLayered) SetWndLayered(frame, 0, 255, 0);
    }
}

void Command(HWND page, WPARAM wp) {
    if (HIWORD(wp) != BN_CLICKED) return;
    switch (LOWORD(wp)) {
    case IDC_WND_SNAP:
        SnapChanged(page);
        break;
    case IDC_WND_WHEELALPHA:
        // The temporary option is available only while the permanent one is off, the same rule
        // Init applies to the stored word.
        EnableControl(page, IDC_WND_TEMPALPHA, !IsChecked(page, IDC_WND_WHEELALPHA));
        break;
    case IDC_WND_MOVEALPHA:
    case IDC_WND_SIZEALPHA:
        AlphaChanged(page);
        break;
    case IDC_WND_SNAPRGN:
        EnableControl(page, IDC_WND_NOSNAPRGNCLIENT, IsChecked(page, IDC_WND_SNAPRGN));
        break;
    }
}

void HScroll(HWND page, HWND bar, int request) {
    const bool initial = bar == GetDlgItem(page, IDC_WND_INITALPHA);
    // Two bars share this handler. Anything that is neither of them is ignored before a position
    // is changed.
    if (!initial && bar != GetDlgItem(page, IDC_WND_ALPHA)) return;
    // Step first: the label reads the bar again, and Preview needs the new position.
    const int pos = StepNumberBar(bar, request);
    if (initial)
        ShowAlphaLabel(page, IDC_WND_INITALPHA, IDC_WND_INITALPHALABEL);
    else
        ShowAlphaLabel(page, IDC_WND_ALPHA, IDC_WND_ALPHALABEL);
    Preview(page, request, pos);
}

// The last two ids pair the snap spinner with the edit it steps. Its scroll requests do not pass
// through HScroll, which knows just the two opacity bars.
const StoredPage kPage = {Init, Store, Command, HScroll, IDC_WND_SNAPSPIN, IDC_WND_SNAPPIXELS};

} // namespace

INT_PTR CALLBACK WindowPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    return StoredPageProc(page, msg, wp, lp, kPage);
}
