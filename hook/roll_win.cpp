// Runs in the window's own thread from the hooks, and in the main program for the two "all"
// operations, which reach windows of other threads: those are moved asynchronously, and asked
// for their limits with a bounded call, so a hung window holds nobody up.
#include "hook/roll_win.h"

#include "common/config.h"
#include "common/wndutil.h"
#include "hook/hook_shared_win.h"
#include "hook/roll.h"

namespace {

const wchar_t kRollProp[] = L"kl WndHight";
const wchar_t kAlphaProp[] = L"kl WndLay";
// The wait is per window, so an operation over the whole desktop can add up one such delay for
// each window that does not answer.
constexpr UINT kSendTimeoutMs = 20;

DWORD StyleOf(HWND wnd) {
    return static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE));
}

// Fills in the system's default limits first, because a window that leaves the message to default
// handling may change nothing in the structure. False means no answer came in time, and the values
// are then only those defaults.
bool AskMinMax(HWND wnd, MINMAXINFO* mmi) {
    *mmi = MINMAXINFO{};
    mmi->ptMaxSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    mmi->ptMaxPosition = {-GetSystemMetrics(SM_CXFRAME), -GetSystemMetrics(SM_CYFRAME)};
    mmi->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMIN)};
    mmi->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(mmi),
                               SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored) != 0;
}

bool NormalPlacement(HWND wnd, WINDOWPLACEMENT* wp) {
    *wp = WINDOWPLACEMENT{};
    // GetWindowPlacement fails unless the length is set beforehand.
    wp->length = sizeof *wp;
    return GetWindowPlacement(wnd, wp) != FALSE;
}

// Same left, top and width, the given height; a child in its parent's client coordinates.
void SetHeight(HWND wnd, int height) {
    RECT r;
    if (!GetWindowRect(wnd, &r)) return;
    // GetWindowRect reports screen coordinates, while moving a child takes coordinates of its
    // parent's client area. Without the mapping the child would jump by the parent's offset.
    if (StyleOf(wnd) & WS_CHILD)
        MapWindowPoints(nullptr, GetParent(wnd), reinterpret_cast<POINT*>(&r), 2);
    // In the window's own thread the move is done when this returns; for another thread the
    // request is only posted, so the new height may not be in place yet.
    if (GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId()) {
        MoveWindow(wnd, r.left, r.top, r.right - r.left, height, TRUE);
        return;
    }
    SetWindowPos(wnd, nullptr, r.left, r.top, r.right - r.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}

// 0 when the monitor cannot be read, which UnrollHeight takes as unknown and skips that check.
int WorkAreaHeight(HWND wnd) {
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    HMONITOR mon = MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST);
    if (!mon || !GetMonitorInfoW(mon, &mi)) return 0;
    return mi.rcWork.bottom - mi.rcWork.top;
}

// The result of UnrollWindow is dropped and TRUE returned, so one window that cannot be restored
// does not end the enumeration.
BOOL CALLBACK UnrollProc(HWND wnd, LPARAM) {
    UnrollWindow(wnd);
    return TRUE;
}

// EnumWindows hands over top-level windows only; their descendants need the second call.
BOOL CALLBACK RestoreTopProc(HWND wnd, LPARAM) {
    UnrollWindow(wnd);
    UnrollWindowTree(wnd);
    return TRUE;
}

void MakeOpaque(HWND wnd) {
    RemovePropW(wnd, kAlphaProp);
    SetWndLayered(wnd, 0, 0, 0);
}

BOOL CALLBACK ClearAlphaProc(HWND wnd, LPARAM) {
    // The property marks windows this feature changed, so those layered by their own program stay
    // as they are.
    if (GetPropW(wnd, kAlphaProp)) MakeOpaque(wnd);
    return TRUE;
}

int ApplyAlpha(HWND wnd, const AlphaPlan& p) {
    switch (p.action) {
    case ALPHA_SET:
        // The property goes first: if it cannot be stored the alpha is not applied, or the window
        // would be translucent with nothing to find it by later. A planned alpha is at least 25,
        // so the handle is never null and cannot read as a missing property.
        if (!SetPropW(wnd, kAlphaProp, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(p.alpha))))
            return 0;
        SetWndAlpha(wnd, p.alpha);
        return 1;
    case ALPHA_CLEAR:
        MakeOpaque(wnd);
        return 1;
    case ALPHA_KEEP:
        break;
    }
    return 0;
}

bool Layered(HWND wnd) {
    return (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

} // namespace

int RollWindow(HWND wnd, const POINT* pt) {
    MINMAXINFO mmi;
    RECT r;
    if (!AskMinMax(wnd, &mmi) || !GetWindowRect(wnd, &r)) return 0;
    const DWORD style = StyleOf(wnd);
    RollFacts f = {};
    f.minTrackY = mmi.ptMinTrackSize.y;
    f.top = r.top;
    f.bottom = r.bottom;
    f.hasPoint = pt != nullptr;
    // The 0 without a point is never compared, since hasPoint is false then.
    f.pointY = pt ? pt->y : 0;
    f.cyMin = GetSystemMetrics(SM_CYMIN);
    f.minimized = (style & WS_MINIMIZE) != 0;
    f.maximized = (style & WS_MAXIMIZE) != 0;
    WINDOWPLACEMENT wp;
    // For any other window normalHeight stays 0 and RollDecide does not read it.
    if (f.minimized || f.maximized) {
        if (!NormalPlacement(wnd, &wp)) return 0;
        f.normalHeight = wp.rcNormalPosition.bottom - wp.rcNormalPosition.top;
    }
    const RollPlan p = RollDecide(f);
    // The height is stored before the window shrinks, so a failed store leaves the window at full
    // height rather than rolled with no way back.
    if (p.action == ROLL_NONE ||
        !SetPropW(wnd, kRollProp, reinterpret_cast<HANDLE>(static_cast<intptr_t>(p.keep))))
        return 0;
    // This action comes only for a minimized window, so wp was filled above. Changing its normal
    // rectangle makes the window come back rolled when it is restored.
    if (p.action == ROLL_PLACEMENT) {
        wp.rcNormalPosition.bottom = wp.rcNormalPosition.top + p.height;
        SetWindowPlacement(wnd, &wp);
    } else {
        SetHeight(wnd, p.height);
    }
    return p.height;
}

int UnrollWindow(HWND wnd) {
    // Removing returns the old value, so reading and clearing are one step. A height refused
    // further down is therefore gone, and a second call does nothing.
    const intptr_t stored = reinterpret_cast<intptr_t>(RemovePropW(wnd, kRollProp));
    if (stored <= 0) return 0;
    const DWORD style = StyleOf(wnd);
    const bool minimized = (style & WS_MINIMIZE) != 0;
    MINMAXINFO mmi;
    RollLimits lim = {};
    // Without an answer the track limits below are only defaults, and known = false keeps
    // UnrollHeight from using them.
    lim.known = AskMinMax(wnd, &mmi);
    lim.minTrackY = mmi.ptMinTrackSize.y;
    lim.maxTrackY = mmi.ptMaxTrackSize.y;
    lim.workHeight = WorkAreaHeight(wnd);
    const int h = UnrollHeight(stored, minimized, (style & WS_MAXIMIZE) != 0,
                               GetSystemMetrics(SM_CYMAXIMIZED), lim);
    if (!h) return 0;
    if (minimized) {
        // SetWindowPlacement waits for the window's thread: only for one that just answered.
        WINDOWPLACEMENT wp;
        if (!lim.known || !NormalPlacement(wnd, &wp)) return 0;
        wp.rcNormalPosition.bottom = wp.rcNormalPosition.top + h;
        SetWindowPlacement(wnd, &wp);
        return h;
    }
    SetHeight(wnd, h);
    return h;
}

bool IsRolledWnd(HWND wnd) {
    // Tests only that a value is present, not that it is a usable height; UnrollWindow judges
    // that.
    return GetPropW(wnd, kRollProp) != nullptr;
}

int ToggleRoll(HWND wnd, POINT pt) {
    // The click point matters only for rolling up; a rolled window unrolls wherever it was
    // clicked.
    if (IsRolledWnd(wnd)) return UnrollWindow(wnd);
    return RollWindow(wnd, &pt);
}

void UnrollWindowTree(HWND wnd) {
    // EnumChildWindows reaches children of children too but not wnd itself, which the caller
    // unrolls separately.
    EnumChildWindows(wnd, UnrollProc, 0);
}

void RestoreAllRolled() {
    EnumWindows(RestoreTopProc, 0);
}

int WheelTransparencyStep(HWND top, int delta, UINT keys) {
    const HANDLE stored = GetPropW(top, kAlphaProp);
    // A missing property arrives as null, so hasProp is false and the stored value of 0 goes
    // unused.
    return ApplyAlpha(top, AlphaWheelStep(stored != nullptr, reinterpret_cast<intptr_t>(stored),
                                          delta, keys, Layered(top), Block().mainFlag));
}

int ToggleWheelTransparency(HWND top) {
    return ApplyAlpha(
        top, AlphaToggle(GetPropW(top, kAlphaProp) != nullptr, Layered(top), Block().mainFlag));
}

void ClearAllWheelTransparency() {
    EnumWindows(ClearAlphaProc, 0);
}
