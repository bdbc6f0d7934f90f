// The start page and dialog of the command line, the mutex name, the two-field strings.
#include "settings/startup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string U(const WChar* s) {
    return std::u16string(s, s + std::char_traits<WChar>::length(s));
}

TEST(CommandArgument, SkipsTheProgramNameAndTheBlanksAfterIt) {
    struct Case {
        const WChar* line;
        const WChar* arg;
    };
    const Case cases[] = {
        {KW("\"C:\\Program Files\\Kelo\\KSetDlg64.exe\" 5"), KW("5")},
        {KW("KSetDlg64.exe   \t3"), KW("3")},
        {KW("KSetDlg64.exe"), KW("")},
        {KW("\"KSetDlg64.exe\""), KW("")},
        {KW("\"unterminated 5"), KW("")},
        {KW("KSetDlg64.exe 1 2"), KW("1 2")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U(CommandArgument(c.line)), U(c.arg));
}

TEST(ParseStartRequest, OneDigitChoosesThePageOrTheDebugDialog) {
    struct Case {
        const WChar* arg;
        bool debug;
        int page;
    };
    const Case cases[] = {
        {KW("0"), false, 0}, {KW("5"), false, 5},  {KW("6"), false, 6},  {KW("7"), true, 0},
        {KW("8"), false, 6}, {KW("9"), false, 6},  {KW("12"), false, 0}, {KW("x"), false, 0},
        {KW(""), false, 0},  {KW("5 "), false, 0}, {nullptr, false, 0},  {KW("-1"), false, 0},
    };
    for (const Case& c : cases) {
        StartRequest r = ParseStartRequest(c.arg);
        EXPECT_EQ(r.debugDialog, c.debug) << (c.arg ? U(c.arg).size() : 99);
        EXPECT_EQ(r.page, c.page);
    }
}

TEST(ClampPage, IntoTheTable) {
    EXPECT_EQ(ClampPage(-3, 7), 0);
    EXPECT_EQ(ClampPage(3, 7), 3);
    EXPECT_EQ(ClampPage(7, 7), 6);
    EXPECT_EQ(ClampPage(2, 0), 0);
}

TEST(FormatSettingsMutexName, LeadingBlankAndTwoBlanksBeforeTheNumber) {
    WChar buf[32];
    EXPECT_EQ(FormatSettingsMutexName(buf, 32, 65556), 15);
    EXPECT_EQ(U(buf), u" Warning  65556");
    EXPECT_GT(FormatSettingsMutexName(buf, 32, -2), 0);
    EXPECT_EQ(U(buf), u" Warning  -2");
    EXPECT_EQ(FormatSettingsMutexName(buf, 12, 65556), 0);
}

TEST(SplitTwoFields, ALeadingLineFeedKeepsTheDefaults) {
    WChar a[8] = KW("keep");
    WChar b[8] = KW("keep");
    EXPECT_FALSE(SplitTwoFields(KW("\nOK\nキャンセル"), a, 8, b, 8));
    EXPECT_FALSE(SplitTwoFields(KW("no line feed"), a, 8, b, 8));
    EXPECT_EQ(U(a), u"keep");
    EXPECT_TRUE(SplitTwoFields(KW("Arial\n10"), a, 8, b, 8));
    EXPECT_EQ(U(a), u"Arial");
    EXPECT_EQ(U(b), u"10");
    EXPECT_TRUE(SplitTwoFields(KW("Segoe UI Long\n"), a, 8, b, 8));
    EXPECT_EQ(U(a), u"Segoe U") << "cut to the capacity";
    EXPECT_EQ(U(b), u"");
}

TEST(SplitLines, PiecesInPlace) {
    WChar text[] = KW("ホイール\nウインドウ\nその他");
    WChar* pieces[7];
    ASSERT_EQ(SplitLines(text, pieces, 7), 3);
    EXPECT_EQ(U(pieces[0]), u"ホイール");
    EXPECT_EQ(U(pieces[2]), u"その他");
    WChar more[] = KW("a\nb\nc");
    ASSERT_EQ(SplitLines(more, pieces, 2), 2);
    EXPECT_EQ(U(pieces[1]), u"b");
}

} // namespace
