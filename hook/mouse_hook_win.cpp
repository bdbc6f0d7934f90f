// The mouse hook: runs in the thread that is about to take a mouse message out of its queue
// (for the wheel, the thread with the keyboard focus). It re-posts wheel turns to the window
// under the cursor, activates or focuses it on the way, reports the wheel and mouse moves to
// the main program. The routing decision is hook/wheel_route.h; this file gathers its facts
// and carries out its steps.
#include "common/config.h"
#include "common/strutil.h"
#include "common/wndutil.h"
#include "hook/hook_shared_win.h"
#include "hook/rule_lookup_win.h"
#include "hook/wheel_hook_win.h"
#include "hook/wheel_route.h"

namespace {

constexpr UINT kSendTimeoutMs = 20;

// Tick of the last move report of this process (a wheel report counts as one).
DWORD g_lastMoveReport;

// Each question costs the focused thread a round trip to the system, so a turn asks what it
// can once, and a series of turns reuses what cannot have changed: at the same spot, with the
// same window found there, the window that takes the input is the same (no hit test); while
// that window stays under the cursor, its top-level window and MDI frame are the same.
constexpr DWORD kSpotMs = 500;
constexpr DWORD kWindowMs = 1000;
struct WheelSpot {
    DWORD thread;
    DWORD tick;
    POINT pt;
    HWND found; // what WindowFromPoint gave
    HWND under; // the window that takes the input there
    HWND underTop;
    bool noMdi; // the window lies in no MDI child (anything else is asked again)
    bool wow64Known;
    bool underForeign;
    int32_t wow64Under, wow64Self;
};
WheelSpot g_spot;

bool Down(const BYTE* keys, int vk) {
    return (keys[vk] & 0x80) != 0;
}

uint32_t ModifierByte(const BYTE* keys) {
    return WheelKeysFromState(Down(keys, VK_LBUTTON), Down(keys, VK_RBUTTON), Down(keys, VK_SHIFT),
                              Down(keys, VK_CONTROL), Down(keys, VK_MBUTTON),
                              Down(keys, VK_XBUTTON1), Down(keys, VK_XBUTTON2));
}

LPARAM PackPoint(POINT pt) {
    return static_cast<LPARAM>(WheelPackPoint(pt.x, pt.y));
}

DWORD ThreadOf(HWND wnd) {
    return GetWindowThreadProcessId(wnd, nullptr);
}

// A window of another thread may be hung; a synchronous SetWindowPos would then wait for it.
void RaiseWnd(HWND wnd) {
    UINT flags = SWP_NOMOVE | SWP_NOSIZE;
    if (ThreadOf(wnd) != GetCurrentThreadId()) flags |= SWP_ASYNCWINDOWPOS;
    SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, flags);
}

// Answers one question of the routing decision or carries out one of its actions.
void RunStep(const WheelRouteStep& s, WheelRouteFacts* f, POINT pt) {
    switch (s.op) {
    case WRO_ASK_WOW64: {
        DWORD pid = 0;
        GetWindowThreadProcessId(s.wnd, &pid);
        f->underForeign = pid != GetCurrentProcessId();
        if (f->underForeign) {
            f->wow64Under = IsWow64Wnd(s.wnd);
            f->wow64Self = IsWow64Wnd(nullptr);
        }
        break;
    }
    case WRO_ASK_RULE: {
        uint32_t flags = 0, value = 0;
        if (!LookupWheelRuleAny(s.wnd, f->mapFlags, &flags, &value)) flags = value = 0;
        f->ruleFlags = flags;
        f->ruleValue = value;
        break;
    }
    case WRO_ASK_PASS: {
        HWND pass = GetPassThroughWnd(s.wnd, pt);
        f->pass = pass;
        f->passTop = pass != s.wnd ? GetTopLevelWnd(pass) : f->underTop;
        break;
    }
    case WRO_ASK_ACT_CLASS:
        f->actClassLen = GetWndClassName(s.wnd, f->actClass, WheelActClassSize);
        f->actTopClassLen = GetWndClassName(s.wnd2, f->actTopClass, WheelActClassSize);
        break;
    case WRO_ASK_HIT:
        f->hit = static_cast<int32_t>(DefWindowProcW(s.wnd, WM_NCHITTEST, 0, PackPoint(pt)));
        break;
    case WRO_ASK_MDI: {
        bool workbook = false;
        HWND m = GetMdiChildWnd(s.wnd, &workbook);
        f->mdiChild = m;
        f->mdiWorkbook = workbook;
        if (m) {
            f->mdiHoldsReceiver = IsChild(m, f->receiver) != FALSE;
            f->mdiInFront = GetWindow(m, GW_HWNDPREV) == nullptr;
        }
        break;
    }
    case WRO_ASK_MDI_ACTIVE: {
        DWORD_PTR active = 0;
        f->mdiActiveOk = SendMessageTimeoutW(GetParent(s.wnd), WM_MDIGETACTIVE, 0, 0,
                                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &active) != 0;
        f->mdiActive = f->mdiActiveOk ? reinterpret_cast<HWND>(active) : nullptr;
        break;
    }
    case WRO_ASK_RECV_MDI: {
        bool workbook = false;
        f->receiverInMdi = GetMdiChildWnd(s.wnd, &workbook) != nullptr;
        break;
    }
    case WRO_ASK_FOCUS:
        f->focus = GetFocus();
        break;
    case WRO_ASK_FORE:
        f->fore = GetForegroundWindow();
        break;
    case WRO_ASK_DEST_CLASS:
        f->recvClassLen = GetWndClassName(s.wnd, f->recvClass, WheelDestClassSize);
        f->destClassLen = GetWndClassName(s.wnd2, f->destClass, WheelDestClassSize);
        break;
    case WRO_ACTIVATE:
        f->activated = ActivateWndFromHook(s.wnd) != nullptr;
        break;
    case WRO_RAISE:
        RaiseWnd(s.wnd);
        break;
    case WRO_MDI_ACTIVATE:
        RaiseWnd(s.wnd);
        PostMessageW(s.wnd, WM_CHILDACTIVATE, 0, 0);
        break;
    case WRO_SET_FOCUS:
        SetFocus(s.wnd);
        break;
    case WRO_REPORT: {
        const HookOwner& report = Block().getMsg;
        if (report.owner)
            PostMessageW(report.owner, report.msg, static_cast<WPARAM>(s.wParam),
                         static_cast<LPARAM>(s.lParam));
        g_lastMoveReport = GetTickCount();
        break;
    }
    case WRO_POST:
        if (s.msg == WM_MOUSEWHEEL || s.msg == WM_MOUSEHWHEEL)
            PostOwnTurn(s.wnd, s.msg, static_cast<WPARAM>(s.wParam), static_cast<LPARAM>(s.lParam));
        else
            PostMessageW(s.wnd, s.msg, static_cast<WPARAM>(s.wParam),
                         static_cast<LPARAM>(s.lParam));
        break;
    case WRO_PASS:
    case WRO_SWALLOW:
        break;
    }
}

// True when the turn is consumed.
bool RouteWheel(UINT message, const MOUSEHOOKSTRUCTEX* hs) {
    // Seen, whatever becomes of it: the message hooks know its re-post from a missed turn.
    g_area.mouseWheelTick = GetTickCount();
    WheelRouteFacts f = {};
    const POINT pt = hs->pt;
    f.message = message;
    f.delta = static_cast<int16_t>(HIWORD(hs->mouseData));
    f.x = pt.x;
    f.y = pt.y;
    const HookBlock& b = Block();
    f.wheelFlag = b.wheelFlag;
    f.mainFlag = b.mainFlag;
    f.mapFlags = b.mapFlags;
    f.osMajor = g_local.osMajor;
    // One read of the key state instead of one per key.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    f.keys = ModifierByte(keys);
    f.lwinDown = Down(keys, VK_LWIN);
    f.reportOwner = b.getMsg.owner != nullptr;
    f.receiver = hs->hwnd;

    WheelSpot& spot = g_spot;
    const DWORD now = GetTickCount();
    const DWORD self = GetCurrentThreadId();
    HWND found = WindowFromPoint(pt);
    const bool sameSpot = spot.thread == self && now - spot.tick <= kSpotMs && spot.pt.x == pt.x &&
                          spot.pt.y == pt.y && spot.found == found;
    HWND under = sameSpot ? spot.under : RealWndBeneath(found, pt);
    const bool sameWindow =
        spot.thread == self && now - spot.tick <= kWindowMs && under && spot.under == under;
    f.under = under;
    f.underTop = sameWindow ? spot.underTop : under ? GetTopLevelWnd(under) : nullptr;
    if (sameWindow && spot.noMdi) {
        f.mdiChild = nullptr;
        f.have |= WheelRouteBit(WRO_ASK_MDI);
    }
    if (sameWindow && spot.wow64Known) {
        f.underForeign = spot.underForeign;
        f.wow64Under = spot.wow64Under;
        f.wow64Self = spot.wow64Self;
        f.have |= WheelRouteBit(WRO_ASK_WOW64);
    }
    const uint32_t cached = f.have;
    // Every question and action comes at most once, so the loop ends; the bound only guards
    // against a decision that would not.
    bool swallow = false;
    for (int i = 0; i < 32; ++i) {
        WheelRouteStep s = WheelRouteNext(&f);
        if (s.op == WRO_PASS) break;
        if (s.op == WRO_SWALLOW) {
            swallow = true;
            break;
        }
        RunStep(s, &f, pt);
        f.have |= WheelRouteBit(s.op);
    }
    const uint32_t asked = f.have & ~cached;
    spot.thread = self;
    spot.tick = now;
    spot.pt = pt;
    spot.found = found;
    if (!sameWindow) {
        spot.noMdi = false;
        spot.wow64Known = false;
    }
    spot.under = under;
    spot.underTop = f.underTop;
    if (asked & WheelRouteBit(WRO_ASK_MDI)) spot.noMdi = f.mdiChild == nullptr;
    if (asked & WheelRouteBit(WRO_ASK_WOW64)) {
        spot.wow64Known = true;
        spot.underForeign = f.underForeign;
        spot.wow64Under = f.wow64Under;
        spot.wow64Self = f.wow64Self;
    }
    return swallow;
}

void ReportMove(UINT message, const MOUSEHOOKSTRUCT* hs) {
    DWORD now = GetTickCount();
    const HookBlock& b = Block();
    if (!MouseMoveReportDue(b.mainFlag, now, g_lastMoveReport)) return;
    HWND owner = b.mouse.owner;
    if (!owner) return;
    g_lastMoveReport = now;
    PostMessageW(owner, b.mouse.msg, MAKEWPARAM(message, static_cast<WORD>(hs->wHitTestCode)),
                 PackPoint(hs->pt));
}

} // namespace

int GetActivationClass(HWND wnd, HWND top) {
    wchar_t cls[WheelActClassSize];
    wchar_t topCls[WheelActClassSize];
    int n = GetWndClassName(wnd, cls, WheelActClassSize);
    int tn = GetWndClassName(top, topCls, WheelActClassSize);
    return WheelActivationClass(cls, n, topCls, tn);
}

HWND ActivateWndFromHook(HWND top) {
    HWND fore = GetForegroundWindow();
    DWORD self = GetCurrentThreadId();
    DWORD tw = top ? ThreadOf(top) : 0;
    DWORD tf = fore ? ThreadOf(fore) : 0;
    if (!self || !tw) return nullptr;
    // Activating a window of a hung thread through attached input would wait for that thread.
    if (tw != self) {
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored))
            return nullptr;
    }
    const bool attachFore = tf && tf != self;
    const bool attachTarget = tw != tf && tw != self && tf;
    if (attachFore) AttachThreadInput(self, tf, TRUE);
    if (attachTarget) AttachThreadInput(tw, tf, TRUE);
    HWND r = SetActiveWindow(top);
    if (!r && SetForegroundWindow(top)) r = fore;
    if (attachTarget) AttachThreadInput(tw, tf, FALSE);
    if (attachFore) AttachThreadInput(self, tf, FALSE);
    return r;
}

HWND FindAncestorWithExStyle(HWND wnd, DWORD required, DWORD forbidden) {
    // Parent chains are short; the bound only keeps a broken one from looping.
    for (int depth = 0; wnd && depth < 256; ++depth) {
        DWORD ex = static_cast<DWORD>(GetWindowLongW(wnd, GWL_EXSTYLE));
        if ((ex & required) == required && !(ex & forbidden)) return wnd;
        if (!(GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD)) return nullptr;
        wnd = GetParent(wnd);
    }
    return nullptr;
}

HWND GetMdiChildWnd(HWND wnd, bool* isWorkbook) {
    if (IsWndClassName(wnd, L"EXCEL7")) {
        if (isWorkbook) *isWorkbook = true;
        return wnd;
    }
    if (isWorkbook) *isWorkbook = false;
    return FindAncestorWithExStyle(wnd, WS_EX_MDICHILD, 0);
}

HWND GetPassThroughWnd(HWND wnd, POINT pt) {
    LRESULT hit = DefWindowProcW(wnd, WM_NCHITTEST, 0, PackPoint(pt));
    if (hit == HTHSCROLL || hit == HTVSCROLL) return wnd;
    HWND base = (GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD) ? GetParent(wnd) : nullptr;
    if (!base) {
        // An owned pop-up (an overlay) passes to what lies beneath it in its owner, whatever
        // thread that belongs to.
        HWND owner = GetWindow(wnd, GW_OWNER);
        if (HWND found =
                owner ? WndFromPointEx(owner, pt, wnd, WFP_VISIBLE | WFP_ENABLED) : nullptr)
            return found;
        HWND below = WndFromPointEx(nullptr, pt, wnd, WFP_VISIBLE | WFP_NOCLICKTHROUGH);
        if (!below || ThreadOf(below) != ThreadOf(wnd)) return wnd;
        base = below;
    }
    HWND found = WndFromPointEx(base, pt, wnd, WFP_VISIBLE | WFP_ENABLED);
    return found ? found : wnd;
}

bool IsSameWndClass(HWND a, HWND b) {
    wchar_t ca[WheelDestClassSize];
    wchar_t cb[WheelDestClassSize];
    int na = GetWndClassName(a, ca, WheelDestClassSize);
    int nb = GetWndClassName(b, cb, WheelDestClassSize);
    return ClassNameEqualW(ca, na, cb, nb);
}

LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && lParam) {
        const UINT message = static_cast<UINT>(wParam);
        if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
            if (RouteWheel(message, reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam))) return 1;
        } else if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) {
            ReportMove(message, reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
