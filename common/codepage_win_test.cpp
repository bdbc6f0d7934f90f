// The Win32 side of the code page seam against the system's code page 932, and the facts the
// host's table relies on.
#include "common/codepage.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

TEST(CodePageWin, SystemRunsCodePage932) {
    ASSERT_EQ(GetACP(), 932u) << "the Wine prefix runs with LANG=ja_JP.UTF-8";
}

TEST(CodePageWin, LeadBytesAreThoseOfTheHostTable) {
    for (int b = 0; b < 256; ++b) {
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(IsDBCSLeadByte(static_cast<BYTE>(b)) != 0, lead) << b;
        const char s[3] = {static_cast<char>(b), 'x', 0};
        if (b) {
            EXPECT_EQ(CpNextA(s), s + (lead ? 2 : 1)) << b;
        }
    }
}

TEST(CodePageWin, StepsTakeAnyTrailByte) {
    // Trail bytes of 932 are 0x40-0x7E and 0x80-0xFC, so ']' (0x5D), '[' (0x5B) and '\'
    // (0x5C) occur as trail bytes while '=' (0x3D) cannot. The system step does not check:
    // it also takes a CR behind a stray lead byte, which is why the settings scanner stops
    // at line ends itself.
    const char* cases[] = {"\x81\x5D", "\x81\x5B", "\x95\x5C", "\x81=", "\x81\r"};
    for (const char* s : cases)
        EXPECT_EQ(CpNextA(s), s + 2) << static_cast<int>(static_cast<unsigned char>(s[1]));
    const char lone[] = "\x81";
    EXPECT_EQ(CpNextA(lone), lone + 1);
    EXPECT_EQ(CpNextA(lone + 1), lone + 1);
    const wchar_t w[] = L"ab";
    EXPECT_EQ(CpNextW(w), w + 1);
    EXPECT_EQ(CpNextW(w + 2), w + 2);
}

TEST(CodePageWin, LowersAndComparesLikeTheSystem) {
    EXPECT_EQ(CpLowerW(L'A'), L'a');
    EXPECT_EQ(CpLowerW(0xFF21), 0xFF41); // fullwidth A
    EXPECT_EQ(CpLowerW(0x00C0), 0x00E0);
    EXPECT_EQ(CpLowerW(0x8868), 0x8868);
    EXPECT_EQ(CpLowerA('Z'), 'z');
    EXPECT_EQ(CpLowerA('\xB1'), '\xB1'); // halfwidth katakana has no case
    EXPECT_TRUE(CpEqualNoCaseA("WheelFlag", 9, "WHEELFLAG", 9));
    EXPECT_TRUE(CpEqualNoCaseA("\x82\x60", 2, "\x82\x81", 2)); // fullwidth A and a
    EXPECT_FALSE(CpEqualNoCaseA("\x95\x5C", 2, "\x95\x5D", 2));
    EXPECT_FALSE(CpEqualNoCaseA("ab", 2, "abc", 3));
    EXPECT_TRUE(CpEqualNoCaseA("", 0, "", 0));
}

TEST(CodePageWin, ConversionNeverFailsOnOddBytes) {
    // Without MB_ERR_INVALID_CHARS bytes that map to nothing become the default character.
    WChar out[8];
    const char* odd[] = {"\x81", "\x81\x20", "\xFD", "\x80"};
    for (const char* s : odd) {
        const int len = static_cast<int>(std::char_traits<char>::length(s));
        const int n = CpToWide(s, len, out, 8);
        EXPECT_GT(n, 0) << static_cast<int>(static_cast<unsigned char>(s[0]));
        EXPECT_EQ(CpToWide(s, len, nullptr, 0), n);
    }
    char bytes[8];
    EXPECT_EQ(CpFromWide(L"\x0E01", 1, bytes, 8), 1); // not in 932
    EXPECT_EQ(bytes[0], '?');
    EXPECT_EQ(CpFromWide(L"\x8868", 1, bytes, 1), 0) << "two bytes do not fit in one";
}

} // namespace
