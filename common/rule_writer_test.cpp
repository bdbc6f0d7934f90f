// The rule file writer: its line format, the reader taking back what it wrote byte for byte,
// and the file text with its comments.
#include "common/rule_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/rules_fixture_test.h"

namespace {

using namespace rulestest;

using WString = std::basic_string<WChar>;

// Checks the writer against fixed expected lines and against the reader. Line measures a rule with
// a null buffer, formats it into a string of exactly that length and expects both lengths to
// agree. Its rules are either made by hand or come from Parse, whose result is compared again
// after writing. The last test takes FormatRuleFile through the same two calls and then through
// its refusals.
std::string Line(const RuleLine& r) {
    int n = FormatRuleLine(r, nullptr, 0);
    std::string s(static_cast<size_t>(n), '\0');
    EXPECT_EQ(FormatRuleLine(r, s.data(), n), n);
    return s;
}

// The fourth case shows the fields differ: the title ends at the CR, while the class keeps all six
// bytes. In the last, an explicit length of 1 takes only the A of "AB".
TEST(RuleFile, WriterLineFormat) {
    struct Case {
        RuleLine rule;
        const char* want;
    } cases[] = {
        {{0, 0, 0, -1, nullptr, nullptr, nullptr, -1}, "0|0|0||-1|||\r\n"},
        {{0x41, 0x053F0BE9, 0, 12, "Title", "notepad.exe", "Edit", -1},
         "0x0041|0x053F0BE9|0|Title|12|notepad.exe|4|Edit\r\n"},
        {{0x10061, 5, 2, 0, "", "", "", -1}, "0x10061|0x00000005|0x00000002||0|||\r\n"},
        {{0x1, 1, 0, -2147483647 - 1, "a|b\r\nc", "C:\\x|y.exe", "a|b\r\nc", -1},
         "0x0001|0x00000001|0|a b|-2147483648|C:\\x y.exe|6|a|b\r\nc\r\n"},
        {{0x1, 1, 0, 0, "\x83\x7C", nullptr, "AB", 1}, "0x0001|0x00000001|0|\x83\x7C|0||1|A\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Line(c.rule), c.want);
    char small[8];
    // This line needs 49 bytes, and the result for eight is 0, not a partial length.
    EXPECT_EQ(FormatRuleLine(cases[1].rule, small, sizeof small), 0);
}

TEST(RuleFile, RoundTripByteForByte) {
    // Equality of bytes needs input already in the writer's own form: padded upper-case hex, a
    // bare 0 for zero and an empty length for no class. The third rule's class runs across a line
    // end.
    const std::string file =
        "0x0041|0x053F0BE9|0|Title|12|notepad.exe|4|Edit\r\n"
        "0x10061|0x00008000|0x00000002|(\x90\x56\x8B\x4B)|-1|C:\\Windows\\notepad.exe||\r\n"
        "0x0C45|0x00000001|0|\x83\x7C|0||6|a|b\r\nc\r\n"
        "0|0|0||-1|||\r\n"
        "0x0045|0|0||-1||22|ApplicationFrameWindow\r\n";
    std::vector<Rule> rules = Parse(file);
    ASSERT_EQ(rules.size(), 5u);
    std::string again;
    for (const Rule& r : rules)
        again += Line({r.flags, r.value, r.value2, r.id, r.title.c_str(), r.file.c_str(),
                       r.cls.c_str(), static_cast<int32_t>(r.cls.size())});
    EXPECT_EQ(again, file);
    EXPECT_EQ(Parse(again), rules);
}

TEST(RuleFile, ShortFormIsWrittenInFull) {
    // Without seven separators the reader takes the whole line as the class, with id -1.
    std::vector<Rule> rules = Parse("Notepad\r\n");
    ASSERT_EQ(rules.size(), 1u);
    const Rule& r = rules[0];
    std::string line = Line(
        {r.flags, r.value, r.value2, r.id, r.title.c_str(), r.file.c_str(), r.cls.c_str(), -1});
    EXPECT_EQ(line, "0x0045|0|0||-1||7|Notepad\r\n");
    EXPECT_EQ(Parse(line), rules);
}

// The settings program's file text: comments before their rule, the trailing ones last, and a
// text too long for the file refuses the whole text instead of losing its criterion.
TEST(RuleFile, FileTextWithCommentsAndRefusal) {
    // One text just at the limit of kRuleTextBytes and one a single byte over it.
    const WString fits(127, KW('f')), tooLong(128, KW('l'));
    RuleEntryW rules[] = {{0x41, 0, 0, -1, KW("a"), nullptr, KW("A"), ";one\r\n"},
                          {0x61, 1, 0, 0, KW("b"), fits.c_str(), KW("B")}};
    long n = FormatRuleFile(rules, 2, "!end\r\n", nullptr, 0, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    EXPECT_EQ(FormatRuleFile(rules, 2, "!end\r\n", text.data(), n, nullptr), n);
    EXPECT_EQ(text, ";one\r\n0x0041|0|0|a|-1||1|A\r\n0x0061|0x00000001|0|b|0|" +
                        std::string(127, 'f') + "|1|B\r\n!end\r\n");
    // Starts at 0, a valid index, so the -1 expected below must come from the call.
    int bad = 0;
    EXPECT_EQ(FormatRuleFile(rules, 2, "!end\r\n", text.data(), n - 1, &bad), -1) << "too small";
    EXPECT_EQ(bad, -1);
    // Each text field in turn gets the long text. The faulty rule stands second, so index 1
    // differs from both the first rule and the -1 of other failures.
    for (int field = 0; field < 3; ++field) {
        RuleEntryW r = rules[1];
        (field == 0 ? r.title : field == 1 ? r.file : r.cls) = tooLong.c_str();
        RuleEntryW two[] = {rules[0], r};
        EXPECT_EQ(FormatRuleFile(two, 2, nullptr, nullptr, 0, &bad), -1) << field;
        EXPECT_EQ(bad, 1) << field;
    }
}

} // namespace
