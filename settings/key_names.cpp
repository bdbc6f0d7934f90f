// Names of hotkey values.
#include "settings/key_names.h"

#include "common/config.h"

namespace {

// Builds the display text of a hotkey value: modifier prefixes first, then the name of the key.
// The key's name is looked for in three places, in this order: the system callback when there is a
// scan code, the fixed table, and finally the key byte in hex. The full text is put together in a
// local buffer and copied out afterwards, so its length is known even without an output buffer.
struct FixedName {
    uint32_t key;
    const WChar* name;
};
const FixedName kFixedNames[] = {
    {KeyLButton, KW("L Click")},          {KeyRButton, KW("R Click")},
    {KeyMButton, KW("M Click")},          {KeyXButton1, KW("X1 Click")},
    {KeyXButton2, KW("X2 Click")},        {KeyWheelForward, KW("Wheel Up")},
    {KeyWheelBackward, KW("Wheel Down")}, {KeyHWheelRight, KW("Wheel Right")},
    {KeyHWheelLeft, KW("Wheel Left")},
};

struct Prefix {
    uint32_t bit;
    uint32_t ownKey; // a modifier key shows no prefix of its own
    uint32_t ownKey2;
    const WChar* text;
};
constexpr uint32_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkLWin = 0x5B,
                   kVkRWin = 0x5C;
// The order here is the order in the text: 0x576 reads "Shift + Alt + F7". Entries with a single
// key repeat it, so the loop can test both fields alike.
const Prefix kPrefixes[] = {
    {HotkeyCtrl, kVkControl, kVkControl, KW("Ctrl + ")},
    {HotkeyShift, kVkShift, kVkShift, KW("Shift + ")},
    {HotkeyAlt, kVkMenu, kVkMenu, KW("Alt + ")},
    {HotkeyWin, kVkLWin, kVkRWin, KW("Win + ")},
};

// Appends s at out[len] within cap (terminator included); returns the new length.
int Append(WChar* out, int len, int cap, const WChar* s) {
    // A text that does not fit is cut. len must be below cap on entry, since the terminator is
    // written in any case.
    for (; *s && len < cap - 1; ++s)
        out[len++] = *s;
    out[len] = 0;
    return len;
}

} // namespace

int FormatKeyNameWith(uint32_t value, WChar* buf, int size, KeyNameFn systemName) {
    if (!buf || size <= 1) return 0;
    if ((value & 0x00FF0000) && systemName) {
        // Bit 25: the system's name does not tell left from right.
        const int n =
            systemName(static_cast<int32_t>((value & 0x01FF0000) | 0x02000000), buf, size);
        if (n > 0) return n;
    }
    const uint32_t key = value & HotkeyVKey;
    buf[0] = 0;
    if (!key) return 0;
    for (const FixedName& f : kFixedNames)
        if (f.key == key) return Append(buf, 0, size, f.name);
    // "0x4B" takes four units and a terminator; a smaller buffer stays empty rather than showing
    // part of a number.
    if (size < 5) return 0;
    constexpr WChar kHex[] = KW("0123456789ABCDEF");
    const WChar text[] = {KW('0'), KW('x'), kHex[key >> 4], kHex[key & 0xF], 0};
    return Append(buf, 0, size, text);
}

int FormatHotkeyNameWith(uint32_t value, WChar* buf, int size, KeyNameFn systemName) {
    // All four prefixes take 27 units, which leaves 37 for the key's name and its terminator.
    constexpr int kWork = 64;
    WChar work[kWork];
    work[0] = 0;
    int len = 0;
    const uint32_t key = value & HotkeyVKey;
    for (const Prefix& p : kPrefixes)
        if ((value & p.bit) && key != p.ownKey && key != p.ownKey2)
            len = Append(work, len, kWork, p.text);
    if (key) len += FormatKeyNameWith(value, work + len, kWork - len, systemName);
    if (!buf) return len;
    if (size <= 0) return 0;
    // "Ctrl + Shift + F5" has 17 units; with size 10, 9 are copied and 9 is returned.
    const int n = len < size - 1 ? len : size - 1;
    for (int i = 0; i < n; ++i)
        buf[i] = work[i];
    buf[n] = 0;
    return n;
}
