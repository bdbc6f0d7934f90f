#include "hook/wheel_convert.h"

#include "common/strutil.h"
#include "hook/wheel_flags.h"

namespace {

constexpr uint32_t kPage = ScrollByPage; // a count of 15 or more means a page
constexpr uint32_t kToEnd = 255;         // to the top or the bottom
constexpr uint32_t kHorzKeyPage = 6;     // presses for a horizontal page of cursor keys

// The kinds a notch rest is kept for besides WM_VSCROLL and WM_HSCROLL: the two directions of
// the cursor keys.
constexpr uint32_t MsgKeyVert = 0x100, MsgKeyHorz = 0x101;

uint32_t Toggle(uint32_t n) {
    return n < kPage ? kPage : 3;
}

uint32_t LineCount(uint32_t wheel) {
    return (wheel & VScrollLines) >> 16;
}
uint32_t ColumnCount(uint32_t wheel) {
    return (wheel & HScrollColumns) >> 20;
}

int32_t Delta16(int32_t delta) {
    return static_cast<int16_t>(static_cast<uint16_t>(delta));
}

// The precise ramp: within the reset time and in the same direction the count climbs by one per
// turn up to the configured one; the count is remembered either way.
uint32_t Ramp(uint32_t repeat, uint32_t code, uint32_t wheel, uint32_t globalWheel, uint32_t time,
              WheelPreciseState* st) {
    const uint32_t reset = (globalWheel & PreciseResetTime) >> 24;
    // A count of 0 means none; the ramp must not turn it into one press.
    if ((wheel & PreciseScroll) && reset && repeat) {
        if (time - st->lastTime > reset * 100 || code != st->lastCode)
            repeat = 1;
        else if (st->lastCount < repeat)
            repeat = st->lastCount + 1;
    }
    st->lastCount = repeat;
    return repeat;
}

struct BarClass {
    const WChar* name;
    int len;
    bool prefix; // a longer name that begins with it also counts
};

constexpr BarClass kScrollBarClasses[] = {
    {KW("ScrollBar"), 9, false},
    {KW("TScrollBar"), 10, false},
    {KW("WindowsForms10.SCROLLBAR.app"), 28, true},
};

constexpr BarClass kNuiScrollBarClasses[] = {
    {KW("NUIScrollbar"), 12, false},
};

template <int N>
uint32_t BarDir(const BarClass (&table)[N], const WChar* cls, int len, uint32_t style,
                uint32_t wanted) {
    bool known = false;
    for (const BarClass& c : table) {
        if (c.prefix ? (len > c.len && ClassNameStartsW(cls, len, c.name, c.len))
                     : ClassNameEqualW(cls, len, c.name, c.len)) {
            known = true;
            break;
        }
    }
    // Size boxes and grips share the class but scroll nothing.
    if (!known || (style & (0x8 | 0x10))) return 0;
    uint32_t dir = (style & 0x1) ? DirVert : DirHorz;
    return (wanted == 0 || (wanted & dir)) ? dir : 0;
}

} // namespace

WheelConvertVerdict WheelScrollDecide(const WheelScrollFacts* f, WheelPreciseState* st,
                                      WheelScrollPlan* plan) {
    plan->code = 0;
    plan->repeat = 0;
    const uint32_t k = f->keys;
    const bool shiftOrCtrl = (k & (MkShift | MkControl)) != 0;
    uint32_t n = f->kind == MsgVScroll ? LineCount(f->wheel) : ColumnCount(f->wheel);
    if (f->overBar) {
        if (((k & MkShift) && (k & MkControl)) || (k & MkMButton))
            n = kToEnd;
        else if (f->targetIsSelf && f->kind == MsgVScroll && (f->wheel & WheelToVScroll))
            // The plain wheel over a window's own vertical bar pages; a modifier gives lines.
            n = shiftOrCtrl ? n : Toggle(n);
        else if (shiftOrCtrl)
            n = Toggle(n);
    } else if ((f->wheel & CtrlPageScroll) && (k & MkControl)) {
        n = Toggle(n);
    }
    if (n == 0) return WCV_LEAVE;
    // A peek without removal is left for the real removal, which converts it.
    if (!f->removing || !f->targetEnabled) return WCV_NULL;

    // Taken from a copy: a decision that must read the bar first comes back with the same
    // message, which must not add its delta twice.
    WheelNotchRest rest = st->notch;
    const uint32_t notches =
        WheelTakeNotches(&rest, f->target, f->kind, f->delta, f->time, f->globalWheel);
    if (notches == 0) {
        st->notch = rest;
        return WCV_NULL;
    }
    const int32_t delta = Delta16(f->delta);
    uint32_t code;
    uint32_t repeat;
    if (n == kToEnd) {
        code = delta > 0 ? SbTop : SbBottom;
        repeat = 1;
    } else if (n >= kPage) {
        if (delta <= 0) {
            code = SbPageDown;
            repeat = 1;
        } else {
            if (!f->barKnown) return WCV_NEED_BAR;
            // At the top a page up would do nothing visible; a few lines up still reach
            // programs that keep their own position.
            if (f->barRead && f->barPos <= f->barMin) {
                code = SbLineUp;
                repeat = 3;
            } else {
                code = SbPageUp;
                repeat = 1;
            }
        }
    } else {
        code = delta > 0 ? SbLineUp : SbLineDown;
        repeat = n;
    }
    st->notch = rest;
    uint32_t total = 0;
    for (uint32_t i = 0; i < notches; ++i) {
        total += Ramp(repeat, code, f->wheel, f->globalWheel, f->time, st);
        st->lastTime = f->time;
        st->lastCode = code;
    }
    plan->code = code;
    plan->repeat = total;
    return WCV_SEND;
}

namespace {

// The keys of one notch.
void KeyNotch(const WheelKeyFacts* f, WheelPreciseState* st, uint32_t* vkOut, uint32_t* repeatOut) {
    const uint32_t k = f->keys;
    const bool up = Delta16(f->delta) > 0;
    uint32_t vk = 0;
    uint32_t repeat = 0;
    if (f->vertical) {
        uint32_t n = LineCount(f->wheel);
        bool done = false;
        if (f->overBar) {
            if (((k & MkShift) && (k & MkControl)) || (k & MkMButton)) {
                vk = up ? VkHome : VkEnd;
                repeat = 1;
                done = true;
            } else if (k & (MkShift | MkControl)) {
                n = Toggle(n);
            }
        } else if ((f->wheel & CtrlPageScroll) && (k & MkControl)) {
            n = Toggle(n);
        }
        if (!done) {
            if (n >= kPage) {
                vk = up ? VkPrior : VkNext;
                repeat = 1;
            } else {
                vk = up ? VkUp : VkDown;
                repeat = Ramp(n, vk, f->wheel, f->globalWheel, f->time, st);
            }
        }
    } else {
        uint32_t n = ColumnCount(f->wheel);
        if (f->wheel & PreciseScroll) n *= 2;
        vk = up ? VkLeft : VkRight;
        repeat = n >= kPage ? kHorzKeyPage : Ramp(n, vk, f->wheel, f->globalWheel, f->time, st);
    }
    st->lastCount = repeat;
    *vkOut = vk;
    *repeatOut = repeat;
}

} // namespace

WheelConvertVerdict WheelKeyDecide(const WheelKeyFacts* f, WheelPreciseState* st,
                                   WheelKeyPlan* plan) {
    plan->vk = 0;
    plan->repeat = 0;
    if (!f->removing) return WCV_NULL;
    const uint32_t notches =
        WheelTakeNotches(&st->notch, f->target, f->vertical ? MsgKeyVert : MsgKeyHorz, f->delta,
                         f->time, f->globalWheel);
    uint32_t vk = 0;
    uint32_t total = 0;
    for (uint32_t i = 0; i < notches; ++i) {
        uint32_t repeat = 0;
        KeyNotch(f, st, &vk, &repeat);
        if (repeat == 0) return WCV_NULL;
        total += repeat;
        st->lastTime = f->time;
        st->lastCode = vk;
    }
    if (total == 0) return WCV_NULL;
    plan->vk = vk;
    plan->repeat = total;
    return WCV_SEND;
}

uint32_t WheelKeyDownLParam(uint32_t scan) {
    return (scan << 16) + 0x1000001u;
}

uint32_t WheelKeyUpLParam(uint32_t scan) {
    return WheelKeyDownLParam(scan) + 0xC0000000u;
}

uint32_t WheelApplyScrollLock(uint32_t wheel, uint32_t globalWheel, bool scrollLockOn,
                              bool lwinDown, uint32_t* keyWord) {
    if (!(globalWheel & ScrollLockPage) || !scrollLockOn || lwinDown) return wheel;
    if (keyWord) *keyWord |= 0x100;
    return wheel | 0xFF0010;
}

uint32_t WheelScrollKindForKeys(uint32_t wheel, uint32_t keys) {
    uint32_t k = keys & 0xFFFF;
    if (wheel & CtrlPageScroll) k &= ~MkControl;
    if ((wheel & ShiftWheelToHScroll) && k == MkShift) return MsgHScroll;
    if ((wheel & WheelToVScroll) && k == 0) return MsgVScroll;
    return 0;
}

uint32_t WheelKeyDirection(uint32_t wheel, uint32_t keys, const KRect* client, int32_t x, int32_t y,
                           int32_t cxVScroll, int32_t cyHScroll, uint32_t* overBar) {
    uint32_t k = keys & 0xFFFF;
    if (wheel & CtrlPageScroll) k &= ~MkControl;
    uint32_t v = 0;
    uint32_t dir = 0;
    if ((wheel & (VScrollBarDetect | HScrollBarDetect)) && client) {
        // 64-bit so that the edges of far-off rectangles cannot overflow.
        const int64_t l = client->left, t = client->top, r = client->right, b = client->bottom;
        if ((wheel & VScrollBarDetect) && r - cxVScroll <= x && x < r && t <= y && y < b) {
            v = DirVert;
            dir = DirVert;
        } else if ((wheel & HScrollBarDetect) && l <= x && x < r && b - cyHScroll <= y && y < b) {
            v = DirHorz;
        }
    }
    if (!dir) {
        if ((wheel & WheelToVScroll) && k == 0)
            dir = DirVert;
        else if (v == DirHorz)
            dir = DirHorz;
        else if ((wheel & ShiftWheelToHScroll) && k == MkShift)
            dir = DirHorz;
    }
    // With cursor keys the search bit means "left and right keys": the directions swap.
    if (dir && (wheel & ScrollBarSearch)) dir = dir == DirVert ? DirHorz : DirVert;
    if (overBar) *overBar = v;
    return dir;
}

uint32_t WheelScrollBarCtlDir(const WChar* cls, int len, uint32_t style, uint32_t wanted) {
    return BarDir(kScrollBarClasses, cls, len, style, wanted);
}

uint32_t WheelNuiScrollBarDir(const WChar* cls, int len, uint32_t style, uint32_t wanted) {
    return BarDir(kNuiScrollBarClasses, cls, len, style, wanted);
}

bool WheelBarNearTake(const KRect* bar, bool barVert, const KRect* ref, uint32_t dir, int32_t x,
                      int32_t y, int32_t cxVScroll, int32_t cyHScroll, const KRect* held) {
    // 64-bit: widening must not overflow at the edges of the coordinate range.
    int64_t left = ref->left, top = ref->top, right = ref->right, bottom = ref->bottom;
    if (dir == DirHorz) {
        if (cyHScroll) {
            const int64_t t = bottom - 2 * int64_t(cyHScroll);
            top = top < t ? top : t;
            bottom += cyHScroll;
        }
    } else if (dir == DirVert && cxVScroll) {
        const int64_t l = right - cxVScroll;
        left = left > l ? left : l;
        right += cxVScroll;
    }
    if (!(bar->left < right && bar->right > left && bar->top < bottom && bar->bottom > top))
        return false;
    if (!held) return true;
    if (barVert) {
        if (held->top <= y && y <= held->bottom) return false;
        return bar->top < y && y < bar->bottom;
    }
    if (held->left <= x && x <= held->right) return false;
    return bar->left < x && x < bar->right;
}

bool WheelCacheNear(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    const int64_t dx = int64_t(x) - cx, dy = int64_t(y) - cy;
    return dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2;
}
