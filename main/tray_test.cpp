/*
 * Checks the portable tray code without a window or a shell. Most tests are tables of inputs and
 * expected results run through one loop, with the input or a case name printed on failure. The
 * icon sequence runs against a scripted shell that gives preset answers and records each call, so
 * both the calls and their order are compared.
 */
#include "main/tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config.h"
#include "main/main_state.h"

namespace {

// Reads up to the terminator, so a buffer that was left without one would not pass quietly.
std::u16string Str(const WChar* s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}

TEST(TrayPictures, NumbersDigitsAndCells) {
    struct Case {
        int n;
        NumberPicture p;
    };
    // 7 has a blank left half and 7 * 8 = 56 on the right. 100 and 250 share the full cell, and -1
    // looks like 0.
    const Case cases[] = {
        {0, {false, -1, 0}},   {7, {false, -1, 56}},  {10, {false, 8, 0}},   {42, {false, 32, 16}},
        {99, {false, 72, 72}}, {100, {true, 80, -1}}, {250, {true, 80, -1}}, {-1, {false, -1, 0}},
    };
    for (const Case& c : cases) {
        NumberPicture p = NumberPictureOf(c.n);
        EXPECT_EQ(p.full, c.p.full) << c.n;
        EXPECT_EQ(p.leftX, c.p.leftX) << c.n;
        // A full picture does not use rightX, so its value is left open.
        if (!c.p.full) {
            EXPECT_EQ(p.rightX, c.p.rightX) << c.n;
        }
    }
    EXPECT_EQ(MuteCellX(0), 0);
    EXPECT_EQ(MuteCellX(1), 16);
    // The last two rows lie just outside the range on either side.
    const int prio[][2] = {{-2, 0}, {-1, 16}, {0, 32}, {1, 48},
                           {2, 64}, {3, 80},  {4, -1}, {-3, -1}};
    for (const auto& c : prio)
        EXPECT_EQ(PriorityCellX(c[0]), c[1]) << c[0];
}

// A value that could not be read shows no picture: the state icon stays.
TEST(TrayPictures, AVolumeChangeShowsOnlyWhatWasRead) {
    struct Case {
        bool muteChanged;
        int muted, level;
        VolumePictureKind kind;
        int value;
    };
    // In each row one of the two reads is the one that counts. {false, -1, 7} still shows the
    // level although the mute read failed, and {true, 1, -1} still shows the mute cell although
    // the level read failed.
    const Case cases[] = {
        {false, 0, 42, VpLevel, 42}, {false, 1, 0, VpLevel, 0},     {false, -1, 7, VpLevel, 7},
        {false, 0, -1, VpNone, 0},   {true, 1, -1, VpMute, 1},      {true, 0, 42, VpMute, 0},
        {true, -1, 42, VpNone, 0},   {false, 0, 100, VpLevel, 100},
    };
    for (const Case& c : cases) {
        VolumePicture p = VolumePictureOf(c.muteChanged, c.muted, c.level);
        EXPECT_EQ(p.kind, c.kind) << c.muteChanged << " " << c.muted << " " << c.level;
        EXPECT_EQ(p.value, c.value) << c.muteChanged << " " << c.muted << " " << c.level;
    }
    // The low byte carries the value: 0x32 is level 50 and 0x64 is level 100. With 1 in the top
    // byte it only tells muted from not muted.
    const struct {
        uint32_t result;
        VolumePictureKind kind;
        int value;
    } keys[] = {
        {0x02010032, VpLevel, 50},
        {0x03010000, VpLevel, 0},
        {0x03010064, VpLevel, 100},
        {0x01010001, VpMute, 1},
        {0x01010000, VpMute, 0},
        // The volume call failed: -1 in the low 16 bits.
        {0x0201FFFF, VpNone, 0},
        {0x0301FFFF, VpNone, 0},
        {0x0101FFFF, VpNone, 0},
    };
    for (const auto& k : keys) {
        VolumePicture p = VolumeKeyPictureOf(k.result);
        EXPECT_EQ(p.kind, k.kind) << std::hex << k.result;
        EXPECT_EQ(p.value, k.value) << std::hex << k.result;
    }
}

TEST(Tooltip, NameAndLevelForMuteAndVolume) {
    WChar buf[kTipCapacity];
    ComposeTooltip(buf, true, 0, 50, KW("ボリューム"), TipVolumeName);
    EXPECT_EQ(Str(buf), u"Kelo64\r\nボリューム 50 %");
    ComposeTooltip(buf, true, 1, 7, KW("ミュート"), TipMuteWord);
    EXPECT_EQ(Str(buf), u"Kelo64\r\nミュート (7 %)");
    // With an empty name two blanks meet: the separator after "Kelo64" and the one in front of the
    // level.
    ComposeTooltip(buf, false, 0, 100, KW(""), TipVolumeName);
    EXPECT_EQ(Str(buf), u"Kelo64  100 %") << "a blank before version 5; no name, only the level";
}

// The reads give -1 when they fail: no level is shown then, and an unknown mute state is not
// shown as muted.
TEST(Tooltip, FailedReadsShowNoLevel) {
    WChar buf[kTipCapacity];
    ComposeTooltip(buf, true, 1, -1, KW("ミュート"), TipMuteWord);
    EXPECT_EQ(Str(buf), u"Kelo64\r\nミュート");
    ComposeTooltip(buf, true, -1, -1, KW("ボリューム"), TipVolumeName);
    EXPECT_EQ(Str(buf), u"Kelo64\r\nボリューム");
    // Here only the mute read fails, so the level still appears, in the form without brackets.
    ComposeTooltip(buf, true, -1, 40, KW("ボリューム"), TipVolumeName);
    EXPECT_EQ(Str(buf), u"Kelo64\r\nボリューム 40 %");
    ComposeTooltip(buf, true, 0, 0, KW("ボリューム"), TipVolumeName);
    EXPECT_EQ(Str(buf), u"Kelo64\r\nボリューム 0 %") << "0 is a level";
}

TEST(Tooltip, LongNamesLeaveRoomForTheLevel) {
    // 80 units are more than the whole tip can hold, so the name is clipped for every kind.
    std::u16string longName(80, u'x');
    // One unit more than the name; the loop runs to i == size() to write the terminator there.
    WChar name[81];
    for (size_t i = 0; i <= longName.size(); ++i)
        name[i] = i < longName.size() ? static_cast<WChar>(longName[i]) : 0;
    WChar buf[kTipCapacity];
    int n = ComposeTooltip(buf, true, 0, 100, name, TipVolumeName);
    // 8 units of prefix, 49 of the name (its room of 50 less the terminator) and 6 for " 100 %"
    // make 63.
    EXPECT_EQ(n, kTipCapacity - 1);
    EXPECT_EQ(Str(buf).substr(n - 6), u" 100 %");
    n = ComposeTooltip(buf, true, 1, 100, name, TipMixerMuteName);
    // The bracketed level needs 8 units, so the name gets 47: 8 + 47 + 8 = 63.
    EXPECT_EQ(n, kTipCapacity - 1);
    EXPECT_EQ(Str(buf).substr(n - 8), u" (100 %)");
    // The mute word of the string table may take all the room; the tip is cut, never overrun.
    n = ComposeTooltip(buf, true, 1, 100, name, TipMuteWord);
    // The name alone fills the tip here, 8 + 55 = 63, and no unit of the level fits.
    EXPECT_EQ(n, kTipCapacity - 1);
    EXPECT_EQ(buf[kTipCapacity - 1], 0);
    // 64 - 8 leaves 56 units, less 6 for the level text of a volume name.
    EXPECT_EQ(TooltipNameRoom(kTipPrefixLength, TipVolumeName), 50);
    EXPECT_EQ(TooltipNameRoom(kTipPrefixLength, TipMixerMuteName), 48);
    EXPECT_EQ(TooltipNameRoom(kTipPrefixLength, TipMuteWord), 56);
}

struct Expect {
    unsigned id;
    bool remove, grey, check;
};
// Finds each wanted item by id, so a test lists just the commands it cares about, and the order of
// the menu is not checked. ASSERT_NE leaves this helper only; the calling test goes on.
void ExpectMenu(const TrayMenuFacts& f, const std::vector<Expect>& want) {
    TrayMenuItem items[kTrayMenuItems];
    PlanTrayMenu(f, items);
    for (const Expect& w : want) {
        const TrayMenuItem* it = nullptr;
        for (const TrayMenuItem& i : items)
            if (i.id == w.id) it = &i;
        ASSERT_NE(it, nullptr) << w.id;
        EXPECT_EQ(it->remove, w.remove) << w.id;
        EXPECT_EQ(it->grey, w.grey) << w.id;
        EXPECT_EQ(it->check, w.check) << w.id;
    }
}

TEST(TrayMenu, WithoutTheHookDllTheHookCommandsAreGrey) {
    // All other facts stay zero: no DLL, no bound hooks and an empty state. The wheel rules have
    // an image and are on, which shows that the missing DLL alone makes them grey and unchecked.
    TrayMenuFacts f = {};
    f.mapFlags = MapWheelImage | MapWheelRulesOn;
    ExpectMenu(f, {{CmdPause, false, true, false},
                   {CmdWheelRules, false, true, false},
                   {CmdWindowRules, false, true, false},
                   {CmdButtonRemap, true, true, false},
                   {CmdDebugHook, true, true, false},
                   {CmdSettings, false, false, false},
                   {CmdExit, false, false, false}});
}

TEST(TrayMenu, StateChecksAndRuleImages) {
    TrayMenuFacts f = {};
    f.haveDll = f.haveDebugHook = f.haveLLMouse = true;
    // Any value but 0 keeps the debug item in the menu.
    f.hookBlockMask = 0x8;
    f.state = Paused | DebugHookOn | LLMouseHookOn | AboutShown | HotkeysOff;
    // The window rules have an image but are not on, so their item is enabled without a check
    // mark.
    f.mapFlags = MapWheelImage | MapWheelRulesOn | MapWndImage;
    ExpectMenu(f, {{CmdPause, false, false, true},
                   {CmdWheelRules, false, false, true},
                   {CmdWindowRules, false, false, false},
                   {CmdButtonRemap, false, false, true},
                   {CmdDebugHook, false, false, true},
                   {CmdSettings, false, true, false},
                   {CmdRuleSettings, false, true, false},
                   {CmdButtonSettings, false, false, false},
                   {CmdAbout, false, false, true}});
    // Rules that are on but have no image are grey, not checked; no block mask: no debug item.
    f.mapFlags = MapWndRulesOn;
    // The DLL is still there, so the debug item is marked for removal without being grey: the two
    // flags are set independently.
    f.hookBlockMask = 0;
    f.state = 0;
    ExpectMenu(f, {{CmdWindowRules, false, true, false},
                   {CmdDebugHook, true, false, false},
                   {CmdSettings, false, false, false}});
}

TEST(TrayClicks, MenuOpensOnlyNearTheButtonDownPoint) {
    // Exactly 2 pixels off on both axes still counts; the next two cases go one pixel further on a
    // single axis.
    EXPECT_TRUE(IsMenuClick(100, 100, 102, 98));
    EXPECT_FALSE(IsMenuClick(100, 100, 103, 100));
    EXPECT_FALSE(IsMenuClick(100, 100, 100, 97));
    // kNoPoint is 65536, far more than 2 pixels from the point of release.
    EXPECT_FALSE(IsMenuClick(kNoPoint, kNoPoint, 100, 100)) << "no button-down seen";
    EXPECT_TRUE(IsNearIconPoint(10, 10, 11, 9));
    EXPECT_FALSE(IsNearIconPoint(10, 10, 12, 10)) << "two pixels away";
}

// Records what the icon sequence asks, answering from a script.
struct ScriptShell final : IconShell {
    // The test overwrites these defaults from each row of its table.
    bool stateOk = true, probeOk = false, addOk = true;
    std::vector<std::string> calls;
    bool ShowStateIcon() override {
        calls.push_back("state");
        return stateOk;
    }
    bool Probe() override {
        calls.push_back("probe");
        return probeOk;
    }
    bool Add() override {
        calls.push_back("add");
        return addOk;
    }
    void SetTimer(unsigned id, unsigned ms) override {
        calls.push_back("timer " + std::to_string(id) + " " + std::to_string(ms));
    }
};

TEST(IconTimer, AddRetriesAndRefresh) {
    // stateOk, probeOk and addOk are the scripted answers, `calls` the exact sequence expected,
    // and `shown` the IconShown bit after the tick.
    struct Case {
        const char* name;
        unsigned id;
        uint32_t state;
        bool noTray, stateOk, probeOk, addOk;
        std::vector<std::string> calls;
        bool shown;
    };
    // The rows follow the life of the icon: first add, retries with rising timer ids, refresh, and
    // an icon that has vanished. Where no icon is wanted, a vanished one is noticed but not added
    // again.
    const Case cases[] = {
        {"first add", 12, 0, false, true, false, true, {"add"}, true},
        {"add fails: first retry",
         12,
         0,
         false,
         true,
         false,
         false,
         {"add", "timer 13 5000"},
         false},
        {"second retry",
         13,
         0,
         false,
         true,
         false,
         false,
         {"probe", "add", "timer 14 5000"},
         false},
        {"last retry gives up", 15, 0, false, true, false, false, {"probe", "add"}, false},
        {"a retry finds it there", 14, 0, false, true, true, true, {"probe"}, true},
        {"refresh", 12, IconShown, false, true, false, true, {"state", "timer 20 8000"}, true},
        {"refresh finds it gone", 12, IconShown, false, false, false, true, {"state", "add"}, true},
        {"gone and no icon wanted", 12, IconShown, true, false, false, true, {"state"}, false},
        {"no icon wanted", 12, 0, true, true, false, true, {}, false},
        {"warning icon turns",
         12,
         HotkeyFailed,
         false,
         true,
         false,
         true,
         {"add", "timer 12 3000"},
         true},
    };
    for (const Case& c : cases) {
        // A new shell for each row, so that no calls carry over from the row before.
        ScriptShell shell;
        shell.stateOk = c.stateOk;
        shell.probeOk = c.probeOk;
        shell.addOk = c.addOk;
        uint32_t state = c.state;
        RunIconTimer(c.id, &state, c.noTray, shell);
        // Compares the whole list, so an extra, missing or misplaced call fails the row.
        EXPECT_EQ(shell.calls, c.calls) << c.name;
        EXPECT_EQ((state & IconShown) != 0, c.shown) << c.name;
    }
}

} // namespace
