// The main program's load of "Kelo64.ini" over settings texts: defaults, limits, strings,
// the class list and the blocks for the hook DLL.
#include "common/config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/heap.h"

namespace {

// UTF-8 copy of a UTF-16 string, for readable comparisons; "(null)" for null.
std::string Utf8(const WChar* s) {
    if (!s) return "(null)";
    std::string out;
    for (; *s; ++s) {
        // The cast keeps the unit within 0 to 0xFFFF whether or not WChar is signed, so the
        // surrogate range tests below compare plain unit values.
        unsigned c = static_cast<uint16_t>(*s);
        // A high surrogate is joined with the unit after it: 0xD83D 0xDE00 becomes 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. The test of s[1] keeps a high surrogate at the very end from
        // taking the terminator as its partner, which would carry the loop past the end of the
        // string. Such a lone unit goes through the three-byte branch instead.
        if (c >= 0xD800 && c < 0xDC00 && s[1]) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(s[1]) - 0xDC00);
            ++s;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Four, six and six bits go into the three bytes. U+30BD, for example, gives 0xE0 | 3,
            // 0x80 | 0x02 and 0x80 | 0x3D, that is E3 82 BD.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Walks the pointers up to the closing null. A null list and a list holding only its closing null
// both give an empty vector, so a test that cares about the difference has to check the pointer
// itself.
std::vector<std::string> Names(WChar* const* list) {
    std::vector<std::string> out;
    for (int i = 0; list && list[i]; ++i)
        out.push_back(Utf8(list[i]));
    return out;
}

// A loaded MainSettings that frees its strings at the end of the test.
struct Loaded {
    // Zeroed because a load replaces the strings already held here; the first load must find null
    // pointers, not leftover stack contents.
    MainSettings s{};
    // Starts at a value that neither outcome gives: the tests expect 0 for a null text and 1 for a
    // text that was read, even an empty one.
    int result = -1;
    // Leaves the load to the test, which can then arrange heap failures between construction and
    // Load.
    Loaded() = default;
    Loaded(const char* text, unsigned osMajor = 10) { Load(text, osMajor); }
    ~Loaded() { FreeMainSettings(&s); }
    // May be called again on the same object. The settings are not cleared in between, and the
    // reload tests depend on that to see what a second load replaces and what it leaves alone.
    void Load(const char* text, unsigned osMajor = 10) {
        result = LoadMainSettingsText(&s, text, osMajor);
    }
};

TEST(ConfigLoad, NoFileGivesEveryDefault) {
    Loaded l(nullptr);
    const MainSettings& s = l.s;
    EXPECT_EQ(l.result, 0);
    // 0x05030004 lacks the bit 0x80000, which is why the ClickRunFileSet check further down
    // expects false.
    EXPECT_EQ(s.MainFlag, 0x05030004u);
    EXPECT_EQ(s.WheelFlag, 0x053F0BE9u);
    EXPECT_EQ(s.WndFlag, 0x050A040Du);
    // What the default words mean.
    EXPECT_TRUE(s.MainFlag & WheelRaise);
    EXPECT_TRUE(s.MainFlag & DesktopVolume);
    EXPECT_EQ(FlagField(s.MainFlag, VolumeArea), VolumeAreaIcon);
    EXPECT_EQ(FlagField(s.MainFlag, InitialAlpha), 5u);
    EXPECT_FALSE(s.MainFlag & ClickRunFileSet);
    EXPECT_EQ(FlagField(s.WndFlag, SnapPixels), 10u);
    // Comparing with the whole mask demands all four options; a plain truth test of the masked
    // value would pass with only one of them set.
    EXPECT_EQ(s.WndFlag & (Snap | SnapRgn | NoSnapLay | NoAlphaDirectX),
              Snap | SnapRgn | NoSnapLay | NoAlphaDirectX);
    EXPECT_EQ(FlagField(s.WndFlag, MoveSizeAlpha), 5u);
    EXPECT_EQ(s.MixerId, 0u);
    EXPECT_EQ(s.VolStep, 5);
    // The load is told version 10 here, but with a mixer id of 0 the scale stays at 100.
    EXPECT_EQ(s.VolumeScale, 100);
    EXPECT_EQ(s.DebugFlag, 0u);
    EXPECT_EQ(s.IconDelay, 20u);
    EXPECT_EQ(s.ClickRunFile, nullptr);
    EXPECT_EQ(s.DesktopClassName[0], 0);
    for (int id = 0; id < HotkeyCount; ++id)
        EXPECT_EQ(s.Hotkey[id], 0u) << id;
    EXPECT_EQ(s.ExecFile[0], nullptr);
    EXPECT_EQ(s.ExecFile[1], nullptr);
    EXPECT_EQ(s.CloseProgmanCls, nullptr);
    EXPECT_EQ(s.PauseProc, 0u);
    EXPECT_EQ(s.HHkBlock.HHkFlags, 0u);
    EXPECT_EQ(s.HHkBlock.HHkVolStep, 5);
    EXPECT_EQ(s.LLBlock.BtnFlag, 0u);
    EXPECT_EQ(s.LLBlock.SetNum, 0u);
    EXPECT_EQ(s.MouseSpeed, 0u);
}

TEST(ConfigLoad, EmptyFileIsReadAndGivesDefaults) {
    Loaded l("");
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.s.MainFlag, 0x05030004u);
    EXPECT_EQ(l.s.VolStep, 5);
}

// One key line and the field it lands in, after its limit.
struct LimitCase {
    const char* text;
    // The readers widen to int64_t so that one table can hold signed steps such as -50 next to
    // unsigned words such as 0xF0F00003 without either changing its value.
    int64_t (*field)(const MainSettings&);
    int64_t want;
};

int64_t VolStepOf(const MainSettings& s) {
    return s.VolStep;
}
int64_t HHkVolStepOf(const MainSettings& s) {
    return s.HHkBlock.HHkVolStep;
}
int64_t IconDelayOf(const MainSettings& s) {
    return s.IconDelay;
}
int64_t SetNumOf(const MainSettings& s) {
    return s.LLBlock.SetNum;
}
int64_t MouseSpeedOf(const MainSettings& s) {
    return s.MouseSpeed;
}
int64_t MixerIdOf(const MainSettings& s) {
    return s.MixerId;
}
int64_t HHkFlagsOf(const MainSettings& s) {
    return s.HHkBlock.HHkFlags;
}
// The two numbers of "WheelX" land in different elements of Wheel, so each half needs its own
// reader.
int64_t WheelX0Of(const MainSettings& s) {
    return s.LLBlock.Wheel[0].X;
}
int64_t WheelX1Of(const MainSettings& s) {
    return s.LLBlock.Wheel[1].X;
}
int64_t MainFlagOf(const MainSettings& s) {
    return s.MainFlag;
}

// The keys treat a bad value in different ways. A step of 0 goes back to 5, while a step beyond 50
// either way is held at that limit. IconDelay and SetNum are compared as unsigned, so -1 counts as
// huge and ends at 60000 and 8. MouseSpeed is not held at its limit: anything above 20 becomes 0.
TEST(ConfigLoad, LimitsOfEveryClampedKey) {
    // The mixer id packs the low 16 bits of "MxType" above the low 16 bits of "MxId". With 0x12345
    // and 70000 (0x11170) the halves are 0x2345 and 0x1170, giving 0x23451170.
    const LimitCase cases[] = {
        {"[FLAGS]\nVolStep=0\n", VolStepOf, 5},
        {"[FLAGS]\nVolStep=-80\n", VolStepOf, -50},
        {"[FLAGS]\nVolStep=99\n", VolStepOf, 50},
        {"[FLAGS]\nVolStep=-7\n", VolStepOf, -7},
        {"[FLAGS]\nVolStep=-50\n", VolStepOf, -50},
        {"[FLAGS]\nVolStep=99999999999\n", VolStepOf, 50},
        {"[HotKey]\nHHkVolStep=0\n", HHkVolStepOf, 5},
        {"[HotKey]\nHHkVolStep=-80\n", HHkVolStepOf, -50},
        {"[HotKey]\nHHkVolStep=99\n", HHkVolStepOf, 50},
        {"[HotKey]\nHHkVolStep=12\n", HHkVolStepOf, 12},
        {"[FLAGS]\nIconDelay=-1\n", IconDelayOf, 60000},
        {"[FLAGS]\nIconDelay=70000\n", IconDelayOf, 60000},
        {"[FLAGS]\nIconDelay=60000\n", IconDelayOf, 60000},
        {"[FLAGS]\nIconDelay=0\n", IconDelayOf, 0},
        {"[MouseBtn]\nSetNum=12\n", SetNumOf, 8},
        {"[MouseBtn]\nSetNum=-1\n", SetNumOf, 8},
        {"[MouseBtn]\nSetNum=8\n", SetNumOf, 8},
        {"[MouseBtn]\nSetNum=3\n", SetNumOf, 3},
        {"[MouseBtn]\nMouseSpeed=21\n", MouseSpeedOf, 0},
        {"[MouseBtn]\nMouseSpeed=20\n", MouseSpeedOf, 20},
        {"[MouseBtn]\nMouseSpeed=1\n", MouseSpeedOf, 1},
        {"[MouseBtn]\nMouseSpeed=-1\n", MouseSpeedOf, 0},
        {"[FLAGS]\nMxId=65537\n", MixerIdOf, 1},
        {"[FLAGS]\nMxId=-1\n", MixerIdOf, 0xFFFF},
        {"[FLAGS]\nMxType=0x12\nMxId=3\n", MixerIdOf, 0x00120003},
        {"[FLAGS]\nMxType=0x12345\nMxId=70000\n", MixerIdOf, 0x23451170},
        {"[HotKey]\nHHkFlags=0x12345\n", HHkFlagsOf, 0x2345},
        {"[MouseBtn]\nWheelX=0x12345:0x1FFFF\n", WheelX0Of, 0x2345},
        {"[MouseBtn]\nWheelX=0x12345:0x1FFFF\n", WheelX1Of, 0xFFFF},
        {"[MouseBtn]\nWheelX=7\n", WheelX1Of, 0},
        // Bits no option uses are kept as they stand.
        {"[FLAGS]\nMainFlag=0xF0F00003\n", MainFlagOf, 0xF0F00003},
    };
    for (const LimitCase& c : cases) {
        // A fresh object for each row, so no value carries over from the row before.
        Loaded l(c.text);
        EXPECT_EQ(c.field(l.s), c.want) << c.text;
    }
}

TEST(ConfigLoad, VolumeScaleByOsVersionAndMixer) {
    struct Case {
        unsigned os;
        const char* text;
        // -100 needs both version 6 or later and a nonzero combined mixer id. A type alone is
        // enough: "MxType=0x4" without an id gives 0x00040000.
        int32_t want;
    } cases[] = {
        {5, "", 100},
        {5, "[FLAGS]\nMxType=0x4\nMxId=1\n", 100},
        {6, "", 100},
        {6, "[FLAGS]\nMxType=0\nMxId=0\n", 100},
        {6, "[FLAGS]\nMxId=1\n", -100},
        {10, "[FLAGS]\nMxType=0x4\n", -100},
        // Only the low 16 bits of "MxId" count, so 65536 is no mixer id.
        {10, "[FLAGS]\nMxId=65536\n", 100},
    };
    for (const Case& c : cases) {
        Loaded l(c.text, c.os);
        EXPECT_EQ(l.s.VolumeScale, c.want) << c.os << " " << c.text;
    }
}

TEST(ConfigLoad, HotkeysInIdOrder) {
    // The values rise by one in the order of the hotkey ids, so each slot must hold 0x101 plus its
    // index, and a swapped pair in the key table shows up at its own id. HkWndClose, the tenth,
    // has index 9 and gets 0x10A.
    Loaded l("[HotKey]\n"
             "HkProp=0x101\nHkPause=0x102\nHkLayTop=0x103\nHkWndTop=0x104\nHkWndBtm=0x105\n"
             "HkPrioHigh=0x106\nHkPrioLow=0x107\nHkWndMin=0x108\nHkWndMax=0x109\n"
             "HkWndClose=0x10A\nHkVolUp=0x10B\nHkVolDown=0x10C\nHkVolMute=0x10D\n"
             "HkExec1=0x10E\nHkExec2=0x10F\nHkMouseBtn=0x110\nHkDbgHook=0x111\n");
    for (int id = 0; id < HotkeyCount; ++id)
        EXPECT_EQ(l.s.Hotkey[id], 0x101u + id) << id;
    EXPECT_EQ(l.s.Hotkey[HkWndClose], 0x10Au);
    EXPECT_EQ(l.s.Hotkey[HkDbgHook], 0x111u);
}

TEST(ConfigLoad, HookBlocksInTheirOrder) {
    Loaded l("[HotKey]\nHHkVolUp=0x226\nHHkVolDown=0x228\nHHkVolMute=0x24D\nHHkFlags=1\n"
             "HHkVolStep=3\n"
             "[MouseBtn]\nBtnFlag=0x5\nSetNum=2\nBtnSet0=0x034000:0x0000008A\nBtnSet1=0x12\n"
             "MmvwlFlags=0x77\nWheelVKey=0x91\nWheelX=10:0x20\nWheelY=0x30 0x40\n");
    const HHkBlock& h = l.s.HHkBlock;
    // Read as raw words because the position of each field matters to the hook DLL, not just its
    // name. The flags come first in the block although the text gives them after the three
    // hotkeys.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(&h);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 0x226u);
    EXPECT_EQ(words[2], 0x228u);
    EXPECT_EQ(words[3], 0x24Du);
    EXPECT_EQ(words[4], 3u);

    const LLBlock& b = l.s.LLBlock;
    EXPECT_EQ(b.BtnFlag, BtnRemapAtStart | BtnActivate);
    EXPECT_EQ(b.SetNum, 2u);
    // Each "BtnSet" value is a pair, trigger then result, with the numbers in hexadecimal.
    EXPECT_EQ(b.Entry[0].Trigger, 0x34000u);
    EXPECT_EQ(FlagField(b.Entry[0].Trigger, TrigSource), TrigSrcWheelClick);
    EXPECT_EQ(b.Entry[0].Result, KeyWheelForward);
    EXPECT_EQ(b.Entry[1].Trigger, 0x12u);
    // "BtnSet1=0x12" has no second number, so the missing half reads as 0.
    EXPECT_EQ(b.Entry[1].Result, 0u);
    EXPECT_EQ(b.MmvwlFlags, 0x77u);
    EXPECT_EQ(b.WheelVKey, 0x91u);
    // The 16-bit points interleave: WheelX[0], WheelY[0], WheelX[1], WheelY[1].
    const uint16_t* points =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(&b) + 80);
    // "WheelX=10:0x20" shows that the prefix is optional: a bare 10 is read as 0x10. The points
    // start at byte 80, after two words, eight button entries of two words each and two more words
    // (8 + 64 + 8).
    EXPECT_EQ(points[0], 0x10);
    EXPECT_EQ(points[1], 0x30);
    EXPECT_EQ(points[2], 0x20);
    // "WheelY=0x30 0x40" is divided by a space, which works just like the colon in "WheelX".
    EXPECT_EQ(points[3], 0x40);
}

TEST(ConfigLoad, EntriesBeyondSetNumKeepTheirContents) {
    Loaded l("[MouseBtn]\nSetNum=3\nBtnSet0=1:2\nBtnSet1=3:4\nBtnSet2=5:6\n"
             "ExecFile0=a.exe\nExecFile1=b.exe\nExecFile2=c.exe\n");
    ASSERT_EQ(l.s.LLBlock.SetNum, 3u);
    // With SetNum now 1, only index 0 is read again; the text's own lines for index 1 are ignored.
    l.Load("[MouseBtn]\nSetNum=1\nBtnSet0=7:8\nBtnSet1=9:9\nExecFile0=x.exe\nExecFile1=y.exe\n");
    EXPECT_EQ(l.s.LLBlock.SetNum, 1u);
    EXPECT_EQ(l.s.LLBlock.Entry[0].Trigger, 7u);
    EXPECT_EQ(l.s.LLBlock.Entry[0].Result, 8u);
    // Still 3 from the first load, not the 9 that the second text gives.
    EXPECT_EQ(l.s.LLBlock.Entry[1].Trigger, 3u);
    EXPECT_EQ(l.s.LLBlock.Entry[2].Result, 6u);
    EXPECT_EQ(Utf8(l.s.BtnExecFile[0]), "x.exe");
    // Strings past the new SetNum stay held as well, so the final cleanup cannot stop at SetNum
    // entries.
    EXPECT_EQ(Utf8(l.s.BtnExecFile[1]), "b.exe");
    EXPECT_EQ(Utf8(l.s.BtnExecFile[2]), "c.exe");
    EXPECT_EQ(l.s.BtnExecFile[3], nullptr);
}

TEST(ConfigLoad, TheTwoExecFileNumberings) {
    // "ExecFile%d" of section HotKey counts from 1, "ExecFile%u" of MouseBtn from 0.
    Loaded l("[HotKey]\nExecFile0=never\nExecFile1=  one  \nExecFile2=two\n"
             "[MouseBtn]\nSetNum=2\nExecFile1=btn1\nExecFile2=beyond\n");
    // Blanks around the value are part of it; neither side is trimmed.
    EXPECT_EQ(Utf8(l.s.ExecFile[0]), "  one  ");
    EXPECT_EQ(Utf8(l.s.ExecFile[1]), "two");
    // MouseBtn has no "ExecFile0" here, and the line of that name under HotKey must not stand in
    // for it.
    EXPECT_EQ(l.s.BtnExecFile[0], nullptr);
    EXPECT_EQ(Utf8(l.s.BtnExecFile[1]), "btn1");
    // SetNum is 2, so indexes 0 and 1 are read and "ExecFile2" is past the end.
    EXPECT_EQ(l.s.BtnExecFile[2], nullptr);
}

TEST(ConfigLoad, ClickRunFileSet) {
    struct Case {
        const char* text;
        bool bit;
        const char* file;
    } cases[] = {
        {"[FLAGS]\nMainFlag=0x4\nClickRunFile=notepad.exe\n", true, "notepad.exe"},
        {"[FLAGS]\nMainFlag=0x4\n", false, "(null)"},
        // Removed from the file while "MainFlag" still has the bit: it stays, nothing runs.
        {"[FLAGS]\nMainFlag=0x80004\n", true, "(null)"},
        {"[FLAGS]\nMainFlag=0x80004\nClickRunFile=\n", true, "(null)"},
        {"[FLAGS]\nMainFlag=0x80004\nClickRunFile=x.exe\n", true, "x.exe"},
        {"[FLAGS]\nClickRunFile=  spaced  \n", true, "  spaced  "},
    };
    for (const Case& c : cases) {
        Loaded l(c.text);
        // The comparison with 0 reduces the masked word to a bool; without it 0x80000 would be
        // compared with true and fail.
        EXPECT_EQ((l.s.MainFlag & ClickRunFileSet) != 0, c.bit) << c.text;
        EXPECT_EQ(Utf8(l.s.ClickRunFile), c.file) << c.text;
    }
}

TEST(ConfigLoad, ReloadReplacesTheStrings) {
    Loaded l("[FLAGS]\nClickRunFile=first.exe\n[HotKey]\nExecFile1=e1\nCloseProgmanCls=A|B\n");
    EXPECT_EQ(Utf8(l.s.ClickRunFile), "first.exe");
    // The second text drops three of the strings but sets 0x80000 in "MainFlag", so the bit can be
    // seen to survive while the string goes.
    l.Load("[FLAGS]\nMainFlag=0x80000\n[HotKey]\nExecFile2=e2\n");
    EXPECT_EQ(l.s.ClickRunFile, nullptr);
    EXPECT_TRUE(l.s.MainFlag & ClickRunFileSet);
    // Unlike button entries past SetNum, these slots are read on every load, so a key missing from
    // the new text leaves null and not the old string.
    EXPECT_EQ(l.s.ExecFile[0], nullptr);
    EXPECT_EQ(Utf8(l.s.ExecFile[1]), "e2");
    EXPECT_EQ(l.s.CloseProgmanCls, nullptr);
    // A null text is a full load too: it puts the defaults in place and lets go of the strings
    // held so far.
    l.Load(nullptr);
    EXPECT_EQ(l.s.ExecFile[1], nullptr);
}

TEST(ConfigLoad, LongAndJapaneseStrings) {
    // Far longer than the fixed limits of 31 and 259 characters tested below, to show that a heap
    // string is bound by neither.
    std::string longValue(5000, 'x');
    std::string text = "[FLAGS]\nClickRunFile=" + longValue + "\r\n" +
                       // "C:\ソフト\表示.exe" in code page 932: two trail bytes are '\'.
                       "[HotKey]\nExecFile1=C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C\x8E\xA6.exe\r\n";
    Loaded l(text.c_str());
    // Equality also shows that the carriage return before the line feed is not taken into the
    // value.
    EXPECT_EQ(Utf8(l.s.ClickRunFile), longValue);
    // Each lead byte must be taken together with its trail byte: 0x83 0x5C is one character, and
    // reading 0x5C by itself would put a stray backslash into the path.
    EXPECT_EQ(Utf8(l.s.ExecFile[0]), "C:\\ソフト\\表示.exe");
}

TEST(ConfigLoad, DesktopClassNameAtMost31Characters) {
    std::string name31(31, 'D');
    Loaded ok(("[FLAGS]\nDesktopClassName=" + name31 + "\n").c_str());
    EXPECT_EQ(Utf8(ok.s.DesktopClassName), name31);
    // One character too many gives an empty name, not one cut to 31, since a shortened class name
    // would be a different name.
    Loaded tooLong(("[FLAGS]\nDesktopClassName=" + name31 + "E\n").c_str());
    EXPECT_EQ(Utf8(tooLong.s.DesktopClassName), "");
}

// The key's own limit wins over a buffer larger than it needs: a longer value reads as empty.
TEST(ConfigDictionary, KeyTextLimitWinsOverALargerBuffer) {
    const std::string name31(31, 'D');
    struct Case {
        std::string value;
        int length;
    } const cases[] = {{name31, 31}, {name31 + "E", 0}, {"", 0}};
    for (const Case& c : cases) {
        const std::string text = "[FLAGS]\nDesktopClassName=" + c.value + "\n";
        // Four times the room the key needs, and left uninitialised, so the key's own limit has to
        // do the rejecting.
        WChar big[CfgTextCap(CfgDesktopClassName) * 4];
        EXPECT_EQ(
            CfgGetText(CfgDesktopClassName, big, CfgTextCap(CfgDesktopClassName) * 4, text.c_str()),
            c.length)
            << c.value.size();
        // Reading the buffer back for length 0 requires a terminator to have been stored even when
        // the value is refused.
        EXPECT_EQ(Utf8(big), c.length ? c.value : "");
    }
}

TEST(ConfigLoad, SeparatorAndCloseProgmanCls) {
    // 259 characters are the most this key accepts. The 260 case expects no list at all, not a
    // shortened one.
    const std::string cls259(259, 'c');
    const std::string cls260(260, 'c');
    // The table keeps only c_str() pointers into these two strings, so they must be named objects
    // that outlive the loop.
    const std::string long259 = "[HotKey]\nCloseProgmanCls=" + cls259 + "\n";
    const std::string long260 = "[HotKey]\nCloseProgmanCls=" + cls260 + "\n";
    struct Case {
        const char* text;
        // Kept apart from the names because a value that begins with the separator still gives a
        // list, only one without names. Empty names in the middle or at the end do count: "A||B|"
        // has four.
        bool list;
        std::vector<std::string> names;
    } cases[] = {
        {"[HotKey]\nCloseProgmanCls=CabinetWClass|ExploreWClass\n",
         true,
         {"CabinetWClass", "ExploreWClass"}},
        {"[HotKey]\nCloseProgmanCls=|CabinetWClass\n", true, {}},
        {"[HotKey]\nCloseProgmanCls=Notepad\n", true, {"Notepad"}},
        {"[HotKey]\nCloseProgmanCls=A||B|\n", true, {"A", "", "B", ""}},
        {"[HotKey]\nSeparator=;\nCloseProgmanCls=A;B|C\n", true, {"A", "B|C"}},
        // Only the first of up to three characters separates.
        {"[HotKey]\nSeparator=;:,\nCloseProgmanCls=A;B:C\n", true, {"A", "B:C"}},
        // Four characters read as empty: nothing separates.
        {"[HotKey]\nSeparator=;;;;\nCloseProgmanCls=A;B|C\n", true, {"A;B|C"}},
        {"[HotKey]\nSeparator=\nCloseProgmanCls=A|B\n", true, {"A|B"}},
        {"[HotKey]\nCloseProgmanCls=\n", false, {}},
        {"[HotKey]\nSeparator=;\n", false, {}},
        {long259.c_str(), true, {cls259}},
        {long260.c_str(), false, {}},
    };
    for (const Case& c : cases) {
        Loaded l(c.text);
        ASSERT_EQ(l.s.CloseProgmanCls != nullptr, c.list) << c.text;
        EXPECT_EQ(Names(l.s.CloseProgmanCls), c.names) << c.text;
        // Also run for the rows without a list, so a null list must count as 0.
        EXPECT_EQ(ClassListCount(l.s.CloseProgmanCls), static_cast<int>(c.names.size()));
    }
}

TEST(ConfigLoad, ClassListIsOneBlockOfPointersThenNames) {
    // Built directly, without a settings text, so that the memory layout can be checked on a known
    // input.
    WChar** list = BuildClassList(KW("ab|c"), KW('|'));
    ASSERT_NE(list, nullptr);
    // Three pointers (two names and the closing null), then "ab\0c\0".
    const WChar* names = reinterpret_cast<const WChar*>(list + 3);
    EXPECT_EQ(list[0], names);
    // The first name takes three units, 'a', 'b' and its terminator, so the second starts at
    // offset 3.
    EXPECT_EQ(list[1], names + 3);
    EXPECT_EQ(list[2], nullptr);
    // The five units are 'a', 'b', 0, 'c' and the literal's own closing 0.
    EXPECT_EQ(std::memcmp(names, KW("ab\0c"), 5 * sizeof(WChar)), 0);
    // Freeing the list pointer releases the names as well, since they lie in the same block.
    HeapFreeBytes(list);
}

TEST(ConfigDictionary, NumberedKeyNames) {
    struct Case {
        CfgKey key;
        unsigned n;
        const char* want; // null: no such key
    } cases[] = {
        {CfgBtnSet, 0, "BtnSet0"},
        {CfgBtnSet, 7, "BtnSet7"},
        {CfgBtnSet, 8, nullptr},
        {CfgBtnExecFile, 0, "ExecFile0"},
        {CfgExecFile, 0, nullptr},
        {CfgExecFile, 1, "ExecFile1"},
        {CfgExecFile, 2, "ExecFile2"},
        {CfgExecFile, 3, nullptr},
        {CfgMainFlag, 0, "MainFlag"},
        {CfgCloseProgmanCls, 9, "CloseProgmanCls"},
        {CfgHotkeyKey(HkDbgHook), 0, "HkDbgHook"},
    };
    // The number is checked against the range of each key: 0 to 7 for BtnSet, 1 to 2 for the
    // HotKey ExecFile. A key without a number in its name ignores it, as CloseProgmanCls with 9
    // shows.
    for (const Case& c : cases) {
        char name[kCfgNameCap];
        int len = CfgKeyName(c.key, c.n, name, sizeof name);
        if (c.want) {
            EXPECT_EQ(len, static_cast<int>(std::strlen(c.want)));
            EXPECT_STREQ(name, c.want);
        } else {
            EXPECT_EQ(len, 0) << c.key << " " << c.n;
        }
    }
    // "BtnSet1" needs eight bytes with its terminator.
    char exact[8];
    // Too small a buffer gives 0, the same answer as a number out of range, instead of a name cut
    // short that could match another key.
    EXPECT_EQ(CfgKeyName(CfgBtnSet, 1, exact, 7), 0);
    EXPECT_EQ(CfgKeyName(CfgBtnSet, 1, exact, 8), 7);
}

TEST(ConfigDictionary, WhatTheSettingsProgramWrites) {
    // The settings program's save is driven by this column.
    EXPECT_EQ(kConfigKeys[CfgMxId].written, CfgWrittenBeforeVista);
    EXPECT_EQ(kConfigKeys[CfgMxType].written, CfgWrittenNever);
    EXPECT_EQ(kConfigKeys[CfgDebugFlag].written, CfgWrittenDebugDialog);
    EXPECT_EQ(kConfigKeys[CfgHotkeyKey(HkExec2)].written, CfgWrittenHotkeyPage);
    EXPECT_EQ(kConfigKeys[CfgHotkeyKey(HkMouseBtn)].written, CfgWrittenButtonPage);
    EXPECT_EQ(kConfigKeys[CfgHotkeyKey(HkDbgHook)].written, CfgWrittenDebugDialog);
    EXPECT_EQ(kConfigKeys[CfgKeyLimit].readBy, CfgReadBySettings);
    // Goes over the whole table so that a row added later is covered too: a key that only the main
    // program reads must not be marked as written.
    for (const CfgKeyDef& row : kConfigKeys) {
        if (row.readBy == CfgReadByMain) {
            EXPECT_EQ(row.written, CfgWrittenNever) << row.name;
        }
    }
}

TEST(ConfigDictionary, PairTextAsTheSettingsProgramWritesIt) {
    struct Case {
        uint32_t first, second;
        const char* want;
    } cases[] = {
        {0x12, 0, "0x000012:0"},
        {0, 0, "0:0"},
        {0x34000, 0x8A, "0x034000:0x0000008A"},
        {0, 0x226, "0:0x00000226"},
        {0xFFFFFFFF, 0xFFFFFFFF, "0xFFFFFFFF:0xFFFFFFFF"},
        {0x1234567, 1, "0x1234567:0x00000001"},
    };
    for (const Case& c : cases) {
        // The longest row takes ten characters on each side of the colon, 21 in all, so the
        // capacity must be at least 22 units.
        WChar text[kCfgPairCap];
        ASSERT_EQ(CfgFormatPair(c.first, c.second, text, kCfgPairCap),
                  static_cast<int>(std::strlen(c.want)));
        EXPECT_EQ(Utf8(text), c.want);
        // Read back as the main program reads it.
        std::string ini = "[MouseBtn]\r\nBtnSet3=" + Utf8(text) + "\r\n";
        uint32_t pair[2];
        // Both numbers are counted even where a half was written as a bare 0.
        EXPECT_EQ(CfgGetPair(CfgBtnSet, 3, pair, ini.c_str()), 2);
        EXPECT_EQ(pair[0], c.first) << c.want;
        EXPECT_EQ(pair[1], c.second) << c.want;
    }
    // "0x000012:0" needs eleven units with its terminator.
    WChar exact[11];
    EXPECT_EQ(CfgFormatPair(0x12, 0, exact, 10), 0);
    EXPECT_EQ(CfgFormatPair(0x12, 0, exact, 11), 10);
}

#ifndef _WIN32
// Every string and the list allocate in load order; a failure leaves that one null and the
// load goes on.
TEST(ConfigLoad, AllocationFailureLeavesThatStringNull) {
    const char* text = "[FLAGS]\nMainFlag=0x4\nVolStep=7\nClickRunFile=run.exe\n"
                       "[HotKey]\nExecFile1=e1\nExecFile2=e2\nCloseProgmanCls=A|B\nHkProp=0x150\n"
                       "[MouseBtn]\nSetNum=2\nExecFile0=b0\nExecFile1=b1\nMouseSpeed=4\n";
    // The text needs six blocks, one for each string and one for the class list. Limits 6 and 7
    // are therefore runs in which nothing fails.
    for (long allowed = 0; allowed <= 7; ++allowed) {
        Loaded l;
        // Set only after the object exists, so that the count covers this load alone.
        HeapFailAfter(allowed);
        l.Load(text);
        // The limit outlives the load, so it is lifted before the checks and before later tests
        // allocate.
        HeapFailAfter(-1);
        const void* held[] = {l.s.ClickRunFile,    l.s.ExecFile[0],    l.s.ExecFile[1],
                              l.s.CloseProgmanCls, l.s.BtnExecFile[0], l.s.BtnExecFile[1]};
        // The array follows the allocation order, so the first "allowed" pointers are held and the
        // rest are null. With 3, ClickRunFile and both ExecFile strings exist while the class list
        // and the button strings do not.
        for (long i = 0; i < 6; ++i)
            EXPECT_EQ(held[i] != nullptr, i < allowed) << allowed << " " << i;
        EXPECT_EQ(l.result, 1);
        // A value that could not be held turns its option off.
        EXPECT_EQ((l.s.MainFlag & ClickRunFileSet) != 0, allowed > 0);
        // These numbers come from all three sections, some of them read after a failed string, and
        // still arrive.
        EXPECT_EQ(l.s.VolStep, 7);
        EXPECT_EQ(l.s.Hotkey[HkProp], 0x150u);
        EXPECT_EQ(l.s.MouseSpeed, 4u);
    }
}

TEST(ConfigLoad, FailedReloadFreesThePreviousStrings) {
    Loaded l("[FLAGS]\nClickRunFile=a\n[HotKey]\nExecFile1=b\nCloseProgmanCls=c\n");
    HeapFailAfter(0);
    // The same text again, with every allocation failing: a null pointer afterwards shows that the
    // old string was not kept in place of the one that could not be made.
    l.Load("[FLAGS]\nClickRunFile=a\n[HotKey]\nExecFile1=b\nCloseProgmanCls=c\n");
    HeapFailAfter(-1);
    EXPECT_EQ(l.s.ClickRunFile, nullptr);
    EXPECT_EQ(l.s.ExecFile[0], nullptr);
    EXPECT_EQ(l.s.CloseProgmanCls, nullptr);
}
#endif

} // namespace
