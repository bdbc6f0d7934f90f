// The rule page's list: load with comments, the edits and their "changed" mark, the row move,
// new rules, and the text that goes back to the file, byte for byte for the shipped templates.
#include "settings/rule_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using WString = std::basic_string<WChar>;

const WChar kNoTitle[] = KW("(no title)");

WString U(const WChar* s) {
    return WString(s);
}

// The whole file text the list writes, or "<refused N>".
std::string Written(const RuleList& list) {
    std::vector<RuleEntryW> e(static_cast<size_t>(list.count) + 1);
    RuleListEntries(list, e.data());
    int bad = -2;
    long n = FormatRuleFile(e.data(), list.count, list.trailing, nullptr, 0, &bad);
    if (n < 0) return "<refused " + std::to_string(bad) + ">";
    std::string s(static_cast<size_t>(n), '\0');
    EXPECT_EQ(FormatRuleFile(e.data(), list.count, list.trailing, s.data(), n, nullptr), n);
    return s;
}

struct List {
    RuleList l{};
    explicit List(const std::string& text) {
        RuleListLoad(&l, text.data(), static_cast<int>(text.size()), kNoTitle);
    }
    ~List() { RuleListFree(&l); }
    std::string Classes() const {
        std::string s;
        for (int i = 0; i < l.count; ++i)
            for (const WChar* c = l.items[i]->cls; *c; ++c)
                s += static_cast<char>(*c);
        return s;
    }
};

const char kCommented[] = "; head\r\n"
                          "!bang\r\n"
                          "0x0041|0|0|a|-1||1|A\r\n"
                          "\r\n"
                          "; before B\r\n"
                          "0x0041|0|0|b|-1||1|B\r\n"
                          "0x0041|0|0|c|-1||1|C\r\n"
                          "; tail\r\n";

TEST(RuleList, LoadKeepsCommentsWithTheFollowingRule) {
    List list(kCommented);
    ASSERT_EQ(list.l.count, 3);
    EXPECT_STREQ(list.l.items[0]->comments, "; head\r\n!bang\r\n");
    EXPECT_STREQ(list.l.items[1]->comments, "; before B\r\n");
    EXPECT_EQ(list.l.items[2]->comments, nullptr);
    EXPECT_STREQ(list.l.trailing, "; tail\r\n");
    EXPECT_FALSE(list.l.changed);
    // Blank lines are not comments; everything else comes back as it was.
    std::string want = kCommented;
    want.erase(want.find("\r\n\r\n"), 2);
    EXPECT_EQ(Written(list.l), want);
}

TEST(RuleList, DeletedRuleTakesItsComments) {
    List list(kCommented);
    EXPECT_EQ(RuleListDelete(&list.l, 1), 1) << "the next rule takes the index";
    EXPECT_TRUE(list.l.changed);
    EXPECT_EQ(Written(list.l),
              "; head\r\n!bang\r\n0x0041|0|0|a|-1||1|A\r\n0x0041|0|0|c|-1||1|C\r\n; tail\r\n");
    EXPECT_EQ(RuleListDelete(&list.l, 1), -1) << "nothing below the last";
    EXPECT_EQ(RuleListDelete(&list.l, 5), -1);
    EXPECT_EQ(list.l.count, 1);
}

TEST(RuleList, MovedRuleTakesItsComments) {
    List list(kCommented);
    EXPECT_EQ(RuleListMove(&list.l, 1, -1), 0);
    EXPECT_EQ(Written(list.l), "; before B\r\n0x0041|0|0|b|-1||1|B\r\n; head\r\n!bang\r\n"
                               "0x0041|0|0|a|-1||1|A\r\n0x0041|0|0|c|-1||1|C\r\n; tail\r\n");
}

TEST(RuleList, RowMove) {
    struct Case {
        int i, d;
        int want;
        const char* order;
        bool changed;
    } cases[] = {
        {0, -1, 0, "ABC", false}, // the first row up: nothing
        {1, -1, 0, "BAC", true},
        {2, -1, 1, "ACB", true},
        {0, +1, 1, "BAC", true},
        {1, +1, 2, "ACB", true},
        {2, +1, 2, "ABC", true},  // the last row down: re-inserted at the
                                  // end
        {3, +1, 3, "ABC", false}, // no such row
    };
    for (const Case& c : cases) {
        List list(kCommented);
        EXPECT_EQ(RuleListMove(&list.l, c.i, c.d), c.want) << c.i << " by " << c.d;
        EXPECT_EQ(list.Classes(), c.order) << c.i << " by " << c.d;
        EXPECT_EQ(list.l.changed, c.changed) << c.i << " by " << c.d;
    }
}

TEST(RuleList, CheckBoxFollowsTheInUseBit) {
    List list("0x0041|0|0|a|-1||1|A\r\n");
    RuleListSetChecked(&list.l, 0, true);
    EXPECT_FALSE(list.l.changed) << "already checked";
    RuleListSetChecked(&list.l, 0, false);
    EXPECT_TRUE(list.l.changed);
    EXPECT_EQ(Written(list.l), "0x0040|0|0|a|-1||1|A\r\n");
}

// An edited rule comes back from its editor without comments; those before it stay with it.
TEST(RuleList, ReplacedRuleKeepsItsComments) {
    List list(kCommented);
    RuleItem edited = *list.l.items[1];
    edited.comments = nullptr;
    edited.value = 7;
    ASSERT_TRUE(RuleListReplace(&list.l, 1, edited));
    EXPECT_STREQ(list.l.items[1]->comments, "; before B\r\n");
    EXPECT_EQ(Written(list.l), "; head\r\n!bang\r\n0x0041|0|0|a|-1||1|A\r\n"
                               "; before B\r\n0x0041|0x00000007|0|b|-1||1|B\r\n"
                               "0x0041|0|0|c|-1||1|C\r\n; tail\r\n");
}

TEST(RuleList, InsertReplaceAndNoTitle) {
    List list("0x0041|0|0||-1||1|A\r\n");
    ASSERT_EQ(list.l.count, 1);
    EXPECT_EQ(U(list.l.items[0]->title), U(kNoTitle)) << "a rule without a title shows the text";
    RuleItem item = *list.l.items[0];
    EXPECT_TRUE(RuleListReplace(&list.l, 0, item));
    EXPECT_FALSE(list.l.changed) << "the same rule again is no change";
    item.value = 7;
    EXPECT_TRUE(RuleListReplace(&list.l, 0, item));
    EXPECT_TRUE(list.l.changed);
    EXPECT_EQ(RuleListInsert(&list.l, 0, item), 0);
    EXPECT_EQ(RuleListInsert(&list.l, -1, item), 2);
    EXPECT_EQ(list.l.count, 3);
    EXPECT_EQ(Written(list.l), "0x0041|0x00000007|0|(no title)|-1||1|A\r\n"
                               "0x0041|0x00000007|0|(no title)|-1||1|A\r\n"
                               "0x0041|0x00000007|0|(no title)|-1||1|A\r\n");
}

TEST(RuleList, NewRules) {
    struct Case {
        RuleKind kind;
        bool shift;
        uint32_t value;
        const WChar* title;
    } cases[] = {
        {RuleKindWheel, false, 5, KW("(new)")},
        {RuleKindWheel, true, 0x003F0BE1, KW("")}, // global 0x053F0BE9 without 0x8 and bits 24-31
        {RuleKindWindow, false, 0x8000, KW("(new)")},
        {RuleKindWindow, true, 0x8000, KW("(new)")},
    };
    for (const Case& c : cases) {
        RuleItem r = NewRuleItem(c.kind, c.shift, 0x053F0BE9, KW("(new)"));
        EXPECT_EQ(r.flags, 0x10061u);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(U(r.title), U(c.title));
        EXPECT_EQ(r.file[0], 0);
        EXPECT_EQ(r.cls[0], 0);
    }
}

// A hand-edited rule with a class beyond the file's 127 bytes is cut to 128 units when loaded;
// writing it is refused rather than written without its class, which would match every window.
TEST(RuleList, LongCriterionIsRefusedNotDropped) {
    std::string cls(200, 'k');
    List list("0x0041|0|0|a|-1||1|A\r\n0x0041|0|0|long|-1||200|" + cls + "\r\n");
    ASSERT_EQ(list.l.count, 2);
    EXPECT_EQ(U(list.l.items[1]->cls).size(), 128u);
    RuleListSetChecked(&list.l, 0, false);
    EXPECT_EQ(Written(list.l), "<refused 1>");
    // Cut to what the file can hold, it is written with its class.
    list.l.items[1]->cls[127] = 0;
    EXPECT_EQ(Written(list.l),
              "0x0040|0|0|a|-1||1|A\r\n0x0041|0|0|long|-1||127|" + cls.substr(0, 127) + "\r\n");
}

TEST(RuleList, TextCutKeepsSurrogatePairs) {
    WString s(127, KW('a'));
    s += KW("\xD83D\xDE00");
    WChar out[kRuleTextCap];
    CopyRuleText(out, s.c_str());
    EXPECT_EQ(U(out), WString(127, KW('a')));
}

std::string ReadTemplate(const char* name) {
    std::string here = __FILE__;
    std::string root = here.substr(0, here.rfind("settings"));
    std::ifstream in(root + "main/templates/" + name, std::ios::binary);
    if (!in) in.open("Z:" + root + "main/templates/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped templates, with their comments and titles, come back byte for byte;
// a deleted rule takes the comment above it, the rest stays.
TEST(RuleList, ShippedTemplatesRoundTrip) {
    for (const char* name : {"InitFlag.ini", "InitWnd.ini"}) {
        const std::string text = ReadTemplate(name);
        ASSERT_FALSE(text.empty()) << name;
        List list(text);
        ASSERT_GE(list.l.count, 3) << name;
        EXPECT_EQ(Written(list.l), text) << name;

        const std::string firstRule = text.substr(text.find("\r\n0x") + 2);
        const size_t secondComment = firstRule.find("\r\n;") + 2;
        const std::string firstLine = firstRule.substr(0, secondComment);
        const std::string rest = firstRule.substr(secondComment);
        const std::string thirdBlock = rest.substr(rest.find("\r\n;") + 2);
        RuleListDelete(&list.l, 1);
        std::string want = text.substr(0, text.find("\r\n0x") + 2) + firstLine + thirdBlock;
        EXPECT_EQ(Written(list.l), want) << name;
    }
}

// A stray lead byte at the end of a comment line (a cut double-byte character) does not join
// the next line to it: the comments and the rule after them read the same once written back.
TEST(RuleList, AStrayLeadByteEndsItsLineAllTheSame) {
    const std::string text = "; cut \x83\r\n0x0041|0|0|a|-1||1|A\r\n; end \x83\r\n";
    List first(text);
    ASSERT_EQ(first.l.count, 1);
    EXPECT_EQ(first.Classes(), "A");
    const std::string written = Written(first.l);
    EXPECT_EQ(written, text);
    List again(written);
    ASSERT_EQ(again.l.count, 1);
    EXPECT_STREQ(again.l.trailing, "; end \x83\r\n");
}

} // namespace
