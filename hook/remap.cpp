/*
 * Decides how mouse events turn into other input without calling the system: results go back to
 * the caller as a list of actions or as message values. RemapClassify turns a hook message into an
 * input; RemapEvent matches it against the block's entries, updates RemapState and appends actions
 * through Emitter. A converted press stores its entry in that state and the release undoes the
 * stored entry, so successive calls must share one RemapState; RemapReleaseAll ends what is still
 * active. Independently of this, helpers build the messages posted in message mode, and
 * RemapMoveToWheel turns pointer movement into wheel deltas.
 */
#include "hook/remap.h"

namespace {

constexpr uint32_t kKeyShift = 0x10, kKeyCtrl = 0x11, kKeyAlt = 0x12, kKeyLWin = 0x5B;
constexpr uint32_t kKeyLShift = 0xA0, kKeyLCtrl = 0xA2, kKeyLAlt = 0xA4;
// The three tables are indexed by RemapModifier and must keep its order: Shift, Ctrl, Alt, Win.
// The generic key is sent, with the scan code taken from its left-hand key.
constexpr uint32_t kModVKey[RemapModCount] = {kKeyShift, kKeyCtrl, kKeyAlt, kKeyLWin};
constexpr uint32_t kModScanKey[RemapModCount] = {kKeyLShift, kKeyLCtrl, kKeyLAlt, kKeyLWin};
constexpr uint32_t kModHotkeyBit[RemapModCount] = {HotkeyShift, HotkeyCtrl, HotkeyAlt, HotkeyWin};

constexpr int32_t kNotch = 120;
constexpr uint32_t kHotkeyScan = 0x00FF0000;
constexpr uint32_t kHotkeyExtended = 0x01000000;

struct Emitter {
    RemapOutcome* out;
    // Returns null once the list is full, so callers test the result before filling it in. The
    // slot is cleared first, which lets them set only the fields their operation uses.
    RemapAction* Add(RemapOp op) {
        if (out->count >= kRemapMaxActions) return nullptr;
        RemapAction* a = &out->act[out->count++];
        *a = RemapAction{};
        a->op = op;
        return a;
    }
    void Key(uint32_t vk, uint32_t scan, bool up, bool extended, uint32_t scanFrom) {
        if (RemapAction* a = Add(RA_KEY)) {
            a->a = vk;
            a->b = scan;
            a->up = up;
            a->extended = extended;
            a->scanFrom = static_cast<uint8_t>(scanFrom);
        }
    }
    void Report(uint32_t wParam, uint32_t lParam) {
        if (RemapAction* a = Add(RA_REPORT)) {
            a->a = wParam;
            a->b = lParam;
        }
    }
};

// A modifier goes down for every conversion that asks for it, and up only when the last
// conversion holding it ends.
void PressModifiers(RemapState* st, uint32_t hotkeyMods, bool up, uint32_t f, Emitter& e) {
    // Each holders entry is a set of source bits. If the right button (0x02) and X1 (0x20) both
    // hold Ctrl, the entry is 0x22; releasing the right button leaves 0x20 and sends nothing, and
    // releasing X1 leaves 0 and sends the key up.
    for (int m = 0; m < RemapModCount; ++m) {
        if (!(hotkeyMods & kModHotkeyBit[m])) continue;
        if (!up) {
            st->holders[m] = static_cast<uint8_t>(st->holders[m] | f);
            e.Key(kModVKey[m], 0, false, false, kModScanKey[m]);
        } else {
            st->holders[m] = static_cast<uint8_t>(st->holders[m] & ~f);
            if (!st->holders[m]) e.Key(kModVKey[m], 0, true, false, kModScanKey[m]);
        }
    }
}

// A button is never converted into itself: that guards against a conversion feeding itself.
bool IsOwnButton(uint32_t key, int source) {
    switch (key) {
    case KeyLButton:
        return source == SrcLeft;
    case KeyRButton:
        return source == SrcRight;
    case KeyMButton:
        return source == SrcMiddle;
    case KeyXButton1:
        return source == SrcX1;
    case KeyXButton2:
        return source == SrcX2;
    default:
        return false;
    }
}

bool IsVerticalWheel(int source) {
    return source == SrcWheelForward || source == SrcWheelBackward;
}
bool IsHorizontalWheel(int source) {
    return source == SrcHWheelRight || source == SrcHWheelLeft;
}

// Emits one half, down or up, of a result's main key; the modifiers in its HotkeyMods bits are the
// caller's job.
void Synthesize(RemapState* st, uint32_t result, bool up, int source, Emitter& e) {
    const uint32_t key = result & HotkeyVKey;
    const uint32_t f = kSourceBit[source];
    switch (key) {
    case KeyLButton:
    case KeyRButton:
    case KeyMButton:
    case KeyXButton1:
    case KeyXButton2:
        if (!IsOwnButton(key, source))
            if (RemapAction* a = e.Add(RA_BUTTON)) {
                a->a = key;
                a->up = up;
            }
        return;
    case KeyWheelForward:
    case KeyWheelBackward:
    case KeyHWheelRight:
    case KeyHWheelLeft: {
        const bool horizontal = key == KeyHWheelRight || key == KeyHWheelLeft;
        // A wheel turn has no up half. RemapEvent calls this twice for a wheel source, so without
        // the test on up one notch would send two turns. A turn is also not converted into a turn
        // on its own axis.
        if (up || (horizontal ? IsHorizontalWheel(source) : IsVerticalWheel(source))) return;
        if (RemapAction* a = e.Add(RA_WHEEL)) {
            const bool positive = key == KeyWheelForward || key == KeyHWheelRight;
            // The signed delta is stored in an unsigned field: -120 becomes 0xFFFFFF88, and the
            // reader has to convert it back.
            a->a = static_cast<uint32_t>(positive ? kNotch : -kNotch);
            a->horizontal = horizontal;
        }
        return;
    }
    default:
        break;
    }
    // A modifier used as the main key goes through the same holder sets as the HotkeyMods bits, so
    // another conversion that holds it keeps it down.
    int mod = RemapModifierOfKey(key);
    if (mod >= 0) {
        PressModifiers(st, kModHotkeyBit[mod], up, f, e);
        return;
    }
    e.Key(key, (result & kHotkeyScan) >> 16, up, (result & kHotkeyExtended) != 0, 0);
}

void Message(uint32_t result, bool up, bool flag, bool forget, Emitter& e) {
    if (RemapAction* a = e.Add(RA_MSG)) {
        a->a = result;
        a->up = up;
        a->flag = flag;
        a->forget = forget;
    }
}

} // namespace

RemapInput RemapClassify(uint32_t message, uint32_t mouseData) {
    // The high word is read as signed: mouseData 0xFF880000 gives -120, a backward turn.
    const int32_t delta = static_cast<int16_t>(mouseData >> 16);
    switch (message) {
    case MsgLButtonDown:
        return {REV_PRESS, SrcLeft, 0};
    case MsgLButtonUp:
        return {REV_RELEASE, SrcLeft, 0};
    case MsgRButtonDown:
        return {REV_PRESS, SrcRight, 0};
    case MsgRButtonUp:
        return {REV_RELEASE, SrcRight, 0};
    case MsgMButtonDown:
        return {REV_PRESS, SrcMiddle, 0};
    case MsgMButtonUp:
        return {REV_RELEASE, SrcMiddle, 0};
    case MsgXButtonDown:
    case MsgXButtonUp: {
        const uint32_t which = mouseData >> 16;
        // The high word names the X button; a value other than 1 or 2 has no source and passes on.
        if (which != 1 && which != 2) return {REV_PASS, 0, 0};
        return {message == MsgXButtonDown ? REV_PRESS : REV_RELEASE, which == 1 ? SrcX1 : SrcX2, 0};
    }
    case MsgWheel:
        // A zero delta has no direction, so neither wheel source would fit.
        if (!delta) return {REV_PASS, 0, 0};
        return {REV_WHEEL, delta > 0 ? SrcWheelForward : SrcWheelBackward, delta};
    case MsgHWheel:
        if (!delta) return {REV_PASS, 0, 0};
        return {REV_WHEEL, delta > 0 ? SrcHWheelRight : SrcHWheelLeft, delta};
    case MsgMove:
        return {REV_MOVE, 0, 0};
    default:
        return {REV_PASS, 0, 0};
    }
}

int RemapFindEntry(const LLBlock& block, int source, uint32_t held, uint32_t mods) {
    // SetNum comes from the block, so it is capped at the array size before it bounds the loop.
    const uint32_t n = block.SetNum < kBtnSetMax ? block.SetNum : kBtnSetMax;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t t = block.Entry[i].Trigger;
        if (!(t & TrigEnabled) || FlagField(t, TrigSource) != static_cast<uint32_t>(source))
            continue;
        // An entry without TrigConditions matches whatever is held, so it hides later entries for
        // the same source.
        if (!(t & TrigConditions)) return static_cast<int>(i);
        // Both comparisons are exact: an entry asking for the right button (0x02) does not match
        // while left and right (0x03) are held.
        if ((t & TrigButtons) == held && (t & kTrigModifiers) == mods) return static_cast<int>(i);
    }
    return -1;
}

void RemapEvent(const LLBlock& block, RemapState* st, const RemapInput& in, const RemapFacts& fx,
                bool report, RemapOutcome* out) {
    out->swallow = false;
    out->count = 0;
    if ((in.kind != REV_PRESS && in.kind != REV_RELEASE && in.kind != REV_WHEEL) || in.source < 0 ||
        in.source >= SrcCount)
        return;
    Emitter e{out};
    const int src = in.source;
    const uint32_t f = kSourceBit[src];
    BtnSetEntry entry = {};
    int index = -1;
    if (in.kind == REV_RELEASE) {
        // A release looks only at the recorded entry, not at the block. The block or the held
        // modifiers may have changed since the press, and a fresh lookup could then release other
        // keys than were pressed.
        if (st->active & f) {
            entry = st->record[src];
            // Marks a release in the report, where a press or wheel turn carries its entry's
            // index.
            index = 0xFFFF;
        }
    } else if (!(st->active & f)) {
        // The lookup comes before held is updated, so a newly pressed button does not count among
        // its own conditions. A press whose source is still active is not looked up at all and
        // stays unconverted.
        index = RemapFindEntry(block, src, st->held & kHeldButtonBits, fx.mods & kTrigModifiers);
        if (index >= 0) entry = block.Entry[index];
    }

    // A swallowed button is not held as far as conditions go.
    if (in.kind == REV_RELEASE)
        st->held &= ~f;
    else if (in.kind == REV_PRESS && !(index >= 0 && (entry.Trigger & TrigSuppress)))
        st->held |= f;

    // From here to the return, no entry applies. Only a wheel turn can still produce an action,
    // and only if one of the two flags is set.
    if (index < 0) {
        const uint32_t toPoint = block.BtnFlag & (BtnWheelToPoint | BtnActivate);
        if (in.kind != REV_WHEEL || !toPoint) return;
        if (RemapAction* a = e.Add(RA_TO_POINT)) {
            uint32_t keys = st->held & kHeldButtonBits;
            if (fx.mods & TrigShift) keys |= 0x04; // MK_SHIFT
            if (fx.mods & TrigCtrl) keys |= 0x08;  // MK_CONTROL
            a->a = static_cast<uint32_t>(RemapWheelWParam(in.delta, keys));
            a->horizontal = IsHorizontalWheel(src);
            a->flag = (toPoint & BtnWheelToPoint) != 0;
            a->forget = (toPoint & BtnActivate) != 0;
        }
        // The original turn is swallowed only when it is to be posted instead; with BtnActivate
        // alone it still passes on.
        out->swallow = (toPoint & BtnWheelToPoint) != 0;
        return;
    }

    const uint32_t trig = entry.Trigger;
    const uint32_t result = entry.Result;
    const bool hasKey = (result & HotkeyVKey) != 0;
    const uint32_t mods = result & HotkeyMods;
    // The index goes in the high word and the message in the low: entry 3 on a right press
    // (0x0204) gives 0x00030204, and its release gives 0xFFFF0205.
    if ((trig & TrigReport) && report)
        e.Report((static_cast<uint32_t>(index) << 16) + fx.message, RemapPackPoint(fx.x, fx.y));

    // A wheel turn runs both this block and the next, so its press and release land in one outcome
    // and its active bit is cleared again before returning.
    if (in.kind != REV_RELEASE) {
        if (hasKey) {
            if (trig & TrigMsg) {
                Message(result, false, !fx.msgTarget, false, e);
                // Only message-mode sources with modifiers are marked pending; they keep the
                // target in use until they are released.
                if (mods) st->msgPending |= f;
            } else {
                // Modifiers go down before the key and, in the release half, come up after it, so
                // the key is pressed and released with them held.
                if (mods) PressModifiers(st, mods, false, f, e);
                Synthesize(st, result, false, src, e);
            }
        }
        // Set even for an entry without a result key, so that the release finds its record and is
        // swallowed or reported like the press.
        st->active |= f;
        st->record[src] = entry;
    }
    if (in.kind != REV_PRESS) {
        if (hasKey) {
            if (trig & TrigMsg) {
                st->msgPending &= ~f;
                // With sources 0x02 and 0x20 pending, releasing the first leaves 0x20 and is not
                // the last; releasing the second leaves 0, so the target is forgotten after that
                // message.
                const bool last = st->msgPending == 0;
                Message(result, true, last, last, e);
            } else {
                Synthesize(st, result, true, src, e);
                PressModifiers(st, mods, true, f, e);
            }
        }
        st->active &= ~f;
        st->record[src] = BtnSetEntry{};
    }
    out->swallow = (trig & TrigSuppress) != 0;
}

void RemapReleaseAll(RemapState* st, bool report, bool msgTarget, RemapOutcome* out) {
    out->swallow = false;
    out->count = 0;
    Emitter e{out};
    bool reported = false;
    for (int src = 0; src < SrcCount; ++src) {
        const BtnSetEntry entry = st->record[src];
        st->record[src] = BtnSetEntry{};
        // The two directions of a wheel share one active bit, so the bit alone does not say which
        // source was converted. An empty record means there is nothing to undo for this one.
        if (!(st->active & kSourceBit[src]) || !entry.Trigger) continue;
        // Message-mode entries get no key releases here; RA_MSG_DETACH at the end drops their
        // target.
        if (!(entry.Trigger & TrigMsg) && (entry.Result & HotkeyVKey)) {
            Synthesize(st, entry.Result, true, src, e);
            PressModifiers(st, entry.Result & HotkeyMods, true, kSourceBit[src], e);
        }
        if (entry.Trigger & TrigReport) reported = true;
    }
    // The held bits stay as they are: they follow the buttons, not the conversions, and later
    // conditions still need them.
    st->active = 0;
    st->msgPending = 0;
    // Whatever is still held belongs to nothing now.
    for (int m = 0; m < RemapModCount; ++m)
        if (st->holders[m]) {
            st->holders[m] = 0;
            e.Key(kModVKey[m], 0, true, false, kModScanKey[m]);
        }
    if (reported && report) e.Report(MsgCancelMode, 0);
    if (msgTarget) e.Add(RA_MSG_DETACH);
}

int RemapModifierOfKey(uint32_t key) {
    // Only the generic and left-hand codes count as modifiers. A right-hand code such as 0xA1
    // yields -1, and Synthesize sends it as an ordinary key without holder bookkeeping.
    switch (key) {
    case kKeyShift:
    case kKeyLShift:
        return RemapModShift;
    case kKeyCtrl:
    case kKeyLCtrl:
        return RemapModCtrl;
    case kKeyAlt:
    case kKeyLAlt:
        return RemapModAlt;
    case kKeyLWin:
        return RemapModWin;
    default:
        return -1;
    }
}

uint32_t RemapModifierVKey(int mod) {
    return mod >= 0 && mod < RemapModCount ? kModVKey[mod] : 0;
}
uint32_t RemapModifierScanKey(int mod) {
    return mod >= 0 && mod < RemapModCount ? kModScanKey[mod] : 0;
}

bool RemapIsDoubleClick(const RemapClickMemory& m, KWnd wnd, uint32_t key, int32_t x, int32_t y,
                        uint32_t time, int32_t cxDouble, int32_t cyDouble, uint32_t dblTime) {
    // A null window never matches, so a cleared memory cannot make a double click.
    if (!wnd || m.wnd != wnd || m.key != key) return false;
    // The double-click rectangle is centred on the first click, left and top edges inside.
    const int64_t left = int64_t{m.x} - cxDouble / 2, top = int64_t{m.y} - cyDouble / 2;
    // With a first click at x = 100 and a width of 4, left is 98, and 98 to 101 count as inside.
    // The 64-bit edges cannot overflow near the ends of the coordinate range.
    if (x < left || x >= left + cxDouble || y < top || y >= top + cyDouble) return false;
    // Unsigned subtraction stays right across the wrap: from 0xFFFFFFF0 to 0x00000010 is 32 ms.
    return time - m.time <= dblTime; // tick counts wrap
}

namespace {

struct ButtonMsgs {
    uint32_t key;
    uint32_t down, up, dbl; // client messages; the non-client ones are 0x160 lower
    // The button's own MK_ bit, then the X button number for the high word of wParam, 0 for the
    // other buttons.
    uint32_t mk;
    uint32_t xbutton;
};
constexpr ButtonMsgs kButtonMsgs[] = {
    {KeyLButton, 0x0201, 0x0202, 0x0203, 0x01, 0},  {KeyRButton, 0x0204, 0x0205, 0x0206, 0x02, 0},
    {KeyMButton, 0x0207, 0x0208, 0x0209, 0x10, 0},  {KeyXButton1, 0x020B, 0x020C, 0x020D, 0x20, 1},
    {KeyXButton2, 0x020B, 0x020C, 0x020D, 0x40, 2},
};
constexpr uint32_t kNonClientOffset = 0x0201 - 0x00A1;
constexpr int32_t kHitClient = 1;

} // namespace

RemapPostedMsg RemapButtonMessage(uint32_t key, bool up, bool dbl, int32_t hit, uint32_t keys,
                                  int32_t cx, int32_t cy, int32_t sx, int32_t sy) {
    for (const ButtonMsgs& b : kButtonMsgs) {
        if (b.key != key) continue;
        // Up takes precedence over dbl, so a release yields the up message whatever dbl says.
        uint32_t msg = up ? b.up : dbl ? b.dbl : b.down;
        const uint32_t x = b.xbutton << 16;
        if (hit == kHitClient) {
            // The button's own bit is set on a press and cleared on a release, whatever the caller
            // passed: left with Shift (0x04) gives 0x05 going down and 0x04 coming up.
            uint32_t mk = (keys & ~b.mk) | (up ? 0 : b.mk);
            return {msg, (mk & 0xFFFF) | x, static_cast<intptr_t>(RemapPackPoint(cx, cy))};
        }
        // Non-client messages carry the hit code instead of the MK_ bits, and screen coordinates
        // instead of client ones. A left press on hit code 2 becomes 0x00A1 with wParam 2.
        return {msg - kNonClientOffset, (static_cast<uint32_t>(hit) & 0xFFFF) | x,
                static_cast<intptr_t>(RemapPackPoint(sx, sy))};
    }
    // An unknown key code yields message 0, which callers can test for.
    return {0, 0, 0};
}

RemapPostedMsg RemapKeyMessage(uint32_t result, bool up) {
    const bool alt = (result & HotkeyAlt) != 0;
    // Alt selects the system key messages: 0x0104 down and 0x0105 up, instead of 0x0100 and
    // 0x0101.
    uint32_t msg = (alt ? 0x0104 : 0x0100) + (up ? 1 : 0);
    uint32_t flags = up ? (alt ? 0xE0000001 : 0xC0000001) : (alt ? 0x20000001 : 0x00000001);
    // The result keeps scan code and extended bit where a key message's lParam has them, so they
    // are copied unshifted. The flags add a repeat count of 1, the Alt bit and, on release, the
    // two top bits: Alt with scan 0x1E coming up gives 0xE01E0001.
    uint32_t lParam = (result & (kHotkeyScan | kHotkeyExtended)) | flags;
    return {msg, result & HotkeyVKey, static_cast<intptr_t>(lParam)};
}

uintptr_t RemapWheelWParam(int32_t delta, uint32_t keys) {
    // Narrowing to 16 bits first keeps a negative delta within the high word: -120 with keys 0x08
    // gives 0xFF880008.
    return (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16) | (keys & 0xFFFF);
}

uint32_t RemapPackPoint(int32_t x, int32_t y) {
    // Each coordinate keeps its low 16 bits, so negative ones survive as signed words: (-1, 2)
    // packs to 0x0002FFFF.
    return static_cast<uint32_t>(static_cast<uint16_t>(x)) |
           (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

namespace {

constexpr uint32_t kMoveHorizontal = 0x1, kMoveVertical = 0x2, kMoveOneAxis = 0x10;

int32_t Clamp(int64_t v, int32_t t) {
    return static_cast<int32_t>(v < -t ? -t : v > t ? t : v);
}

// One axis: adds the movement, fires past the threshold and keeps a remainder against jitter.
// Between events the sum stays within the threshold, so only one event's distance is large.
bool Axis(int32_t* acc, int64_t move, int32_t threshold, int32_t amount, int32_t* delta) {
    // Summed in 64 bits because a single move may be large. A sum equal to the threshold does not
    // fire yet: with 10, it takes 11.
    const int64_t sum = *acc + move;
    if (sum >= -threshold && sum <= threshold) {
        *acc = static_cast<int32_t>(sum);
        return false;
    }
    *delta = amount ? (sum > 0 ? amount : -amount) : Clamp(sum, 0x7FFF);
    *acc = -(Clamp(sum, threshold) / 2);
    return true;
}

// The arrays hold two events, enough because a move fires at most once per axis.
void AddWheel(RemapWheelEvents* out, bool horizontal, int32_t delta) {
    out->horizontal[out->count] = horizontal;
    out->delta[out->count] = delta;
    ++out->count;
}

} // namespace

bool RemapMoveWheelOn(const LLBlock& block) {
    // Wheel[0] holds the distance thresholds per axis and Wheel[1] the wheel amounts. A zero
    // threshold turns its axis off.
    return block.WheelVKey && (block.Wheel[0].X || block.Wheel[0].Y);
}

bool RemapMoveToWheel(const LLBlock& block, RemapMoveState* st, bool keyHeld, int32_t x, int32_t y,
                      RemapWheelEvents* out) {
    out->count = 0;
    const uint32_t flags = block.MmvwlFlags;
    if (!(flags & (kMoveHorizontal | kMoveVertical)) || !block.WheelVKey) return false;
    // While the key is up, the anchor follows the pointer and sums and axis locks are cleared.
    // While it is down, the moves are swallowed and the pointer stays at the anchor, so each
    // event's offset from it is that event's own distance.
    if (!keyHeld) {
        *st = RemapMoveState{x, y, 0, 0, false, false};
        return false;
    }
    const bool oneAxis = (flags & kMoveOneAxis) != 0;
    const int32_t tx = block.Wheel[0].X, ty = block.Wheel[0].Y;
    int32_t delta = 0;
    // With kMoveOneAxis, the first axis to fire locks out the other until the key is released.
    // Vertical is tested first, so it wins when both would fire on the same move.
    if ((flags & kMoveVertical) && ty && !(oneAxis && st->firedX)) {
        // Screen y grows downwards, so anchor minus y makes an upward move positive, a forward
        // turn.
        if (Axis(&st->accY, int64_t{st->anchorY} - y, ty, block.Wheel[1].Y, &delta)) {
            AddWheel(out, false, delta);
            st->firedY = true;
        }
    }
    if ((flags & kMoveHorizontal) && tx && !(oneAxis && st->firedY)) {
        // Moving right turns the horizontal wheel right (positive).
        if (Axis(&st->accX, int64_t{st->anchorX} - x, tx, block.Wheel[1].X, &delta)) {
            // The x distance is also anchor minus position, so a move to the right comes out
            // negative: 30 to the right with threshold 10 and amount 120 gives -120, sent as 120.
            AddWheel(out, true, -delta);
            st->firedX = true;
        }
    }
    // The move is swallowed even if nothing fired, since its distance is already in the sums.
    return true;
}
