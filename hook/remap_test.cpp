// The remapping decision over tables: classification, entry matching, the presses and releases
// of a conversion with their bookkeeping, message mode and the movement wheel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hook/remap.h"

namespace {

// Actions in a short notation: "k+41" key 0x41 down, "k-41" up (":s1E" scan, "x" extended,
// "/A0" scan of that key), "b+2" button, "w+120" / "h-120" wheel, "r1c0204@pt" report,
// "m+" / "m-" message-mode post with F (first/last) and X (forget), "detach", "pt:wp".
std::string Show(const RemapOutcome& o) {
    std::string s;
    // Big enough for the longest action, as the suffixes of a key are appended to the same buffer.
    char buf[64];
    for (int i = 0; i < o.count; ++i) {
        const RemapAction& a = o.act[i];
        const char* sign = a.up ? "-" : "+";
        switch (a.op) {
        case RA_REPORT:
            snprintf(buf, sizeof buf, "r%X@%X", a.a, a.b);
            break;
        case RA_KEY:
            snprintf(buf, sizeof buf, "k%s%X", sign, a.a);
            // The parts after the key are written from the current end of the text, with the room
            // left in the buffer as the limit, so the plain key must be printed first.
            if (a.b) snprintf(buf + strlen(buf), sizeof buf - strlen(buf), ":s%X", a.b);
            if (a.extended) strcat(buf, "x");
            if (a.scanFrom)
                snprintf(buf + strlen(buf), sizeof buf - strlen(buf), "/%X", a.scanFrom);
            break;
        case RA_BUTTON:
            snprintf(buf, sizeof buf, "b%s%u", sign, a.a);
            break;
        case RA_WHEEL:
            // The amount travels in an unsigned field. The cast brings the sign back, so a
            // backward notch prints as "w-120" and not as a huge number.
            snprintf(buf, sizeof buf, "%c%+d", a.horizontal ? 'h' : 'w', static_cast<int32_t>(a.a));
            break;
        case RA_MSG:
            snprintf(buf, sizeof buf, "m%s%X%s%s", sign, a.a, a.flag ? "F" : "",
                     a.forget ? "X" : "");
            break;
        case RA_MSG_DETACH:
            snprintf(buf, sizeof buf, "detach");
            break;
        case RA_TO_POINT:
            snprintf(buf, sizeof buf, "pt%s%s%s:%X", a.horizontal ? "h" : "", a.flag ? "P" : "",
                     a.forget ? "A" : "", a.a);
            break;
        }
        if (!s.empty()) s += ' ';
        s += buf;
    }
    // Swallowing is shown last and may stand alone. An empty result therefore means that nothing
    // was synthesized and the event goes on to its receiver.
    if (o.swallow) s += s.empty() ? "swallow" : " swallow";
    return s;
}

// Builds the trigger word of an enabled entry: the source number from bit 12 up, the conditions
// and options in the other bits. Tests that need a disabled entry write the word out by hand,
// without TrigEnabled.
uint32_t Trig(int source, uint32_t bits) {
    return TrigEnabled | (uint32_t(source) << 12) | bits;
}

// Plays the shell around the decision: it keeps what must survive from one event to the next
// (block, state, message target) and supplies the facts. Tests change mods, report and
// block.BtnFlag directly between events.
struct Remapper {
    LLBlock block = {};
    RemapState st = {};
    // Stands for a report id being there; without it, entries with TrigReport send no report.
    bool report = true;
    bool msgTarget = false;
    uint32_t mods = 0;

    // Replaces the entries but leaves st alone, so a conversion pressed under the old entries is
    // still active afterwards. Some tests rely on that. The list must fit in block.Entry.
    void Set(std::initializer_list<BtnSetEntry> entries) {
        block.SetNum = 0;
        for (const BtnSetEntry& e : entries)
            block.Entry[block.SetNum++] = e;
    }
    // Runs one event through classification and decision and returns the outcome as text. The
    // default point (10, 20) shows up in reports as 14000A: y = 0x14 in the high word, x = 0x0A in
    // the low one.
    std::string Event(uint32_t message, uint32_t mouseData = 0, int32_t x = 10, int32_t y = 20) {
        RemapInput in = RemapClassify(message, mouseData);
        // msgTarget is the value from before this event; the outcome below may change it for the
        // next one.
        RemapFacts f = {message, mods, x, y, msgTarget};
        RemapOutcome o;
        RemapEvent(block, &st, in, f, report, &o);
        // The shell keeps a message-mode target from the first post to the one that forgets it.
        for (int i = 0; i < o.count; ++i)
            if (o.act[i].op == RA_MSG) msgTarget = !o.act[i].forget;
        return Show(o);
    }
    std::string ReleaseAll() {
        RemapOutcome o;
        RemapReleaseAll(&st, report, msgTarget, &o);
        // Cleared whatever the outcome says, since after a release of everything no post may reuse
        // the old target.
        msgTarget = false;
        return Show(o);
    }
};

// The button number sits in the high word of the mouse data.
constexpr uint32_t X1 = 0x00010000, X2 = 0x00020000;
// The high word is a signed distance: 0x0078 is 120, 0xFF88 is -120.
constexpr uint32_t WheelUp = 0x00780000, WheelDown = 0xFF880000;

TEST(RemapClassify, EveryMessage) {
    struct Case {
        uint32_t msg, data;
        RemapEventKind kind;
        int source;
        int32_t delta;
    };
    // The edges are in the high word. Both X button bits at once name no button, a wheel turn of 0
    // is no turn even when the low word is full, and 0x8000 is the most negative distance, -32768.
    const Case cases[] = {
        {MsgLButtonDown, 0, REV_PRESS, SrcLeft, 0},
        {MsgLButtonUp, 0, REV_RELEASE, SrcLeft, 0},
        {MsgRButtonDown, 0, REV_PRESS, SrcRight, 0},
        {MsgRButtonUp, 0, REV_RELEASE, SrcRight, 0},
        {MsgMButtonDown, 0, REV_PRESS, SrcMiddle, 0},
        {MsgMButtonUp, 0, REV_RELEASE, SrcMiddle, 0},
        {MsgXButtonDown, X1, REV_PRESS, SrcX1, 0},
        {MsgXButtonUp, X2, REV_RELEASE, SrcX2, 0},
        {MsgXButtonDown, 0x00030000, REV_PASS, 0, 0},
        {MsgXButtonDown, 0, REV_PASS, 0, 0},
        {MsgWheel, WheelUp, REV_WHEEL, SrcWheelForward, 120},
        {MsgWheel, WheelDown, REV_WHEEL, SrcWheelBackward, -120},
        {MsgWheel, 0x0000FFFF, REV_PASS, 0, 0},
        {MsgHWheel, 0x00010000, REV_WHEEL, SrcHWheelRight, 1},
        {MsgHWheel, 0x80000000, REV_WHEEL, SrcHWheelLeft, -32768},
        {MsgHWheel, 0, REV_PASS, 0, 0},
        {MsgMove, 0, REV_MOVE, 0, 0},
        {0x0203, 0, REV_PASS, 0, 0}, // double clicks never reach a low-level hook
        {0x0000, 0, REV_PASS, 0, 0},
    };
    for (const Case& c : cases) {
        RemapInput in = RemapClassify(c.msg, c.data);
        EXPECT_EQ(in.kind, c.kind) << std::hex << c.msg << " " << c.data;
        // Source and delta are compared only for presses, releases and wheel turns; the zeros in
        // the other rows are fillers.
        if (c.kind != REV_PASS && c.kind != REV_MOVE) {
            EXPECT_EQ(in.source, c.source) << std::hex << c.msg << " " << c.data;
            EXPECT_EQ(in.delta, c.delta) << std::hex << c.msg << " " << c.data;
        }
    }
}

// The result values 4 to 11 only keep the entries apart; what is checked is the index found, or
// -1.
TEST(RemapFindEntry, ConditionsAndOrder) {
    LLBlock b = {};
    b.SetNum = 8;
    b.Entry[0] = {Trig(SrcRight, TrigCtrl), 4};
    b.Entry[1] = {Trig(SrcRight, TrigLButton | TrigCtrl), 5};
    b.Entry[2] = {Trig(SrcRight, TrigShift | TrigAlt), 6};
    b.Entry[3] = {(uint32_t(SrcX1) << 12) | TrigSuppress, 7}; // not enabled
    // It stands before the other X1 entries and has no condition, so if disabled entries were not
    // skipped it would win each X1 case below.
    b.Entry[4] = {Trig(SrcX1, TrigWin), 8};
    b.Entry[5] = {Trig(SrcX1, 0), 9};
    b.Entry[6] = {Trig(SrcX1, TrigWin), 10}; // shadowed by the unconditional entry before it
    b.Entry[7] = {Trig(SrcHWheelLeft, TrigXButton2 | TrigMButton), 11};
    struct Case {
        int source;
        uint32_t held, mods;
        int want;
    };
    const Case cases[] = {
        {SrcRight, 0, TrigCtrl, 0},
        {SrcRight, 0, 0, -1},                    // the condition is not met
        {SrcRight, 0, TrigCtrl | TrigShift, -1}, // modifiers must be exact
        {SrcRight, TrigLButton, TrigCtrl, 1},    // held buttons must be exact
        {SrcRight, TrigLButton | TrigMButton, TrigCtrl, -1},
        {SrcRight, 0, TrigShift | TrigAlt, 2},
        {SrcX1, 0, TrigWin, 4},
        {SrcX1, 0, 0, 5},
        {SrcX1, TrigRButton, TrigCtrl | TrigWin, 5}, // no condition: fires whatever is held
        {SrcX2, 0, 0, -1},
        {SrcHWheelLeft, TrigXButton2 | TrigMButton, 0, 7},
        {SrcHWheelLeft, TrigXButton2, 0, -1},
        {SrcLeft, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemapFindEntry(b, c.source, c.held, c.mods), c.want)
            << c.source << " held " << c.held << " mods " << c.mods;

    // Only the first SetNum entries count; above 8 counts as 8.
    b.SetNum = 5;
    // Entry 5, the unconditional one, is now outside the count, and entry 4 needs Win, so nothing
    // is left for X1.
    EXPECT_EQ(RemapFindEntry(b, SrcX1, 0, 0), -1);
    b.SetNum = 0xFFFFFFFF;
    // Index 7 is the last valid one: the search reaches it but must not run on with the huge
    // count.
    EXPECT_EQ(RemapFindEntry(b, SrcHWheelLeft, TrigXButton2 | TrigMButton, 0), 7);
}

TEST(RemapEvent, ButtonToKeyCombinationSuppressed) {
    Remapper r;
    // X button 1 becomes Alt+Left (extended, scan 0x4B), the button itself is swallowed.
    r.Set({{Trig(SrcX1, TrigSuppress), 0x014B0125}});
    // In the key word 0x014B0125 the low byte 0x25 is the key and the 0x01 above it asks for Alt.
    // Alt goes down first so that the key arrives as a combination.
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "k+12/A4 k+25:s4Bx swallow");
    // The state has one bit per source, and the same bit is used in active, in holders and in
    // msgPending: 0x20 for X1, 0x40 for X2.
    EXPECT_EQ(r.st.active, 0x20u);
    EXPECT_EQ(r.st.holders[RemapModAlt], 0x20);
    EXPECT_EQ(r.st.held, 0u) << "a swallowed button is not held";
    // The key goes up before Alt, so it is never seen to end without its modifier.
    EXPECT_EQ(r.Event(MsgXButtonUp, X1), "k-25:s4Bx k-12/A4 swallow");
    EXPECT_EQ(r.st.active, 0u);
    EXPECT_EQ(r.st.holders[RemapModAlt], 0);
    // The release also empties the record of the press, so a later stray release finds no entry to
    // undo.
    EXPECT_EQ(r.st.record[SrcX1].Trigger, 0u);
    // A second press converts again.
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "k+12/A4 k+25:s4Bx swallow");
}

TEST(RemapEvent, EveryModifierInOrder) {
    Remapper r;
    r.Set({{Trig(SrcX2, 0), 0x00000F41}});
    // The modifier digit F asks for all four: 4 is Shift, 2 Ctrl, 1 Alt and 8 Win. They go down in
    // the fixed order Shift, Ctrl, Alt, Win, each with the scan code of its left key.
    EXPECT_EQ(r.Event(MsgXButtonDown, X2), "k+10/A0 k+11/A2 k+12/A4 k+5B/5B k+41");
    EXPECT_EQ(r.st.held, 0x40u) << "without TrigSuppress the button is held";
    // Only the key moves to the front on release; the modifiers keep the order of the press and
    // are not reversed.
    EXPECT_EQ(r.Event(MsgXButtonUp, X2), "k-41 k-10/A0 k-11/A2 k-12/A4 k-5B/5B");
}

TEST(RemapEvent, ConditionalButtonToMiddleClick) {
    Remapper r;
    r.Set({{Trig(SrcRight, TrigCtrl | TrigSuppress), KeyMButton}});
    r.mods = TrigCtrl;
    EXPECT_EQ(r.Event(MsgRButtonDown), "b+4 swallow");
    EXPECT_EQ(r.Event(MsgRButtonUp), "b-4 swallow");
    r.mods = 0;
    EXPECT_EQ(r.Event(MsgRButtonDown), "") << "without Ctrl the right button works as usual";
    // The press was passed on, so its release must be too, or the receiver would see the button
    // stuck down.
    EXPECT_EQ(r.Event(MsgRButtonUp), "");
    // With Ctrl and the left button held the held buttons do not match.
    r.mods = TrigCtrl;
    EXPECT_EQ(r.Event(MsgLButtonDown), "");
    EXPECT_EQ(r.Event(MsgRButtonDown), "");
    EXPECT_EQ(r.Event(MsgRButtonUp), "");
    EXPECT_EQ(r.Event(MsgLButtonUp), "");
    // Both buttons went up unconverted, which cleared their held bits; with nothing held the exact
    // match on Ctrl works again.
    EXPECT_EQ(r.Event(MsgRButtonDown), "b+4 swallow");
}

TEST(RemapEvent, ConditionOnAButtonHeld) {
    Remapper r;
    // The second entry needs X1 held, so the plain right press below is not converted. It passes,
    // counts as held and thereby meets the condition of the wheel entry.
    r.Set({{Trig(SrcWheelForward, TrigRButton | TrigSuppress), 0x21},
           {Trig(SrcRight, TrigSuppress | TrigXButton1), 0x22}});
    EXPECT_EQ(r.Event(MsgWheel, WheelUp), "");
    EXPECT_EQ(r.Event(MsgRButtonDown), "");
    EXPECT_EQ(r.Event(MsgWheel, WheelUp), "k+21 k-21 swallow") << "right button held";
    EXPECT_EQ(r.Event(MsgRButtonUp), "");
    EXPECT_EQ(r.Event(MsgWheel, WheelUp), "");
}

TEST(RemapEvent, ButtonIntoItselfDoesNothing) {
    Remapper r;
    // None of these entries suppresses, so the real button event still goes through and a
    // synthesized one would double it.
    r.Set({{Trig(SrcLeft, 0), KeyLButton},
           {Trig(SrcRight, 0), KeyRButton},
           {Trig(SrcMiddle, 0), KeyMButton},
           {Trig(SrcX1, 0), KeyXButton1},
           {Trig(SrcX2, 0), KeyXButton2}});
    const uint32_t presses[][2] = {{MsgLButtonDown, 0},
                                   {MsgRButtonDown, 0},
                                   {MsgMButtonDown, 0},
                                   {MsgXButtonDown, X1},
                                   {MsgXButtonDown, X2}};
    for (const auto& p : presses) {
        EXPECT_EQ(r.Event(p[0], p[1]), "") << std::hex << p[0];
        // For each of these buttons the up message is the down message plus one.
        EXPECT_EQ(r.Event(p[0] + 1, p[1]), "") << std::hex << p[0];
    }
    // Another button is synthesized.
    r.Set({{Trig(SrcX1, 0), KeyXButton2}, {Trig(SrcX2, 0), KeyLButton}});
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "b+6");
    EXPECT_EQ(r.Event(MsgXButtonUp, X1), "b-6");
    EXPECT_EQ(r.Event(MsgXButtonDown, X2), "b+1");
}

TEST(RemapEvent, WheelResultsAndWheelSources) {
    Remapper r;
    r.Set({{Trig(SrcWheelForward, TrigSuppress), 0x21},     // Page Up per notch
           {Trig(SrcWheelBackward, 0), KeyWheelForward},    // a vertical wheel never again
           {Trig(SrcHWheelRight, 0), KeyWheelBackward},     // across: allowed
           {Trig(SrcHWheelLeft, 0), KeyHWheelLeft},         // into itself: nothing
           {Trig(SrcMiddle, TrigSuppress), KeyHWheelRight}, // a button: on the press only
           {Trig(SrcX1, TrigSuppress), KeyWheelBackward}});
    EXPECT_EQ(r.Event(MsgWheel, WheelUp), "k+21 k-21 swallow");
    // The same turn converts again at once, because no release has to come in between as with a
    // button.
    EXPECT_EQ(r.Event(MsgWheel, WheelUp), "k+21 k-21 swallow");
    EXPECT_EQ(r.st.active, 0u) << "a wheel turn is a press and a release at once";
    // The conversion is dropped and the entry does not suppress, so the turn goes on unchanged.
    EXPECT_EQ(r.Event(MsgWheel, WheelDown), "");
    EXPECT_EQ(r.Event(MsgHWheel, 0x00780000), "w-120");
    EXPECT_EQ(r.Event(MsgHWheel, 0xFF880000), "");
    // A button has no distance of its own, so the result is one full notch, 120.
    EXPECT_EQ(r.Event(MsgMButtonDown), "h+120 swallow");
    // Nothing is left to undo, but the press was swallowed, so its release must not reach the
    // receiver alone.
    EXPECT_EQ(r.Event(MsgMButtonUp), "swallow");
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "w-120 swallow");
    EXPECT_EQ(r.Event(MsgXButtonUp, X1), "swallow");
}

TEST(RemapEvent, TwoConversionsHoldingShift) {
    Remapper r;
    r.Set({{Trig(SrcX1, TrigSuppress), 0x00000441},
           {Trig(SrcX2, TrigSuppress), KeyMButton | HotkeyShift}});
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "k+10/A0 k+41 swallow");
    EXPECT_EQ(r.Event(MsgXButtonDown, X2), "k+10/A0 b+4 swallow") << "pressed again for the second";
    // 0x60 is 0x20 for X1 plus 0x40 for X2: Shift is held by sources, not by a plain counter.
    EXPECT_EQ(r.st.holders[RemapModShift], 0x60);
    // Taking out 0x20 leaves 0x40, so Shift stays down. It goes up only when the last bit is gone,
    // on the next release.
    EXPECT_EQ(r.Event(MsgXButtonUp, X1), "k-41 swallow") << "still held by the second";
    EXPECT_EQ(r.Event(MsgXButtonUp, X2), "b-4 k-10/A0 swallow");
    EXPECT_EQ(r.st.holders[RemapModShift], 0);
}

TEST(RemapEvent, ModifierKeyAsResultIsCounted) {
    Remapper r;
    // Shift as the key itself, and Ctrl+Shift+S, both on Shift.
    r.Set({{Trig(SrcX1, TrigSuppress), 0xA0}, {Trig(SrcX2, TrigSuppress), 0x0653}});
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "k+10/A0 swallow");
    EXPECT_EQ(r.Event(MsgXButtonDown, X2), "k+10/A0 k+11/A2 k+53 swallow");
    // Ctrl had only X2 as holder and goes up; Shift is still held by X1.
    EXPECT_EQ(r.Event(MsgXButtonUp, X2), "k-53 k-11/A2 swallow");
    EXPECT_EQ(r.Event(MsgXButtonUp, X1), "k-10/A0 swallow");
    // VK_RSHIFT is an ordinary key here.
    r.Set({{Trig(SrcX1, 0), 0xA1}});
    // Sent as it is, without the "/A0" form and so without a change to 0x10.
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "k+A1");
}

TEST(RemapEvent, ReleaseUsesTheEntryOfItsPress) {
    Remapper r;
    r.Set({{Trig(SrcX1, TrigSuppress | TrigReport), 0x0241}});
    // The report comes before the keys. Its point packs y into the high word and x into the low
    // one: -5 is FFFB, 300 is 012C.
    EXPECT_EQ(r.Event(MsgXButtonDown, X1, 300, -5), "r20B@FFFB012C k+11/A2 k+41 swallow");
    // The block is replaced while the button is down; a press of an active source finds nothing.
    r.Set({{Trig(SrcX1, 0), 0x42}});
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "");
    // The press kept a copy of its entry, so the release still lifts 0x41 and Ctrl, reports and
    // swallows, though the new entry asks for none of that. A report of a release has FFFF above
    // the message number.
    EXPECT_EQ(r.Event(MsgXButtonUp, X1, 1, 2), "rFFFF020C@20001 k-41 k-11/A2 swallow");
    // Only now, with the source no longer active, does the new entry apply. This press is left
    // down on purpose of the count below: its 0x20 is part of the 0x60.
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "k+42");
    // Without a report id nothing is reported.
    r.report = false;
    r.Set({{Trig(SrcX2, TrigReport), 0}});
    EXPECT_EQ(r.Event(MsgXButtonDown, X2), "");
    EXPECT_EQ(r.st.active, 0x60u) << "a key byte of 0 still makes the source active";
    r.report = true;
    // Whether to report is decided anew at each event, so a press made without a report id can
    // still have its release reported.
    EXPECT_EQ(r.Event(MsgXButtonUp, X2), "rFFFF020C@14000A");
}

TEST(RemapEvent, ReleaseWithoutPressAndDisabledEntries) {
    Remapper r;
    r.Set({{Trig(SrcX1, TrigSuppress), 0x41}, {(uint32_t(SrcX2) << 12) | TrigSuppress, 0x42}});
    // The entry suppresses, yet the release is let through: whoever saw the press must also see
    // the release.
    EXPECT_EQ(r.Event(MsgXButtonUp, X1), "") << "a release whose press was not converted";
    EXPECT_EQ(r.Event(MsgXButtonDown, X2), "");
    EXPECT_EQ(r.st.held, 0x40u);
    EXPECT_EQ(r.Event(MsgXButtonUp, X2), "");
    EXPECT_EQ(r.st.held, 0u);
    EXPECT_EQ(r.Event(MsgMove), "");
    EXPECT_EQ(r.Event(0x0100), "");
}

TEST(RemapEvent, MessageMode) {
    Remapper r;
    r.Set({{Trig(SrcX1, TrigSuppress | TrigMsg), 0x0241},
           {Trig(SrcX2, TrigSuppress | TrigMsg), 0x0042},
           {Trig(SrcWheelBackward, TrigSuppress | TrigMsg), KeyWheelBackward}});
    // The first post finds the target; a result with modifiers keeps it until its release.
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "m+241F swallow");
    // X1 is pending because its result has Ctrl, which must stay in force at the target until the
    // release.
    EXPECT_EQ(r.st.msgPending, 0x20u);
    EXPECT_EQ(r.Event(MsgXButtonDown, X2), "m+42 swallow");
    EXPECT_EQ(r.Event(MsgXButtonUp, X2), "m-42 swallow") << "not the last: X1 is pending";
    EXPECT_EQ(r.Event(MsgXButtonUp, X1), "m-241FX swallow");
    // The X mark on the last release made the shell drop the target.
    EXPECT_FALSE(r.msgTarget);
    // Without modifiers each conversion is a first post and a last one that forgets.
    EXPECT_EQ(r.Event(MsgWheel, WheelDown), "m+8BF m-8BFX swallow");
    EXPECT_EQ(r.st.holders[RemapModCtrl], 0) << "message mode holds no system modifier";
}

TEST(RemapEvent, UnconvertedWheelToThePoint) {
    Remapper r;
    r.Set({{Trig(SrcWheelForward, TrigCtrl | TrigSuppress), 0x21}});
    r.block.BtnFlag = BtnWheelToPoint;
    // The turn is sent to the window under the pointer instead, so the original is swallowed or it
    // would scroll twice.
    EXPECT_EQ(r.Event(MsgWheel, WheelDown), "ptP:FF880000 swallow");
    r.mods = TrigShift | TrigCtrl | TrigAlt;
    EXPECT_EQ(r.Event(MsgXButtonDown, X1), "");
    // The high word keeps the distance, 0x00F0. The low word is built from what is held: 0x20 for
    // X1, 0x08 for Ctrl and 0x04 for Shift, together 0x2C. Alt has no bit there.
    EXPECT_EQ(r.Event(MsgHWheel, 0x00F00000), "pthP:F0002C swallow") << "X1 held, Shift, Ctrl";
    EXPECT_EQ(r.Event(MsgXButtonUp, X1), "") << "buttons never go to the point";
    r.mods = TrigCtrl;
    EXPECT_EQ(r.Event(MsgWheel, WheelUp), "k+21 k-21 swallow") << "a converted turn is not sent";
    r.block.BtnFlag = BtnActivate;
    EXPECT_EQ(r.Event(MsgWheel, WheelDown), "ptA:FF880008") << "activation alone passes it on";
    r.block.BtnFlag = BtnRemapAtStart;
    EXPECT_EQ(r.Event(MsgWheel, WheelDown), "");
}

TEST(RemapReleaseAll, ReleasesEverythingHeld) {
    Remapper r;
    // Three kinds of hold at once: Ctrl with a key, Ctrl and Shift with a mouse button, and a
    // message-mode result that keeps a target.
    r.Set({{Trig(SrcX1, TrigSuppress | TrigReport), 0x0241},
           {Trig(SrcX2, TrigSuppress), 0x0600 | KeyLButton},
           {Trig(SrcMiddle, TrigSuppress | TrigMsg), 0x0443}});
    r.Event(MsgXButtonDown, X1);
    r.Event(MsgXButtonDown, X2);
    r.Event(MsgMButtonDown);
    ASSERT_TRUE(r.msgTarget);
    // Keys and buttons go up first, then each modifier once, though Ctrl had two holders. The
    // message-mode conversion gets no release of its own, only the detach at the end.
    EXPECT_EQ(r.ReleaseAll(), "k-41 b-1 k-10/A0 k-11/A2 r1F@0 detach");
    EXPECT_EQ(r.st.active, 0u);
    EXPECT_EQ(r.st.msgPending, 0u);
    for (int m = 0; m < RemapModCount; ++m)
        EXPECT_EQ(r.st.holders[m], 0) << m;
    // The releases that follow find nothing to undo.
    EXPECT_EQ(r.Event(MsgXButtonUp, X1), "");
    EXPECT_EQ(r.ReleaseAll(), "");
    // A reported entry is reported only with a report id.
    r.Event(MsgXButtonDown, X1);
    r.report = false;
    EXPECT_EQ(r.ReleaseAll(), "k-41 k-11/A2");
}

TEST(RemapReleaseAll, StrayHoldersAndRecordsFromAnotherWriter) {
    // The block lives in shared memory; whatever it holds, the release stays bounded and ends
    // with nothing held.
    RemapState st;
    // All bits set means every source active and each modifier held, also by bits that belong to
    // no source.
    memset(&st, 0xFF, sizeof st);
    RemapOutcome o;
    RemapReleaseAll(&st, true, true, &o);
    EXPECT_LE(o.count, kRemapMaxActions);
    EXPECT_EQ(st.active, 0u);
    for (int m = 0; m < RemapModCount; ++m)
        EXPECT_EQ(st.holders[m], 0) << m;
}

TEST(RemapMessages, DoubleClickMemory) {
    KWnd w = reinterpret_cast<KWnd>(0x100);
    // The remembered click: window, button, point and time. Each case below changes one thing
    // against it.
    RemapClickMemory m = {w, KeyLButton, 100, 100, 1000};
    struct Case {
        KWnd wnd;
        uint32_t key;
        int32_t x, y;
        uint32_t time;
        bool dbl;
    };
    const Case cases[] = {
        {w, KeyLButton, 100, 100, 1500, true},
        {w, KeyLButton, 98, 98, 1500, true},    // left and top edges inside
        {w, KeyLButton, 102, 100, 1500, false}, // right edge outside
        {w, KeyLButton, 100, 102, 1500, false}, // bottom edge outside
        {w, KeyLButton, 100, 100, 1501, false}, // too late
        {w, KeyRButton, 100, 100, 1100, false},
        {reinterpret_cast<KWnd>(0x200), KeyLButton, 100, 100, 1100, false},
        {nullptr, KeyLButton, 100, 100, 1100, false},
    };
    // The area is 4 by 4 around the remembered point, so 98 to 101 is inside and 102 is not. The
    // time limit of 500 is inclusive: 1500 - 1000 just fits.
    for (const Case& c : cases)
        EXPECT_EQ(RemapIsDoubleClick(m, c.wnd, c.key, c.x, c.y, c.time, 4, 4, 500), c.dbl)
            << c.x << "," << c.y << " t" << c.time;
    // Tick counts wrap.
    m.time = 0xFFFFFF00;
    // Unsigned subtraction carries across the wrap: 0x10 - 0xFFFFFF00 is 0x110, or 272, well under
    // 500.
    EXPECT_TRUE(RemapIsDoubleClick(m, w, KeyLButton, 100, 100, 0x10, 4, 4, 500));
}

TEST(RemapMessages, ButtonAndKeyMessages) {
    struct Case {
        uint32_t key;
        bool up, dbl;
        int32_t hit;
        uint32_t keys;
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
    };
    // In the client area (hit 1) wParam holds the buttons and keys after the event: a left press
    // makes 0x04 into 0x05, a release makes 0x09 into 0x08. Elsewhere it holds the hit code. X
    // buttons add their number in the high word, so X2 on hit 20 gives 0x20014. A key that is no
    // button gives message 0.
    const Case cases[] = {
        {KeyLButton, false, false, 1, 0x04, 0x0201, 0x05, 0x00200010},
        {KeyLButton, false, true, 1, 0, 0x0203, 0x01, 0x00200010},
        {KeyLButton, true, false, 1, 0x09, 0x0202, 0x08, 0x00200010},
        {KeyRButton, false, false, 2, 0, 0x00A4, 0x02, 0x00040003},
        {KeyMButton, true, false, 1, 0x10, 0x0208, 0x00, 0x00200010},
        {KeyXButton1, false, false, 1, 0, 0x020B, 0x10020, 0x00200010},
        {KeyXButton2, false, true, 1, 0x01, 0x020D, 0x20041, 0x00200010},
        {KeyXButton2, true, false, 20, 0, 0x00AC, 0x20014, 0x00040003},
        {0x41, false, false, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Two points are passed: (16, 32) is used for client messages and (3, 4) for the others,
        // which shows in lParam as 0x00200010 and 0x00040003.
        RemapPostedMsg m = RemapButtonMessage(c.key, c.up, c.dbl, c.hit, c.keys, 16, 32, 3, 4);
        EXPECT_EQ(m.msg, c.msg) << c.key << " up " << c.up;
        EXPECT_EQ(m.wParam, c.wParam) << c.key << " up " << c.up;
        EXPECT_EQ(m.lParam, c.lParam) << c.key << " up " << c.up;
    }
    RemapPostedMsg k = RemapKeyMessage(0x014B0025, false);
    EXPECT_EQ(k.msg, 0x0100u);
    EXPECT_EQ(k.wParam, 0x25u);
    // Repeat count 1 in the low word, scan code 0x4B above it, and the extended bit kept from the
    // key word.
    EXPECT_EQ(k.lParam, 0x014B0001);
    k = RemapKeyMessage(0x014B0025, true);
    EXPECT_EQ(k.msg, 0x0101u);
    // A release adds the two top bits, 0xC0000000. The cast from unsigned keeps the value positive
    // where intptr_t has 64 bits.
    EXPECT_EQ(k.lParam, static_cast<intptr_t>(0xC14B0001u));
    k = RemapKeyMessage(0x003E0173, false);
    // The 0x01 above key 0x73 is Alt, which turns the message into the system key kind and adds
    // 0x20000000 to lParam.
    EXPECT_EQ(k.msg, 0x0104u);
    EXPECT_EQ(k.lParam, 0x203E0001);
    k = RemapKeyMessage(0x003E0173, true);
    EXPECT_EQ(k.msg, 0x0105u);
    EXPECT_EQ(k.lParam, static_cast<intptr_t>(0xE03E0001u));
    EXPECT_EQ(RemapWheelWParam(-120, 0x2C), 0xFF88002Cu);
    // Each coordinate is cut to 16 bits; otherwise the sign bits of x = -1 would overwrite y.
    EXPECT_EQ(RemapPackPoint(-1, 2), 0x0002FFFFu);
}

TEST(RemapMoveToWheel, VerticalAxisWithFixedAmount) {
    LLBlock b = {};
    b.MmvwlFlags = 0x2;
    b.WheelVKey = 0x78;
    // The first pair holds the thresholds and the second the amounts, each with the horizontal
    // value first.
    b.Wheel[0] = {0, 20};
    b.Wheel[1] = {0, 120};
    ASSERT_TRUE(RemapMoveWheelOn(b));
    RemapMoveState st = {};
    RemapWheelEvents w;
    EXPECT_FALSE(RemapMoveToWheel(b, &st, false, 500, 400, &w)) << "the key is up: anchor";
    EXPECT_EQ(st.anchorY, 400);
    // Each swallowed move carries its distance from the anchor: 25 up each time.
    const int fires[] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(RemapMoveToWheel(b, &st, true, 500, 375, &w));
        ASSERT_EQ(w.count, fires[i]) << i;
        if (w.count) {
            EXPECT_FALSE(w.horizontal[0]);
            EXPECT_EQ(w.delta[0], 120) << "moving up turns forward";
            EXPECT_EQ(st.accY, -10) << "minus half of the clamped sum";
        }
    }
    // The loop ended with 15 in the sum. Moving 40 down gives 15 - 40 = -25, past -20, so it fires
    // backward.
    EXPECT_TRUE(RemapMoveToWheel(b, &st, true, 500, 440, &w));
    ASSERT_EQ(w.count, 1);
    EXPECT_EQ(w.delta[0], -120);
    // Releasing the key clears everything and takes a new anchor.
    EXPECT_FALSE(RemapMoveToWheel(b, &st, false, 10, 20, &w));
    EXPECT_EQ(st.accY, 0);
    EXPECT_EQ(st.anchorX, 10);
}

TEST(RemapMoveToWheel, BothAxesAmountsAndOneAxis) {
    LLBlock b = {};
    b.MmvwlFlags = 0x3;
    b.WheelVKey = 0x78;
    b.Wheel[0] = {10, 10};
    b.Wheel[1] = {0, 0}; // the accumulated movement itself
    RemapMoveState st = {};
    RemapWheelEvents w;
    RemapMoveToWheel(b, &st, false, 100, 100, &w);
    // 15 to the right and 13 up, both above the threshold of 10. The vertical turn is put first.
    EXPECT_TRUE(RemapMoveToWheel(b, &st, true, 115, 87, &w));
    ASSERT_EQ(w.count, 2);
    EXPECT_FALSE(w.horizontal[0]);
    EXPECT_EQ(w.delta[0], 13);
    EXPECT_TRUE(w.horizontal[1]);
    EXPECT_EQ(w.delta[1], 15) << "moving right turns right";
    // Movement to the right counts as negative in the sum: -15 is clamped to -10, and minus half
    // of it is 5.
    EXPECT_EQ(st.accX, 5);
    EXPECT_EQ(st.accY, -5);

    // One axis at a time: the first axis that fires keeps the other one still.
    b.MmvwlFlags = 0x13;
    st = {};
    RemapMoveToWheel(b, &st, false, 100, 100, &w);
    EXPECT_TRUE(RemapMoveToWheel(b, &st, true, 90, 100, &w));
    EXPECT_EQ(w.count, 0) << "at the threshold nothing fires";
    // The sum was 10 and grows by 15 to 25, which is also the amount turned.
    EXPECT_TRUE(RemapMoveToWheel(b, &st, true, 85, 100, &w));
    ASSERT_EQ(w.count, 1);
    EXPECT_TRUE(w.horizontal[0]);
    EXPECT_EQ(w.delta[0], -25) << "moving left turns left, by the sum";
    // 50 up would fire by itself. The horizontal sum went from 25 to -5 after firing and is now -5
    // + 15 = 10, at the threshold and not above, so neither axis turns.
    EXPECT_TRUE(RemapMoveToWheel(b, &st, true, 85, 50, &w));
    EXPECT_EQ(w.count, 0) << "the vertical axis stays still once the horizontal one fired";
}

TEST(RemapMoveToWheel, OffWithoutKeyOrFlags) {
    LLBlock b = {};
    b.Wheel[0] = {5, 5};
    RemapMoveState st = {};
    RemapWheelEvents w;
    EXPECT_FALSE(RemapMoveWheelOn(b));
    b.WheelVKey = 0x78;
    // A key alone switches the feature on, but without an axis the moves below are not swallowed
    // and the pointer keeps moving.
    EXPECT_TRUE(RemapMoveWheelOn(b));
    EXPECT_FALSE(RemapMoveToWheel(b, &st, true, 0, 0, &w)) << "no axis chosen";
    // 0x10 only limits turning to one axis at a time and does not choose one.
    b.MmvwlFlags = 0x10;
    EXPECT_FALSE(RemapMoveToWheel(b, &st, true, 0, 0, &w));
}

} // namespace
