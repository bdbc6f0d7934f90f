/*
 * Checks the message decisions against fixed inputs and expected answers, with no window or real
 * message involved. Larger sets of inputs sit in a local table that a loop walks; single edge
 * cases are written out as separate expectations. The F2 test is the one that feeds each answer
 * into the next call, because the cycle shows only over successive selections. No test leaves
 * state behind for another, so they can run in any order.
 */
#include "hook/msg_actions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/config.h"
#include "hook/wheel_flags.h"

namespace {

constexpr uint32_t kDlgFrame = StyleDlgFrame;
constexpr uint32_t kMaxed = StyleMaximize;

TEST(MsgActions, EveryHandledMessageHasItsHandler) {
    struct Case {
        uint32_t message;
        MsgActionKind kind;
    };
    // Unhandled neighbours such as 0xA2, 0xAA, 0x101 and 0x503 are listed too and must give
    // MA_NONE, so a row shifted by one fails twice. The codes are literals, independent of the
    // table under test.
    const Case cases[] = {
        {0x10, MA_CLOSE},         {0xA1, MA_NCLBUTTONDOWN},  {0xA2, MA_NONE},
        {0xA3, MA_NCLBUTTONDBL},  {0xA4, MA_NCRBUTTONDOWN},  {0xA5, MA_RBUTTONUP},
        {0xA6, MA_NCRBUTTONDOWN}, {0xA7, MA_NCMBUTTON},      {0xA8, MA_NCMBUTTON},
        {0xA9, MA_NCMBUTTON},     {0xAA, MA_NONE},           {0x100, MA_KEYDOWN},
        {0x101, MA_NONE},         {0x102, MA_CHAR},          {0x112, MA_SYSCOMMAND},
        {0x200, MA_NONE},         {0x201, MA_LBUTTONDOWN},   {0x202, MA_NONE},
        {0x204, MA_RBUTTONDOWN},  {0x205, MA_RBUTTONUP},     {0x206, MA_NONE},
        {0x207, MA_MBUTTONDOWN},  {0x208, MA_MBUTTONREPORT}, {0x209, MA_MBUTTONREPORT},
        {0x20A, MA_NONE},         {0x504, MA_STARTMENU},     {0x503, MA_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MsgActionFor(c.message), c.kind) << std::hex << c.message;
}

TEST(MsgActions, NcLButtonDownOnRolledAndDraggedFrames) {
    struct Case {
        const char* what;
        uint32_t hit;
        bool rolled;
        uint32_t style;
        bool frameDrag, rButton;
        uint32_t want;
    };
    // Each guard row differs from a plain one in a single fact, such as the maximized style on a
    // caption. The row with a rolled top edge and both drag facts set pins the order of the two
    // stages: the guard yields HtNowhere, and the drag must not turn that into a caption.
    const Case cases[] = {
        {"not rolled: untouched", HtTop, false, 0, false, false, HtTop},
        {"rolled caption moves", HtCaption, true, 0, false, false, HtCaption},
        {"rolled maximized caption", HtCaption, true, kMaxed, false, false, HtNowhere},
        {"rolled minimize button", HtMinButton, true, 0, false, false, HtMinButton},
        {"rolled maximized minimize button", HtMinButton, true, kMaxed, false, false, HtNowhere},
        {"rolled maximize button", HtMaxButton, true, 0, false, false, HtNowhere},
        {"rolled top edge", HtTop, true, 0, false, false, HtNowhere},
        {"rolled bottom edge", HtBottom, true, 0, false, false, HtNowhere},
        {"rolled top left", HtTopLeft, true, 0, false, false, HtLeft},
        {"rolled bottom left", HtBottomLeft, true, 0, false, false, HtLeft},
        {"rolled top right", HtTopRight, true, 0, false, false, HtRight},
        {"rolled bottom right", HtBottomRight, true, 0, false, false, HtRight},
        {"rolled left edge", HtLeft, true, 0, false, false, HtLeft},
        {"frame drag needs the right button", HtLeft, false, 0, true, false, HtLeft},
        {"frame drag of an edge", HtLeft, false, 0, true, true, HtCaption},
        {"frame drag of a corner", HtBottomRight, false, 0, true, true, HtCaption},
        {"frame drag of a rolled top edge: nothing", HtTop, true, 0, true, true, HtNowhere},
        {"frame drag of a dialog border", HtBorder, false, kDlgFrame, true, true, HtCaption},
        {"a thin border without a dialog frame", HtBorder, false, 0, true, true, HtBorder},
        {"frame drag leaves the client alone", 1, false, 0, true, true, 1},
        {"frame drag leaves the close button alone", HtClose, false, 0, true, true, HtClose},
    };
    // The trace adds the row's description to a failure, which would otherwise show just two hit
    // codes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NcLButtonHit(c.hit, c.rolled, c.style, c.frameDrag, c.rButton), c.want);
    }
}

TEST(MsgActions, SysCommandsOfRolledWindows) {
    struct Case {
        uint64_t cmd;
        bool rolled, maximized, want;
    };
    // 0xF032 and 0xF001 pass on a rolled window because size and maximize are matched exactly,
    // while 0xF012 is caught on a maximized one because its low four bits are masked off, leaving
    // 0xF010. The last two rows show that nothing is blocked unless the window is rolled,
    // maximized or not.
    const Case cases[] = {
        {0xF000, true, false, true},  {0xF030, true, false, true},  {0xF032, true, false, false},
        {0xF001, true, false, false}, {0xF010, true, false, false}, {0xF010, true, true, true},
        {0xF012, true, true, true},   {0xF020, true, true, true},   {0xF020, true, false, false},
        {0xF120, true, true, true},   {0xF060, true, true, false},  {0xF000, false, false, false},
        {0xF030, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SysCommandBlocked(c.cmd, c.rolled, c.maximized), c.want)
            << std::hex << c.cmd << " rolled " << c.rolled << " maximized " << c.maximized;
}

TEST(MsgActions, RollClick) {
    // The one combination that passes; each later expectation spoils a single condition, so a
    // failure points at the check that was lost.
    const uint32_t shown = StyleVisible | kDlgFrame;
    EXPECT_TRUE(RollClickApplies(HtCaption, CaptionRoll, false, false, shown));
    EXPECT_FALSE(RollClickApplies(HtCaption, 0, false, false, shown)) << "CaptionRoll off";
    EXPECT_FALSE(RollClickApplies(HtSysMenu, CaptionRoll, false, false, shown));
    EXPECT_FALSE(RollClickApplies(HtCaption, CaptionRoll, true, false, shown)) << "Shift";
    EXPECT_FALSE(RollClickApplies(HtCaption, CaptionRoll, false, true, shown)) << "Ctrl";
    EXPECT_FALSE(RollClickApplies(HtCaption, CaptionRoll, false, false, kDlgFrame)) << "hidden";
    EXPECT_FALSE(RollClickApplies(HtCaption, CaptionRoll, false, false, StyleVisible))
        << "no caption frame";
}

TEST(MsgActions, CaptionMiddleClick) {
    for (uint32_t hit = 0; hit < 24; ++hit) {
        // Written in numbers rather than the Ht names, so that a changed constant in the header
        // fails here. The sweep to 23 covers the gaps on both sides of each accepted range,
        // including 19 between the border and the close button.
        const bool want = hit == 2 || hit == 3 || (hit >= 8 && hit <= 18) || hit == 20;
        EXPECT_EQ(NcMButtonHitApplies(hit), want) << hit;
    }
    // Of the three middle-button messages just the release, 0xA8, may toggle. If the press did as
    // well, one click would toggle twice and end where it began.
    EXPECT_TRUE(NcMButtonToggles(0xA8, HtCaption, false, false));
    EXPECT_FALSE(NcMButtonToggles(0xA7, HtCaption, false, false)) << "the press is reported";
    EXPECT_FALSE(NcMButtonToggles(0xA9, HtCaption, false, false));
    EXPECT_FALSE(NcMButtonToggles(0xA8, HtMinButton, false, false));
    EXPECT_FALSE(NcMButtonToggles(0xA8, HtCaption, true, false));
    EXPECT_FALSE(NcMButtonToggles(0xA8, HtCaption, false, true));
}

TEST(MsgActions, ClientDrag) {
    const bool rctrl = true;
    // The left button bit has no influence on the answer; the right button, right Ctrl and the
    // flag must all be there, as the three zero cases show.
    EXPECT_EQ(ClientDragHit(FrameDrag, MkRButton | MkLButton, rctrl), HtCaption);
    EXPECT_EQ(ClientDragHit(FrameDrag, MkRButton | MkShift, rctrl), HtBottomRight);
    EXPECT_EQ(ClientDragHit(FrameDrag, MkRButton, false), 0u) << "right Ctrl up";
    EXPECT_EQ(ClientDragHit(FrameDrag, MkLButton, rctrl), 0u) << "right button up";
    EXPECT_EQ(ClientDragHit(0, MkRButton, rctrl), 0u) << "FrameDrag off";
}

TEST(MsgActions, MiddleButton) {
    // The low byte 0x14 stays in place and bits 16 to 23, 0xAB, move down to bits 8 to 15.
    EXPECT_EQ(MButtonReportKeys(0x00AB0014), 0xAB14u);
    // Bits 8 to 15 (0x12) and everything from bit 24 up are dropped. Bits 16 to 23 are zero here,
    // so only 0x34 is left.
    EXPECT_EQ(MButtonReportKeys(0xFFFFFFFFFF001234ull), 0x34u);
    struct Case {
        bool activated, focus;
        uint32_t flag, keys;
        MButtonDownStep want;
    };
    // The first two rows would go up a folder but for the activating click or the missing focus.
    // Shift and Control hold the action back, while a held left button does not.
    const Case cases[] = {
        {true, true, WheelClickUpFolder, 0, MBD_REPORT},
        {false, false, WheelClickUpFolder, 0, MBD_REPORT},
        {false, true, WheelClickUpFolder, 0, MBD_TRY_UP_FOLDER},
        {false, true, WheelClickUpFolder, MkShift, MBD_REPORT},
        {false, true, WheelClickUpFolder, MkControl, MBD_REPORT},
        {false, true, WheelClickUpFolder, MkLButton, MBD_TRY_UP_FOLDER},
        {false, true, 0, 0, MBD_REPORT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MButtonDownDecide(c.activated, c.focus, c.flag, c.keys), c.want);
}

// Returns the selected text itself, so that cases compare strings instead of offsets. The
// substring call needs a start within the text; an empty extension starts exactly at its end,
// which is still allowed.
std::basic_string<WChar> Sel(const std::basic_string<WChar>& text, int32_t s, int32_t e, int mode) {
    RenameSel r = RenameSelection(text.data(), static_cast<int32_t>(text.size()), s, e, mode);
    return text.substr(r.start, r.end - r.start);
}

// The explorer reports its own version: 6 up to Windows 8.1, 10 on Windows 10 and 11. Its
// Backspace goes back, not up, on all of them.
TEST(MsgActions, UpOneFolderKeys) {
    struct Case {
        uint32_t major;
        bool explorer, alt;
        UpFolderKeys want;
    };
    // Versions 5 and 6 sit on either side of the boundary, and 11 shows that later ones are
    // accepted without being listed. Outside an explorer frame the version makes no difference.
    const Case cases[] = {
        {6, true, false, UFK_INPUT_ALT_UP},   {10, true, false, UFK_INPUT_ALT_UP},
        {11, true, false, UFK_INPUT_ALT_UP},  {10, true, true, UFK_INPUT_LEFT},
        {6, true, true, UFK_INPUT_LEFT},      {5, true, false, UFK_POST_BACK},
        {5, true, true, UFK_POST_ALT_LEFT},   {10, false, false, UFK_POST_BACK},
        {10, false, true, UFK_POST_ALT_LEFT}, {6, false, false, UFK_POST_BACK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpFolderKeysFor(c.major, c.explorer, c.alt), c.want)
            << c.major << " " << c.explorer << " " << c.alt;
}

TEST(RenameSelection, F2CyclesBaseExtensionAll) {
    const std::basic_string<WChar> name = KW("report.2024.txt");
    // Starts with the whole name selected, [0, 15), which is neither the base nor the extension,
    // so the first call picks the base.
    int32_t s = 0, e = static_cast<int32_t>(name.size());
    std::basic_string<WChar> seen[4];
    for (auto& out : seen) {
        RenameSel r = RenameSelection(name.data(), static_cast<int32_t>(name.size()), s, e, 0);
        EXPECT_EQ(r.dot, 11);
        // The answer becomes the next call's selection. With the last dot at 11 the rounds give
        // [0, 11), [12, 15), [0, 15) and [0, 11) again, so a fourth round is needed to see the
        // cycle close.
        s = r.start;
        e = r.end;
        out = name.substr(s, e - s);
    }
    EXPECT_EQ(seen[0], KW("report.2024"));
    EXPECT_EQ(seen[1], KW("txt"));
    EXPECT_EQ(seen[2], KW("report.2024.txt"));
    EXPECT_EQ(seen[3], KW("report.2024"));
}

TEST(RenameSelection, Cases) {
    EXPECT_EQ(Sel(KW("name.ext"), 0, 0, 1), KW("name"));
    EXPECT_EQ(Sel(KW("name.ext"), 0, 0, 2), KW("ext"));
    EXPECT_EQ(Sel(KW("name.ext"), 0, 0, 3), KW("name.ext")) << "another mode";
    // Without a dot there is nothing to cycle through, and the whole name comes back whatever the
    // mode or current selection.
    EXPECT_EQ(Sel(KW("noext"), 0, 2, 0), KW("noext"));
    EXPECT_EQ(Sel(KW("noext"), 0, 2, 1), KW("noext"));
    // The dot is at index 0, so the base is [0, 0).
    EXPECT_EQ(Sel(KW(".profile"), 0, 8, 0), KW("")) << "the base before a leading dot is empty";
    EXPECT_EQ(Sel(KW("trailing."), 0, 9, 0), KW("trailing"));
    // [0, 8) is exactly the base, so the cycle moves on to the extension, [9, 9), which is empty
    // because the dot is the last unit.
    EXPECT_EQ(Sel(KW("trailing."), 0, 8, 0), KW("")) << "then the empty extension";
    // Lengths count 16-bit units, not bytes: two before the dot, four after it, seven in all.
    EXPECT_EQ(Sel(KW("名前.テキスト"), 0, 7, 0), KW("名前"));
    EXPECT_EQ(RenameSelection(KW("a.b"), 3, 0, 0, 0).dot, 1);
    EXPECT_EQ(RenameSelection(KW("ab"), 2, 0, 0, 0).dot, -1);
    // A null text with length 0 must not be read and selects nothing.
    EXPECT_EQ(RenameSelection(nullptr, 0, 0, 0, 0).end, 0);
}

TEST(VolumeKeys, Match) {
    // On; up Ctrl+Up, down Ctrl+Down, mute Ctrl+Shift+M, step 5.
    const uint32_t hhk[5] = {1, 0x226, 0x228, 0x64D, 5};
    struct Case {
        uint32_t vk, mods;
        VolumeKeyKind want;
    };
    // A trigger word holds the key in its low byte and the modifiers in bits 8 to 11: 0x64D is key
    // 0x4D with 6, Control (2) plus Shift (4). Modifiers must match exactly, so one too few fails
    // for 0x4D and one too many fails for 0x26.
    const Case cases[] = {
        {0x26, ModControl, VK_KIND_UP},
        {0x28, ModControl, VK_KIND_DOWN},
        {0x4D, ModControl | ModShift, VK_KIND_MUTE},
        {0x4D, ModControl, VK_KIND_NONE},
        {0x26, ModControl | ModShift, VK_KIND_NONE},
        {0x26, 0, VK_KIND_NONE},
        {0x27, ModControl, VK_KIND_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VolumeKeyMatch(hhk, c.vk, c.mods), c.want) << std::hex << c.vk << " " << c.mods;

    EXPECT_TRUE(VolumeKeysOn(hhk));
    // The trigger words are the ones that matched above, so the first word alone accounts for the
    // refusal here and in the next block.
    uint32_t off[5] = {0, 0x226, 0x228, 0x64D, 5};
    EXPECT_FALSE(VolumeKeysOn(off));
    EXPECT_EQ(VolumeKeyMatch(off, 0x26, ModControl), VK_KIND_NONE) << "keys off";
    uint32_t settings[5] = {0x10001, 0x226, 0x228, 0x64D, 5};
    EXPECT_FALSE(VolumeKeysOn(settings));
    EXPECT_EQ(VolumeKeyMatch(settings, 0x26, ModControl), VK_KIND_NONE) << "settings open";
    // Key 0 with Control would equal these words bit for bit; the check that some key byte is set
    // is what turns it away.
    uint32_t none[5] = {1, 0x200, 0x200, 0x200, 5};
    EXPECT_EQ(VolumeKeyMatch(none, 0, ModControl), VK_KIND_NONE) << "no key set";
    uint32_t same[5] = {1, 0x226, 0x226, 0x226, 5};
    EXPECT_EQ(VolumeKeyMatch(same, 0x26, ModControl), VK_KIND_MUTE) << "mute is tried first";
}

TEST(VolumeKeys, ResultAndStep) {
    // Kind 3 goes to the top byte, 0x10000 marks the call, and 55 is 0x37 in the low half.
    EXPECT_EQ(VolumeKeyResult(VK_KIND_UP, true, 55), 0x03010037u);
    // The low half carries -1 as 0xFFFF, and the kind above it stays 2.
    EXPECT_EQ(VolumeKeyResult(VK_KIND_DOWN, true, -1), 0x0201FFFFu);
    EXPECT_EQ(VolumeKeyResult(VK_KIND_MUTE, false, 0), 0x01000000u) << "no volume: swallowed only";
}

// The step word is signed: a negative step turns the keys round, and the word is kept to the
// settings file's range either way.
TEST(VolumeKeys, StepKeepsItsSignWithinItsRange) {
    struct Case {
        int32_t word;
        int32_t up;
    };
    // Values just inside and just outside each limit, plus both ends of the 32-bit range, where a
    // sign lost in the conversion from the unsigned word would show.
    const Case cases[] = {
        {5, 5},   {1, 1},   {50, 50},   {51, 50},   {INT32_MAX, 50},  {0, 0},
        {-1, -1}, {-5, -5}, {-50, -50}, {-51, -50}, {INT32_MIN, -50},
    };
    for (const Case& c : cases) {
        const uint32_t hhk[5] = {1, 0x226, 0x228, 0x64D, static_cast<uint32_t>(c.word)};
        EXPECT_EQ(VolumeKeyStep(hhk, VK_KIND_UP), c.up) << c.word;
        // For INT32_MIN the step is limited to -50 first and then negated to 50; negating the raw
        // word would overflow.
        EXPECT_EQ(VolumeKeyStep(hhk, VK_KIND_DOWN), -c.up) << c.word;
    }
}

} // namespace
