// Rule files: the reader's cases, the writer's line format and a byte-for-byte round trip,
// the image layout and its size, and the shipped templates.
#include "common/rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/heap.h"
#include "common/rules_fixture_test.h"

namespace {

using namespace rulestest;

Rule Short(const std::string& cls) {
    return {0x45, 0, 0, "", -1, "", cls};
}

struct ParseCase {
    const char* name;
    std::string text;
    std::vector<Rule> want;
};

// CP932 double-byte characters: "ポ" is 0x83 0x7C, its trail byte the separator's; "あ" 0x82 0xA0.
const ParseCase kParseCases[] = {
    {"all fields, class length 0 takes the rest of the line",
     "0x0041|0x00000001|0|Title|-1|a.exe||Edit\r\n",
     {{0x41, 1, 0, "Title", -1, "a.exe", "Edit"}}},
    {"numbers in all accepted forms",
     "41|0X053F0BE9|0x00000002|t| -12abc|f|4|Edit\r\n",
     {{0x41, 0x053F0BE9, 2, "t", -12, "f", "Edit"}}},
    {"class length runs across the line end and takes the next line",
     "0x41|1|0|t|0|f|5|abc\r\nnext line\r\nEdit\r\n",
     {{0x41, 1, 0, "t", 0, "f", "abc\r\n"}, Short("Edit")}},
    {"class length beyond the text: no class",
     "0x41|1|0|t|0|f|99|abc",
     {{0x41, 1, 0, "t", 0, "f", ""}}},
    {"comment ended by a single LF", ";comment\nEdit\r\n", {Short("Edit")}},
    {"last rule without line end", "0x41|1|0|t|7|f|4|Edit", {{0x41, 1, 0, "t", 7, "f", "Edit"}}},
    {"class with a bar, written with its length",
     "0x41|1|0|t|0|f|3|a|b\r\nX\r\n",
     {{0x41, 1, 0, "t", 0, "f", "a|b"}, Short("X")}},
    {"a line of only a class name", "Notepad\r\n", {Short("Notepad")}},
    {"fewer than seven separators: the whole line is a class",
     "0x41|1|0|t|0|f\r\n",
     {Short("0x41|1|0|t|0|f")}},
    {"comments are ';' or '!' in the first byte only",
     ";a\r\n!b\r\n ;c\r\n#d\r\n",
     {Short(" ;c"), Short("#d")}},
    {"runs of line ends are skipped", "\r\n\r\n\nA\r\r\n\nB", {Short("A"), Short("B")}},
    {"class length that cuts a double-byte character: no class",
     "0x41|1|0|t|0|f|1|\x82\xA0\r\nB\r\n",
     {{0x41, 1, 0, "t", 0, "f", ""}, Short("B")}},
    {"a trail byte equal to the separator stays in its field",
     "0x81|0|0|\x83\x7C|0|\x83\x7C.exe||X\r\n",
     {{0x81, 0, 0, "\x83\x7C", 0, "\x83\x7C.exe", "X"}}},
    {"exact class length, the next line is its own",
     "0x41|1|0|t|0|f|4|Edit\r\nB\r\n",
     {{0x41, 1, 0, "t", 0, "f", "Edit"}, Short("B")}},
    {"rule lines ended by a single LF or CR do not swallow the next",
     "0x41|1|0|t|0|f||A\n0x41|2|0|t|0|f|1|B\r0x41|3|0|t|0|f||C",
     {{0x41, 1, 0, "t", 0, "f", "A"},
      {0x41, 2, 0, "t", 0, "f", "B"},
      {0x41, 3, 0, "t", 0, "f", "C"}}},
    {"text after the class terminator is ignored",
     "0x41|1|0|t|0|f|2|ABxyz\r\nB\r\n",
     {{0x41, 1, 0, "t", 0, "f", "AB"}, Short("B")}},
    {"empty fields", "0|0|0||-1|||\r\n", {{0, 0, 0, "", -1, "", ""}}},
    {"only comments and line ends", ";x\r\n\r\n!y", {}},
    {"empty text", "", {}},
};

TEST(RuleFile, Reader) {
    for (const ParseCase& c : kParseCases)
        EXPECT_EQ(Parse(c.text), c.want) << c.name;
}

TEST(RuleFile, LineCountBoundsTheParse) {
    for (const ParseCase& c : kParseCases)
        EXPECT_GE(CountRuleLines(c.text.c_str()), static_cast<int>(c.want.size())) << c.name;
    EXPECT_EQ(CountRuleLines(";a\nA\r\n!b\rB"), 2);
    // A lead byte as the class terminator right before a line end: the rest of the line is
    // skipped from the byte after it, so the next line is a rule of its own.
    const char* text = "||||||1|B\xFB\r0";
    EXPECT_EQ(CountRuleLines(text), 2);
    EXPECT_EQ(Parse(text), (std::vector<Rule>{{0, 0, 0, "", 0, "", "B"}, Short("0")}));
}

// The record array is the parser's last bound against the text: with fewer slots than rules it
// stops at its capacity and writes nothing beyond it.
TEST(RuleFile, ParseStopsAtTheRecordCapacity) {
    struct Case {
        int cap;
        int parsed;
    } const cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {6, 5}};
    for (const Case& c : cases) {
        std::string text = "A\r\nB\r\n;note\r\nC\r\n0x1|0|0|t|-1||1|D\r\nE";
        // Exactly `cap` records on the heap, so ASan sees one written past them.
        std::vector<RuleRecord> recs(static_cast<size_t>(c.cap));
        EXPECT_EQ(ParseRuleText(text.data(), recs.data(), c.cap), c.parsed) << c.cap;
        if (c.parsed >= 2) {
            EXPECT_EQ(std::string(recs[1].cls), "B") << c.cap;
        }
    }
}

#ifndef _WIN32
TEST(RuleFile, AllocationFailureGivesNoRules) {
    std::string text = "Edit\r\n";
    HeapFailAfter(0);
    RuleRecord* recs = reinterpret_cast<RuleRecord*>(1);
    EXPECT_EQ(ParseRuleBuffer(text.data(), &recs), 0);
    EXPECT_EQ(recs, nullptr);
    HeapFailAfter(-1);
}
#endif

TEST(RuleFile, SpansAndComments) {
    std::string text = ";c1\r\n0x41|1|0|t|0|f|5|abc\r\nnext\r\n;c2\nEdit\r\n\r\n!c3";
    const std::string original = text;
    RuleRecord recs[4];
    RuleSpan spans[4];
    ASSERT_EQ(ParseRuleTextSpans(text.data(), recs, spans, 4), 2);
    EXPECT_EQ(spans[0].start, 5);
    EXPECT_EQ(original.substr(static_cast<size_t>(spans[1].start), 4), "Edit");
    char out[64];
    int n = CollectRuleComments(original.c_str(), spans[0].end, spans[1].start, out);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), ";c2\r\n")
        << "the class took the next line";
    n = CollectRuleComments(original.c_str(), spans[1].end, static_cast<int>(original.size()), out);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), "!c3\r\n");
    EXPECT_EQ(CollectRuleComments(original.c_str(), 0, spans[0].start, nullptr), 5);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::string Str(const std::vector<uint8_t>& b, uint32_t off) {
    return std::string(reinterpret_cast<const char*>(b.data() + off));
}

std::vector<uint8_t> Image(std::string text, int* kept = nullptr) {
    RuleRecord recs[16];
    int n = ParseRuleText(text.data(), recs, 16);
    uint32_t size = RuleImageSize(recs, n, kept);
    std::vector<uint8_t> image(size, 0xCC);
    if (size) {
        EXPECT_EQ(FillRuleImage(recs, n, image.data(), size), size);
    }
    return image;
}

TEST(RuleImage, LayoutAndSize) {
    int kept = -1;
    std::vector<uint8_t> b =
        Image("0x00F1|0x00000011|0x00000022|Title|12|C:\\bin\\ed*it.exe|4|Edit\r\n" // all tests
              "0x0000|1|0|Unused|0|x.exe|1|X\r\n"                                   // left out
              "0x0002|0x00000033|0|NoCaption|7|y.exe|2|YY\r\n" // kept, tests nothing
              "Static\r\n",                                    // short form
              &kept);
    ASSERT_EQ(kept, 3);
    // 44 x 3 + 10, then 4 + title (only with 0x80) + file + class, as parsed, per kept rule.
    const uint32_t size = 44 * 3 + 10 + (4 + 5 + 16 + 4) + (4 + 0 + 5 + 2) + (4 + 0 + 0 + 6);
    ASSERT_EQ(b.size(), size);
    EXPECT_EQ(U32(b, 0), size);
    EXPECT_EQ(U32(b, 4), 3u);

    const size_t r0 = 8, r1 = 8 + 44, r2 = 8 + 88;
    const uint32_t area = 8 + 44 * 3;
    EXPECT_EQ(U32(b, r0 + kRecFlags), 0xF1u);
    EXPECT_EQ(U32(b, r0 + kRecValue), 0x11u);
    EXPECT_EQ(U32(b, r0 + kRecValue2), 0x22u);
    EXPECT_EQ(U32(b, r0 + kRecTitleOff), area);
    EXPECT_EQ(Str(b, area), "Title");
    EXPECT_EQ(U32(b, r0 + kRecTitleLen), 5u);
    EXPECT_EQ(U32(b, r0 + kRecId), 12u);
    EXPECT_EQ(U32(b, r0 + kRecFileOff), area + 6);
    EXPECT_EQ(Str(b, area + 6), "C:\\bin\\ed") << "cut before '*'";
    EXPECT_EQ(U32(b, r0 + kRecFileLen), 9u);
    EXPECT_EQ(U32(b, r0 + kRecFileNamePos), 7u);
    EXPECT_EQ(U32(b, r0 + kRecClassOff), area + 16);
    EXPECT_EQ(Str(b, area + 16), "Edit");
    EXPECT_EQ(U32(b, r0 + kRecClassLen), 4u);

    // Without match flags the strings are stored empty and the identifier as -1.
    EXPECT_EQ(U32(b, r1 + kRecFlags), 2u);
    EXPECT_EQ(U32(b, r1 + kRecValue), 0x33u);
    EXPECT_EQ(U32(b, r1 + kRecTitleLen), 0u);
    EXPECT_EQ(U32(b, r1 + kRecTitleOff), area + 21);
    EXPECT_EQ(b[area + 21], 0);
    EXPECT_EQ(U32(b, r1 + kRecId), 0xFFFFFFFFu);
    EXPECT_EQ(U32(b, r1 + kRecFileOff), area + 22);
    EXPECT_EQ(U32(b, r1 + kRecFileLen), 0u);
    EXPECT_EQ(U32(b, r1 + kRecFileNamePos), 0u);
    EXPECT_EQ(U32(b, r1 + kRecClassOff), area + 23);
    EXPECT_EQ(U32(b, r1 + kRecClassLen), 0u);

    EXPECT_EQ(U32(b, r2 + kRecFlags), 0x45u);
    EXPECT_EQ(U32(b, r2 + kRecId), 0xFFFFFFFFu);
    EXPECT_EQ(U32(b, r2 + kRecClassOff), area + 26);
    EXPECT_EQ(Str(b, area + 26), "Static");
    EXPECT_EQ(U32(b, r2 + kRecClassLen), 6u);
    // The final zero byte follows the last string; the rest of the size is zero.
    for (uint32_t i = area + 33; i < size; ++i)
        EXPECT_EQ(b[i], 0) << i;
}

TEST(RuleImage, BareFileNameHasIndexZero) {
    std::vector<uint8_t> b = Image("0x21|1|0||0|notepad.exe||\r\n");
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(U32(b, 8 + kRecFileLen), 11u);
    EXPECT_EQ(U32(b, 8 + kRecFileNamePos), 0u);
}

TEST(RuleImage, NoRuleInUseGivesNoImage) {
    int kept = -1;
    EXPECT_TRUE(Image("0x40|1|0|t|0|f|4|Edit\r\n0x0|0|0||0|||\r\n", &kept).empty());
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(RuleImageSize(nullptr, 0, nullptr), 0u);
    RuleRecord r{};
    r.flags = 1;
    EXPECT_EQ(FillRuleImage(&r, 1, nullptr, 100), 0u);
    uint8_t small[8];
    EXPECT_EQ(FillRuleImage(&r, 1, small, sizeof small), 0u);
}

std::string Narrow(const WChar* s) {
    std::string out;
    for (; *s; ++s)
        out += static_cast<char>(*s);
    return out;
}

TEST(RuleImage, MappingName) {
    WChar name[64];
    EXPECT_EQ(FormatRuleImageName(name, 64, KELO_RULE_STEM_WHEEL, 0x10010, 0x9F00BA1Cu, 3), 31);
    EXPECT_EQ(Narrow(name), "Kelo64MapFlag0x10010 9F00BA1C 3");
    EXPECT_GT(FormatRuleImageName(name, 64, KELO_RULE_STEM_WINDOW, 0xABCDEF01u, 0x1234u, 255), 0);
    EXPECT_EQ(Narrow(name), "Kelo64MapWnd0xABCDEF01 00001234 255");
    EXPECT_GT(FormatRuleImageName(name, 64, KELO_RULE_STEM_WINDOW, 0, 0, 0), 0);
    EXPECT_EQ(Narrow(name), "Kelo64MapWnd0x0 00000000 0");
    EXPECT_EQ(FormatRuleImageName(name, 31, KELO_RULE_STEM_WHEEL, 0x10010, 0x9F00BA1Cu, 3), 0);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(FormatRuleImageName(name, 32, KELO_RULE_STEM_WHEEL, 0x10010, 0x9F00BA1Cu, 3), 31);
}

// The templates are shipped beside the programs; every rule in them must be in use and match
// by class only.
std::string ReadTemplate(const char* name) {
    std::string here = __FILE__;
    std::string root = here.substr(0, here.rfind("common"));
    std::ifstream in(root + "main/templates/" + name, std::ios::binary);
    if (!in) in.open("Z:" + root + "main/templates/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Wheel rules: 0 leaves the wheel to the window, 1 forwards it without conversion. Window
// rules: 0x8000 keeps the window out of the snap targets, 0x050A040D snaps without translucency.
TEST(RuleTemplates, ParseIntoTheIntendedRules) {
    struct Case {
        const char* file;
        std::vector<std::pair<std::string, uint32_t>> rules; // class, value
    } cases[] = {
        {"InitFlag.ini",
         {{"ApplicationFrameWindow", 0},
          {"Windows.UI.Core.CoreWindow", 0},
          {"Windows.UI.Input.InputSite.WindowClass", 0},
          {"NetUIHWND", 1},
          {"Chrome_RenderWidgetHostHWND", 1},
          {"MozillaWindowClass", 1}}},
        {"InitWnd.ini",
         {{"Windows.UI.Core.CoreWindow", 0x8000},
          {"XamlExplorerHostIslandWindow", 0x8000},
          {"ApplicationFrameWindow", 0x050A040D}}},
    };
    for (const Case& c : cases) {
        std::string text = ReadTemplate(c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        // The same bytes read the same under every code page: no garbled titles on a system
        // whose code page is not the author's.
        for (char ch : text)
            EXPECT_EQ(static_cast<unsigned char>(ch) & 0x80, 0) << c.file << ": not ASCII";
        std::vector<Rule> rules = Parse(text);
        ASSERT_EQ(rules.size(), c.rules.size()) << c.file;
        for (size_t i = 0; i < rules.size(); ++i) {
            const Rule& r = rules[i];
            EXPECT_EQ(r.flags, kRuleInUse | kRuleMatchClass) << c.file << " " << r.cls;
            EXPECT_EQ(r.cls, c.rules[i].first) << c.file;
            EXPECT_EQ(r.value, c.rules[i].second) << c.file << " " << r.cls;
            EXPECT_FALSE(r.title.empty()) << c.file;
        }
        int kept = 0;
        EXPECT_GT(Image(text, &kept).size(), 0u);
        EXPECT_EQ(static_cast<size_t>(kept), c.rules.size());
    }
}

} // namespace
