// The settings program's load and save over settings texts: defaults and limits, what each
// save writes and what it leaves byte for byte.
#include "settings/settings_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/heap.h"

namespace {

// The struct starts zeroed because LoadSettingsText leaves Entry and EntryOrigin alone when SetNum
// reads as 0; without that they would hold stray values, and ButtonBits reads all entries during a
// button-page save.
SettingsData Load(const char* text) {
    SettingsData s{};
    LoadSettingsText(&s, text);
    return s;
}

// Saves s over `before` (null = no file) and returns the new text.
std::string Save(const SettingsData& s, const SaveScope& scope, const char* before) {
    // A null `before` stays a null text, which SaveSettingsText takes as a new file: SetWord then
    // writes even values equal to the defaults. An empty string is not the same request.
    IniText t = before ? IniFromBytes(before, std::strlen(before)) : nullptr;
    EXPECT_TRUE(SaveSettingsText(s, scope, &t));
    std::string out = t ? t : "";
    IniFree(t);
    return out;
}

// Major version 10 keeps "MxId" out of the save; kXp with 5 lets it in. The two flags stand for
// opened pages, hotkeys first, then mouse buttons.
constexpr SaveScope kVista{10, false, false};
constexpr SaveScope kXp{5, false, false};
constexpr SaveScope kHotkeys{10, true, false};
constexpr SaveScope kButtons{10, false, true};

TEST(LoadSettings, NoFileGivesTheDictionaryDefaults) {
    SettingsData s = Load(nullptr);
    EXPECT_EQ(s.MainFlag, 0x05030004u);
    EXPECT_EQ(s.WheelFlag, 0x053F0BE9u);
    EXPECT_EQ(s.WndFlag, 0x050A040Du);
    EXPECT_EQ(s.MixerId, 0u);
    EXPECT_EQ(s.VolStep, 5);
    EXPECT_EQ(s.DebugFlag, 0u);
    EXPECT_EQ(s.KeyLimit, 1);
    EXPECT_EQ(s.SetNum, 0u);
    for (uint32_t h : s.Hotkey)
        EXPECT_EQ(h, 0u);
    EXPECT_EQ(s.HotkeysAtLoad, 0u);
    // With SetNum 0 no entry is ORed in, so this is just BtnFlag and HkMouseBtn, both 0 by
    // default.
    EXPECT_EQ(s.ButtonsAtLoad, 0u);
}

TEST(LoadSettings, LimitsOfTheStepAndTheEntryCount) {
    struct Case {
        const char* text;
        int32_t step;
        uint32_t setNum;
    };
    // A step of 0 falls back to the default 5, while -80 and 99 are cut to the nearer end, -50 and
    // 50. A count of -1 ends at the upper limit 8, not at 0. Rows that name only one key expect
    // the default for the other.
    const Case cases[] = {
        {"[FLAGS]\r\nVolStep=0\r\n", 5, 0},    {"[FLAGS]\r\nVolStep=-80\r\n", -50, 0},
        {"[FLAGS]\r\nVolStep=99\r\n", 50, 0},  {"[FLAGS]\r\nVolStep=-7\r\n", -7, 0},
        {"[MouseBtn]\r\nSetNum=12\r\n", 5, 8}, {"[MouseBtn]\r\nSetNum=-1\r\n", 5, 8},
        {"[MouseBtn]\r\nSetNum=3\r\n", 5, 3},
    };
    for (const Case& c : cases) {
        SettingsData s = Load(c.text);
        EXPECT_EQ(s.VolStep, c.step) << c.text;
        EXPECT_EQ(s.SetNum, c.setNum) << c.text;
    }
}

TEST(LoadSettings, MixerHotkeysAndEntries) {
    SettingsData s =
        Load("[FLAGS]\r\nMxType=0x2\r\nMxId=65537\r\nDebugFlag=0x00100004\r\n"
             "[HotKey]\r\nHkProp=0x00000341\r\nHkExec2=0x800\r\nHkMouseBtn=0x0000025A\r\n"
             "HkDbgHook=0x77\r\nKeyLimit=0\r\n"
             "[MouseBtn]\r\nBtnFlag=0x1\r\nSetNum=2\r\nBtnSet0=0x011000:0x0000008A\r\n"
             "BtnSet1=0x000012:0\r\nBtnSet2=0x000099:0x99\r\n");
    // 65537 is 0x10001. Only its low 16 bits may enter the id: bit 16 would otherwise run into the
    // type and turn 2 into 3.
    EXPECT_EQ(s.MixerId, 0x00020001u);
    EXPECT_EQ(s.DebugFlag, 0x00100004u);
    EXPECT_EQ(s.Hotkey[HkProp], 0x341u);
    EXPECT_EQ(s.Hotkey[HkExec2], 0x800u);
    EXPECT_EQ(s.Hotkey[HkMouseBtn], 0x25Au);
    EXPECT_EQ(s.Hotkey[HkDbgHook], 0x77u);
    EXPECT_EQ(s.KeyLimit, 0);
    // 0x341 | 0x800 is 0xB41. Had HkMouseBtn's 0x25A been counted too, the result would be 0xB5B,
    // and the hotkey page would look used because of another page's key.
    EXPECT_EQ(s.HotkeysAtLoad, 0xB41u) << "only the hotkey page's ids";
    EXPECT_EQ(s.Entry[0].Trigger, 0x011000u);
    EXPECT_EQ(s.Entry[0].Result, 0x8Au);
    EXPECT_EQ(s.Entry[1].Trigger, 0x12u);
    EXPECT_EQ(s.Entry[2].Trigger, 0u) << "beyond SetNum";
    // The unread third pair adds nothing here, so its 0x99 is missing from the sum. Entry 1 gives
    // only its trigger, as its result is 0.
    EXPECT_EQ(s.ButtonsAtLoad, 0x1u | 0x25Au | 0x011000u | 0x8Au | 0x12u);
}

// Both loads go into the same struct, since the Load helper would hide what is kept. Without
// "SetNum" the entry loop is skipped, so BtnSet5 is not even read; with a count of 1 the loop runs
// over all slots and zeroes those from 1 on.
TEST(LoadSettings, EntriesStayWithoutACount) {
    SettingsData s{};
    s.Entry[5] = {7, 8};
    LoadSettingsText(&s, "[MouseBtn]\r\nBtnSet5=0x1:0x2\r\n");
    EXPECT_EQ(s.Entry[5].Trigger, 7u);
    LoadSettingsText(&s, "[MouseBtn]\r\nSetNum=1\r\n");
    EXPECT_EQ(s.Entry[5].Trigger, 0u) << "a count clears the entries behind it";
}

// The keys appear in the order of the SetWord calls, which puts "MxId" between "WndFlag" and
// "VolStep". The step is written in decimal because its dictionary row has the decimal reader.
TEST(SaveSettings, NoFileGetsTheFlagsAndTheStep) {
    SettingsData s = Load(nullptr);
    EXPECT_EQ(Save(s, kVista, nullptr),
              "[FLAGS]\r\nMainFlag=0x05030004\r\nWheelFlag=0x053F0BE9\r\nWndFlag=0x050A040D\r\n"
              "VolStep=5\r\n");
    EXPECT_EQ(Save(s, kXp, nullptr),
              "[FLAGS]\r\nMainFlag=0x05030004\r\nWheelFlag=0x053F0BE9\r\nWndFlag=0x050A040D\r\n"
              "MxId=0\r\nVolStep=5\r\n");
}

TEST(SaveSettings, UnknownKeysCommentsAndUntouchedSectionsSurvive) {
    const char* before =
        "; written by hand\r\n[FLAGS]\r\nMainFlag=0x05030004\r\nIconDelay=300\r\n"
        "MxType=0x1\r\nMxId=3\r\nDebugFlag=0x7\r\n# note\r\nWheelFlag=0x1\r\n\r\n"
        "[HotKey]\r\nHkProp=0x341\r\nKeyLimit=0\r\nExecFile1=notepad.exe\r\n\r\n"
        "[MouseBtn]\r\nSetNum=1\r\nBtnSet0=0x1:0x2\r\nMouseSpeed=4\r\n[Other]\r\nx=\x82\xa0\r\n";
    SettingsData s = Load(before);
    s.MainFlag = 0x05030024;
    s.VolStep = -3;
    s.DebugFlag = 0; // only the debug dialog writes it
    s.KeyLimit = 1;  // never written
    s.Hotkey[HkProp] = 0;
    // WheelFlag keeps its short spelling 0x1 because it already reads as the value to save.
    // WndFlag is not added, since a missing key reads as the default that s holds. VolStep did
    // change from its default, so it is added behind the section's last key, before the blank
    // line.
    const std::string after = Save(s, kVista, before);
    EXPECT_EQ(after, "; written by hand\r\n[FLAGS]\r\nMainFlag=0x05030024\r\nIconDelay=300\r\n"
                     "MxType=0x1\r\nMxId=3\r\nDebugFlag=0x7\r\n# note\r\nWheelFlag=0x1\r\n"
                     "VolStep=-3\r\n\r\n"
                     "[HotKey]\r\nHkProp=0x341\r\nKeyLimit=0\r\nExecFile1=notepad.exe\r\n\r\n"
                     "[MouseBtn]\r\nSetNum=1\r\nBtnSet0=0x1:0x2\r\nMouseSpeed=4\r\n[Other]\r\n"
                     "x=\x82\xa0\r\n");
}

TEST(SaveSettings, HotkeysOnlyAfterTheHotkeyPageAndOnlyWhenAnyIsSet) {
    const char* none = "[FLAGS]\r\n";
    SettingsData s = Load(none);
    std::string after = Save(s, kHotkeys, none);
    EXPECT_EQ(after.find("[HotKey]"), std::string::npos) << "no fifteen zero keys: " << after;

    s.Hotkey[HkWndTop] = 0x0000354;
    s.Hotkey[HkMouseBtn] = 0x99; // the mouse-button page's
    EXPECT_EQ(Save(s, kVista, none).find("HkWndTop"), std::string::npos) << "page not opened";
    // The page's bits are now nonzero, so the loop visits all fifteen ids; SetWord passes over
    // fourteen of them. The ids end before HkMouseBtn, so its 0x99 is not written.
    after = Save(s, kHotkeys, none);
    const char* names[] = {"HkProp",     "HkPause",   "HkLayTop",  "HkWndTop", "HkWndBtm",
                           "HkPrioHigh", "HkPrioLow", "HkWndMin",  "HkWndMax", "HkWndClose",
                           "HkVolUp",    "HkVolDown", "HkVolMute", "HkExec1",  "HkExec2"};
    // Only the key that changed: the others read as their zero already.
    for (const char* n : names)
        EXPECT_EQ(after.find(n) != std::string::npos, std::strcmp(n, "HkWndTop") == 0) << n;
    EXPECT_NE(after.find("[HotKey]\r\nHkWndTop=0x00000354\r\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("HkMouseBtn"), std::string::npos);

    // Hotkeys cleared on the page are written as zeros over the ones that were there.
    SettingsData had = Load("[HotKey]\r\nHkExec1=0x341\r\n");
    // The current bits are now 0, and only HotkeysAtLoad, still 0x341, lets the save enter the
    // hotkey loop. Without that field, clearing the last hotkey would never reach the file.
    had.Hotkey[HkExec1] = 0;
    after = Save(had, kHotkeys, "[HotKey]\r\nHkExec1=0x341\r\n");
    EXPECT_NE(after.find("HkExec1=0\r\n"), std::string::npos) << after;
}

TEST(SaveSettings, ButtonEntriesAfterTheButtonPage) {
    const char* six =
        "[FLAGS]\r\n[HotKey]\r\n[MouseBtn]\r\nSetNum=6\r\nBtnSet0=0x1:0x2\r\nBtnSet1=0x1:"
        "0x2\r\nBtnSet2=0x1:0x2\r\n"
        "BtnSet3=0x1:0x2\r\nExecFile3=calc.exe\r\nBtnSet4=0x1:0x2\r\nBtnSet5=0x1:0x2\r\n";
    SettingsData s = Load(six);
    s.SetNum = 3;
    s.Entry[0] = {0x12, 0};
    s.Entry[1] = {0x011000, 0x8A};
    s.Entry[2] = {0, 0x001E0241};
    s.BtnFlag = 0x5;
    s.Hotkey[HkMouseBtn] = 0x0000025A;
    // The commands must be handled before "SetNum" is written. MoveExecFiles finds no entry moved
    // and goes on only because the text still says 6 against the new 3; it then deletes ExecFile3.
    // The `shrunk` test reads the old count for the same reason, and removes BtnSet3 to BtnSet5.
    const std::string after = Save(s, kButtons, six);
    const std::string tail = after.substr(after.find("[MouseBtn]"));
    EXPECT_EQ(tail,
              "[MouseBtn]\r\nSetNum=3\r\nBtnSet0=0x000012:0\r\nBtnSet1=0x011000:0x0000008A\r\n"
              "BtnSet2=0:0x001E0241\r\nBtnFlag=0x00000005\r\n")
        << "entry 3 went, and its command with it";
    // "HkMouseBtn" lives in the hotkey section but is saved with the button page, so it is written
    // although the hotkey page was not opened.
    EXPECT_NE(after.find("[HotKey]\r\nHkMouseBtn=0x0000025A\r\n[MouseBtn]"), std::string::npos)
        << after;

    // Without the page, the section stays as it was.
    const std::string untouched = Save(s, kVista, six);
    EXPECT_EQ(untouched.substr(untouched.find("[HotKey]")), std::strstr(six, "[HotKey]"));
    // Nothing set before or now: no keys at all.
    SettingsData empty = Load(nullptr);
    // In a new file SetWord would write zeros too, so only the check of ButtonsAtLoad and
    // ButtonBits keeps the section out.
    EXPECT_EQ(Save(empty, kButtons, nullptr).find("MouseBtn"), std::string::npos);
    // An entry beyond the count still counts as something set.
    empty.Entry[7] = {1, 0};
    // The save calls ButtonBits over all slots, not just the first SetNum, so the trigger in slot
    // 7 opens the section. The count is still 0, so no pair follows.
    EXPECT_NE(Save(empty, kButtons, nullptr).find("[MouseBtn]\r\nBtnFlag=0\r\nSetNum=0\r\n"),
              std::string::npos);
}

TEST(SaveSettings, ShiftJisTextKeepsItsBytes) {
    // Code page 932: trail bytes 0x5B '[' and 0x3D '=' must not split lines or keys.
    const char* before =
        "[FLAGS]\r\nClickRunFile=\x83\x5b\x83\x5c.exe\r\nMainFlag=1\r\n[\x93\xfa\x96\x7b]\r\n"
        "\x83\x4c\x81\x5b=\x92\x6c\r\n";
    SettingsData s = Load(before);
    // The key stands behind the Shift-JIS line. If the 0x5B byte there were taken for a section
    // header, this would read as the default 0x05030004.
    EXPECT_EQ(s.MainFlag, 1u);
    s.MainFlag = 0x10;
    const std::string after = Save(s, kVista, before);
    EXPECT_EQ(after, "[FLAGS]\r\nClickRunFile=\x83\x5b\x83\x5c.exe\r\nMainFlag=0x00000010\r\n"
                     "[\x93\xfa\x96\x7b]\r\n\x83\x4c\x81\x5b=\x92\x6c\r\n");
}

// A hand-written file: numbers in the user's own spelling, keys left out, a stray blank.
const char kHandWritten[] =
    "; my settings\r\n[flags]\r\nMainFlag=5030004\r\nVolStep=0\r\nWndFlag = 0x1\r\n\r\n"
    "[HotKey]\r\nHkProp=341 ; Alt+A\r\n[MouseBtn]\r\nSetNum=2\r\nBtnSet0=12\r\n"
    "BtnSet1=0x1000:0x8A\r\nBtnSet5=0x1:0x2\r\nExecFile1=calc.exe\r\n";

TEST(SaveSettings, NoChangeLeavesAHandWrittenFileByteForByte) {
    const SaveScope all{10, true, true};
    for (const std::string& before :
         {std::string(kHandWritten), "\xEF\xBB\xBF" + std::string(kHandWritten)}) {
        SettingsData s = Load(before.c_str());
        EXPECT_EQ(s.MainFlag, 0x05030004u);
        EXPECT_EQ(s.Hotkey[HkProp], 0x341u);
        // VolStep=0 stays because it reads as 5, which is also the value saved. BtnSet5 lies
        // beyond the count but stays, as the count did not shrink, and ExecFile1 stays because
        // every entry kept its number.
        EXPECT_EQ(Save(s, all, before.c_str()), before);
        // One change changes one key.
        s.WheelFlag = 0x1;
        std::string want = before;
        // 15 is the length of the WndFlag line with its CR LF, so the new key is expected right
        // behind the section's last key and before the blank line.
        want.insert(want.find("WndFlag = 0x1\r\n") + 15, "WheelFlag=0x00000001\r\n");
        EXPECT_EQ(Save(s, all, before.c_str()), want);
    }
}

TEST(SaveSettings, AUtf8MarkIsSkippedAndKept) {
    const char* before = "\xEF\xBB\xBF[FLAGS]\r\nMainFlag=0x00000010\r\n";
    SettingsData s = Load(before);
    EXPECT_EQ(s.MainFlag, 0x10u) << "the mark hid the first section";
    s.MainFlag = 0x20;
    EXPECT_EQ(Save(s, kVista, before), "\xEF\xBB\xBF[FLAGS]\r\nMainFlag=0x00000020\r\n");
    // A file of the mark alone gets its first section right behind it.
    IniText t = IniFromBytes("\xEF\xBB\xBF", 3);
    t = IniSetInt("FLAGS", "VolStep", 3, t);
    EXPECT_STREQ(t, "\xEF\xBB\xBF[FLAGS]\r\nVolStep=3\r\n");
    IniFree(t);
}

TEST(SaveSettings, ACommandFollowsItsEntry) {
    const char* before = "[MouseBtn]\r\nSetNum=3\r\nBtnSet0=0x1000:0x41\r\nExecFile0=a.exe\r\n"
                         "BtnSet1=0x2000:0x42\r\nBtnSet2=0x3000:0x43\r\nExecFile2=c.exe x\r\n";
    SettingsData s = Load(before);
    // Entry 2 moved to the front, entry 1 deleted: the commands go with a.exe's and c.exe's
    // entries, and number 2 has none any more.
    s.Entry[0] = {0x3000, 0x43};
    s.EntryOrigin[0] = 2;
    s.Entry[1] = {0x1000, 0x41};
    s.EntryOrigin[1] = 0;
    s.SetNum = 2;
    // Number 0 takes the command of old number 2, and number 1 that of old number 0. MoveExecFiles
    // reads all commands before it writes one; otherwise "c.exe x" would overwrite "a.exe" before
    // number 1 could take it. Number 2 is past the count and loses its key.
    const std::string after = Save(s, kButtons, before);
    EXPECT_EQ(after, "[MouseBtn]\r\nSetNum=2\r\nBtnSet0=0x003000:0x00000043\r\n"
                     "ExecFile0=c.exe x\r\nBtnSet1=0x001000:0x00000041\r\nExecFile1=a.exe\r\n");
    // A new entry has no command, even where an old one had one.
    SettingsData n = Load(before);
    n.Entry[0] = {0x4000, 0x44};
    n.EntryOrigin[0] = -1;
    // Origin -1 differs from position 0, so the entry counts as moved even though the count is
    // still 3, and ExecFile0 is deleted.
    EXPECT_EQ(Save(n, kButtons, before).find("a.exe"), std::string::npos);
}

TEST(SaveDebugSettings, WritesOnlyItsTwoKeys) {
    const char* before = "[FLAGS]\r\nMainFlag=0x1\r\n";
    SettingsData s = Load(before);
    // This change must stay in memory: the debug save does not touch MainFlag, so the file keeps
    // 0x1.
    s.MainFlag = 0x2;
    s.DebugFlag = 0x01100000;
    s.Hotkey[HkDbgHook] = 0x0000047A;
    IniText t = IniFromBytes(before, std::strlen(before));
    ASSERT_TRUE(SaveDebugSettingsText(s, &t));
    EXPECT_STREQ(t, "[FLAGS]\r\nMainFlag=0x1\r\nDebugFlag=0x01100000\r\n\r\n[HotKey]\r\n"
                    "HkDbgHook=0x0000047A\r\n");
    IniFree(t);
}

#ifndef _WIN32
TEST(SaveSettings, AnAllocationFailureLeavesAWholeText) {
    SettingsData s = Load(nullptr);
    for (long n = 0; n < 12; ++n) {
        IniText t = IniFromBytes("[FLAGS]\r\n", 9);
        HeapFailAfter(n);
        const bool ok = SaveSettingsText(s, kXp, &t);
        HeapFailAfter(-1);
        // Step replaces the caller's pointer only after a setter has succeeded, so a failed save
        // still leaves a text to use.
        ASSERT_NE(t, nullptr);
        if (!ok) {
            EXPECT_EQ(std::string(t).rfind("[FLAGS]\r\n", 0), 0u) << n;
        }
        // The text belongs to the caller whether the save returned true or false, so it is freed
        // in both cases.
        IniFree(t);
    }
}
#endif

} // namespace
