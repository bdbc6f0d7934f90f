#pragma once
// Turning a wheel message into scroll-bar messages or cursor keys: which scroll code or key, how
// many times, and the precise-scrolling ramp, kept apart from the calls that find the scroll bar
// and send. The message hook fills a facts struct and carries out the plan; the ramp's state is
// the caller's (one per process) and is passed in and out.
//
//   WheelScrollPlan p;
//   WheelConvertVerdict v = WheelScrollDecide(&f, &precise, &p);
//   if (v == WCV_NEED_BAR) { f.barRead = GetScrollInfo(...); ...; f.barKnown = true;
//                            v = WheelScrollDecide(&f, &precise, &p); }
//   if (v == WCV_LEAVE) -> go on with the message unchanged
//   msg->message = WM_NULL; LRESULT r = CallNextHookEx(...);
//   if (v == WCV_SEND) -> send p.code p.repeat times, SB_ENDSCROLL if all succeeded
//   return r;
#include <cstdint>

#include "common/wchar16.h"
#include "common/wheel_notch.h"
#include "common/wndpoint.h"

// The conversion state of a process: the precise-scrolling ramp (the count of the last
// conversion, the message time of the last one and its scroll code or virtual key) and the rest
// of a notch that high-resolution wheels left.
struct WheelPreciseState {
    uint32_t lastCount;
    uint32_t lastTime;
    uint32_t lastCode;
    WheelNotchRest notch;
};
constexpr WheelPreciseState WheelPreciseInit = {1, 0, 0, {}};

enum WheelConvertVerdict : int {
    WCV_LEAVE,    // no conversion: the message goes on unchanged
    WCV_NULL,     // make the message WM_NULL and pass it on; nothing is sent
    WCV_SEND,     // make it WM_NULL, pass it on, then carry out the plan
    WCV_NEED_BAR, // read the scroll bar (barRead, barPos, barMin), set barKnown, decide again
};

// Scroll codes (wParam of WM_VSCROLL and WM_HSCROLL).
constexpr uint32_t SbLineUp = 0, SbLineDown = 1, SbPageUp = 2, SbPageDown = 3, SbTop = 6,
                   SbBottom = 7, SbEndScroll = 8;
// Virtual keys of the cursor-key conversion.
constexpr uint32_t VkPrior = 0x21, VkNext = 0x22, VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25,
                   VkUp = 0x26, VkRight = 0x27, VkDown = 0x28;

struct WheelScrollFacts {
    uint32_t wheel;          // effective wheel word W (after Scroll Lock)
    uint32_t globalWheel;    // the global WheelFlag (reset time of the ramp)
    uint32_t keys;           // K: low word of the message's wParam
    int32_t delta;           // signed high word of wParam
    uint32_t kind;           // WM_VSCROLL or WM_HSCROLL
    uint32_t overBar;        // 0, or the direction whose scroll bar is under the cursor
    bool targetIsSelf;       // the target is the message window itself
    bool removing;           // the removal flag has PM_REMOVE
    bool targetEnabled;      // IsWindowEnabled(target)
    uint32_t time;           // the message time
    bool barKnown;           // asked for with WCV_NEED_BAR: GetScrollInfo of the control (SB_CTL)
    bool barRead;            // or of the target (SB_VERT, SB_HORZ) succeeded,
    int32_t barPos, barMin;  // nPos and nMin
    WheelNotchTarget target; // where the deltas of a high-resolution wheel add up
};

struct WheelScrollPlan {
    uint32_t code;   // scroll code, sent `repeat` times (stop at the first failed send);
    uint32_t repeat; // when all succeeded, SB_ENDSCROLL once more
};

// Decides the conversion of one wheel message into scroll messages: each whole notch the
// message completes (WheelTakeNotches) converts as one turn of 120 would, a delta below a
// notch only swallows the message (WCV_NULL). The ramp state changes only with WCV_SEND, the
// rest of a notch with a removed message to an enabled target.
WheelConvertVerdict WheelScrollDecide(const WheelScrollFacts* f, WheelPreciseState* st,
                                      WheelScrollPlan* plan);

struct WheelKeyFacts {
    uint32_t wheel;       // W
    uint32_t globalWheel; // the global WheelFlag
    uint32_t keys;        // K
    int32_t delta;
    bool vertical;    // the direction decided for the cursor keys
    uint32_t overBar; // V
    bool removing;    // PM_REMOVE
    uint32_t time;
    WheelNotchTarget target; // where the deltas of a high-resolution wheel add up
};

struct WheelKeyPlan {
    uint32_t vk; // post WM_KEYDOWN `repeat` times, then one WM_KEYUP
    uint32_t repeat;
};

// Decides the cursor keys for one wheel message: WCV_NULL or WCV_SEND (the message always
// becomes WM_NULL); whole notches as with scroll messages. The ramp state and the rest of a
// notch change only when the message is being removed.
WheelConvertVerdict WheelKeyDecide(const WheelKeyFacts* f, WheelPreciseState* st,
                                   WheelKeyPlan* plan);

// lParam of the posted key messages from MapVirtualKeyW(vk, 0): repeat 1, extended key.
uint32_t WheelKeyDownLParam(uint32_t scan);
uint32_t WheelKeyUpLParam(uint32_t scan);

// Scroll Lock paging: with ScrollLockPage in the global word, Scroll Lock on and the left
// Windows key up, the word gets vertical conversion by pages, and the cache's key word the
// marker 0x100.
uint32_t WheelApplyScrollLock(uint32_t wheel, uint32_t globalWheel, bool scrollLockOn,
                              bool lwinDown, uint32_t* keyWord);

// Whether the word asks for any conversion at all.
constexpr bool WheelWantsConversion(uint32_t wheel) {
    return (wheel & 0xF0) != 0;
}

// The kind chosen by the modifier keys when the cursor is not over a scroll bar: WM_HSCROLL for
// Shift alone with ShiftWheelToHScroll, WM_VSCROLL for no modifier with WheelToVScroll, else 0.
// With CtrlPageScroll, Ctrl does not count as a modifier here.
uint32_t WheelScrollKindForKeys(uint32_t wheel, uint32_t keys);

// The cursor-key direction (DirVert, DirHorz or 0) and the over-bar indicator, from the client
// rectangle of the message window in screen coordinates and SM_CXVSCROLL, SM_CYHSCROLL.
uint32_t WheelKeyDirection(uint32_t wheel, uint32_t keys, const KRect* client, int32_t x, int32_t y,
                           int32_t cxVScroll, int32_t cyHScroll, uint32_t* overBar);

// Scroll-bar controls recognised by class: the direction of the bar (DirHorz, DirVert) when it is
// one and matches `wanted` (0: any), else 0. `cls` is read into 32 units, style is the window's.
uint32_t WheelScrollBarCtlDir(const WChar* cls, int len, uint32_t style, uint32_t wanted);
// The same for the ribbon-style bar ("NUIScrollbar", read into 16 units).
uint32_t WheelNuiScrollBarDir(const WChar* cls, int len, uint32_t style, uint32_t wanted);

// The scroll-bar search near the message window, for one enabled, visible bar control of the
// wanted direction: whether it replaces the candidate held so far (null: none held). The
// reference rectangle is widened by the bar's thickness towards its far edge, and the bar must
// overlap it; of two bars the one level with the point wins.
bool WheelBarNearTake(const KRect* bar, bool barVert, const KRect* ref, uint32_t dir, int32_t x,
                      int32_t y, int32_t cxVScroll, int32_t cyHScroll, const KRect* held);

// Whether a turn at (x, y) may reuse the decision cached for a turn at (cx, cy): within 2 pixels
// on both axes. The window, the key word and the control's state are compared by the caller.
bool WheelCacheNear(int32_t cx, int32_t cy, int32_t x, int32_t y);
