// What the main program does with the wheel and middle-button reports of the hooks.
#include "main/wheel_actions_win.h"

#include "common/config.h"
#include "common/wndutil.h"
#include "main/main_state.h"
#include "main/tray.h"
#include "main/tray_win.h"
#include "main/volume_backend_win.h"
#include "main/wheel_actions.h"
#include "main/window_commands_win.h"

namespace {

// The click-through window keeps this property while it is click-through, so that a later
// start of the program can undo what a run that ended abruptly left behind.
constexpr wchar_t kClickThroughProp[] = L"kl WndThrough";
constexpr UINT kKeepPlace = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

struct Effects {
    uint32_t* state;
    ShellWnds* shell;
    HWND (*findDesktop)();
    HWND wheelWnd;
    HWND prevForeWnd;
    int wheelApplied; // 0 none, 255 raised and pending, otherwise applied
    int wheelAlphaNow;
    HWND clickThroughWnd;
    HWND movingWnd;
    HWND ncClickWnd;
    POINT ncClickPoint;
    POINT lastMovePoint;
    HWND lastMoveTop;
    HWND lastMoveFore;
    WheelNotchRest notch; // what high-resolution wheels left below a notch
};
Effects g_fx = {};

bool Has(uint32_t bit) {
    return (*g_fx.state & bit) != 0;
}
bool Layering() {
    return Has(LAYERED_SETATTRIBUTES);
}
bool IsWnd(HWND wnd) {
    return wnd && IsWindow(wnd);
}
uint32_t ExStyle(HWND wnd) {
    return static_cast<uint32_t>(GetWindowLongPtrW(wnd, GWL_EXSTYLE));
}
void SetExStyle(HWND wnd, uint32_t ex) {
    SetWindowLongPtrW(wnd, GWL_EXSTYLE, static_cast<LONG_PTR>(ex));
}
bool KeyDown(int vk) {
    return GetKeyState(vk) < 0;
}

// Steps 2 and 3 of ending the wheel effect: the translucency this program applied goes.
void EndWheelAlpha() {
    if (IsWnd(g_fx.wheelWnd) && g_fx.wheelApplied != 0 && g_fx.wheelAlphaNow != 255)
        SetWndLayered(g_fx.wheelWnd, 0, 255, 0);
    g_fx.wheelApplied = 0;
    g_fx.wheelWnd = nullptr;
}

// BringWindowToTop without waiting for the window's thread.
void BringToTop(HWND wnd) {
    SetWndPosNoWait(wnd, HWND_TOP, 0);
}

void EndWheelEffect() {
    HWND prev = g_fx.prevForeWnd;
    if (IsWnd(prev) && prev != g_fx.wheelWnd &&
        prev != ZOrderSearch(g_fx.wheelWnd, ZOwner, 0, false) && prev == GetForegroundWindow())
        BringToTop(prev);
    g_fx.prevForeWnd = nullptr;
    EndWheelAlpha();
}

void ApplyTempAlpha() {
    g_fx.wheelAlphaNow = InitialAlphaOf(g_MainSettings.MainFlag);
    g_fx.wheelApplied = SetWndAlpha(g_fx.wheelWnd, static_cast<UINT>(g_fx.wheelAlphaNow));
}

// The style change waits for the window's thread: a window that does not answer only leaves
// the topmost band and shows opaque, both without waiting, and keeps its property, so that a
// later toggle or the next start undoes the rest. False then.
bool UndoClickThrough(HWND wnd, HWND raise) {
    const bool answers = WndAnswers(wnd);
    if (answers) SetExStyle(wnd, ExStyle(wnd) & ~kExTransparent);
    SetWndPosNoWait(wnd, HWND_NOTOPMOST, kKeepPlace);
    if (raise && raise != wnd) BringToTop(raise);
    if (!answers) {
        SetWndAlpha(wnd, 255);
        return false;
    }
    SetWndLayered(wnd, 0, 255, 0);
    RemovePropW(wnd, kClickThroughProp);
    return true;
}

// Only a window that answers is changed; false when it does not.
bool MakeClickThrough(HWND wnd) {
    if (!WndAnswers(wnd)) return false;
    SetPropW(wnd, kClickThroughProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
    SetExStyle(wnd, ExStyle(wnd) | kExTransparent);
    SetWndPosNoWait(wnd, HWND_TOPMOST, kKeepPlace);
    g_fx.clickThroughWnd = wnd;
    return true;
}

// `target` null: the hotkey on the foreground window; otherwise the system-menu click on T
// with F the foreground window.
void ToggleClickThrough(HWND target, HWND fore) {
    if (!Layering()) return;
    bool hotkey = target == nullptr;
    if (hotkey && (Has(Paused) || IsWnd(g_fx.movingWnd))) return;
    if (IsWnd(g_fx.clickThroughWnd)) {
        HWND front = hotkey ? GetForegroundWindow() : fore;
        if (UndoClickThrough(g_fx.clickThroughWnd, front)) g_fx.clickThroughWnd = nullptr;
        return;
    }
    g_fx.clickThroughWnd = nullptr;
    HWND x = hotkey ? GetForegroundWindow() : target;
    if (!IsWnd(x)) return;
    if (hotkey && !IsWindowVisible(x) && !IsWindowEnabled(x)) return;
    // A window translucent by the wheel is taken over with its alpha; one with a layering of
    // its own is refused, so undoing never takes away what the window set itself.
    bool takeOver = x == g_fx.wheelWnd && g_fx.wheelApplied != 0 && g_fx.wheelApplied != 255;
    if (!MayClickThrough(ExStyle(x), takeOver)) return;
    if (takeOver) {
        if (!MakeClickThrough(x)) return;
        g_fx.wheelWnd = nullptr;
        g_fx.prevForeWnd = nullptr;
        g_fx.wheelApplied = 0;
        return;
    }
    if (hotkey && x == g_fx.shell->desktop) return;
    if (MakeClickThrough(x))
        SetWndAlpha(x, static_cast<UINT>(InitialAlphaOf(g_MainSettings.MainFlag)));
}

BOOL CALLBACK UndoStray(HWND wnd, LPARAM) {
    if (GetPropW(wnd, kClickThroughProp)) UndoClickThrough(wnd, nullptr);
    return TRUE;
}

bool InRect(HWND wnd, POINT pt) {
    RECT r;
    return !GetWindowRect(wnd, &r) || PtInRect(&r, pt);
}

uint32_t ReportTime() {
    return static_cast<uint32_t>(GetMessageTime());
}

// The wheel sets the volume here, once per whole notch; true when the turn belongs to it.
bool WheelVolume(unsigned keys, int delta, const ReportPlace& at) {
    if (!Has(VolumeReady)) return false;
    ShellWnds& shell = *g_fx.shell;
    if (!IsWnd(shell.desktop)) shell.desktop = g_fx.findDesktop();
    POINT icon = TrayIconPoint();
    bool nearIcon = IsNearIconPoint(icon.x, icon.y, at.cursor.x, at.cursor.y);
    HWND atCursor = nearIcon ? WindowFromPoint(at.cursor) : nullptr;
    WheelVolumeFacts f = {g_MainSettings.MainFlag,
                          g_MainSettings.VolStep,
                          keys,
                          delta,
                          at.top && at.top == shell.desktop,
                          at.top && at.top == shell.taskbar,
                          shell.trayArea &&
                              (at.under == shell.trayArea || IsChild(shell.trayArea, at.under)),
                          nearIcon,
                          shell.taskbar && atCursor && IsChild(shell.taskbar, atCursor)};
    const WheelVolumeTurn turn =
        WheelVolumeNotches(&g_fx.notch, f, ReportTime(), g_MainSettings.WheelFlag);
    if (turn.step != 0) VolumeStep(turn.step, g_MainSettings.VolumeScale);
    return turn.volume;
}

// A turn while a window is taken: pending, translucent or raised.
void StepTakenWindow(const ReportPlace& at, int delta) {
    if (at.top != g_fx.wheelWnd || g_fx.wheelApplied == 0) return;
    if (g_fx.wheelAlphaNow == 255 && delta > 0) return;
    if (GetUpdateRect(g_fx.wheelWnd, nullptr, FALSE)) return;
    if (g_fx.wheelAlphaNow == 255) {
        ApplyTempAlpha();
        return;
    }
    int alpha = SteppedAlpha(g_fx.wheelAlphaNow, delta > 0);
    g_fx.wheelAlphaNow = alpha;
    uint32_t flag = g_MainSettings.MainFlag;
    if (alpha != kAlphaMax || (flag & (WheelRaise | WheelTempAlpha)) || !(flag & NoWheelClick)) {
        SetWndLayered(g_fx.wheelWnd, 0, static_cast<UINT>(alpha), LWA_ALPHA);
        return;
    }
    // Both options were switched off meanwhile and no middle click can end it: end it now.
    if (IsWnd(g_fx.prevForeWnd) && g_fx.prevForeWnd != g_fx.wheelWnd) BringToTop(g_fx.prevForeWnd);
    g_fx.prevForeWnd = nullptr;
    EndWheelAlpha();
}

void TakeWindow(const ReportPlace& at, unsigned keys, int delta) {
    if ((keys & kKeyShift) && Has(LAYERED_GETATTRIBUTES)) {
        BYTE alpha = 0;
        DWORD flags = 0;
        if (GetWndLayered(at.top, nullptr, &alpha, &flags) && (flags & LWA_ALPHA)) {
            SetWndLayered(at.top, 0, static_cast<UINT>(SteppedAlpha(alpha, delta > 0)), flags);
            return;
        }
    }
    uint32_t flag = g_MainSettings.MainFlag;
    if (!(flag & (WheelRaise | WheelTempAlpha))) return;
    g_fx.prevForeWnd = at.fore;
    if (!IsWnd(at.top) || at.top == g_fx.shell->desktop) return;
    if (g_fx.shell->desktop == g_fx.prevForeWnd) g_fx.prevForeWnd = nullptr;
    g_fx.wheelWnd = at.top;
    if (flag & WheelRaise) RaiseInBand(g_fx.wheelWnd);
    if (ExStyle(g_fx.wheelWnd) & kExLayered) {
        g_fx.wheelApplied = 0;
        if (g_fx.prevForeWnd == g_fx.wheelWnd) g_fx.wheelWnd = nullptr;
        return;
    }
    if ((flag & WheelTempAlpha) && !(flag & WheelAlpha)) {
        if (!(flag & WheelRaise) || delta < 0) {
            ApplyTempAlpha();
        } else if (g_fx.prevForeWnd == g_fx.wheelWnd) {
            g_fx.wheelWnd = nullptr;
        } else {
            g_fx.wheelApplied = 255;
            g_fx.wheelAlphaNow = 255;
        }
        return;
    }
    g_fx.wheelApplied = 0;
    g_fx.wheelAlphaNow = 255;
}

// The standard frame's answer for the point. DefWindowProcW gives it without waiting on the
// window; Wine answers HTNOWHERE for a window of another process there, and then the window
// is asked itself, with a bound.
int FrameHit(HWND top, POINT pt) {
    LPARAM at = MAKELPARAM(pt.x, pt.y);
    int hit = static_cast<int>(DefWindowProcW(top, WM_NCHITTEST, 0, at));
    DWORD_PTR answer = 0;
    if (hit == HTNOWHERE &&
        SendMessageTimeoutW(top, WM_NCHITTEST, 0, at, SMTO_ABORTIFHUNG, 20, &answer))
        hit = static_cast<int>(static_cast<LRESULT>(answer));
    return hit;
}

} // namespace

ReportPlace PlaceOfReport() {
    ReportPlace at = {};
    GetCursorPos(&at.cursor);
    at.under = RealWndFromPoint(at.cursor);
    at.top = GetTopLevelWnd(at.under);
    at.fore = GetForegroundWindow();
    return at;
}

void WheelActionsAttach(uint32_t* state, ShellWnds* shell, HWND (*findDesktop)()) {
    g_fx = {};
    g_fx.state = state;
    g_fx.shell = shell;
    g_fx.findDesktop = findDesktop;
    g_fx.wheelAlphaNow = 255;
}

void WheelActionsUndoLeftovers() {
    if (Layering()) EnumWindows(UndoStray, 0);
}

void OnWheelReport(unsigned keys, int delta) {
    const WheelNeedFacts facts = {
        g_MainSettings.MainFlag,  keys,
        Has(VolumeReady),         Has(LAYERED_GETATTRIBUTES),
        g_fx.wheelWnd != nullptr, g_fx.notch.rest != 0 || delta % WheelNotch != 0};
    const uint32_t need = WheelReportNeeds(facts);
    ReportPlace at = {};
    if (need & kWheelNeedPlace)
        at = PlaceOfReport();
    else if (need & kWheelNeedCursor)
        GetCursorPos(&at.cursor);
    if (WheelVolume(keys, delta, at)) return;
    if (!(need & kWheelNeedFrame)) return;
    if (!IsWnd(at.top)) return;
    int hit = FrameHit(at.top, at.cursor);
    if (!IsWheelFrameHit(hit)) return;
    // A report carries at most one notch (its delta is clamped to 120).
    if (!WheelTakeNotches(&g_fx.notch, at.top, kNotchFrame, delta, ReportTime(),
                          g_MainSettings.WheelFlag))
        return;
    if (IsWnd(g_fx.wheelWnd)) {
        StepTakenWindow(at, delta);
        return;
    }
    g_fx.wheelWnd = nullptr;
    TakeWindow(at, keys, delta);
}

void OnNcMiddleDown(const ReportPlace& at) {
    if (g_MainSettings.MainFlag & NoWheelClick) return;
    g_fx.ncClickWnd = at.under;
    g_fx.ncClickPoint = at.cursor;
}

void OnNcMiddleUp(int hitTest, const ReportPlace& at) {
    if (g_MainSettings.MainFlag & NoWheelClick) return;
    bool same =
        g_fx.ncClickWnd == at.under &&
        IsSameClickPoint(g_fx.ncClickPoint.x, g_fx.ncClickPoint.y, at.cursor.x, at.cursor.y);
    g_fx.ncClickWnd = nullptr;
    if (!same || !IsWnd(at.under)) return;
    HWND w = at.under;
    bool topLevel = w == at.top;
    switch (NcMiddleActionOf(hitTest)) {
    case NcEndAlpha:
        if (topLevel && Layering() && IsWnd(g_fx.wheelWnd)) EndWheelAlpha();
        break;
    case NcClickThrough:
        if (topLevel && Layering()) ToggleClickThrough(at.top, at.fore);
        break;
    case NcRaiseOrSink:
        if (IsWndResponding(at.top, 100) && RaiseInBand(w) == w) SendToBandBottom(w);
        break;
    case NcSinkOne:
        if (IsWndResponding(at.top, 100) && RaiseInBand(w) == w) {
            HWND below = ZOrderSearch(w, ZBelow, WS_VISIBLE, true);
            if (below && below != w) SetWndPosNoWait(w, below, kKeepPlace | SWP_NOSENDCHANGING);
        }
        break;
    case NcTopmost:
        if (topLevel && IsWndResponding(w, 100)) {
            HWND band = (ExStyle(w) & kExTopmost) ? HWND_NOTOPMOST : HWND_TOPMOST;
            SetWndPosNoWait(w, band, SWP_NOACTIVATE);
        }
        break;
    case NcNothing:
        break;
    }
}

void OnMiddleDown(unsigned keys, const ReportPlace& at) {
    g_fx.ncClickWnd = nullptr;
    if ((g_MainSettings.MainFlag & DesktopVolume) && (keys & kKeyShift) && Has(VolumeReady) &&
        at.top && at.top == g_fx.shell->desktop)
        VolumeMute(-1);
}

void OnMouseReport() {
    POINT pt = {};
    bool havePoint = GetCursorPos(&pt) != 0;
    HWND top = GetTopLevelWnd(WindowFromPoint(pt));
    HWND fore = GetForegroundWindow();
    if (IsSameClickPoint(g_fx.lastMovePoint.x, g_fx.lastMovePoint.y, pt.x, pt.y) &&
        top == g_fx.lastMoveTop && fore == g_fx.lastMoveFore)
        return;
    g_fx.lastMovePoint = pt;
    g_fx.lastMoveTop = top;
    g_fx.lastMoveFore = fore;
    if (IsWnd(g_fx.movingWnd)) return;
    if (!IsWnd(g_fx.wheelWnd)) {
        g_fx.wheelWnd = nullptr;
        return;
    }
    if (KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL)) return;
    HWND owner = ZOrderSearch(g_fx.wheelWnd, ZOwner, 0, false);
    HWND prev = g_fx.prevForeWnd;
    LeaveFacts f = {prev != nullptr, prev != fore, !havePoint || InRect(g_fx.wheelWnd, pt),
                    prev != g_fx.wheelWnd && prev != owner,
                    prev && havePoint && IsWnd(prev) && InRect(prev, pt)};
    if (WheelEffectEnds(f)) EndWheelEffect();
}

void OnClickThroughHotkey() {
    ToggleClickThrough(nullptr, nullptr);
}

void EndClickThroughOnActivate(HWND wnd) {
    if (!wnd || wnd != g_fx.clickThroughWnd || KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL)) return;
    if (!IsWnd(wnd) || UndoClickThrough(wnd, nullptr)) g_fx.clickThroughWnd = nullptr;
}

void SetMovingWnd(HWND wnd) {
    g_fx.movingWnd = wnd;
}
HWND MovingWnd() {
    return g_fx.movingWnd;
}

void EndWindowEffects() {
    EndWheelAlpha();
    if (IsWnd(g_fx.clickThroughWnd)) UndoClickThrough(g_fx.clickThroughWnd, nullptr);
    g_fx.clickThroughWnd = nullptr;
    g_fx.movingWnd = nullptr;
}
