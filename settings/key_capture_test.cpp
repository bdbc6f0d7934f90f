// The key capture control's decisions and the names of hotkey values.
#include "settings/key_capture.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/key_names.h"

namespace {

// System key names of the test: the scan codes of A, Ctrl, F5 and Escape, and 0x48, which
// names the cursor block's Up key with the extended bit (24) and the numeric pad's 8 without.
int FakeNames(int32_t lParam, WChar* buf, int size) {
    const unsigned scan = (static_cast<uint32_t>(lParam) >> 16) & 0xFF;
    const bool extended = (lParam & 0x01000000) != 0;
    const char* name = scan == 0x1E   ? "A"
                       : scan == 0x1D ? "Ctrl"
                       : scan == 0x3F ? "F5"
                       : scan == 0x01 ? "Esc"
                       : scan == 0x48 ? (extended ? "Up" : "Num 8")
                                      : nullptr;
    if (!name || !(lParam & 0x02000000)) return 0;
    int n = 0;
    for (; name[n] && n < size - 1; ++n)
        buf[n] = static_cast<WChar>(name[n]);
    buf[n] = 0;
    return n;
}

std::string Name(uint32_t value, int size = 64) {
    WChar buf[64];
    const int n = FormatHotkeyNameWith(value, buf, size, FakeNames);
    return std::string(buf, buf + n);
}

TEST(FormatHotkeyName, PrefixesInFixedOrderThenTheKey) {
    struct Case {
        uint32_t value;
        const char* name;
    };
    const Case cases[] = {
        {0x001E0241, "Ctrl + A"},
        {0x001E0341, "Ctrl + Alt + A"},
        {0x003F0E74, "Ctrl + Shift + Win + F5"},
        {0x00000041, "0x41"},
        {0x0000028A, "Ctrl + Wheel Up"},
        {0x00000001, "L Click"},
        {0x00000006, "X2 Click"},
        {0x0000008D, "Wheel Left"},
        {0x00000600, "Ctrl + Shift + "}, // pending: prefixes only
        {0x001D0211, "Ctrl"},            // the Ctrl key itself shows no Ctrl prefix
        {0x00000000, ""},
        {0x00990041, "0x41"},         // a scan code without a system name
        {0x01480226, "Ctrl + Up"},    // the extended bit asks for the cursor block's key
        {0x00480268, "Ctrl + Num 8"}, // the same scan code without it: the numeric pad's
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(c.value), c.name) << std::hex << c.value;
    EXPECT_EQ(Name(0x001E0241, 5), "Ctrl") << "cut to the buffer";
    EXPECT_EQ(FormatHotkeyNameWith(0x001E0241, nullptr, 0, FakeNames), 8)
        << "length without a buffer";
    WChar small[4];
    EXPECT_EQ(FormatKeyNameWith(0x41, small, 4, FakeNames), 0) << "no room for 0x41";
}

struct Fixture {
    KeyCapture k;
    Fixture() { KeyCaptureInit(&k); }
};

constexpr uint32_t kScanA = 0x001E0000, kScanCtrl = 0x001D0000, kScanShift = 0x002A0000;

TEST(KeyCapture, PressesReleasesAndPendingCombinations) {
    Fixture f;
    // Ctrl+A.
    KeyCaptureKeyDown(&f.k, 0x11, kScanCtrl, KeyModCtrl, true);
    EXPECT_EQ(f.k.value, 0x200u) << "pending";
    KeyResult r = KeyCaptureKeyDown(&f.k, 'A', kScanA, KeyModCtrl, true);
    EXPECT_TRUE(r.notify);
    EXPECT_EQ(f.k.value, 0x001E0241u);
    KeyCaptureKeyUp(&f.k, 'A', kScanA);
    KeyCaptureKeyUp(&f.k, 0x11, kScanCtrl);
    EXPECT_EQ(f.k.value, 0x001E0241u);
    // Shift pressed while a value exists, then the focus leaves: the old value returns.
    KeyCaptureKeyDown(&f.k, 0x10, kScanShift, KeyModShift, true);
    EXPECT_EQ(f.k.value, 0x400u);
    EXPECT_TRUE(KeyCaptureKillFocus(&f.k));
    EXPECT_EQ(f.k.value, 0x001E0241u);
    // Ctrl alone pressed and released is the Ctrl key itself.
    KeyCaptureKeyDown(&f.k, 0x11, kScanCtrl, KeyModCtrl, true);
    KeyCaptureKeyUp(&f.k, 0x11, kScanCtrl);
    EXPECT_EQ(f.k.value, kScanCtrl | 0x11);
    // Ctrl and Shift pressed and released give nothing.
    KeyCaptureKeyDown(&f.k, 0x11, kScanCtrl, KeyModCtrl, true);
    KeyCaptureKeyDown(&f.k, 0x10, kScanShift, KeyModCtrl | KeyModShift, true);
    KeyCaptureKeyUp(&f.k, 0x10, kScanShift);
    EXPECT_EQ(f.k.value, 0u);
    // Print Screen on release, with Alt only, whatever the flags.
    f.k.flags[0] = KWF_NEEDMOD | KWF_NOALT;
    KeyCaptureKeyUp(&f.k, 0x2C, 0x20370000);
    EXPECT_EQ(f.k.value, 0x00370000u | 0x100 | 0x2C);
}

TEST(KeyCapture, KeyLimitNeedsAltWinOrTwoModifiers) {
    struct Case {
        unsigned mods;
        uint32_t value;
    };
    const Case cases[] = {
        {KeyModCtrl, 0x200},                              // Ctrl+A refused
        {KeyModShift, 0x400},                             // Shift+A refused
        {0, 0},                                           // A alone refused
        {KeyModAlt, kScanA | 0x100 | 'A'},                // Alt+A taken
        {KeyModWin, kScanA | 0x800 | 'A'},                // Win+A taken
        {KeyModCtrl | KeyModShift, kScanA | 0x600 | 'A'}, // Ctrl+Shift+A taken
    };
    for (const Case& c : cases) {
        Fixture f;
        f.k.flags[0] = KWF_NEEDMOD | KWF_NOSHIFTONLY | KWF_NOCTRLONLY;
        KeyCaptureKeyDown(&f.k, 'A', kScanA, c.mods, true);
        EXPECT_EQ(f.k.value, c.value) << c.mods;
        // Released while pending: a restricted key ends as nothing.
        if (!(f.k.value & 0xFF)) {
            KeyCaptureKeyUp(&f.k, 'A', kScanA);
            EXPECT_EQ(f.k.value, 0u) << c.mods;
        }
    }
}

TEST(KeyCapture, TabNavigatesAndIgnoredKeysAreNeverTaken) {
    Fixture f;
    KeyResult r = KeyCaptureKeyDown(&f.k, 0x09, 0x000F0000, KeyModShift, true);
    EXPECT_EQ(r.navigate, 1);
    EXPECT_EQ(f.k.value, 0u);
    r = KeyCaptureKeyDown(&f.k, 0x09, 0x000F0000, 0, false);
    EXPECT_EQ(r.navigate, -1) << "without WS_TABSTOP Tab is a key";
    EXPECT_EQ(f.k.value, 0x000F0009u);
    KeyCaptureKeyDown(&f.k, 0x19, 0, 0, true); // VK_KANJI is ignored
    EXPECT_EQ(f.k.value, 0u);
    EXPECT_EQ(f.k.saved, 0x000F0009u);
}

unsigned IdentityScan(unsigned scan) {
    return scan == 0x50 ? 0 : 0x40 + (scan & 0x3F);
}

TEST(KeyCapture, WheelStepsThroughScanCodes) {
    struct Case {
        uint32_t from;
        int delta;
        uint32_t scan;
        uint32_t extended;
    };
    const Case cases[] = {
        {0x53, -120, 0x01, 0}, // one notch down from the last code: Escape
        {0x01, 120, 0x53, 1},  // one notch up from Escape: Delete of the cursor block
        {0x36, -120, 0x38, 0}, // skips the numeric pad's *
        {0x49, 120, 0x48, 1},  // cursor block
        {0x4B, -120, 0x4D, 1}, // Left to Right, over the numeric pad's 5
        {0x4D, 120, 0x4B, 1},  // and back
        {0x1E, -240, 0x20, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.k.value = (c.from << 16) | 0x200 | 0x41;
        ASSERT_TRUE(KeyCaptureWheel(&f.k, c.delta, IdentityScan)) << c.from;
        EXPECT_EQ((f.k.value >> 16) & 0xFF, c.scan) << c.from;
        EXPECT_EQ(f.k.value >> 24, c.extended) << c.from;
        EXPECT_EQ(f.k.value & 0xF00, 0x200u) << "modifiers kept";
        EXPECT_EQ(f.k.saved, (c.from << 16) | 0x241) << "saved for a left click";
        EXPECT_FALSE(KeyCaptureWantsMenu(&f.k)) << "the right button's release keeps the key";
    }
    Fixture f;
    f.k.value = 0x00510241;
    EXPECT_FALSE(KeyCaptureWheel(&f.k, 120, IdentityScan)) << "no key for 0x50";
    f.k.value = 0x41;
    EXPECT_FALSE(KeyCaptureWheel(&f.k, 120, IdentityScan)) << "no scan code";
}

TEST(KeyCapture, MenuMessagesAndEmptyText) {
    Fixture f;
    int64_t result;
    bool repaint;
    ASSERT_TRUE(KeyCaptureMessage(&f.k, KWM_SETKEY, 0x001E0241, nullptr, 0, &result, &repaint));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(KeyCaptureWantsMenu(&f.k));
    KeyCaptureToggle(&f.k, 1);
    EXPECT_EQ(f.k.value, 0x001E0341u);
    KeyCaptureMessage(&f.k, KWM_SETKEY, 0x300, nullptr, 0, &result, &repaint);
    EXPECT_EQ(result, 0) << "a value without a key is not set";
    EXPECT_EQ(f.k.value, 0x001E0341u);
    KeyCaptureMessage(&f.k, KWM_SETKEYFLAGS, KWF_OPTIONS, nullptr, 0x30000, &result, &repaint);
    EXPECT_EQ(result, 0);
    KeyCaptureMessage(&f.k, KWM_SETKEYFLAGS, KWF_OPTIONS, nullptr, 0, &result, &repaint);
    EXPECT_EQ(result, 0x30000);
    KeyCaptureMessage(&f.k, KWM_SETKEYFLAGS, 0x19, nullptr, 0, &result, &repaint);
    EXPECT_EQ(result, KWF_IGNORE);
    KeyCaptureMessage(&f.k, KWM_SETKEYFLAGS, 300, nullptr, 1, &result, &repaint);
    EXPECT_EQ(result, 0);
    KeyCaptureMessage(&f.k, KWM_SETEMPTYTEXT, 0, KW("0123456789abcdefgh"), 0, &result, &repaint);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(f.k.emptyText)), u"0123456789abcde");
    KeyCaptureMessage(&f.k, KWM_SETEMPTYTEXT, 1, KW("x"), 0, &result, &repaint);
    EXPECT_EQ(result, 0);
    KeyCaptureMessage(&f.k, KWM_SETEMPTYTEXT, 0, nullptr, 0, &result, &repaint);
    EXPECT_EQ(f.k.emptyText[0], 0);
}

} // namespace
