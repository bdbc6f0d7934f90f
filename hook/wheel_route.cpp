#include "hook/wheel_route.h"

#include "common/strutil.h"
#include "hook/wheel_flags.h"

namespace {

struct ActivationEntry {
    bool top; // tests the top-level window's class, else the window's own
    const WChar* name;
    int len;
    int result;
};

// Drop-down lists and menus must not steal the activation from the window they belong to; the
// desktop and the taskbar are activated without eating the turn.
constexpr ActivationEntry kActivationTable[] = {
    {false, KW("ComboLBox"), 9, 0}, {true, KW("Auto-Suggest Dropdown"), 21, 0},
    {true, KW("DropDown"), 8, 0},   {true, KW("BaseBar"), 7, 0},
    {true, KW("Progman"), 7, 2},    {true, KW("Shell_TrayWnd"), 13, 2},
};

// Hit-test codes over which activation may happen while the main program raises windows by
// their caption or frame: HTCLIENT, HTSIZE, HTMENU, HTHSCROLL, HTVSCROLL.
bool ActivationHitAllowed(int32_t hit) {
    return hit == 1 || hit == 4 || hit == 5 || hit == 6 || hit == 7;
}

WheelRouteStep Finish(WheelRouteOp op) {
    WheelRouteStep s = {};
    s.op = op;
    return s;
}

WheelRouteStep Step(WheelRouteOp op, WheelWnd wnd, WheelWnd wnd2 = nullptr) {
    WheelRouteStep s = {};
    s.op = op;
    s.wnd = wnd;
    s.wnd2 = wnd2;
    return s;
}

int ClampLen(int len, int size) {
    if (len < 0) return 0;
    return len < size ? len : size - 1;
}

} // namespace

int WheelActivationClass(const WChar* cls, int len, const WChar* topCls, int topLen) {
    for (const ActivationEntry& e : kActivationTable) {
        if (e.top ? ClassNameEqualW(topCls, topLen, e.name, e.len)
                  : ClassNameEqualW(cls, len, e.name, e.len))
            return e.result;
    }
    return 1;
}

uintptr_t WheelReportWParam(uint32_t message, int32_t delta, uint32_t keys) {
    int32_t d = delta < -120 ? -120 : (delta > 120 ? 120 : delta);
    uint32_t high = (static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(d)))) |
                    ((keys & 0xFF) << 8);
    return static_cast<uintptr_t>((message & 0xFFFF) | (high << 16));
}

intptr_t WheelPackPoint(int32_t x, int32_t y) {
    uint32_t packed =
        (static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16);
    return static_cast<intptr_t>(packed);
}

uint32_t WheelKeysFromState(bool lbutton, bool rbutton, bool shift, bool control, bool mbutton,
                            bool xbutton1, bool xbutton2) {
    return (lbutton ? MkLButton : 0) | (rbutton ? MkRButton : 0) | (shift ? MkShift : 0) |
           (control ? MkControl : 0) | (mbutton ? MkMButton : 0) | (xbutton1 ? MkXButton1 : 0) |
           (xbutton2 ? MkXButton2 : 0);
}

bool MouseMoveReportDue(uint32_t mainFlag, uint32_t now, uint32_t lastReport) {
    return (mainFlag & (WheelRaise | WheelTempAlpha)) != 0 && now - lastReport >= 10;
}

WheelRouteStep WheelRouteNext(const WheelRouteFacts* f) {
    const uint32_t have = f->have;
    auto has = [have](WheelRouteOp op) { return (have & WheelRouteBit(op)) != 0; };
    const uint32_t g = f->wheelFlag;
    const WheelWnd t = f->under;
    // The delta is a 16-bit quantity on the wire.
    const int32_t delta = static_cast<int16_t>(static_cast<uint16_t>(f->delta));

    // A window of the other bitness is left entirely alone.
    if ((g & Wow64Check) && t) {
        if (!has(WRO_ASK_WOW64)) return Step(WRO_ASK_WOW64, t);
        if (f->underForeign && f->wow64Under != f->wow64Self) return Finish(WRO_PASS);
    }

    // In the global word bit 0x8 means MDI activation; only a rule's word carries WheelFocus.
    uint32_t w = g & ~WheelActivateMdi;
    if ((f->mapFlags & MapWheelRulesOn) && t) {
        if (!has(WRO_ASK_RULE)) return Step(WRO_ASK_RULE, t);
        if (f->ruleFlags & 1) w = f->ruleValue;
    }

    WheelWnd pass = nullptr, passTop = nullptr;
    WheelWnd act = nullptr, actTop = nullptr;
    bool marked = false;
    if (t) {
        if ((w & WheelPassThrough) &&
            ((g & WheelActivate) || (w & WheelFocus) || (f->osMajor >= 5 && (w & WheelToPoint)))) {
            if (f->lwinDown) {
                pass = t;
                passTop = f->underTop;
            } else {
                if (!has(WRO_ASK_PASS)) return Step(WRO_ASK_PASS, t);
                pass = f->pass;
                passTop = f->passTop;
            }
        }
        if (w & WheelPassThrough) {
            act = pass;
            actTop = passTop;
        } else {
            act = t;
            actTop = f->underTop;
        }

        // The foreground window is asked for only by the steps that compare with it.
        const bool wantsFore =
            ((w & g & WheelActivate) && !f->lwinDown && actTop) || ((w & WheelFocus) && act);
        if (wantsFore && !has(WRO_ASK_FORE)) return Step(WRO_ASK_FORE, nullptr);
        if ((w & g & WheelActivate) && !f->lwinDown && actTop && actTop != f->fore) {
            if (!has(WRO_ASK_ACT_CLASS)) return Step(WRO_ASK_ACT_CLASS, act, actTop);
            int c = WheelActivationClass(f->actClass, ClampLen(f->actClassLen, WheelActClassSize),
                                         f->actTopClass,
                                         ClampLen(f->actTopClassLen, WheelActClassSize));
            bool allowed = c != 0;
            // Over a caption or frame the main program's raise feature acts instead.
            if (allowed && (f->mainFlag & (WheelRaise | WheelTempAlpha))) {
                if (!has(WRO_ASK_HIT)) return Step(WRO_ASK_HIT, actTop);
                allowed = ActivationHitAllowed(f->hit);
            }
            if (allowed) {
                marked = true;
                if (!has(WRO_ACTIVATE)) return Step(WRO_ACTIVATE, actTop);
                if (f->activated) {
                    if (!has(WRO_RAISE)) return Step(WRO_RAISE, actTop);
                    // The turn that activated an ordinary window is used up by it.
                    if (c == 1) return Finish(WRO_SWALLOW);
                }
            }
        }

        if ((g & WheelActivateMdi) && !marked && t != f->receiver) {
            if (!has(WRO_ASK_MDI)) return Step(WRO_ASK_MDI, t);
            const WheelWnd m = f->mdiChild;
            if (m && m != f->receiver && !f->mdiHoldsReceiver && !f->mdiInFront) {
                if (!has(WRO_ASK_MDI_ACTIVE)) return Step(WRO_ASK_MDI_ACTIVE, m);
                if (f->mdiActiveOk && f->mdiActive != m) {
                    bool go = !f->mdiWorkbook;
                    if (!go && !has(WRO_ASK_FORE)) return Step(WRO_ASK_FORE, nullptr);
                    if (!go && f->underTop == f->fore) {
                        if (!has(WRO_ASK_RECV_MDI)) return Step(WRO_ASK_RECV_MDI, f->receiver);
                        go = f->receiverInMdi;
                    }
                    if (go) {
                        if (!has(WRO_MDI_ACTIVATE)) return Step(WRO_MDI_ACTIVATE, m);
                        return Finish(WRO_SWALLOW);
                    }
                }
            }
        }

        if ((w & WheelFocus) && !marked && actTop == f->fore && act) {
            if (!has(WRO_ASK_FOCUS)) return Step(WRO_ASK_FOCUS, act);
            if (f->focus != act && !has(WRO_SET_FOCUS)) return Step(WRO_SET_FOCUS, act);
        }
    }

    if (f->osMajor < 5) return Finish(WRO_PASS);

    if (f->reportOwner && !has(WRO_REPORT)) {
        WheelRouteStep s = Step(WRO_REPORT, nullptr);
        s.msg = f->message;
        s.wParam = WheelReportWParam(f->message, delta, f->keys);
        s.lParam = WheelPackPoint(f->x, f->y);
        return s;
    }

    if (t && (w & g & WheelToPoint)) {
        const WheelWnd dest = (w & WheelPassThrough) ? pass : t;
        // Posting to no window would post to this thread and loop the turn back here.
        if (!dest) return Finish(WRO_PASS);
        uint32_t msg = f->message;
        int32_t d = delta;
        if (msg == MsgMouseWheel && (w & ShiftWheelToHWheel) && (f->keys & MkShift)) {
            msg = MsgMouseHWheel;
            // Away from the user scrolls left; the most negative delta has no 16-bit negation.
            d = d == -32768 ? 32767 : -d;
        }
        if (dest == f->receiver && msg == f->message) return Finish(WRO_PASS);
        if (!has(WRO_POST)) {
            WheelRouteStep s = Step(WRO_POST, dest);
            s.msg = msg;
            s.wParam = static_cast<uintptr_t>(
                (f->keys & 0xFFFF) | (static_cast<uint32_t>(static_cast<uint16_t>(d)) << 16));
            s.lParam = WheelPackPoint(f->x, f->y);
            return s;
        }
        if (w & KeepIncomingWheel) {
            if (!has(WRO_ASK_DEST_CLASS)) return Step(WRO_ASK_DEST_CLASS, f->receiver, dest);
            if (ClassNameEqualW(f->recvClass, ClampLen(f->recvClassLen, WheelDestClassSize),
                                f->destClass, ClampLen(f->destClassLen, WheelDestClassSize)))
                return Finish(WRO_PASS);
        }
        return Finish(WRO_SWALLOW);
    }
    return Finish(WRO_PASS);
}
