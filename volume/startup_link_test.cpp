/*
 * Checks the string half of the Startup shortcut: splitting a target path, building the shortcut's
 * path and the search pattern, and recognising shortcut names. Paths are written as narrow
 * literals, widened by ToU16, passed on through W and compared as UTF-16 strings. A split must
 * succeed before its offsets are used to build a path. The buffer tests sit on both sides of the
 * exact fit, because a capacity counts the terminator. Neither the shell nor a folder on disk is
 * needed.
 */
#include "volume/startup_link.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using U16 = std::u16string;

// Widens unit by unit without decoding, so the literals must stay ASCII.
U16 ToU16(const char* s) {
    U16 out;
    for (; *s; ++s)
        out.push_back(static_cast<char16_t>(*s));
    return out;
}

// The pointer belongs to s. A temporary such as W(ToU16("C:")) lasts until the end of the full
// expression, long enough for a call but not for a stored pointer.
const WChar* W(const U16& s) {
    return reinterpret_cast<const WChar*>(s.c_str());
}

// For "C:\Tools\kelo.v2.exe" the name starts at 9 and the last dot is at 16, so the base is the 7
// units "kelo.v2" and the directory the first 8 units.
TEST(StartupLinkSplit, NameBaseAndWorkingDirectory) {
    struct Case {
        const char* target;
        const char* base;
        const char* dir;
    } cases[] = {
        {"C:\\Tools\\Kelo64.exe", "Kelo64", "C:\\Tools"},
        {"C:\\Tools\\kelo.v2.exe", "kelo.v2", "C:\\Tools"},
        {"C:/Tools/Kelo64.exe", "Kelo64", "C:/Tools"},
        {"C:\\Kelo64.exe", "Kelo64", "C:\\"},
        {"\\Kelo64.exe", "Kelo64", "\\"},
        {"C:Kelo64.exe", "Kelo64", "C:"},
        {"\\\\srv\\share\\Kelo64.exe", "Kelo64", "\\\\srv\\share"},
        {"C:\\Tools\\Kelo64", "Kelo64", "C:\\Tools"},
        {"C:\\v1.2\\Kelo64", "Kelo64", "C:\\v1.2"},
        {"C:\\Tools\\.hidden", ".hidden", "C:\\Tools"},
    };
    for (const Case& c : cases) {
        U16 t = ToU16(c.target);
        StartupLinkName n{};
        ASSERT_TRUE(StartupLinkSplit(W(t), &n)) << c.target;
        EXPECT_EQ(t.substr(n.nameStart, n.nameEnd - n.nameStart), ToU16(c.base)) << c.target;
        EXPECT_EQ(t.substr(0, n.dirLength), ToU16(c.dir)) << c.target;
    }
}

// "Kelo64.exe" and "" have no separator, so the name start stays 0; the other two end in one, so
// the name would start at the end of the text.
TEST(StartupLinkSplit, NeedsDirectoryAndName) {
    const char* bad[] = {"Kelo64.exe", "", "C:\\Tools\\", "C:"};
    for (const char* b : bad) {
        U16 t = ToU16(b);
        StartupLinkName n{};
        EXPECT_FALSE(StartupLinkSplit(W(t), &n)) << b;
    }
    StartupLinkName n{};
    EXPECT_FALSE(StartupLinkSplit(nullptr, &n));
}

TEST(StartupLinkPath, FolderBaseAndExtensionWithinTheCap) {
    U16 t = ToU16("C:\\Tools\\Kelo64.exe");
    U16 folder = ToU16("C:\\Users\\u\\Startup");
    StartupLinkName n{};
    ASSERT_TRUE(StartupLinkSplit(W(t), &n));
    WChar out[260];
    // The folder has 18 units, so the length is 18 + 1 + 6 + 4 = 29.
    int len = StartupLinkPath(W(folder), W(t), n, out, 260);
    U16 want = ToU16("C:\\Users\\u\\Startup\\Kelo64.lnk");
    ASSERT_EQ(len, static_cast<int>(want.size()));
    EXPECT_EQ(U16(reinterpret_cast<const char16_t*>(out)), want);
    // Exactly fitting with the terminator, and one unit short.
    EXPECT_EQ(StartupLinkPath(W(folder), W(t), n, out, len + 1), len);
    // A cap of 29 holds the text but not its terminator.
    EXPECT_EQ(StartupLinkPath(W(folder), W(t), n, out, len), 0);
    EXPECT_EQ(StartupLinkPath(W(folder), W(t), n, out, 0), 0);
    // A folder that leaves no room for the name.
    U16 longFolder = ToU16("C:\\") + U16(250, u'x');
    // 253 + 1 + 6 + 4 = 264 units cannot fit in 260.
    EXPECT_EQ(StartupLinkPath(W(longFolder), W(t), n, out, 260), 0);
}

// A folder of 253 units and the pattern fill the 260 units with the terminator; longer ones
// (254 and 255 would have been searched) are refused.
TEST(StartupLinkPattern, FolderThatCannotHoldThePatternIsRefused) {
    struct Case {
        int folder;
        int length;
    } cases[] = {{20, 26}, {253, 259}, {254, 0}, {255, 0}};
    for (const Case& c : cases) {
        // The prefix "C:\" supplies 3 of the folder's units.
        U16 folder = ToU16("C:\\") + U16(static_cast<size_t>(c.folder - 3), u'f');
        WChar out[261];
        // The array is one unit longer than the cap passed below, so this marker shows a write
        // past the cap.
        out[260] = 0x7777;
        EXPECT_EQ(StartupLinkPattern(W(folder), out, 260), c.length) << c.folder;
        EXPECT_EQ(out[260], 0x7777) << "nothing written past the cap";
        if (c.length) {
            EXPECT_EQ(U16(reinterpret_cast<const char16_t*>(out)), folder + ToU16("\\*.lnk"));
        }
    }
    WChar small[8];
    EXPECT_EQ(StartupLinkPattern(W(ToU16("C:")), small, 8), 0) << "\"C:\\*.lnk\" needs 9";
    EXPECT_EQ(StartupLinkPattern(W(ToU16("C:")), small, 0), 0);
}

// ".lnk" alone fails for want of a base name; "a.lnkx" fails because its last four units are
// "lnkx".
TEST(StartupLinkIsLinkName, ExtensionInAnyCase) {
    struct Case {
        const char* name;
        bool want;
    } cases[] = {
        {"Kelo64.lnk", true}, {"a.LNK", true},   {"a.Lnk", true},  {".lnk", false},
        {"lnk", false},       {"a.lnkx", false}, {"a.lnx", false}, {"", false},
    };
    for (const Case& c : cases) {
        U16 s = ToU16(c.name);
        EXPECT_EQ(StartupLinkIsLinkName(W(s)), c.want) << c.name;
    }
}

} // namespace
