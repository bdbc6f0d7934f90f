// String and path utilities: natively against the host's code page 932 and under Wine
// against the system's own (ACP 932).
#include "common/strutil.h"

#include <gtest/gtest.h>

#include <string>

#include "common/codepage.h"

namespace {

using WString = std::basic_string<WChar>;

// Checks the bounded copy, path positions, comparisons, decimal parsing and formatting, class-name
// matching and the code page functions beneath them, largely through tables of inputs and expected
// results. The 8-bit cases depend on code page 932, where the second byte of a character can equal
// a backslash or a letter. Where a call must write nothing, the buffer is filled with X
// beforehand, so that a stray terminator shows.
TEST(CopyStringN, CopiesAndTerminatesWithinTheSize) {
    struct Case {
        const WChar* src;
        int size;
        int count;
        const WChar* result; // null: nothing at all written
    };
    // The size includes the terminator: "abcd" just fits 5, and "ab" in 2 keeps one unit. A size
    // of 1 leaves the buffer alone instead of making an empty string.
    const Case cases[] = {
        {KW("abcdefgh"), 5, 4, KW("abcd")},
        {KW("abc"), 5, 3, KW("abc")},
        {KW("abcd"), 5, 4, KW("abcd")},
        {KW("ab"), 2, 1, KW("a")},
        {KW(""), 5, 0, nullptr},
        {KW("abc"), 1, 0, nullptr},
        {KW("abc"), 0, 0, nullptr},
        {nullptr, 5, 0, nullptr},
    };
    for (const Case& c : cases) {
        WChar buf[8];
        for (WChar& u : buf)
            u = 'X';
        EXPECT_EQ(CopyStringN(buf, c.src, c.size), c.count) << c.size;
        if (c.result) {
            EXPECT_EQ(WString(buf), WString(c.result));
        } else {
            EXPECT_EQ(buf[0], 'X') << "must not even write a terminator";
        }
    }
    EXPECT_EQ(CopyStringN(nullptr, KW("abc"), 5), 0);
}

TEST(GetFileNamePos, FindsTheCharacterBehindTheLastSeparator) {
    struct Case {
        const WChar* path;
        int pos;
    };
    // A colon separates as well, so "C:a.ini" gives 2. A trailing separator gives the string's
    // length, 4 for "dir\", which is an empty file name.
    const Case cases[] = {
        {KW("C:\\dir\\a.exe"), 7},
        {KW("a.exe"), 0},
        {KW("dir/sub/x"), 8},
        {KW("C:a.ini"), 2},
        {KW("dir\\"), 4},
        {KW(""), 0},
        {KW("\\\\srv\\share\\f"), 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileNamePosW(c.path), c.pos);
    EXPECT_EQ(GetFileNamePosW(nullptr), 0);
}

// Positions count bytes. In "C:\" followed by 0x95 0x5C, the double-byte character takes bytes 3
// and 4, so the answer stays 3; a scan byte by byte would give 5.
TEST(GetFileNamePos, EightBitPathsStepOverDoubleByteCharacters) {
    struct Case {
        const char* path;
        int pos;
    };
    // 0x95 0x5C is one character whose trail byte equals '\'; 0x83 0x5C likewise.
    const Case cases[] = {
        {"C:\\dir\\a.exe", 7},      {"C:\\\x95\x5C.txt", 3}, {"\x95\x5C\\a", 3},
        {"d\\\x83\x5C\x83\x5C", 2}, {"\x95\x5C", 0},         {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileNamePosA(c.path), c.pos) << c.path;
    EXPECT_EQ(GetFileNamePosA(nullptr), 0);
}

TEST(GetExtensionPosW, FindsTheLastDotAnywhere) {
    // The only dot belongs to the folder and still counts, because separators play no part in the
    // search.
    EXPECT_EQ(GetExtensionPosW(KW("dir.x\\file")), 3);
    EXPECT_EQ(GetExtensionPosW(KW("a.b.ini")), 3);
    EXPECT_EQ(GetExtensionPosW(KW("file")), 0);
    EXPECT_EQ(GetExtensionPosW(KW("")), 0);
    EXPECT_EQ(GetExtensionPosW(nullptr), 0);
}

TEST(CompareStringNW, ComparesAtMostNUnits) {
    struct Case {
        const WChar* a;
        const WChar* b;
        int n;
        int sign;
    };
    // The first pair differs only behind its six compared units. In the second, the limit of 10
    // lies beyond both terminators, and the comparison must end at them. A limit of 0 makes any
    // two strings equal.
    const Case cases[] = {
        {KW("%path%x"), KW("%path%y"), 6, 0}, {KW("abc"), KW("abc"), 10, 0},
        {KW("abc"), KW("abd"), 3, -1},        {KW("abd"), KW("abc"), 3, 1},
        {KW("ab"), KW("abc"), 3, -1},         {KW("x"), KW("y"), 0, 0},
    };
    for (const Case& c : cases) {
        const int r = CompareStringNW(c.a, c.b, c.n);
        // The table fixes only the sign of the result; the exact difference is checked once below.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
    EXPECT_EQ(CompareStringNW(KW("abc"), KW("abd"), 3), 'c' - 'd');
}

TEST(ParseDecW, SkipsBlanksTakesASignAndSaturates) {
    struct Case {
        const WChar* s;
        int value;
    };
    // Blanks, one sign and digits are taken in that order, and the first other unit ends the
    // number: " -12ab" gives -12, while the blank behind the sign makes "- 5" give 0. Values out
    // of range stop at the nearest limit. The lowest int is written as -2147483647 - 1 because
    // 2147483648 itself does not fit an int.
    const Case cases[] = {
        {KW(" -12ab"), -12},
        {KW("99999999999"), 2147483647},
        {KW("-99999999999"), -2147483647 - 1},
        {KW("2147483647"), 2147483647},
        {KW("2147483648"), 2147483647},
        {KW("-2147483648"), -2147483647 - 1},
        {KW("\t+7"), 7},
        {KW("abc"), 0},
        {KW("-"), 0},
        {KW(""), 0},
        {KW("- 5"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDecW(c.s), c.value);
    EXPECT_EQ(ParseDecW(nullptr), 0);
}

TEST(FormatStemDecW, StemThenSignedDecimalOnlyWhenAllFits) {
    struct Case {
        const WChar* stem;
        int32_t value;
        int cap;
        const WChar* result; // null: 0 and nothing written
    };
    // The cap includes the terminator, so "n 0" fits 4 and not 3. INT32_MIN takes 11 units: a cap
    // of 12 holds it alone, but not behind "x".
    const Case cases[] = {
        {KW("n "), 0, 4, KW("n 0")},
        {KW("n "), 0, 3, nullptr},
        {KW(""), -2, 3, KW("-2")},
        {KW(""), -2, 2, nullptr},
        {KW("a"), INT32_MAX, 12, KW("a2147483647")},
        {KW(""), INT32_MIN, 12, KW("-2147483648")},
        {KW("x"), INT32_MIN, 12, nullptr},
    };
    for (const Case& c : cases) {
        WChar buf[16];
        for (WChar& u : buf)
            u = 'X';
        const int n = FormatStemDecW(buf, c.cap, c.stem, c.value);
        if (c.result) {
            EXPECT_EQ(WString(buf), WString(c.result)) << c.value;
            EXPECT_EQ(n, static_cast<int>(WString(c.result).size()));
        } else {
            EXPECT_EQ(n, 0) << c.value;
            EXPECT_EQ(buf[0], 'X') << "must not even write a terminator";
        }
    }
    EXPECT_EQ(FormatStemDecW(nullptr, 0, KW(""), 1), 0);
}

TEST(CompareNoCase, StopsAtTheEndOfEitherString) {
    struct Case {
        const WChar* a;
        const WChar* b;
        int result;
    };
    // Results are differences of the lowered units: "b" against "A" gives 1, not the distance
    // between the two as written. A string that ends early matches whatever the other goes on
    // with.
    const Case cases[] = {
        {KW("Edit"), KW("EDITOR"), 0},
        {KW(""), KW("anything"), 0},
        {KW("Button"), KW("button"), 0},
        {KW("abc"), KW("ABD"), 'c' - 'd'},
        {KW("b"), KW("A"), 'b' - 'a'},
        // Fullwidth Latin and Latin-1 letters lower like ASCII ones.
        {KW("\xFF21\xFF22"), KW("\xFF41\xFF42"), 0},
        {KW("\x00C0"), KW("\x00E0"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareNoCaseW(c.a, c.b), c.result);
}

TEST(CompareNoCase, EightBitComparesDoubleByteCharactersWhole) {
    EXPECT_EQ(CompareNoCaseA("Edit", "EDITOR"), 0);
    EXPECT_EQ(CompareNoCaseA("", "x"), 0);
    EXPECT_EQ(CompareNoCaseA("abc", "ABD"), 'c' - 'd');
    // 0x8B 0x41 and 0x8B 0x61 are two different characters; lowering the trail byte 'A' on its
    // own would make them equal.
    EXPECT_NE(CompareNoCaseA("\x8B\x41", "\x8B\x61"), 0);
    // The literals are split because a hexadecimal escape takes in every hex digit after it, and
    // the A would join 0x5C. Behind the equal double-byte characters, single letters are again
    // compared without case.
    EXPECT_EQ(CompareNoCaseA("\x95\x5C"
                             "A",
                             "\x95\x5C"
                             "a"),
              0);
}

TEST(ClassName, EqualByLengthAndAsciiCase) {
    // Lengths come from the strings' sizes, as the compared functions take counts and do not look
    // for a terminator.
    auto same = [](std::u16string a, std::u16string b) {
        return ClassNameEqualW(reinterpret_cast<const WChar*>(a.data()), static_cast<int>(a.size()),
                               reinterpret_cast<const WChar*>(b.data()),
                               static_cast<int>(b.size()));
    };
    EXPECT_TRUE(same(u"Edit", u"EDIT"));
    EXPECT_FALSE(same(u"Edit", u"Edit2"));
    EXPECT_TRUE(same(u"", u"")); // two unreadable names count as equal
    EXPECT_FALSE(same(u"", u"Edit"));
    // A length of -1 counts as 0, so two null names are equal and neither pointer is read.
    EXPECT_TRUE(ClassNameEqualW(nullptr, -1, nullptr, 0));
}

TEST(ClassName, PrefixNeedsTheWholePrefix) {
    const WChar* bar = KW("WindowsForms10.SCROLLBAR.app.0.1");
    const int n = StringLengthW(bar);
    EXPECT_TRUE(ClassNameStartsW(bar, n, KW("windowsforms10.scrollbar.app"), 28));
    // Only the first 10 units belong to the name here, fewer than the prefix's 28, although the
    // text in memory goes on and would match.
    EXPECT_FALSE(ClassNameStartsW(bar, 10, KW("windowsforms10.scrollbar.app"), 28));
    // Just the last of the 28 units differs, so a comparison that stopped one short would pass.
    EXPECT_FALSE(ClassNameStartsW(bar, n, KW("WindowsForms10.SCROLLBAR.apq"), 28));
}

TEST(StringLengthW, CountsUnits) {
    EXPECT_EQ(StringLengthW(KW("abc")), 3);
    EXPECT_EQ(StringLengthW(KW("")), 0);
    EXPECT_EQ(StringLengthW(nullptr), 0);
}

TEST(CodePage, StepsOverDoubleByteCharacters) {
    // Characters begin at bytes 1, 3 and 5 after the first, with the terminator at 6; 0x5D and
    // 0x5C are second bytes here. The literal is split to keep the b out of the escape before it.
    const char s[] = "a\x81\x5D\x95\x5C"
                     "b";
    const char* p = s;
    p = CpNextA(p);
    EXPECT_EQ(p, s + 1);
    p = CpNextA(p);
    EXPECT_EQ(p, s + 3);
    p = CpNextA(p);
    EXPECT_EQ(p, s + 5);
    p = CpNextA(p);
    EXPECT_EQ(p, s + 6);
    EXPECT_EQ(CpNextA(p), p) << "never past the terminator";
    const char lone[] = "\x81";
    EXPECT_EQ(CpNextA(lone), lone + 1) << "a lead byte before the terminator stands alone";
}

TEST(CodePage, ConvertsDoubleByteTextBothWays) {
    const char bytes[] = "k\x95\x5C\x81\x5D\xB1"; // k, 表, ‐, halfwidth ｱ
    const WString wide = KW("k\x8868\x2010\xFF71");
    WChar out[8] = {};
    // A null buffer of size 0 asks for the length needed: six bytes make four units, since two of
    // the characters take two bytes each.
    EXPECT_EQ(CpToWide(bytes, 6, nullptr, 0), 4);
    ASSERT_EQ(CpToWide(bytes, 6, out, 8), 4);
    // The conversion counts no terminator, so the string is built from the explicit length.
    EXPECT_EQ(WString(out, 4), wide);
    EXPECT_EQ(CpToWide(bytes, 6, out, 3), 0) << "does not fit";
    char back[8] = {};
    // The way back needs six bytes for the same four units, so a buffer must be sized by asking
    // and not by counting units.
    EXPECT_EQ(CpFromWide(wide.c_str(), 4, nullptr, 0), 6);
    ASSERT_EQ(CpFromWide(wide.c_str(), 4, back, 8), 6);
    EXPECT_EQ(std::string(back, 6), std::string(bytes, 6));
    // One byte too few gives 0, not a shortened text.
    EXPECT_EQ(CpFromWide(wide.c_str(), 4, back, 5), 0);
}

TEST(CodePage, ComparesNamesIgnoringCase) {
    EXPECT_TRUE(CpEqualNoCaseA("MainFlag", 8, "mainflag", 8));
    EXPECT_FALSE(CpEqualNoCaseA("MainFlag", 8, "mainfla_", 8));
    EXPECT_TRUE(CpEqualNoCaseA("\x95\x5C", 2, "\x95\x5C", 2));
    // The first bytes agree and only the second ones, 0x5C and 0x5D, tell the characters apart.
    EXPECT_FALSE(CpEqualNoCaseA("\x95\x5C", 2, "\x95\x5D", 2));
    EXPECT_TRUE(CpEqualNoCaseA("", 0, "", 0));
    // Fullwidth A and a.
    EXPECT_TRUE(CpEqualNoCaseA("\x82\x60", 2, "\x82\x81", 2));
    EXPECT_EQ(CpLowerA('Q'), 'q');
    EXPECT_EQ(CpLowerA('1'), '1');
    EXPECT_EQ(CpLowerW('Q'), 'q');
    // Lowering a UTF-16 unit reaches beyond ASCII: fullwidth A becomes fullwidth a.
    EXPECT_EQ(CpLowerW(0xFF21), 0xFF41);
}

} // namespace
