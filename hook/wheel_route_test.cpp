/*
 * Plays whole wheel turns through WheelRouteNext with invented windows, so no real window or
 * message is involved. A Scene holds the facts known at the start and the answers to be given on
 * request; Play feeds them to the decision one question at a time and records the steps in an
 * Outcome, which the tests then search. Play works on copies and BasicScene leaves `have` at zero,
 * so a test can change one field and play the same scene again as a fresh turn. The class table,
 * the packing helpers and the move-report interval are tested by direct calls.
 */
#include "hook/wheel_route.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hook/wheel_flags.h"

namespace {

// The numbers are never used as real handles: the decision only compares them with each other and
// with null, so it is enough that they differ.
WheelWnd Wnd(uintptr_t id) {
    return reinterpret_cast<WheelWnd>(id);
}

// Windows of the scenes below. Process A has the focus; the cursor is over process B.
const WheelWnd kFocusA = Wnd(0x110);    // the focused child of A's top-level window
const WheelWnd kFocusATop = Wnd(0x100); // A's top-level window, the foreground window
const WheelWnd kUnderB = Wnd(0x210);    // child of B's top-level window, under the cursor
const WheelWnd kUnderBTop = Wnd(0x200);
const WheelWnd kBehind = Wnd(0x310); // the window beneath B's window at the point
const WheelWnd kBehindTop = Wnd(0x300);
const WheelWnd kMdiChild = Wnd(0x220); // an MDI child of B that holds kUnderB

// The global word of most scenes: re-posting alone. The decision re-posts only when this word and
// the word in effect both have the bit, so a scene whose rule sets WheelToPoint still needs it
// here.
constexpr uint32_t kWheelMsgG = WheelToPoint;

// A scene: what the hook finds out when it asks, and what it did.
struct Scene {
    WheelRouteFacts facts = {};
    bool foreign = true;
    // With `foreign` set, these defaults describe a window of the other bitness. That has no
    // effect until a scene sets Wow64Check, because the question is not asked before.
    int32_t wow64Under = 1, wow64Self = 0;
    uint32_t ruleFlags = 0, ruleValue = 0;
    WheelWnd pass = kBehind, passTop = kBehindTop;
    // Looked up with operator[], so a window without an entry, null included, has an empty class
    // name.
    std::map<WheelWnd, std::u16string> classes;
    int32_t hit = 1;
    bool activateOk = true;
    WheelWnd mdiChild = nullptr;
    bool mdiWorkbook = false, mdiHoldsReceiver = false, mdiInFront = false;
    bool mdiActiveOk = true;
    // A sibling that is neither kMdiChild nor the receiver, so by default MDI activation has
    // something to change.
    WheelWnd mdiActive = Wnd(0x230);
    bool receiverInMdi = false;
    WheelWnd focus = kFocusA;
};

// What one turn did, in order. The deciding WRO_PASS or WRO_SWALLOW is kept in `final` and not in
// `steps`, so Find and Has cannot find it.
struct Outcome {
    std::vector<WheelRouteStep> steps; // every step but the last
    WheelRouteOp final = WRO_PASS;

    // The pointer leads into `steps` and is valid only as long as the Outcome lives. The first
    // match is enough because an operation may come only once per turn.
    const WheelRouteStep* Find(WheelRouteOp op) const {
        for (const WheelRouteStep& s : steps)
            if (s.op == op) return &s;
        return nullptr;
    }
    bool Has(WheelRouteOp op) const { return Find(op) != nullptr; }
};

// Cuts a name to size - 1 units and terminates it, as GetClassNameW does; a name of 40 units in a
// buffer of 32 leaves 31. The length excludes the terminator.
void CopyClass(const std::u16string& name, WChar* out, int size, int* len) {
    int n = 0;
    for (; n < static_cast<int>(name.size()) && n < size - 1; ++n)
        out[n] = static_cast<WChar>(name[n]);
    out[n] = 0;
    *len = n;
}

// One notch toward the user over a child of B, while A is in the foreground and its focused child
// is the receiver. Since the window under the cursor, its top-level window and the receiver all
// differ from each other, activation, MDI activation and re-posting can each take effect once
// their bits are set.
Scene BasicScene(uint32_t wheelFlag) {
    Scene s;
    WheelRouteFacts& f = s.facts;
    f.message = MsgMouseWheel;
    f.delta = -120;
    f.x = 400;
    f.y = 300;
    f.wheelFlag = wheelFlag;
    f.mainFlag = 0;
    f.mapFlags = 0;
    // Anything from 5 up allows the report and re-posting.
    f.osMajor = 6;
    f.keys = 0;
    f.reportOwner = true;
    f.under = kUnderB;
    f.underTop = kUnderBTop;
    f.fore = kFocusATop;
    f.receiver = kFocusA;
    s.classes[kFocusA] = u"Edit";
    s.classes[kFocusATop] = u"Notepad";
    s.classes[kUnderB] = u"SysListView32";
    s.classes[kUnderBTop] = u"CabinetWClass";
    s.classes[kBehind] = u"Edit";
    s.classes[kBehindTop] = u"WordPadClass";
    return s;
}

// Runs the loop the hook procedure runs, with the scene in place of the system. The scene is taken
// by value because looking up a missing class inserts an entry, which must not reach the caller's
// scene.
Outcome Play(Scene scene) {
    Outcome out;
    WheelRouteFacts f = scene.facts;
    // Above the 17 questions and actions plus the final call, so only a decision that repeats
    // itself gets to the end of the loop.
    for (int i = 0; i < 32; ++i) {
        WheelRouteStep s = WheelRouteNext(&f);
        if (s.op == WRO_PASS || s.op == WRO_SWALLOW) {
            out.final = s.op;
            return out;
        }
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // an Outcome. After a repeated step the loop goes on until the decision ends or the limit
        // is reached.
        EXPECT_EQ(0u, f.have & WheelRouteBit(s.op)) << "op " << s.op << " came twice";
        out.steps.push_back(s);
        switch (s.op) {
        case WRO_ASK_WOW64:
            f.underForeign = scene.foreign;
            f.wow64Under = scene.wow64Under;
            f.wow64Self = scene.wow64Self;
            break;
        case WRO_ASK_RULE:
            f.ruleFlags = scene.ruleFlags;
            f.ruleValue = scene.ruleValue;
            break;
        case WRO_ASK_PASS:
            f.pass = scene.pass;
            f.passTop = scene.passTop;
            break;
        case WRO_ASK_ACT_CLASS:
            CopyClass(scene.classes[s.wnd], f.actClass, WheelActClassSize, &f.actClassLen);
            CopyClass(scene.classes[s.wnd2], f.actTopClass, WheelActClassSize, &f.actTopClassLen);
            break;
        case WRO_ASK_HIT:
            f.hit = scene.hit;
            break;
        case WRO_ASK_MDI:
            f.mdiChild = scene.mdiChild;
            f.mdiWorkbook = scene.mdiWorkbook;
            f.mdiHoldsReceiver = scene.mdiHoldsReceiver;
            f.mdiInFront = scene.mdiInFront;
            break;
        case WRO_ASK_MDI_ACTIVE:
            f.mdiActiveOk = scene.mdiActiveOk;
            f.mdiActive = scene.mdiActive;
            break;
        case WRO_ASK_RECV_MDI:
            f.receiverInMdi = scene.receiverInMdi;
            break;
        case WRO_ASK_FOCUS:
            f.focus = scene.focus;
            break;
        case WRO_ASK_DEST_CLASS:
            CopyClass(scene.classes[s.wnd], f.recvClass, WheelDestClassSize, &f.recvClassLen);
            CopyClass(scene.classes[s.wnd2], f.destClass, WheelDestClassSize, &f.destClassLen);
            break;
        case WRO_ACTIVATE:
            f.activated = scene.activateOk;
            break;
        // WRO_ASK_FORE lands here because the scene sets `fore` in advance; setting its bit is the
        // whole answer. The raise, MDI activation, focus, report and post steps have no outcome to
        // record.
        default:
            break;
        }
        f.have |= WheelRouteBit(s.op);
    }
    // `final` still has its initial WRO_PASS here, so this failure is the only sign that the turn
    // never ended.
    ADD_FAILURE() << "the decision did not end";
    return out;
}

// The wParam of a posted wheel message: keys in the low word, delta in the high word. Going
// through uint16_t keeps a negative delta out of the bits above 32: -120 becomes 0xFF88, and with
// MkLButton the result is 0xFF880001.
uintptr_t PostWParam(uint32_t keys, int32_t delta) {
    return (keys & 0xFFFF) | (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16);
}

TEST(WheelRoute, InactiveWindowOfAnotherProcessGetsTheTurn) {
    Scene s = BasicScene(kWheelMsgG);
    s.facts.keys = MkLButton;
    Outcome o = Play(s);
    EXPECT_EQ(WRO_SWALLOW, o.final);
    const WheelRouteStep* post = o.Find(WRO_POST);
    ASSERT_NE(nullptr, post);
    EXPECT_EQ(kUnderB, post->wnd);
    EXPECT_EQ(MsgMouseWheel, post->msg);
    EXPECT_EQ(PostWParam(MkLButton, -120), post->wParam);
    EXPECT_EQ(static_cast<intptr_t>((300u << 16) | 400u), post->lParam);
    const WheelRouteStep* report = o.Find(WRO_REPORT);
    ASSERT_NE(nullptr, report);
    // -120 as a signed byte is 0x88, and the key byte 0x01 sits above it, hence 0x0188 in the high
    // word.
    EXPECT_EQ(static_cast<uintptr_t>(0x20A | (0x0188u << 16)), report->wParam);
    EXPECT_EQ(post->lParam, report->lParam);
    // Nothing was activated, focused or looked up.
    EXPECT_EQ(2u, o.steps.size());
}

// Each question is a round trip to the system for the focused thread: the foreground window
// is asked for only by activation, focus and the workbook case of MDI activation.
TEST(WheelRoute, ForegroundWindowIsAskedOnlyWhenAStepComparesWithIt) {
    struct Case {
        const char* what;
        uint32_t wheel;
        bool mdiWorkbook;
        bool asked;
    } const cases[] = {
        {"re-posting alone", kWheelMsgG, false, false},
        {"MDI activation of an ordinary child", kWheelMsgG | WheelActivateMdi, false, false},
        {"MDI activation of a workbook", kWheelMsgG | WheelActivateMdi, true, true},
        {"activation", kWheelMsgG | WheelActivate, false, true},
    };
    for (const Case& c : cases) {
        Scene s = BasicScene(c.wheel);
        // Set in all four cases, but looked at only where the global word has WheelActivateMdi.
        s.mdiChild = kMdiChild;
        s.mdiWorkbook = c.mdiWorkbook;
        EXPECT_EQ(c.asked, Play(s).Has(WRO_ASK_FORE)) << c.what;
    }
}

// The destination is already the receiver and the message is unchanged, so the incoming message is
// let through rather than posted a second time. The report comes before that decision and is made
// all the same.
TEST(WheelRoute, TurnOverTheFocusedWindowPassesUnchanged) {
    Scene s = BasicScene(kWheelMsgG);
    s.facts.under = kFocusA;
    s.facts.underTop = kFocusATop;
    Outcome o = Play(s);
    EXPECT_EQ(WRO_PASS, o.final);
    EXPECT_FALSE(o.Has(WRO_POST));
    EXPECT_TRUE(o.Has(WRO_REPORT));
}

// The report and the delivery are independent: without an owner only the report is left out.
TEST(WheelRoute, ReportIsPostedOnlyWithAnOwner) {
    Scene s = BasicScene(kWheelMsgG);
    s.facts.reportOwner = false;
    Outcome o = Play(s);
    EXPECT_FALSE(o.Has(WRO_REPORT));
    EXPECT_TRUE(o.Has(WRO_POST));
    EXPECT_EQ(WRO_SWALLOW, o.final);
}

// Without a window the rule lookup, activation and MDI activation are skipped although all three
// are switched on. The report does not depend on a window.
TEST(WheelRoute, NothingUnderTheCursorOnlyReports) {
    Scene s = BasicScene(kWheelMsgG | WheelActivate | WheelActivateMdi);
    s.facts.under = nullptr;
    s.facts.underTop = nullptr;
    s.facts.mapFlags = MapWheelRulesOn;
    Outcome o = Play(s);
    EXPECT_EQ(WRO_PASS, o.final);
    ASSERT_EQ(1u, o.steps.size());
    EXPECT_EQ(WRO_REPORT, o.steps[0].op);
}

// The version test comes after activation, MDI activation and focus, so what it cuts off is the
// report and the re-posting. None of the earlier steps is switched on in this scene, hence no
// steps at all.
TEST(WheelRoute, BeforeWindows2000NothingIsReportedOrPosted) {
    Scene s = BasicScene(kWheelMsgG);
    s.facts.osMajor = 4;
    Outcome o = Play(s);
    EXPECT_EQ(WRO_PASS, o.final);
    EXPECT_TRUE(o.steps.empty());
}

// CabinetWClass is not in the class table, which makes it an ordinary window (1). The decision
// then swallows the turn right after the raise, before it gets to the report and the post.
TEST(WheelRoute, ActivationOfAnOrdinaryWindowConsumesTheFirstTurn) {
    Scene s = BasicScene(kWheelMsgG | WheelActivate);
    Outcome o = Play(s);
    EXPECT_EQ(WRO_SWALLOW, o.final);
    const WheelRouteStep* cls = o.Find(WRO_ASK_ACT_CLASS);
    ASSERT_NE(nullptr, cls);
    EXPECT_EQ(kUnderB, cls->wnd);
    EXPECT_EQ(kUnderBTop, cls->wnd2);
    ASSERT_TRUE(o.Has(WRO_ACTIVATE));
    EXPECT_EQ(kUnderBTop, o.Find(WRO_ACTIVATE)->wnd);
    ASSERT_TRUE(o.Has(WRO_RAISE));
    EXPECT_EQ(kUnderBTop, o.Find(WRO_RAISE)->wnd);
    EXPECT_FALSE(o.Has(WRO_REPORT));
    EXPECT_FALSE(o.Has(WRO_POST));
    // Without a raise feature the hit test is not needed.
    EXPECT_FALSE(o.Has(WRO_ASK_HIT));
}

// Activation tests the global word and the word in effect together, so a rule can switch it off
// for a window but cannot switch it on against the global setting.
TEST(WheelRoute, ActivationNeedsTheBitInBothWords) {
    Scene s = BasicScene(kWheelMsgG | WheelActivate);
    s.facts.mapFlags = MapWheelRulesOn;
    s.ruleFlags = 1;
    s.ruleValue = WheelToPoint; // the rule does not allow activation
    Outcome o = Play(s);
    EXPECT_FALSE(o.Has(WRO_ACTIVATE));
    EXPECT_TRUE(o.Has(WRO_POST));

    Scene s2 = BasicScene(kWheelMsgG);
    s2.facts.mapFlags = MapWheelRulesOn;
    s2.ruleFlags = 1;
    s2.ruleValue = WheelToPoint | WheelActivate; // the global word does not
    EXPECT_FALSE(Play(s2).Has(WRO_ACTIVATE));
}

// The foreground window has to be asked for, but once it equals the top-level window the class
// question is dropped too. The turn is still re-posted, since the receiver is another window.
TEST(WheelRoute, ForegroundWindowIsNotActivatedAgain) {
    Scene s = BasicScene(kWheelMsgG | WheelActivate);
    s.facts.fore = kUnderBTop;
    Outcome o = Play(s);
    EXPECT_FALSE(o.Has(WRO_ASK_ACT_CLASS));
    EXPECT_TRUE(o.Has(WRO_POST));
}

// Names are compared whole and without regard to case, so a trailing digit or space makes an
// ordinary window (1). Where no entry matches, empty names included, the result is 1 as well.
TEST(WheelRoute, ActivationClassTable) {
    struct Case {
        const char16_t* cls;
        const char16_t* top;
        int expected;
    } cases[] = {
        {u"ComboLBox", u"Notepad", 0},
        {u"combolbox", u"Notepad", 0},
        {u"ComboLBox2", u"Notepad", 1},
        {u"Edit", u"ComboLBox", 1}, // only the window itself is tested for ComboLBox
        {u"Edit", u"Auto-Suggest Dropdown", 0},
        {u"Edit", u"DROPDOWN", 0},
        {u"Edit", u"DropDown ", 1},
        {u"Edit", u"BaseBar", 0},
        {u"Edit", u"Progman", 2},
        {u"Edit", u"shell_traywnd", 2},
        {u"Edit", u"Shell_TrayWnd2", 1},
        {u"", u"", 1},
    };
    for (const Case& c : cases) {
        std::u16string a(c.cls), t(c.top);
        EXPECT_EQ(c.expected, WheelActivationClass(reinterpret_cast<const WChar*>(a.data()),
                                                   static_cast<int>(a.size()),
                                                   reinterpret_cast<const WChar*>(t.data()),
                                                   static_cast<int>(t.size())))
            << std::string(a.begin(), a.end()) << " / " << std::string(t.begin(), t.end());
    }
}

// Class 0 rules out activation but not the turn: the list gets it by post without its owner losing
// the foreground.
TEST(WheelRoute, ComboDropDownIsNotActivated) {
    Scene s = BasicScene(kWheelMsgG | WheelActivate);
    s.classes[kUnderB] = u"ComboLBox";
    Outcome o = Play(s);
    EXPECT_FALSE(o.Has(WRO_ACTIVATE));
    EXPECT_TRUE(o.Has(WRO_POST));
    EXPECT_EQ(WRO_SWALLOW, o.final);
}

// Class 2 is activated and raised like an ordinary window, but the decision goes on afterwards.
// The swallow at the end comes from the re-posting, not from the activation.
TEST(WheelRoute, TaskbarIsActivatedAndStillGetsTheTurn) {
    Scene s = BasicScene(kWheelMsgG | WheelActivate);
    s.classes[kUnderBTop] = u"Shell_TrayWnd";
    Outcome o = Play(s);
    EXPECT_TRUE(o.Has(WRO_ACTIVATE));
    EXPECT_TRUE(o.Has(WRO_RAISE));
    EXPECT_TRUE(o.Has(WRO_REPORT));
    ASSERT_TRUE(o.Has(WRO_POST));
    EXPECT_EQ(kUnderB, o.Find(WRO_POST)->wnd);
    EXPECT_EQ(WRO_SWALLOW, o.final);
}

// The decision marks the turn before it knows whether the activation worked. A failure therefore
// still shuts out the MDI steps, while the raise and the swallow, which need success, are left out
// and the turn is posted.
TEST(WheelRoute, FailedActivationDoesNotConsumeAndBlocksFocus) {
    Scene s = BasicScene(kWheelMsgG | WheelActivate | WheelActivateMdi);
    s.facts.mapFlags = MapWheelRulesOn;
    s.ruleFlags = 1;
    s.ruleValue = WheelToPoint | WheelActivate | WheelFocus;
    s.activateOk = false;
    s.mdiChild = kMdiChild;
    Outcome o = Play(s);
    EXPECT_TRUE(o.Has(WRO_ACTIVATE));
    EXPECT_FALSE(o.Has(WRO_RAISE));
    // The wheel was handled by the activation attempt: no MDI activation, no focus.
    EXPECT_FALSE(o.Has(WRO_ASK_MDI));
    EXPECT_FALSE(o.Has(WRO_ASK_FOCUS));
    EXPECT_TRUE(o.Has(WRO_POST));
}

// With WheelRaise or WheelTempAlpha on, the top-level window is hit-tested first and only the
// codes 1, 4, 5, 6 and 7 let the activation go on. The other rows check that neighbouring, zero
// and negative codes are refused.
TEST(WheelRoute, RaiseFeatureLeavesCaptionsToTheMainProgram) {
    struct Case {
        int32_t hit;
        bool activates;
    } cases[] = {{1, true},  {2, false},  {4, true},   {5, true},  {6, true},  {7, true},
                 {3, false}, {12, false}, {18, false}, {0, false}, {-1, false}};
    for (const Case& c : cases) {
        Scene s = BasicScene(kWheelMsgG | WheelActivate);
        s.facts.mainFlag = WheelRaise;
        s.hit = c.hit;
        Outcome o = Play(s);
        ASSERT_TRUE(o.Has(WRO_ASK_HIT)) << c.hit;
        EXPECT_EQ(kUnderBTop, o.Find(WRO_ASK_HIT)->wnd);
        EXPECT_EQ(c.activates, o.Has(WRO_ACTIVATE)) << c.hit;
    }
}

// With the key down the pass-through window is taken to be the window under the cursor itself. It
// has to be filled in even so: the post goes to the pass-through window whenever the rule has
// WheelPassThrough, and a null one would let the turn pass.
TEST(WheelRoute, LeftWindowsKeyDisablesActivationAndPassThrough) {
    Scene s = BasicScene(kWheelMsgG | WheelActivate);
    s.facts.mapFlags = MapWheelRulesOn;
    s.ruleFlags = 1;
    s.ruleValue = WheelToPoint | WheelActivate | WheelPassThrough;
    s.facts.lwinDown = true;
    Outcome o = Play(s);
    EXPECT_FALSE(o.Has(WRO_ASK_PASS));
    EXPECT_FALSE(o.Has(WRO_ACTIVATE));
    ASSERT_TRUE(o.Has(WRO_POST));
    EXPECT_EQ(kUnderB, o.Find(WRO_POST)->wnd);
}

TEST(WheelRoute, PassThroughRuleSendsToTheWindowBeneath) {
    Scene s = BasicScene(kWheelMsgG | WheelActivate);
    // Only the MapWheelRulesOn bit is tested, so the extra low bits must make no difference.
    s.facts.mapFlags = MapWheelRulesOn | 7;
    s.ruleFlags = 1;
    s.ruleValue = WheelToPoint | WheelActivate | WheelPassThrough;
    // A successful activation would swallow the turn before the post that this test is about.
    s.activateOk = false;
    Outcome o = Play(s);
    ASSERT_TRUE(o.Has(WRO_ASK_PASS));
    EXPECT_EQ(kUnderB, o.Find(WRO_ASK_PASS)->wnd);
    ASSERT_TRUE(o.Has(WRO_ASK_ACT_CLASS));
    EXPECT_EQ(kBehind, o.Find(WRO_ASK_ACT_CLASS)->wnd);
    EXPECT_EQ(kBehindTop, o.Find(WRO_ACTIVATE)->wnd);
    ASSERT_TRUE(o.Has(WRO_POST));
    EXPECT_EQ(kBehind, o.Find(WRO_POST)->wnd);
}

// The window beneath is looked up only if global activation, the rule's WheelFocus or, from
// version 5 on, its WheelToPoint could use it. This rule has the pass-through bit alone.
TEST(WheelRoute, PassThroughIsDecidedOnlyWhenSomethingUsesIt) {
    Scene s = BasicScene(0); // nothing global: neither activation nor re-posting
    s.facts.mapFlags = MapWheelRulesOn;
    s.ruleFlags = 1;
    s.ruleValue = WheelPassThrough;
    Outcome o = Play(s);
    EXPECT_FALSE(o.Has(WRO_ASK_PASS));
    EXPECT_FALSE(o.Has(WRO_POST));
    EXPECT_EQ(WRO_PASS, o.final);
}

// Bit 0 of ruleFlags decides whether the rule's word is used: 0x401 has it, 0x400 has not. A rule
// in use replaces the global word as a whole, so the value 0 switches re-posting off.
TEST(WheelRoute, RuleWordReplacesTheGlobalWord) {
    struct Case {
        uint32_t ruleFlags;
        uint32_t ruleValue;
        bool posted;
    } cases[] = {
        {1, WheelToPoint, true},
        {1, 0, false},    // an active rule without re-posting
        {0, 0, true},     // a match that is not in use: the global word applies
        {0x400, 0, true}, // flags without bit 0 likewise
        {0x401, WheelToPoint, true},
        {0, WheelToPoint, true},
    };
    for (const Case& c : cases) {
        Scene s = BasicScene(kWheelMsgG);
        s.facts.mapFlags = MapWheelRulesOn;
        s.ruleFlags = c.ruleFlags;
        s.ruleValue = c.ruleValue;
        Outcome o = Play(s);
        ASSERT_TRUE(o.Has(WRO_ASK_RULE));
        EXPECT_EQ(kUnderB, o.Find(WRO_ASK_RULE)->wnd);
        EXPECT_EQ(c.posted, o.Has(WRO_POST)) << c.ruleFlags << " " << c.ruleValue;
    }
}

// The lookup depends on MapWheelRulesOn alone; other bits in mapFlags do not start it.
TEST(WheelRoute, RulesAreNotLookedUpWhileOff) {
    Scene s = BasicScene(kWheelMsgG);
    s.facts.mapFlags = 0x10000 | 5; // image present, rules off
    EXPECT_FALSE(Play(s).Has(WRO_ASK_RULE));
}

TEST(WheelRoute, GlobalBit8IsMdiActivationNotFocus) {
    Scene s = BasicScene(kWheelMsgG | WheelActivateMdi);
    // This meets the other condition of the focus step, that the top-level window is in the
    // foreground. Only the removal of the bit from the global word keeps the focus question away.
    s.facts.fore = kUnderBTop; // the window under the cursor is in the foreground
    s.focus = kFocusA;
    Outcome o = Play(s);
    EXPECT_FALSE(o.Has(WRO_ASK_FOCUS));
    EXPECT_TRUE(o.Has(WRO_ASK_MDI));
}

// Focus is moved only inside the foreground window, and only if another window has it. The three
// plays cover focus elsewhere, focus already there, and a window in the background.
TEST(WheelRoute, FocusRuleFocusesTheWindowOfTheForegroundWindow) {
    Scene s = BasicScene(kWheelMsgG);
    s.facts.fore = kUnderBTop;
    s.facts.mapFlags = MapWheelRulesOn;
    s.ruleFlags = 1;
    s.ruleValue = WheelToPoint | WheelFocus;
    s.focus = Wnd(0x250);
    Outcome o = Play(s);
    ASSERT_TRUE(o.Has(WRO_SET_FOCUS));
    EXPECT_EQ(kUnderB, o.Find(WRO_SET_FOCUS)->wnd);
    EXPECT_TRUE(o.Has(WRO_POST));

    // The focus question is still asked here; its answer makes the action unnecessary.
    s.focus = kUnderB; // already focused
    EXPECT_FALSE(Play(s).Has(WRO_SET_FOCUS));

    s.facts.fore = kFocusATop; // a background window is not focused
    s.focus = Wnd(0x250);
    Outcome o2 = Play(s);
    EXPECT_FALSE(o2.Has(WRO_ASK_FOCUS));
    EXPECT_FALSE(o2.Has(WRO_SET_FOCUS));
}

// The active child (0x230) is not the one under the cursor, so that one is activated. The swallow
// follows at once, ahead of the report, which is why none is made.
TEST(WheelRoute, MdiChildIsActivatedAndTheTurnConsumed) {
    Scene s = BasicScene(kWheelMsgG | WheelActivateMdi);
    s.mdiChild = kMdiChild;
    Outcome o = Play(s);
    EXPECT_EQ(kUnderB, o.Find(WRO_ASK_MDI)->wnd);
    ASSERT_TRUE(o.Has(WRO_ASK_MDI_ACTIVE));
    EXPECT_EQ(kMdiChild, o.Find(WRO_ASK_MDI_ACTIVE)->wnd);
    ASSERT_TRUE(o.Has(WRO_MDI_ACTIVATE));
    EXPECT_EQ(kMdiChild, o.Find(WRO_MDI_ACTIVATE)->wnd);
    EXPECT_FALSE(o.Has(WRO_REPORT));
    EXPECT_EQ(WRO_SWALLOW, o.final);
}

// Each row breaks one of the conditions for MDI activation and leaves the others met. The turn
// must then go on to the post rather than be lost.
TEST(WheelRoute, MdiActivationStopsWhereItHasNothingToDo) {
    struct Case {
        const char* what;
        WheelWnd mdiChild;
        bool holdsReceiver, inFront, activeOk;
        WheelWnd active;
        WheelWnd receiver;
    } cases[] = {
        {"no MDI child", nullptr, false, false, true, Wnd(0x230), kFocusA},
        {"child is the receiver", kMdiChild, false, false, true, Wnd(0x230), kMdiChild},
        {"child holds the receiver", kMdiChild, true, false, true, Wnd(0x230), kFocusA},
        {"child already in front", kMdiChild, false, true, true, Wnd(0x230), kFocusA},
        {"client did not answer", kMdiChild, false, false, false, Wnd(0x230), kFocusA},
        {"child already active", kMdiChild, false, false, true, kMdiChild, kFocusA},
    };
    for (const Case& c : cases) {
        Scene s = BasicScene(kWheelMsgG | WheelActivateMdi);
        s.mdiChild = c.mdiChild;
        s.mdiHoldsReceiver = c.holdsReceiver;
        s.mdiInFront = c.inFront;
        // When the send failed, mdiActive is ignored, even though it names a different child here.
        s.mdiActiveOk = c.activeOk;
        s.mdiActive = c.active;
        s.facts.receiver = c.receiver;
        Outcome o = Play(s);
        EXPECT_FALSE(o.Has(WRO_MDI_ACTIVATE)) << c.what;
        EXPECT_TRUE(o.Has(WRO_POST)) << c.what;
    }
    // The receiver under the cursor asks nothing about MDI.
    Scene s = BasicScene(kWheelMsgG | WheelActivateMdi);
    s.facts.receiver = kUnderB;
    EXPECT_FALSE(Play(s).Has(WRO_ASK_MDI));
}

// An ordinary MDI child needs neither of the two extra conditions for a workbook: its top-level
// window is in the foreground, and the receiver is itself inside an MDI child.
TEST(WheelRoute, WorkbookIsActivatedOnlyFromWithinItsOwnFrame) {
    Scene s = BasicScene(kWheelMsgG | WheelActivateMdi);
    s.mdiChild = kMdiChild;
    s.mdiWorkbook = true;
    // Frame in the background: nothing, and the receiver need not be looked at.
    Outcome o = Play(s);
    EXPECT_FALSE(o.Has(WRO_ASK_RECV_MDI));
    EXPECT_FALSE(o.Has(WRO_MDI_ACTIVATE));
    // Frame in front, receiver inside another workbook: activated.
    s.facts.fore = kUnderBTop;
    s.receiverInMdi = true;
    Outcome o2 = Play(s);
    ASSERT_TRUE(o2.Has(WRO_ASK_RECV_MDI));
    EXPECT_EQ(kFocusA, o2.Find(WRO_ASK_RECV_MDI)->wnd);
    EXPECT_TRUE(o2.Has(WRO_MDI_ACTIVATE));
    EXPECT_EQ(WRO_SWALLOW, o2.final);
    // Receiver not in a workbook: not activated.
    s.receiverInMdi = false;
    EXPECT_FALSE(Play(s).Has(WRO_MDI_ACTIVATE));
}

// Only the post is converted. The delta changes sign, 120 to -120, because turning away from the
// user scrolls left, and the Shift bit stays in the key word.
TEST(WheelRoute, ShiftWheelBecomesHorizontalWheel) {
    Scene s = BasicScene(kWheelMsgG);
    s.facts.mapFlags = MapWheelRulesOn;
    s.ruleFlags = 1;
    s.ruleValue = WheelToPoint | ShiftWheelToHWheel;
    s.facts.keys = MkShift;
    s.facts.delta = 120; // away from the user
    Outcome o = Play(s);
    const WheelRouteStep* post = o.Find(WRO_POST);
    ASSERT_NE(nullptr, post);
    EXPECT_EQ(MsgMouseHWheel, post->msg);
    EXPECT_EQ(PostWParam(MkShift, -120), post->wParam);
    // The report names the incoming message and delta.
    EXPECT_EQ(MsgMouseWheel, o.Find(WRO_REPORT)->wParam & 0xFFFF);

    // Turned into a horizontal wheel, even the receiver itself gets it posted.
    s.facts.under = kFocusA;
    // Letting the message through to the receiver is right only while it is unchanged; the
    // converted one exists only as a post, so the incoming one must be swallowed.
    s.facts.underTop = kFocusATop;
    Outcome o2 = Play(s);
    ASSERT_TRUE(o2.Has(WRO_POST));
    EXPECT_EQ(kFocusA, o2.Find(WRO_POST)->wnd);
    EXPECT_EQ(WRO_SWALLOW, o2.final);

    // Without Shift, or for a horizontal wheel, nothing changes.
    s.facts.keys = 0;
    // With the message unchanged and the receiver under the cursor, there is nothing to post.
    EXPECT_EQ(WRO_PASS, Play(s).final);
    s.facts.keys = MkShift;
    s.facts.message = MsgMouseHWheel;
    EXPECT_EQ(WRO_PASS, Play(s).final);
}

// The negation would be 32768, which in 16 bits reads as -32768 again and would scroll the wrong
// way. The delta is held at 32767 instead.
TEST(WheelRoute, NegatedDeltaSaturates) {
    Scene s = BasicScene(kWheelMsgG);
    s.facts.mapFlags = MapWheelRulesOn;
    s.ruleFlags = 1;
    s.ruleValue = WheelToPoint | ShiftWheelToHWheel;
    s.facts.keys = MkShift;
    s.facts.delta = -32768;
    Outcome o = Play(s);
    const WheelRouteStep* post = o.Find(WRO_POST);
    ASSERT_NE(nullptr, post);
    EXPECT_EQ(PostWParam(MkShift, 32767), post->wParam);
}

// The post is made first and the classes are compared afterwards, ignoring case. If they match,
// the incoming message is passed on as well, so the receiver and the window under the cursor both
// get the turn.
TEST(WheelRoute, KeepIncomingWheelLetsTheMessageThroughForTheSameClass) {
    Scene s = BasicScene(kWheelMsgG);
    s.facts.mapFlags = MapWheelRulesOn;
    s.ruleFlags = 1;
    s.ruleValue = WheelToPoint | KeepIncomingWheel;
    s.classes[kFocusA] = u"SysListView32";
    s.classes[kUnderB] = u"syslistview32";
    Outcome o = Play(s);
    EXPECT_TRUE(o.Has(WRO_POST));
    ASSERT_TRUE(o.Has(WRO_ASK_DEST_CLASS));
    EXPECT_EQ(kFocusA, o.Find(WRO_ASK_DEST_CLASS)->wnd);
    EXPECT_EQ(kUnderB, o.Find(WRO_ASK_DEST_CLASS)->wnd2);
    EXPECT_EQ(WRO_PASS, o.final);

    s.classes[kFocusA] = u"Edit";
    Outcome o2 = Play(s);
    EXPECT_TRUE(o2.Has(WRO_POST));
    EXPECT_EQ(WRO_SWALLOW, o2.final);
}

// The two codes are only tested for equality, so -1 against 0 counts as different and -1 against
// -1 as the same. For a window of our own process the codes are not looked at.
TEST(WheelRoute, Wow64CheckLeavesOtherBitnessAlone) {
    struct Case {
        bool foreign;
        int32_t under, self;
        bool leftAlone;
    } cases[] = {
        {true, 1, 0, true},                          // a 32-bit process
        {true, 0, 0, false},                         // the same bitness
        {true, -1, 0, true},                         // failure codes are compared as they are
        {true, -1, -1, false}, {false, 1, 0, false}, // our own process is never of another bitness
    };
    for (const Case& c : cases) {
        Scene s = BasicScene(kWheelMsgG | Wow64Check);
        s.foreign = c.foreign;
        s.wow64Under = c.under;
        s.wow64Self = c.self;
        // Rules are on to show that the bitness question comes before the rule lookup: a window
        // left alone gets exactly one step.
        s.facts.mapFlags = MapWheelRulesOn;
        Outcome o = Play(s);
        ASSERT_TRUE(o.Has(WRO_ASK_WOW64));
        EXPECT_EQ(kUnderB, o.Find(WRO_ASK_WOW64)->wnd);
        if (c.leftAlone) {
            EXPECT_EQ(WRO_PASS, o.final);
            EXPECT_EQ(1u, o.steps.size()) << "not even the report";
        } else {
            EXPECT_TRUE(o.Has(WRO_POST));
        }
    }
    Scene s = BasicScene(kWheelMsgG);
    s.wow64Under = 1;
    EXPECT_FALSE(Play(s).Has(WRO_ASK_WOW64));
}

// The delta is clamped to -120..120 and stored as one byte, with the key byte above it: 240
// becomes 0x78 and -360 becomes 0x88. For 30 with MkControl and MkMButton the bytes are 0x1E and
// 0x18, giving 0x181E.
TEST(WheelRoute, ReportEncoding) {
    struct Case {
        uint32_t msg;
        int32_t delta;
        uint32_t keys;
        uint32_t high;
    } cases[] = {
        {MsgMouseWheel, 120, 0, 0x0078},
        {MsgMouseWheel, 240, 0, 0x0078},
        {MsgMouseWheel, -360, 0, 0x0088},
        {MsgMouseWheel, -120, MkShift, 0x0488},
        {MsgMouseHWheel, 30, MkControl | MkMButton, 0x181E},
        {MsgMouseWheel, -1, MkXButton2, 0x40FF},
        {MsgMouseWheel, 32767, 0x7F, 0x7F78},
        {MsgMouseWheel, -32768, 0, 0x0088},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<uintptr_t>(c.msg | (c.high << 16)),
                  WheelReportWParam(c.msg, c.delta, c.keys))
            << c.delta;
    }
    // The report carries the delta of the incoming message.
    Scene s = BasicScene(kWheelMsgG);
    s.facts.delta = 240;
    EXPECT_EQ(static_cast<uintptr_t>(0x20A | (0x78u << 16)), Play(s).Find(WRO_REPORT)->wParam);
}

// y goes into the high word and x into the low one: 300 is 0x012C and 400 is 0x0190. For (-1, -10)
// the words are 0xFFFF and 0xFFF6, and the packed value is not sign-extended on 64-bit builds.
TEST(WheelRoute, PointIsPackedFromTheLow16BitsOfEachCoordinate) {
    EXPECT_EQ(static_cast<intptr_t>(0x012C0190), WheelPackPoint(400, 300));
    EXPECT_EQ(static_cast<intptr_t>(0xFFF6FFFFu),
              WheelPackPoint(-1, -10)); // left and above the primary screen
    EXPECT_EQ(static_cast<intptr_t>(0x00000000), WheelPackPoint(0x10000, 0x20000));
}

// The arguments follow the MK_ bits from lowest to highest, so the third and the sixth give 0x04
// and 0x20. Swapping two of them would compile without a warning, which the mixed case helps to
// catch.
TEST(WheelRoute, KeysFromState) {
    EXPECT_EQ(0u, WheelKeysFromState(false, false, false, false, false, false, false));
    EXPECT_EQ(0x7Fu, WheelKeysFromState(true, true, true, true, true, true, true));
    EXPECT_EQ(MkShift | MkXButton1,
              WheelKeysFromState(false, false, true, false, false, true, false));
}

// 1000 - 990 is exactly 10 ms and therefore due, while 9 ms is not. Across the wrap, 5 -
// 0xFFFFFFFB is 10 in unsigned arithmetic. WheelAlpha is not one of the two features that need
// move reports, however long the wait.
TEST(WheelRoute, MoveReportInterval) {
    EXPECT_FALSE(MouseMoveReportDue(0, 1000, 0));
    EXPECT_TRUE(MouseMoveReportDue(WheelRaise, 1000, 990));
    EXPECT_FALSE(MouseMoveReportDue(WheelTempAlpha, 1000, 991));
    EXPECT_TRUE(MouseMoveReportDue(WheelRaise, 5, 0xFFFFFFFBu)); // across the tick wrap
    EXPECT_FALSE(MouseMoveReportDue(WheelAlpha, 1000, 0));
}

} // namespace
