// The message hook's wheel work: in the thread of the window that receives a WM_MOUSEWHEEL it
// finds the scroll bar the turn is meant for and replaces the message by scroll-bar messages
// or cursor keys. The arithmetic is hook/wheel_convert.h; this file finds windows and bars,
// keeps the per-process cache of the last decision and sends.
#include "common/config.h"
#include "common/wndutil.h"
#include "hook/hook_shared_win.h"
#include "hook/roll_win.h"
#include "hook/rule_lookup_win.h"
#include "hook/wheel_convert.h"
#include "hook/wheel_hook_win.h"

namespace {

constexpr UINT kSendTimeoutMs = 20;
constexpr uint32_t kScrollLockMarker = 0x100;
// The kind of the notch rest of the wheel translucency over captions.
constexpr uint32_t kCaptionNotch = WM_MOUSEWHEEL;

// The last decision of this process: a quick series of turns at one spot reuses it, and with it
// the scroll-bar search. Threads of one process share it (and the ramp) unguarded; a race only
// mixes their decisions.
struct WheelScrollCache {
    bool valid;
    HWND wnd;
    uint32_t keyWord;
    POINT pt;
    uint32_t kind; // 0, WM_HSCROLL, WM_VSCROLL or WM_KEYDOWN
    uint32_t dir;  // 0, WS_HSCROLL or WS_VSCROLL
    HWND target;
    HWND ctl;         // the scroll-bar control, or null
    uint32_t overBar; // 0, or the direction whose bar is under the cursor
};
WheelScrollCache g_cache;
// Set when the DLL attaches, so that it carries no writable data section.
WheelPreciseState g_precise;

struct Decision {
    uint32_t kind;
    uint32_t dir;
    HWND target;
    HWND ctl;
    uint32_t overBar;
};

DWORD StyleOf(HWND wnd) {
    return static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE));
}
DWORD ExStyleOf(HWND wnd) {
    return static_cast<DWORD>(GetWindowLongW(wnd, GWL_EXSTYLE));
}

uint32_t KindOfDir(uint32_t dir) {
    return dir == WS_VSCROLL ? WM_VSCROLL : WM_HSCROLL;
}

LPARAM PackPoint(POINT pt) {
    return static_cast<LPARAM>(
        static_cast<DWORD>(MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
}

// A window the container search may climb out of: a plain child, not a dialog frame or MDI child.
bool PlainChild(HWND wnd) {
    return (StyleOf(wnd) & WS_CHILD) && !(StyleOf(wnd) & WS_DLGFRAME) &&
           !(ExStyleOf(wnd) & WS_EX_MDICHILD);
}

// The rectangles of the reference window and of the bar held so far are read once, not again
// for every child the enumeration visits.
struct BarSearch {
    HWND found;
    KRect held; // found's rectangle
    KRect ref;
    uint32_t dir;
    POINT pt;
    int cx; // SM_CXVSCROLL
    int cy; // SM_CYHSCROLL
};

bool ReadRect(HWND wnd, KRect* out) {
    RECT r;
    if (!GetWindowRect(wnd, &r)) return false;
    *out = KRect{r.left, r.top, r.right, r.bottom};
    return true;
}

BOOL CALLBACK ScrollBarNearProc(HWND bar, LPARAM lParam) {
    BarSearch* s = reinterpret_cast<BarSearch*>(lParam);
    if (!IsWindowEnabled(bar) || !IsWindowVisible(bar)) return TRUE;
    if (!GetScrollBarCtlDir(bar, s->dir) && !GetNuiScrollBarDir(bar, s->dir)) return TRUE;
    KRect kb;
    if (!ReadRect(bar, &kb)) return TRUE;
    if (WheelBarNearTake(&kb, (StyleOf(bar) & SBS_VERT) != 0, &s->ref, s->dir, s->pt.x, s->pt.y,
                         s->cx, s->cy, s->found ? &s->held : nullptr)) {
        s->found = bar;
        s->held = kb;
    }
    return TRUE;
}

// Decides kind, direction, target, control and over-bar indicator afresh.
Decision Decide(HWND h0, uint32_t w, uint32_t keys, POINT pt) {
    Decision d = {};
    const DWORD style = StyleOf(h0);
    if (w & CursorKeyScroll) {
        KRect client = {};
        const KRect* pc = nullptr;
        if (w & (VScrollBarDetect | HScrollBarDetect)) {
            RECT rc;
            if (GetClientRect(h0, &rc)) {
                MapWindowPoints(h0, nullptr, reinterpret_cast<POINT*>(&rc), 2);
                client = KRect{rc.left, rc.top, rc.right, rc.bottom};
                pc = &client;
            }
        }
        uint32_t overBar = 0;
        d.dir = WheelKeyDirection(w, keys, pc, pt.x, pt.y, GetSystemMetrics(SM_CXVSCROLL),
                                  GetSystemMetrics(SM_CYHSCROLL), &overBar);
        d.overBar = overBar;
        d.kind = d.dir ? WM_KEYDOWN : 0;
        d.target = h0;
        return d;
    }

    if (w & (VScrollBarDetect | HScrollBarDetect)) {
        LRESULT hit = DefWindowProcW(h0, WM_NCHITTEST, 0, PackPoint(pt));
        if (hit == HTVSCROLL && (w & VScrollBarDetect)) {
            d = Decision{WM_VSCROLL, WS_VSCROLL, h0, nullptr, WS_VSCROLL};
            return d;
        }
        if (hit == HTHSCROLL && (w & HScrollBarDetect)) {
            d = Decision{WM_HSCROLL, WS_HSCROLL, h0, nullptr, WS_HSCROLL};
            return d;
        }
        // The window is a scroll-bar control, or a part of a ribbon-style ("NUIScrollbar") bar.
        HWND bars[2] = {h0, nullptr};
        HWND owners[2] = {GetParent(h0), nullptr};
        if (style & WS_CHILD) {
            bars[1] = GetParent(h0);
            owners[1] = bars[1] ? GetParent(bars[1]) : nullptr;
        }
        for (int i = 0; i < 2; ++i) {
            if (!bars[i]) continue;
            uint32_t dir = i == 0 ? GetScrollBarCtlDir(bars[i], 0) : GetNuiScrollBarDir(bars[i], 0);
            if (!dir) continue;
            if (owners[i] && ((dir == WS_VSCROLL && (w & VScrollBarDetect)) ||
                              (dir == WS_HSCROLL && (w & HScrollBarDetect))))
                return Decision{KindOfDir(dir), dir, owners[i], bars[i], dir};
        }
    }

    d.kind = WheelScrollKindForKeys(w, keys);
    if (!d.kind) return d;
    d.dir = d.kind == WM_VSCROLL ? WS_VSCROLL : WS_HSCROLL;
    if (style & d.dir) {
        d.target = h0;
    } else if (w & ScrollBarSearch) {
        d.ctl = FindScrollBarNear(h0, d.dir, pt);
        d.target =
            d.ctl ? GetParent(d.ctl) : FindAncestorWithStyle(h0, d.dir | WS_VISIBLE, WS_DISABLED);
    }
    return d;
}

// Sends the scroll message `repeat` times and, when every send went through, SB_ENDSCROLL.
void SendScroll(HWND target, UINT kind, HWND ctl, uint32_t code, uint32_t repeat) {
    DWORD_PTR ignored = 0;
    for (uint32_t i = 0; i < repeat; ++i) {
        if (!SendMessageTimeoutW(target, kind, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(ctl),
                                 SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored))
            return;
    }
    SendMessageTimeoutW(target, kind, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(ctl),
                        SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
}

} // namespace

void WheelScrollAttach() {
    g_precise = WheelPreciseInit;
}

bool ReadScrollBarCtl(HWND ctl, SCROLLINFO* si) {
    if (GetWindowThreadProcessId(ctl, nullptr) == GetCurrentThreadId())
        return GetScrollInfo(ctl, SB_CTL, si) != FALSE;
    // GetScrollInfo would send SBM_GETSCROLLINFO to the bar's thread and wait for it.
    DWORD_PTR ok = 0;
    return SendMessageTimeoutW(ctl, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si),
                               SMTO_ABORTIFHUNG, kSendTimeoutMs, &ok) &&
           ok;
}

uint32_t GetScrollBarCtlDir(HWND wnd, uint32_t wanted) {
    wchar_t cls[32];
    int n = GetWndClassName(wnd, cls, 32);
    return WheelScrollBarCtlDir(cls, n, StyleOf(wnd), wanted);
}

uint32_t GetNuiScrollBarDir(HWND wnd, uint32_t wanted) {
    wchar_t cls[16];
    int n = GetWndClassName(wnd, cls, 16);
    return WheelNuiScrollBarDir(cls, n, StyleOf(wnd), wanted);
}

HWND FindAncestorWithStyle(HWND wnd, DWORD required, DWORD forbidden) {
    if (!wnd || !(StyleOf(wnd) & WS_CHILD)) return nullptr;
    for (int depth = 0; depth < 256; ++depth) {
        wnd = GetParent(wnd);
        if (!wnd) return nullptr;
        DWORD s = StyleOf(wnd);
        if ((s & required) == required && !(s & forbidden)) return wnd;
        if (!(s & WS_CHILD)) return nullptr;
    }
    return nullptr;
}

HWND FindScrollBarNear(HWND wnd, uint32_t direction, POINT pt) {
    HWND container = wnd;
    if (PlainChild(wnd)) {
        HWND parent = GetParent(wnd);
        if (parent) {
            container = parent;
            if (PlainChild(parent)) {
                HWND grand = GetParent(parent);
                if (grand) container = grand;
            }
        }
    }
    BarSearch s = {nullptr,
                   {},
                   {},
                   direction,
                   pt,
                   GetSystemMetrics(SM_CXVSCROLL),
                   GetSystemMetrics(SM_CYHSCROLL)};
    if (ReadRect(wnd, &s.ref))
        EnumChildWindows(container, ScrollBarNearProc, reinterpret_cast<LPARAM>(&s));
    if (s.found || container == wnd) return s.found;
    if (ReadRect(container, &s.ref))
        EnumChildWindows(container, ScrollBarNearProc, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

WheelMsgOutcome HandleWheelMessage(int code, WPARAM removal, MSG* msg, LRESULT* result) {
    const int32_t delta = static_cast<int16_t>(HIWORD(msg->wParam));
    if (delta == 0) return WMO_PASS;
    const HookBlock& b = Block();
    const uint32_t mainFlag = b.mainFlag;
    const uint32_t global = b.wheelFlag;
    const uint32_t mapFlags = b.mapFlags;
    const uint32_t keys = LOWORD(msg->wParam);
    HWND h0 = msg->hwnd;
    if (!h0) return WMO_CONTINUE;

    // Over a caption or frame the wheel belongs to the translucency and raise features (the
    // main program raises on the wheel report); the window gets nothing.
    if (mainFlag & (WheelRaise | WheelTempAlpha | WheelAlpha)) {
        HWND top = GetTopLevelWnd(h0);
        LRESULT hit = top ? DefWindowProcW(top, WM_NCHITTEST, 0, PackPoint(msg->pt)) : HTNOWHERE;
        if (hit == HTCAPTION || (hit >= HTMINBUTTON && hit <= HTBORDER)) {
            // One step per whole notch of the message taken out of the queue: a peek that
            // leaves it there steps nothing, and high-resolution wheels add up to notches.
            if ((mainFlag & WheelAlpha) && (removal & PM_REMOVE) &&
                (hit == HTCAPTION || hit == HTMINBUTTON || hit == HTMAXBUTTON)) {
                const uint32_t notches =
                    WheelTakeNotches(&g_precise.notch, top, kCaptionNotch, delta,
                                     static_cast<uint32_t>(msg->time), global);
                for (uint32_t i = 0; i < notches; ++i)
                    WheelTransparencyStep(top, delta, keys);
            }
            msg->message = WM_NULL;
            return WMO_CONTINUE;
        }
    }

    uint32_t w = global;
    if (mapFlags & MapWheelRulesOn) {
        uint32_t value = 0;
        if (LookupWheelRule(h0, FlagField(mapFlags, MapWheelCounter), g_local.exePath,
                            g_local.exeNamePos, &value, nullptr) &
            1)
            w = value;
    }
    uint32_t keyWord = keys;
    w = WheelApplyScrollLock(w, global, (GetKeyState(VK_SCROLL) & 1) != 0, GetKeyState(VK_LWIN) < 0,
                             &keyWord);

    if (WheelWantsConversion(w)) {
        Decision d;
        WheelScrollCache& c = g_cache;
        if (c.valid && c.wnd == h0 && c.keyWord == keyWord &&
            WheelCacheNear(c.pt.x, c.pt.y, msg->pt.x, msg->pt.y) &&
            (!c.ctl || IsWindowEnabled(c.ctl))) {
            d = Decision{c.kind, c.dir, c.target, c.ctl, c.overBar};
        } else {
            d = Decide(h0, w, keys, msg->pt);
            c.valid = false;
            c.wnd = h0;
            c.keyWord = keyWord;
            c.pt = msg->pt;
            c.kind = d.kind;
            c.dir = d.dir;
            c.target = d.target;
            c.ctl = d.ctl;
            c.overBar = d.overBar;
            c.valid = true;
        }
        const bool removing = (removal & PM_REMOVE) != 0;
        if (d.target && d.kind == WM_KEYDOWN) {
            WheelKeyFacts kf = {w,
                                global,
                                keys,
                                delta,
                                d.dir == WS_VSCROLL,
                                d.overBar,
                                removing,
                                static_cast<uint32_t>(msg->time),
                                d.target};
            WheelKeyPlan plan;
            if (WheelKeyDecide(&kf, &g_precise, &plan) == WCV_SEND) {
                UINT scan = MapVirtualKeyW(plan.vk, 0);
                for (uint32_t i = 0; i < plan.repeat; ++i)
                    PostMessageW(d.target, WM_KEYDOWN, plan.vk,
                                 static_cast<LPARAM>(WheelKeyDownLParam(scan)));
                PostMessageW(d.target, WM_KEYUP, plan.vk,
                             static_cast<LPARAM>(WheelKeyUpLParam(scan)));
            }
            msg->message = WM_NULL;
            *result = CallNextHookEx(nullptr, code, removal, reinterpret_cast<LPARAM>(msg));
            return WMO_DONE;
        }
        if (d.target && (d.kind == WM_VSCROLL || d.kind == WM_HSCROLL)) {
            WheelScrollFacts sf = {};
            sf.wheel = w;
            sf.globalWheel = global;
            sf.keys = keys;
            sf.delta = delta;
            sf.kind = d.kind;
            sf.overBar = d.overBar;
            sf.targetIsSelf = d.target == h0;
            sf.removing = removing;
            sf.targetEnabled = IsWindowEnabled(d.target) != FALSE;
            sf.time = static_cast<uint32_t>(msg->time);
            sf.target = d.target;
            WheelScrollPlan plan;
            WheelConvertVerdict v = WheelScrollDecide(&sf, &g_precise, &plan);
            if (v == WCV_NEED_BAR) {
                SCROLLINFO si = {};
                si.cbSize = sizeof si;
                si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
                sf.barRead = d.ctl
                                 ? ReadScrollBarCtl(d.ctl, &si)
                                 : GetScrollInfo(d.target, d.kind == WM_VSCROLL ? SB_VERT : SB_HORZ,
                                                 &si) != FALSE;
                sf.barPos = si.nPos;
                sf.barMin = si.nMin;
                sf.barKnown = true;
                v = WheelScrollDecide(&sf, &g_precise, &plan);
            }
            if (v != WCV_LEAVE && v != WCV_NEED_BAR) {
                msg->message = WM_NULL;
                *result = CallNextHookEx(nullptr, code, removal, reinterpret_cast<LPARAM>(msg));
                if (v == WCV_SEND) SendScroll(d.target, d.kind, d.ctl, plan.code, plan.repeat);
                return WMO_DONE;
            }
        }
    }

    // Shift+Ctrl+wheel on the desktop sets the volume; the desktop must not resize its icons.
    // The shell reports the version it is manifested for, so every version from 6 on counts.
    if ((keys & (MK_SHIFT | MK_CONTROL)) == (MK_SHIFT | MK_CONTROL) && g_local.osMajor >= 6 &&
        (mainFlag & DesktopVolume) && IsWndClassName(h0, L"SysListView32")) {
        HWND top = GetTopLevelWnd(h0);
        if (top && IsWndClassName(top, L"Progman")) msg->wParam &= ~static_cast<WPARAM>(MK_CONTROL);
    }
    return WMO_CONTINUE;
}
