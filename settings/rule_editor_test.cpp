// The rule editors' decisions: flags and value rebuilt from the boxes, the combos, the wheel
// editor's dependencies, the title's clean-up, the texts too long for the file, what a picked
// window fills in, the window menu's text and the countdown.
#include "settings/rule_editor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/config.h"

namespace {

using WString = std::basic_string<WChar>;

WString U(const WChar* s) {
    return WString(s);
}

// Plays the dialog for BoxBits: ctx is a std::set<int> of the checked control ids, passed as void*
// because the callback is a plain function pointer.
bool InSet(void* ctx, int ctrl) {
    return static_cast<std::set<int>*>(ctx)->count(ctrl) != 0;
}

// Goes through both steps of OK, boxes to bits and bits to flags. The wanted values are written as
// numbers, so a changed flag constant fails here even when the table follows it.
TEST(RuleEditor, FlagsFromTheBoxes) {
    struct Case {
        std::set<int> checked;
        uint32_t want;
    } cases[] = {
        {{IdcRuleUse, IdcMatchClass}, 0x41},
        {{IdcRuleUse, IdcMatchId}, 0x11},
        {{IdcRuleUse, IdcMatchFile, IdcCaption, IdcPrefixCap}, 0x8A1},
        {{IdcRuleUse}, 0}, // nothing to match: never active
        {{IdcRuleUse, IdcCaption}, 0x80},
        {{IdcMatchClass, IdcClassPrefix}, 0x440},
    };
    for (Case& c : cases) {
        uint32_t bits = BoxBits(kRuleFlagBoxes, 7, InSet, &c.checked);
        EXPECT_EQ(RuleFlagsOnOk(bits), c.want);
    }
    // Every other bit, the follow-title flag included, is cleared.
    EXPECT_EQ(RuleFlagsOnOk(0x10061 | 0x2 | 0x4 | 0x100), 0x61u);
}

TEST(RuleEditor, ValueKeepsBitsWithoutABox) {
    std::set<int> checked = {1124, 1133};
    uint32_t bits = BoxBits(kWheelValueBoxes, 14, InSet, &checked);
    EXPECT_EQ(bits, 0x2001u);
    // The fourteen boxes cover exactly bits 0 to 13, mask 0x3FFF, so from an all-ones value the
    // upper eighteen bits stay.
    EXPECT_EQ(RuleValueOnOk(0xFFFFFFFF, kWheelValueBoxes, 14, bits), 0xFFFFC000u | 0x2001u);
    checked = {1137, 1154};
    bits = BoxBits(kWindowValueBoxes, 6, InSet, &checked);
    // The high half 0x050A has no boxes and stays; the two checked boxes leave 0x8000 as the one
    // bit added.
    EXPECT_EQ(RuleValueOnOk(0x050A040D, kWindowValueBoxes, 6, bits), 0x050A840Du);
    // Unchecking works too: the four set bits all have boxes, so an old 0x4380 becomes 0.
    EXPECT_EQ(RuleValueOnOk(0x00004380, kWindowValueBoxes, 6, 0), 0u);
}

// Each box of the editors sets its own bit and no other: one row per box.
TEST(RuleEditor, EveryBoxSetsItsOwnBit) {
    struct Row {
        const BitBox* table;
        int count;
        int ctrl;
        uint32_t bit;
    };
    // The rows repeat the tables by hand, so a swapped pair in rule_editor.cpp shows up here. A
    // new box needs a new row and a new count.
    const Row rows[] = {
        {kWheelValueBoxes, 14, 1124, WheelToPoint},
        {kWheelValueBoxes, 14, 1132, WheelPassThrough},
        {kWheelValueBoxes, 14, 1130, WheelActivate},
        {kWheelValueBoxes, 14, 1095, WheelFocus},
        {kWheelValueBoxes, 14, 1125, WheelToVScroll},
        {kWheelValueBoxes, 14, 1126, ShiftWheelToHScroll},
        {kWheelValueBoxes, 14, 1129, VScrollBarDetect},
        {kWheelValueBoxes, 14, 1061, HScrollBarDetect},
        {kWheelValueBoxes, 14, 1127, ScrollBarSearch},
        {kWheelValueBoxes, 14, 1136, PreciseScroll},
        {kWheelValueBoxes, 14, 1128, CursorKeyScroll},
        {kWheelValueBoxes, 14, 1135, CtrlPageScroll},
        {kWheelValueBoxes, 14, 1200, KeepIncomingWheel},
        {kWheelValueBoxes, 14, 1133, ShiftWheelToHWheel},
        {kWindowValueBoxes, 6, 1137, Snap},
        {kWindowValueBoxes, 6, 1153, SnapInside},
        {kWindowValueBoxes, 6, 1138, MoveAlpha},
        {kWindowValueBoxes, 6, 1139, SizeAlpha},
        {kWindowValueBoxes, 6, 1140, NoWheelClickWnd},
        {kWindowValueBoxes, 6, 1154, NoSnapTarget},
        {kRuleFlagBoxes, 7, IdcRuleUse, kRuleInUse},
        {kRuleFlagBoxes, 7, IdcMatchId, kRuleMatchId},
        {kRuleFlagBoxes, 7, IdcMatchFile, kRuleMatchFile},
        {kRuleFlagBoxes, 7, IdcMatchClass, kRuleMatchClass},
        {kRuleFlagBoxes, 7, IdcCaption, kRuleMatchTitle},
        {kRuleFlagBoxes, 7, IdcClassPrefix, kRuleClassPrefix},
        {kRuleFlagBoxes, 7, IdcPrefixCap, kRuleTitlePrefix},
    };
    for (const Row& r : rows) {
        std::set<int> checked = {r.ctrl};
        EXPECT_EQ(BoxBits(r.table, r.count, InSet, &checked), r.bit) << "box " << r.ctrl;
        // The reverse check: with the other boxes of the table checked, this bit stays 0, so no
        // bit is shared by two boxes.
        std::set<int> others;
        for (int i = 0; i < r.count; ++i)
            if (r.table[i].ctrl != r.ctrl) others.insert(r.table[i].ctrl);
        EXPECT_EQ(BoxBits(r.table, r.count, InSet, &others) & r.bit, 0u)
            << "another box sets the bit of " << r.ctrl;
    }
}

TEST(RuleEditor, ScrollCombos) {
    const int items = 12; // "なし", 1 ... 10, a page
    // 11 and 12 do not come back as they went in: both land on the last item, index 11, which
    // stores 15.
    struct Case {
        uint32_t n;
        int index;
        uint32_t back;
    } cases[] = {{0, 0, 0}, {3, 3, 3}, {10, 10, 10}, {11, 11, 15}, {12, 11, 15}, {15, 11, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollCountToIndex(c.n, items), c.index) << c.n;
        EXPECT_EQ(ScrollIndexToCount(c.index, items), c.back) << c.n;
    }
    EXPECT_EQ(ScrollIndexToCount(-1, items), 15u) << "no selection";
}

TEST(RuleEditor, WheelEditorDependencies) {
    WheelEditorEnables e = WheelEditorState(0);
    EXPECT_FALSE(e.passThrough);
    EXPECT_FALSE(e.barSearch);
    EXPECT_TRUE(e.shiftHScroll);
    // One value checks three rules at once: forwarding, cursor keys and the horizontal wheel
    // message. The last turns shiftHScroll off, while the other two turn fields on.
    e = WheelEditorState(0x1 | 0x400 | 0x2000);
    EXPECT_TRUE(e.passThrough);
    EXPECT_TRUE(e.barSearch);
    EXPECT_TRUE(e.barSearchAsKeys);
    EXPECT_FALSE(e.shiftHScroll);
    EXPECT_TRUE(WheelEditorState(0x20).barSearch);

    // Only the axis whose bit is set moves: 0x10 takes the vertical combo from 0 to 3 and leaves
    // the horizontal one at 0.
    EXPECT_EQ(AxisCombosAfterClick(0x10, {0, 0}).vertical, 3);
    EXPECT_EQ(AxisCombosAfterClick(0x10, {0, 0}).horizontal, 0);
    EXPECT_EQ(AxisCombosAfterClick(0x80, {5, 0}).horizontal, 3);
    EXPECT_EQ(AxisCombosAfterClick(0x50, {5, 0}).vertical, 5) << "a set count stays";
}

TEST(RuleEditor, TitleCleanUp) {
    // The last row starts with a line break, so nothing precedes it and the substitute is used
    // although the input was not empty.
    struct Case {
        const WChar* in;
        const WChar* want;
    } cases[] = {
        {KW("a|b|c"), KW("a b c")}, {KW("line\r\nnext"), KW("line")}, {KW("x\ny"), KW("x")},
        {KW(""), KW("(none)")},     {KW("\r\n"), KW("(none)")},
    };
    for (const Case& c : cases) {
        WChar t[kRuleTextCap];
        CopyRuleText(t, c.in);
        CleanRuleTitle(t, KW("(none)"));
        EXPECT_EQ(U(t), U(c.want));
    }
}

TEST(RuleEditor, TextsTooLongForTheFile) {
    // 127 ASCII units fit and 128 do not. The limit counts bytes: 64 units of U+3042 take two each
    // and fail at half the length.
    WString fits(127, KW('a')), ascii128(128, KW('a')), wide64(64, KW('\x3042'));
    EXPECT_EQ(FirstTooLongText(fits.c_str(), fits.c_str(), fits.c_str()), 0);
    EXPECT_EQ(FirstTooLongText(ascii128.c_str(), KW(""), KW("")), IdcTitle);
    EXPECT_EQ(FirstTooLongText(KW(""), wide64.c_str(), KW("")), IdcFile)
        << "64 double-byte: 128 bytes";
    EXPECT_EQ(FirstTooLongText(KW(""), KW(""), ascii128.c_str()), IdcClass);
}

struct Fill {
    PickFields f{};
    Fill(const WChar* title, const WChar* file, const WChar* cls, const WChar* id) {
        CopyRuleText(f.title, title);
        CopyRuleText(f.file, file);
        CopyRuleText(f.cls, cls);
        // The condition copies the terminator too and then ends the loop. There is no bound, so id
        // must fit the 16 units of PickFields::id.
        for (int i = 0; (f.id[i] = id[i]) != 0; ++i) {
        }
    }
};

TEST(RuleEditor, FillFromAPickedWindow) {
    // Own text and top-level text differ here, so the resulting title shows which of the two was
    // taken.
    const PickedWindow edit{KW("text"), KW("Top"), KW("C:\\p\\probe.exe"), KW("Edit"), true,
                            1001,       0};
    const PickedWindow top{KW("Top"), KW("Top"), KW(""), KW("Frame"), false, 0, 1};
    struct Case {
        const char* name;
        PickedWindow w;
        // The rows give these in the order caption, file, cls, id, followTitle, fileBound.
        PickBoxes boxes;
        const WChar* title; // before
        const WChar *wantTitle, *wantFile, *wantCls, *wantId, *wantBits;
    } cases[] = {
        {"new rule takes the top-level caption",
         edit,
         {false, true, true, true, true, true},
         KW("(new)"),
         KW("Top"),
         KW("C:\\p\\probe.exe"),
         KW("Edit"),
         KW("1001"),
         KW("64bit")},
        {"Caption takes the window's own text",
         edit,
         {true, true, true, false, true, true},
         KW("(new)"),
         KW("text"),
         KW("C:\\p\\probe.exe"),
         KW("Edit"),
         KW(""),
         KW("64bit")},
        {"an edited rule keeps its title",
         edit,
         {false, true, true, true, false, true},
         KW("Mine"),
         KW("Mine"),
         KW("C:\\p\\probe.exe"),
         KW("Edit"),
         KW("1001"),
         KW("64bit")},
        {"unchecked boxes empty their fields when following",
         edit,
         {false, false, false, false, true, true},
         KW("(new)"),
         KW("Top"),
         KW(""),
         KW(""),
         KW(""),
         KW("64bit")},
        {"no binding: the file stays",
         edit,
         {false, true, true, false, true, false},
         KW("x"),
         KW("Top"),
         KW("old"),
         KW("Edit"),
         KW(""),
         KW("64bit")},
        {"a top-level window has no identifier",
         top,
         {false, true, true, true, true, true},
         KW(""),
         KW("Top"),
         KW(""),
         KW("Frame"),
         KW(""),
         KW("32bit")},
    };
    for (const Case& c : cases) {
        // Old values in the fields tell a kept field from an emptied one: "old" survives just in
        // the row without the binding.
        Fill fill(c.title, KW("old"), KW("oldcls"), KW("7"));
        FillRuleFromWindow(c.w, c.boxes, &fill.f);
        EXPECT_EQ(U(fill.f.title), U(c.wantTitle)) << c.name;
        EXPECT_EQ(U(fill.f.file), U(c.wantFile)) << c.name;
        EXPECT_EQ(U(fill.f.cls), U(c.wantCls)) << c.name;
        if (c.boxes.followTitle || c.boxes.id) {
            EXPECT_EQ(U(fill.f.id), U(c.wantId)) << c.name;
        }
        EXPECT_EQ(U(fill.f.bitness), U(c.wantBits)) << c.name;
    }
}

TEST(RuleEditor, TitleFallsBackToFileClassAndId) {
    // A window without any text: the first non-empty criterion names a following rule.
    PickedWindow w{KW(""), KW(""), KW(""), KW("Btn"), true, -3, 5};
    // File comes before class in the fallback, but the path is empty, so the class names the rule
    // and the identifier, -3, comes too late.
    Fill fill(KW(""), KW(""), KW(""), KW(""));
    FillRuleFromWindow(w, {false, true, true, true, true, true}, &fill.f);
    EXPECT_EQ(U(fill.f.title), U(KW("Btn")));
    // With file and class off, the identifier is the last source left. -3 fills its own field
    // signed, and the title as 2^32 - 3. A wow64 of 5 is neither 0 nor 1, so bitness is empty.
    Fill byId(KW(""), KW(""), KW(""), KW(""));
    FillRuleFromWindow(w, {false, false, false, true, true, true}, &byId.f);
    EXPECT_EQ(U(byId.f.id), U(KW("-3")));
    EXPECT_EQ(U(byId.f.title), U(KW("4294967293"))) << "the title takes the number unsigned";
    EXPECT_EQ(U(byId.f.bitness), U(KW("")));
}

TEST(RuleEditor, PickedLongTitleIsCutOnlyWhenItIsNoCriterion) {
    WString longTitle(100, KW('\x3042')); // 200 bytes in the code page
    PickedWindow w{longTitle.c_str(), longTitle.c_str(), KW(""), KW("C"), false, 0, 0};
    Fill name(KW(""), KW(""), KW(""), KW(""));
    FillRuleFromWindow(w, {false, false, true, false, true, true}, &name.f);
    EXPECT_EQ(WString(name.f.title), WString(63, KW('\x3042')))
        << "126 bytes: the next one would not fit";
    // Same window with caption on: all 200 bytes stay, because a cut text would no longer be the
    // title the rule has to match. FirstTooLongText then reports it.
    Fill criterion(KW(""), KW(""), KW(""), KW(""));
    FillRuleFromWindow(w, {true, false, true, false, true, true}, &criterion.f);
    EXPECT_EQ(WString(criterion.f.title), longTitle)
        << "a Caption criterion is left for OK to refuse";
    EXPECT_EQ(FirstTooLongText(criterion.f.title, KW(""), KW("")), IdcTitle);
}

TEST(RuleEditor, WindowMenuText) {
    // Lengths around the limit: 62 is shown whole, 63 is the first to be shortened, and 70 gives
    // the same 60 units and dots, since reading stops at 63.
    WString t70(70, KW('t')), t62(62, KW('x')), t63(63, KW('y'));
    struct Case {
        WString title, cls, want;
    } cases[] = {
        {KW("Probe"), KW("KeloProbeWnd"), KW("\"Probe\" KeloProbeWnd")},
        {t70, KW("C"), KW("\"") + WString(60, KW('t')) + KW("...\" C")},
        {t62, KW("C"), KW("\"") + t62 + KW("\" C")},
        {t63, KW("C"), KW("\"") + WString(60, KW('y')) + KW("...\" C")},
        {KW("two\r\nlines"), KW("C"), KW("\"two")},
        {KW(""), KW("Cls\nX"), KW("\"\" Cls")},
    };
    for (const Case& c : cases) {
        WChar out[kPickMenuTextCap];
        int n = FormatPickMenuText(c.title.c_str(), c.cls.c_str(), out);
        EXPECT_EQ(U(out), c.want);
        // The returned length must be the one after the cut at a line break. For the title
        // "two\r\nlines" that is 4, the opening quote and three letters.
        EXPECT_EQ(static_cast<size_t>(n), c.want.size());
    }
}

TEST(RuleEditor, CountdownSeconds) {
    // The values sit on both sides of a step: 20 ticks are 4000 ms and give 4 + 1, 19 are 3800 ms
    // and give 3 + 1.
    EXPECT_EQ(CountdownSeconds(24), 5);
    EXPECT_EQ(CountdownSeconds(20), 5);
    EXPECT_EQ(CountdownSeconds(19), 4);
    EXPECT_EQ(CountdownSeconds(1), 1);
    // 25 + 24 = 49 ticks are 9800 ms, so 9 + 1.
    EXPECT_EQ(CountdownSeconds(kCountdownTicks + 24), 10) << "extended by Shift+click";
}

} // namespace
