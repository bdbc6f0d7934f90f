#pragma once
// Where a wheel turn goes: the decision of the mouse hook (rule word, pass-through window,
// activation, MDI activation, focus, the wheel report, re-posting, swallowing), kept apart from
// the calls that gather its facts and carry out its steps.
//
// The hook procedure fills the facts it has at hand, then asks WheelRouteNext for the next step
// until it gets WRO_PASS or WRO_SWALLOW. A step is either a question (fill the fields it names)
// or an action (carry it out and record its outcome); in both cases the procedure then sets
// `have |= WheelRouteBit(step.op)` and asks again. The decision is recomputed from the facts on
// every call, so the facts are the whole state; every question and action comes at most once per
// turn, and a turn takes at most a dozen calls. Nothing here allocates, throws or waits.
//
//   WheelRouteFacts f = {};  ... fill the first block ...
//   for (;;) {
//       WheelRouteStep s = WheelRouteNext(&f);
//       if (s.op == WRO_PASS) return CallNextHookEx(...);
//       if (s.op == WRO_SWALLOW) return 1;
//       switch (s.op) { ... answer or act ... }
//       f.have |= WheelRouteBit(s.op);
//   }
#include <cstdint>

#include "common/wchar16.h"
#include "common/wndpoint.h"

// A window handle (HWND on Windows); null is none.
using WheelWnd = KWnd;

enum WheelRouteOp : uint32_t {
    // The turn is decided.
    WRO_PASS,    // pass the incoming message on (CallNextHookEx)
    WRO_SWALLOW, // return 1: the receiving thread gets nothing
    // Questions about step.wnd (and step.wnd2); fill the fields named.
    WRO_ASK_WOW64, // wnd = T: underForeign (T's process is not this one); when foreign,
                   // wow64Under = IsWow64Wnd(T) and wow64Self = IsWow64Wnd(null) as they are
    WRO_ASK_RULE,  // wnd = T: ruleFlags, ruleValue of the wheel-rule lookup of T (0: no rule)
    WRO_ASK_PASS,  // wnd = T: pass = GetPassThroughWnd(T, point), passTop = its top-level window
    WRO_ASK_ACT_CLASS, // wnd = A, wnd2 = AT: their class names read into 32 units
    WRO_ASK_HIT,       // wnd = AT: hit = DefWindowProcW(AT, WM_NCHITTEST, 0, point)
    WRO_ASK_MDI, // wnd = T: mdiChild, mdiWorkbook = GetMdiChildWnd(T); when mdiChild is not null,
                 // mdiHoldsReceiver = IsChild(mdiChild, receiver) and
                 // mdiInFront = GetWindow(mdiChild, GW_HWNDPREV) is null
    WRO_ASK_MDI_ACTIVE, // wnd = M: WM_MDIGETACTIVE to GetParent(M) through SendMessageTimeoutW
                        // (SMTO_ABORTIFHUNG, 20 ms): mdiActiveOk = the send succeeded, mdiActive
    WRO_ASK_RECV_MDI,   // wnd = receiver: receiverInMdi = GetMdiChildWnd(receiver) is not null
    WRO_ASK_FOCUS,      // focus = GetFocus()
    WRO_ASK_DEST_CLASS, // wnd = receiver, wnd2 = D: their class names read into 64 units
    WRO_ASK_FORE,       // fore = GetForegroundWindow(), asked only when a step needs it
    // Actions; record the outcome where one is named.
    WRO_ACTIVATE,     // activated = ActivateWndFromHook(wnd) is not null
    WRO_RAISE,        // SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE)
    WRO_MDI_ACTIVATE, // raise wnd as WRO_RAISE does, then PostMessageW(wnd, WM_CHILDACTIVATE, 0, 0)
    WRO_SET_FOCUS,    // SetFocus(wnd)
    WRO_REPORT,       // PostMessageW(message hook's owner, its message id, wParam, lParam); this
                      // also counts as a move report for the move-report interval
    WRO_POST,         // PostMessageW(wnd, msg, wParam, lParam)
};

constexpr uint32_t WheelRouteBit(WheelRouteOp op) {
    return 1u << op;
}

struct WheelRouteStep {
    WheelRouteOp op;
    WheelWnd wnd;
    WheelWnd wnd2;
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
};

constexpr int WheelActClassSize = 32;  // GetClassNameW buffer for the activation classes
constexpr int WheelDestClassSize = 64; // and for comparing the receiver with the destination

struct WheelRouteFacts {
    // Filled before the first call.
    uint32_t message;   // WM_MOUSEWHEEL or WM_MOUSEHWHEEL
    int32_t delta;      // signed high word of mouseData
    int32_t x, y;       // cursor in screen coordinates
    uint32_t wheelFlag; // the global words
    uint32_t mainFlag;
    uint32_t mapFlags;
    uint32_t osMajor;
    uint32_t keys;     // modifier byte from GetKeyState in the MK_ layout (see WheelKeysFromState)
    bool lwinDown;     // GetKeyState(VK_LWIN) negative
    bool reportOwner;  // the message hook's owner is set
    WheelWnd under;    // T = RealWndFromPoint(point)
    WheelWnd underTop; // TT = GetTopLevelWnd(T)
    WheelWnd receiver; // the window that will receive the message (hook struct's hwnd)

    // Answers and outcomes, filled on request.
    uint32_t have; // WheelRouteBit of every question answered and action done
    WheelWnd fore; // F = GetForegroundWindow()
    bool underForeign;
    int32_t wow64Under, wow64Self;
    uint32_t ruleFlags, ruleValue;
    WheelWnd pass, passTop;
    WChar actClass[WheelActClassSize]; // A's class name
    int actClassLen;
    WChar actTopClass[WheelActClassSize]; // AT's class name
    int actTopClassLen;
    int32_t hit;
    bool activated;
    WheelWnd mdiChild;
    bool mdiWorkbook;
    bool mdiHoldsReceiver;
    bool mdiInFront;
    bool mdiActiveOk;
    WheelWnd mdiActive;
    bool receiverInMdi;
    WheelWnd focus;
    WChar recvClass[WheelDestClassSize]; // the receiver's class name
    int recvClassLen;
    WChar destClass[WheelDestClassSize]; // D's class name
    int destClassLen;
};

// The next step of the turn described by f.
WheelRouteStep WheelRouteNext(const WheelRouteFacts* f);

// Whether the window under the cursor may be activated: 0 never, 1 an ordinary window, 2 the
// desktop or the taskbar (activated, but the turn still goes on). Lengths are in UTF-16 units.
int WheelActivationClass(const WChar* cls, int len, const WChar* topCls, int topLen);

// The wheel report to the main program: wParam low word the message, high word the delta clamped
// to -120..120 as a signed byte with the modifier byte above it; lParam the packed point.
uintptr_t WheelReportWParam(uint32_t message, int32_t delta, uint32_t keys);
intptr_t WheelPackPoint(int32_t x, int32_t y);

// The modifier byte from the key states (each true when GetKeyState's result is negative).
uint32_t WheelKeysFromState(bool lbutton, bool rbutton, bool shift, bool control, bool mbutton,
                            bool xbutton1, bool xbutton2);

// Mouse moves: whether a move report is due (a raise feature is on and at least 10 ms have
// passed since the last report of this process; tick counts wrap).
bool MouseMoveReportDue(uint32_t mainFlag, uint32_t now, uint32_t lastReport);
