/*
 * Checks the second-start decision against a table of argument strings, and the instance mutex
 * name against its exact text and its buffer limits. No window or second process is started.
 */
#include "main/instance.h"

#include <gtest/gtest.h>

#include <string>

#include "common/notify.h"

namespace {

TEST(SecondStartCode, SwitchesAreTheFirstTwoCharactersCaseSensitive) {
    struct Case {
        const char* args;
        int code;
    };
    const Case cases[] = {
        {"-s", -1},
        {"-silent", -1},
        {"-s -i", -1},
        {"-i", KNM_RESETICON},
        {"-icon", KNM_RESETICON},
        {"", KNM_SHOW},
        {"-", KNM_SHOW},
        {"-x", KNM_SHOW},
        {"s", KNM_SHOW},
        {"i", KNM_SHOW},
        {"-S", KNM_SHOW},
        {"-I", KNM_SHOW},
        {" -s", KNM_SHOW},
        {"/s", KNM_SHOW},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecondStartCode(c.args), c.code) << '"' << c.args << '"';
    EXPECT_EQ(SecondStartCode(nullptr), KNM_SHOW);
}

std::u16string Name(int32_t desktop) {
    // The longest name, for INT32_MIN, takes 10 + 11 = 21 units and a terminator, so 32 suffice.
    WChar buf[32];
    int n = FormatInstanceMutexName(buf, 32, desktop);
    EXPECT_EQ(n, static_cast<int>(std::char_traits<WChar>::length(buf)));
    return std::u16string(reinterpret_cast<const char16_t*>(buf), static_cast<size_t>(n));
}

TEST(InstanceMutexName, DesktopHandleAsSignedDecimal) {
    EXPECT_EQ(Name(0), u"KeloWnd64 0");
    EXPECT_EQ(Name(65556), u"KeloWnd64 65556");
    EXPECT_EQ(Name(-2), u"KeloWnd64 -2");
    // Both ends of the range: INT32_MIN has no positive int32_t counterpart, so plain negation
    // would overflow.
    EXPECT_EQ(Name(INT32_MAX), u"KeloWnd64 2147483647");
    EXPECT_EQ(Name(INT32_MIN), u"KeloWnd64 -2147483648");
}

// The terminator needs room too: 15 + 1 units fit in 16, and one less gives 0, not a cut name.
TEST(InstanceMutexName, TooSmallABufferGivesNothing) {
    WChar buf[16];
    EXPECT_EQ(FormatInstanceMutexName(buf, 15, 12345), 0); // "KeloWnd64 12345" is 15 units
    EXPECT_EQ(FormatInstanceMutexName(buf, 16, 12345), 15);
    EXPECT_EQ(FormatInstanceMutexName(buf, 11, 1), 0);
    EXPECT_EQ(FormatInstanceMutexName(buf, 12, 1), 11);
    EXPECT_EQ(FormatInstanceMutexName(nullptr, 0, 1), 0);
}

} // namespace
