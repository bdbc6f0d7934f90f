#include "main/tips_win.h"

#include <commctrl.h>

#include "common/wndutil.h"
#include "main/shell_api_win.h"
#include "main/tips.h"

namespace {

constexpr wchar_t kScrollTipClass[] = L"ScrollTipWnd";
constexpr int kTipTextCap = 64;
// A trackbar's or scroll-bar control's range is asked from its program: bounded, as it may hang.
constexpr UINT kAskMs = 100;
// While the tip shows it checks this often that the drag goes on.
constexpr UINT kDragCheckMs = 200;
constexpr UINT_PTR kDragCheckTimer = 1;

struct ScrollTipState {
    HWND scrolled; // null: no drag is tracked
    unsigned bar;
    ScrollRange range;
    int position;
    HWND tip;
    HFONT font; // one for every tip window of the class
    ATOM cls;
};
ScrollTipState g_scroll = {};

struct SizeTipState {
    HWND tooltip;
    bool tracking;
    bool fullDrag;
};
SizeTipState g_size = {};

TipRect ToTip(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

void ResizeToText(HWND wnd, const wchar_t* text) {
    HDC dc = GetDC(wnd);
    if (!dc) return;
    HGDIOBJ old = g_scroll.font ? SelectObject(dc, g_scroll.font) : nullptr;
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
    if (old) SelectObject(dc, old);
    ReleaseDC(wnd, dc);
    RECT frame = {0, 0, extent.cx + 2, extent.cy + 2};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(wnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(wnd, GWL_EXSTYLE)));
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    RECT now;
    GetWindowRect(wnd, &now);
    if (now.right - now.left == w && now.bottom - now.top == h) return;
    // The tip grows up and to the left of its anchor.
    const TipRect r = TipKeepingCorner(ToTip(now), w, h);
    SetWindowPos(wnd, nullptr, r.left, r.top, w, h, SWP_NOACTIVATE | SWP_NOZORDER);
}

void PaintText(HWND wnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    wchar_t text[kTipTextCap + 1];
    int n = GetWindowTextW(wnd, text, kTipTextCap + 1);
    RECT r;
    GetClientRect(wnd, &r);
    InflateRect(&r, -1, -1);
    HGDIOBJ old = g_scroll.font ? SelectObject(dc, g_scroll.font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    DrawTextW(dc, text, n, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    if (old) SelectObject(dc, old);
    EndPaint(wnd, &ps);
}

void DestroyScrollTip();

// A drag goes on while the primary button is down and the bar (or a part of it) holds the
// capture of its thread. A drag that a menu or a lost capture ended reports no final position;
// this ends the tip all the same.
bool DragGoesOn() {
    HWND bar = g_scroll.scrolled;
    if (!bar || !IsWindow(bar)) return false;
    // GetAsyncKeyState reads the physical buttons: the primary one is the right one when swapped.
    if (GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) >= 0)
        return false;
    return WndHoldsCapture(bar) != FALSE;
}

LRESULT CALLBACK ScrollTipProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
        if (wParam == kDragCheckTimer && !DragGoesOn()) DestroyScrollTip();
        return 0;
    case WM_SETTEXT:
        ResizeToText(wnd, reinterpret_cast<const wchar_t*>(lParam));
        InvalidateRect(wnd, nullptr, TRUE);
        break;
    case WM_PAINT:
        PaintText(wnd);
        return 0;
    case WM_CREATE:
    case WM_DESTROY:
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATEANDEAT; // a click never activates the tip
    case WM_SETFONT:
        g_scroll.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(g_scroll.font);
    default:
        break;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

void SetScrollTipText() {
    wchar_t text[kTipTextCap];
    ScrollTipText(g_scroll.position, g_scroll.range, text, kTipTextCap);
    SetWindowTextW(g_scroll.tip, text);
}

void DestroyScrollTip() {
    if (g_scroll.tip) DestroyWindow(g_scroll.tip);
    g_scroll.tip = nullptr;
    g_scroll.scrolled = nullptr;
}

// A bar that cannot be asked leaves the range unknown: a range of another bar would be wrong.
void ReadRange(HWND bar, unsigned type) {
    g_scroll.range = {};
    if (type == TipBarTrackbar) {
        DWORD_PTR lo = 0;
        DWORD_PTR hi = 0;
        if (SendMessageTimeoutW(bar, TBM_GETRANGEMIN, 0, 0, SMTO_ABORTIFHUNG, kAskMs, &lo) &&
            SendMessageTimeoutW(bar, TBM_GETRANGEMAX, 0, 0, SMTO_ABORTIFHUNG, kAskMs, &hi))
            g_scroll.range = {static_cast<int>(lo), static_cast<int>(hi), 1, true};
        return;
    }
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    // A scroll-bar control is asked by a message to its thread (which GetScrollInfo would send
    // without a bound); a window's own bars are read directly.
    DWORD_PTR read = 0;
    const bool ok =
        type == TipBarControl
            ? SendMessageTimeoutW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si),
                                  SMTO_ABORTIFHUNG, kAskMs, &read) &&
                  read
            : GetScrollInfo(bar, static_cast<int>(type), &si) != FALSE;
    if (ok) g_scroll.range = {si.nMin, si.nMax, si.nPage ? static_cast<int>(si.nPage) : 1, true};
}

bool CreateScrollTip(HINSTANCE module) {
    RECT r;
    if (!GetWindowRect(g_scroll.scrolled, &r)) return false;
    if (!g_scroll.cls) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ScrollTipProc;
        wc.hInstance = module;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
        wc.lpszClassName = kScrollTipClass;
        g_scroll.cls = RegisterClassW(&wc);
        if (!g_scroll.cls) return false;
    }
    const bool left =
        (GetWindowLongPtrW(g_scroll.scrolled, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    const TipPoint at =
        ScrollTipAnchor(g_scroll.bar, ToTip(r), left, GetSystemMetrics(SM_CXVSCROLL),
                        GetSystemMetrics(SM_CYHSCROLL));
    g_scroll.tip =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kScrollTipClass, L"",
                        WS_POPUP | WS_BORDER, at.x, at.y, 0, 0, nullptr, nullptr, module, nullptr);
    if (!g_scroll.tip) return false;
    SendMessageW(g_scroll.tip, WM_SETFONT,
                 reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    ShowWindow(g_scroll.tip, SW_SHOWNA);
    SetTimer(g_scroll.tip, kDragCheckTimer, kDragCheckMs, nullptr);
    return true;
}

} // namespace

void OnScrollReport(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == WM_CANCELMODE) {
        DestroyScrollTip();
        return;
    }
    const ScrollReport report = DecodeScrollReport(wParam);
    switch (report.code) {
    case TipScrollBegin:
        g_scroll.scrolled = reinterpret_cast<HWND>(lParam);
        g_scroll.bar = report.bar;
        ReadRange(g_scroll.scrolled, report.bar);
        break;
    case TipScrollPosition:
        g_scroll.position = static_cast<int>(lParam);
        if (g_scroll.tip) SetScrollTipText();
        break;
    case TipScrollEnd:
        DestroyScrollTip();
        break;
    default:
        break;
    }
}

void ShowScrollTip(HINSTANCE module) {
    if (!g_scroll.scrolled) return;
    // A drag that ended unreported is forgotten, not shown.
    if (!DragGoesOn()) {
        DestroyScrollTip();
        return;
    }
    if (!g_scroll.tip && !CreateScrollTip(module)) return;
    SetScrollTipText();
}

int ShowSizeTip(HINSTANCE module, HWND mainWnd, UINT msg, LPARAM size) {
    POINT cursor = {};
    GetCursorPos(&cursor);
    bool renew = true;
    if (!g_size.tooltip) {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        InitControlClasses(&icc);
        g_size.tooltip = CreateWindowExW(
            WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, module, nullptr);
        if (!g_size.tooltip) return 0;
        TOOLINFOW ti = {};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_TRACK | TTF_TRANSPARENT;
        ti.hwnd = mainWnd;
        ti.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(g_size.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        g_size.tracking = false;
        BOOL full = FALSE;
        g_size.fullDrag = SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0) && full;
        SendMessageW(g_size.tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x, cursor.y));
    } else {
        if (msg == WM_SIZING)
            SendMessageW(g_size.tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x, cursor.y));
        renew = SizeTipRenews(msg == WM_WINDOWPOSCHANGED, g_size.fullDrag);
    }
    if (renew) {
        wchar_t text[kTipTextCap];
        SizeTipText(static_cast<uint32_t>(size), text, kTipTextCap);
        TOOLINFOW ti = {};
        ti.cbSize = sizeof ti;
        ti.hwnd = mainWnd;
        ti.lpszText = text;
        SendMessageW(g_size.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
        // Wine's tracking tooltip shows a new text only when it is placed again.
        if (g_size.tracking)
            SendMessageW(g_size.tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x, cursor.y));
    }
    if (!g_size.tracking) {
        TOOLINFOW ti = {};
        ti.cbSize = sizeof ti;
        ti.hwnd = mainWnd;
        SendMessageW(g_size.tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
        g_size.tracking = true;
    }
    return 1;
}

int DestroySizeTip() {
    if (!g_size.tooltip) return 0;
    DestroyWindow(g_size.tooltip);
    g_size = {};
    return 1;
}
