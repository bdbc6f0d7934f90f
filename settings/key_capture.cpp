// Key capture decisions.
#include "settings/key_capture.h"

namespace {

constexpr unsigned kVkTab = 0x09, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12,
                   kVkSnapshot = 0x2C, kVkLWin = 0x5B, kVkRWin = 0x5C;
// Scan code (bits 16 to 23) and extended bit (24) of a key message's lParam, kept at the same
// positions in the value.
constexpr uint32_t kScanAndExtended = 0x01FF0000;
constexpr uint8_t kIgnoredAtStart[] = {0x03, 0x19, 0xF1, 0xF3, 0xF4, 0xF5,
                                       0xF6, 0xF7, 0xF8, 0xFA, 0xFB, 0xFF};

bool IsModifierKey(unsigned vk) {
    return vk == kVkShift || vk == kVkControl || vk == kVkMenu || vk == kVkLWin || vk == kVkRWin;
}

} // namespace

void KeyCaptureInit(KeyCapture* k) {
    *k = KeyCapture{};
    for (uint8_t vk : kIgnoredAtStart)
        k->flags[vk] = KWF_IGNORE;
}

// A complete value has a key in its low byte. A modifier or a refused key leaves a pending value
// instead, with only modifier bits from bit 8 up, and saved then holds the last complete value
// until a key is taken or the attempt is given up.
KeyResult KeyCaptureKeyDown(KeyCapture* k, unsigned vk, uint32_t lParam, unsigned mods,
                            bool tabStop) {
    if (vk == 0 || vk > 255) return {false, false, -1};
    if (vk == kVkTab && (mods == 0 || mods == KeyModShift) && tabStop) {
        const int navigate = mods == KeyModShift ? 1 : 0;
        if (!(k->value & 0xFFFF0000)) {
            k->value = k->saved;
            k->saved = 0;
            return {true, false, navigate};
        }
        return {false, false, navigate};
    }
    const uint8_t f = k->flags[0] | k->flags[vk];
    mods &= ~static_cast<unsigned>(f & (KWF_NOALT | KWF_NOCTRL | KWF_NOSHIFT | KWF_NOWIN));
    // KWF_IGNORE is read from the key's own entry, not from the merged flags, so setting it in
    // entry 0 has no effect here.
    const bool ignored = (k->flags[vk] & KWF_IGNORE) != 0;
    bool take = (f & KWF_NEEDMOD) ? !ignored && mods != 0 : !ignored;
    // Tested after the forbidden modifiers are masked out: with KWF_NOALT as well, Ctrl+Alt (3)
    // has become 2 and is refused as Ctrl alone.
    if (((f & KWF_NOSHIFTONLY) && mods == KeyModShift) ||
        ((f & KWF_NOCTRLONLY) && mods == KeyModCtrl))
        take = false;
    if (!take || IsModifierKey(vk)) {
        // Filled only from a complete value and only while empty, so several modifier presses in a
        // row still lead back to the same hotkey.
        if ((k->value & 0xFF) && k->saved == 0) k->saved = k->value;
        k->value = mods << 8;
    } else {
        k->saved = 0;
        k->value = (mods << 8) | (lParam & kScanAndExtended) | vk;
    }
    return {true, true, -1};
}

KeyResult KeyCaptureKeyUp(KeyCapture* k, unsigned vk, uint32_t lParam) {
    if (vk > 255) return {false, false, -1};
    if (vk == kVkSnapshot) {
        // The system delivers no press of Print Screen: it is taken on release, Alt only.
        k->saved = 0;
        k->value = ((lParam & 0x20000000) ? 0x100u : 0u) | (lParam & kScanAndExtended) | vk;
        return {true, true, -1};
    }
    // With a complete value the releases that follow change nothing, so letting go of A and then
    // Ctrl keeps Ctrl+A.
    if ((k->value & 0xFF) || vk == 0) return {false, false, -1};
    const unsigned mods = (k->value >> 8) & 0xF;
    // True for a single modifier bit: Ctrl gives 2 & 1 = 0 and the released key itself becomes the
    // value, while Ctrl+Shift gives 6 & 5 = 4 and the value is cleared.
    const bool one = mods != 0 && (mods & (mods - 1)) == 0;
    k->value = one ? (lParam & kScanAndExtended) | vk : 0;
    if ((k->flags[0] | k->flags[vk]) & KWF_NEEDMOD) k->value = 0;
    k->saved = 0;
    return {true, true, -1};
}

bool KeyCaptureKillFocus(KeyCapture* k) {
    if (k->value & 0xFF) return false;
    k->value = k->saved;
    k->saved = 0;
    return true;
}

// saved is left set, so the right button's release still finds it in KeyCaptureWantsMenu and
// brings up no menu.
bool KeyCaptureRestore(KeyCapture* k) {
    if (!k->saved) return false;
    k->value = k->saved;
    return true;
}

bool KeyCaptureWantsMenu(KeyCapture* k) {
    if (k->saved) {
        k->saved = 0;
        return false;
    }
    return (k->value & 0xFF) != 0;
}

void KeyCaptureToggle(KeyCapture* k, unsigned modifier) {
    k->value ^= (modifier & 0xF) << 8;
}

bool KeyCaptureWheel(KeyCapture* k, int delta, ScanToVKeyFn map) {
    int s = static_cast<int>((k->value >> 16) & 0xFF);
    if (s == 0 || s > 0x53) return false;
    // Turning down moves forward through the codes: a delta of -240 gives 2, taking 0x1E to 0x20.
    const int d = -(delta / 120);
    s = (s + d) & 0xFF;
    // The numeric pad's *, -, 5 and + have no cursor-block twin: skipped.
    if (s == 0x37 || s == 0x4A || s == 0x4C || s == 0x4E) s = (s + d) & 0xFF;
    uint32_t extended = 0;
    // The codes form a ring from 1 to 0x53: one step back from 1 gives 0 and wraps to 0x53, one
    // step on from 0x53 wraps to 1.
    if (s == 0) {
        s = 0x53;
        extended = 1;
    } else if (s > 0x53) {
        s = 1;
    } else if ((s >= 0x47 && s <= 0x49) || s == 0x4B || s == 0x4D || (s >= 0x4F && s <= 0x53)) {
        extended = 1;
    }
    const unsigned vk = map ? map(static_cast<unsigned>(s)) & 0xFF : 0;
    if (!vk) return false;
    // Stored at the first step only, so a left click after several notches returns to the value
    // the turning began with.
    if (!k->saved) k->saved = k->value;
    k->value = (k->value & 0xF00) | (static_cast<uint32_t>(s) << 16) | vk | (extended << 24);
    return true;
}

// The return value says whether the message was answered, not whether it succeeded: a refused
// argument still returns true, with result 0.
bool KeyCaptureMessage(KeyCapture* k, unsigned msg, uint64_t wParam, const WChar* text,
                       uint32_t lParamValue, int64_t* result, bool* repaint) {
    *repaint = false;
    switch (msg) {
    case KWM_GETKEY:
        *result = k->value;
        return true;
    case KWM_SETKEY:
        if (!(wParam & 0xFF)) {
            *result = 0;
            return true;
        }
        k->value = static_cast<uint32_t>(wParam);
        k->saved = 0;
        *repaint = true;
        *result = 1;
        return true;
    case KWM_SETKEYFLAGS:
        if (wParam == KWF_OPTIONS) {
            *result = k->options;
            k->options = lParamValue;
        } else if (wParam < 256) {
            *result = k->flags[wParam];
            k->flags[wParam] = static_cast<uint8_t>(lParamValue);
        } else {
            *result = 0;
        }
        return true;
    case KWM_SETEMPTYTEXT: {
        if (wParam != 0) {
            *result = 0;
            return true;
        }
        int n = 0;
        // Stops at 15 characters, which leaves the last slot for the terminator; null text copies
        // nothing and so clears the stored text.
        for (; text && text[n] && n < kEmptyTextMax; ++n)
            k->emptyText[n] = text[n];
        k->emptyText[n] = 0;
        *repaint = true;
        *result = 1;
        return true;
    }
    }
    return false;
}
