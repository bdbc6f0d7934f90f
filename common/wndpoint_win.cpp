// The Win32 queries of the point search, and the window utilities around it.
#include "common/wndutil.h"

#include "common/strutil.h"

namespace {

// Limits each hit-test send on its own, not the search as a whole.
constexpr UINT kHitTestTimeoutMs = 20;

uint32_t WinStyle(KWnd w) {
    return static_cast<uint32_t>(GetWindowLongW(w, GWL_STYLE));
}
uint32_t WinExStyle(KWnd w) {
    return static_cast<uint32_t>(GetWindowLongW(w, GWL_EXSTYLE));
}

bool WinWindowRect(KWnd w, KRect* out) {
    RECT r;
    if (!GetWindowRect(w, &r)) return false;
    *out = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool WinInRegion(KWnd w, int32_t width, int32_t height, int32_t x, int32_t y) {
    // GetWindowRgn copies into a region that must already exist; the size given here is only a
    // placeholder.
    HRGN rgn = CreateRectRgn(0, 0, width, height);
    if (!rgn) return true; // out of GDI objects: geometry alone decides
    // ERROR (0, no window region) and NULLREGION (1, an empty one) both count as inside, so
    // PtInRegion runs only on a real shape. x and y count from the window's top left corner, as
    // the region does.
    bool in = GetWindowRgn(w, rgn) <= NULLREGION || PtInRegion(rgn, x, y);
    DeleteObject(rgn);
    return in;
}

KWnd WinParent(KWnd w) {
    return GetParent(w);
}
bool WinIsChild(KWnd ancestor, KWnd w) {
    return IsChild(ancestor, w) != FALSE;
}

bool WinClientRectOnScreen(KWnd w, KRect* out) {
    RECT r;
    if (!GetClientRect(w, &r)) return false;
    // Two points, so a mirrored window comes back with left and right in order.
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
    *out = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool WinHitTest(KWnd w, KPoint p, int32_t* answer) {
    DWORD_PTR res = 0;
    // The casts keep the low 16 bits, so a negative coordinate on a monitor left of the primary
    // survives: -5 travels as 0xFFFB and sign-extends back to -5.
    LPARAM lp = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    if (!SendMessageTimeoutW(w, WM_NCHITTEST, 0, lp, SMTO_ABORTIFHUNG, kHitTestTimeoutMs, &res))
        return false;
    // Hit-test codes are small ints; a 32-bit answer of -1 arrives zero-extended.
    *answer = static_cast<int32_t>(static_cast<uint32_t>(res));
    return true;
}

void WinEnumChildren(KWnd parent, WndFromPointSearch* s) {
    // Walks all descendants, not just direct children, and returns only when done or when the
    // callback returns FALSE, so s may live on the caller's stack.
    EnumChildWindows(parent, ChildWndFromPointProc, reinterpret_cast<LPARAM>(s));
}
void WinEnumTopLevel(WndFromPointSearch* s) {
    EnumWindows(ChildWndFromPointProc, reinterpret_cast<LPARAM>(s));
}
KWnd WinWindowFromPoint(KPoint p) {
    return WindowFromPoint(POINT{p.x, p.y});
}

// Filled by position: the order must match the fields of WndPointOps.
const WndPointOps kWinOps = {
    WinStyle,        WinExStyle,      WinWindowRect,         WinInRegion,
    WinParent,       WinIsChild,      WinClientRectOnScreen, WinHitTest,
    WinEnumChildren, WinEnumTopLevel, WinWindowFromPoint,
};

} // namespace

BOOL CALLBACK ChildWndFromPointProc(HWND hwnd, LPARAM lParam) {
    return WndPointVisit(hwnd, reinterpret_cast<WndFromPointSearch*>(lParam), &kWinOps);
}

HWND RealWndFromPoint(POINT pt) {
    return RealWndFromPointWith({pt.x, pt.y}, &kWinOps);
}

HWND RealWndBeneath(HWND found, POINT pt) {
    return RealWndBeneathWith(found, {pt.x, pt.y}, &kWinOps);
}

HWND WndFromPointEx(HWND parent, POINT pt, HWND skip, UINT flags) {
    return WndFromPointWith(parent, {pt.x, pt.y}, skip, flags, &kWinOps);
}

BOOL WndHoldsCapture(HWND hwnd) {
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    const DWORD thread = hwnd ? GetWindowThreadProcessId(hwnd, nullptr) : 0;
    // Thread 0 has to be turned away here, because GetGUIThreadInfo would take it as the
    // foreground thread.
    if (!thread || !GetGUIThreadInfo(thread, &gui) || !gui.hwndCapture) return FALSE;
    return gui.hwndCapture == hwnd || IsChild(hwnd, gui.hwndCapture);
}

HWND GetTopLevelWnd(HWND hwnd) {
    // The style is tested before each step up, since GetParent on a popup returns its owner, which
    // must not be taken for a parent.
    while (hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
        hwnd = GetParent(hwnd);
    return hwnd;
}

int GetWndClassName(HWND hwnd, wchar_t* buf, int size) {
    if (!buf || size <= 0) return 0;
    int n = hwnd ? GetClassNameW(hwnd, buf, size) : 0;
    // On failure n is 0, so the buffer still ends up as a terminated empty string.
    if (n < 0 || n >= size) n = 0;
    buf[n] = 0;
    return n;
}

BOOL IsWndClassName(HWND hwnd, const wchar_t* name) {
    wchar_t cls[64];
    const int n = GetWndClassName(hwnd, cls, 64);
    return n && ClassNameEqualW(cls, n, name, StringLengthW(name));
}

BOOL IsWndResponding(HWND hwnd, UINT timeoutMs) {
    DWORD_PTR res = 0;
    // WM_NULL has no effect on the window; a reply shows only that its thread handles messages.
    return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &res) != 0;
}
