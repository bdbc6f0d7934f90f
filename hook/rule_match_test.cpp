// The first-match lookup over images made by the rule-file reader and image writer, and the
// bounds it keeps on images that do not hold what their header says.
#include "hook/rule_match.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/rules.h"

namespace {

std::vector<uint8_t> Image(std::string text) {
    RuleRecord recs[32];
    int n = ParseRuleText(text.data(), recs, 32);
    uint32_t size = RuleImageSize(recs, n, nullptr);
    std::vector<uint8_t> image(size);
    if (size) {
        EXPECT_EQ(FillRuleImage(recs, n, image.data(), size), size);
    }
    return image;
}

// A window as the Win32 side describes it.
struct Wnd {
    std::string cls = "Edit";
    std::string title = "Untitled - Notepad";
    int32_t id = 0;
    bool child = false;
    const char* path = "C:\\Windows\\notepad.exe";
};

RuleWindowFacts Facts(const Wnd& w) {
    RuleWindowFacts f{};
    f.style = w.child ? kRuleWndChild : 0;
    f.id = w.id;
    f.cls = w.cls.c_str();
    f.clsLen = static_cast<int>(w.cls.size());
    f.title = w.title.c_str();
    f.titleLen = static_cast<int>(w.title.size());
    f.path = w.path;
    f.pathLen = w.path ? static_cast<int>(strlen(w.path)) : 0;
    f.pathNamePos =
        w.path ? static_cast<int>(strrchr(w.path, '\\') ? strrchr(w.path, '\\') - w.path + 1 : 0)
               : 0;
    return f;
}

uint32_t Match(const std::vector<uint8_t>& image, const Wnd& w, uint32_t* value = nullptr) {
    RuleWindowFacts f = Facts(w);
    return MatchRuleImage(image.data(), image.size(), &f, value, nullptr);
}

Wnd Cls(const char* cls) {
    Wnd w;
    w.cls = cls;
    return w;
}
Wnd Path(const char* path) {
    Wnd w;
    w.path = path;
    return w;
}
Wnd Child(int32_t id) {
    Wnd w;
    w.child = true;
    w.id = id;
    return w;
}

struct Case {
    const char* name;
    const char* rules;
    Wnd wnd;
    uint32_t flags; // expected result
    uint32_t value;
};

const Case kCases[] = {
    {"class exact, case ignored", "0x41|7|0||0||4|Edit\r\n", Cls("EDIT"), 0x41, 7},
    {"class exact rejects a longer name", "0x41|7|0||0||4|Edit\r\n", Cls("Edit2"), 0, 0},
    {"class prefix takes both", "0x441|7|0||0||4|Edit\r\n", Cls("Edit2"), 0x441, 7},
    {"class prefix rejects a shorter name", "0x441|7|0||0||4|Edit\r\n", Cls("Edi"), 0, 0},
    {"short-form class rule", "Edit\r\n", Cls("edit"), 0x45, 0},
    {"bare file name matches the file part", "0x21|3|0||0|NOTEPAD.EXE||\r\n",
     Path("C:\\Windows\\notepad.exe"), 0x21, 3},
    {"bare file name needs the whole file part", "0x21|3|0||0|pad.exe||\r\n",
     Path("C:\\Windows\\notepad.exe"), 0, 0},
    {"full path matches that path", "0x21|3|0||0|C:\\Windows\\notepad.exe||\r\n",
     Path("c:\\windows\\NOTEPAD.exe"), 0x21, 3},
    {"full path rejects another folder", "0x21|3|0||0|C:\\Windows\\notepad.exe||\r\n",
     Path("D:\\notepad.exe"), 0, 0},
    {"no path: the file test passes", "0x21|3|0||0|notepad.exe||\r\n", Path(nullptr), 0x21, 3},
    {"file test off without flag 0x20", "0x41|3|0||0|other.exe|4|Edit\r\n", Wnd(), 0x41, 3},
    {"identifier passes a top-level window", "0x11|5|0||1234|||\r\n", Wnd(), 0x11, 5},
    {"identifier must equal a child's", "0x11|5|0||1234|||\r\n", Child(99), 0, 0},
    {"identifier equal", "0x11|5|0||1234|||\r\n", Child(1234), 0x11, 5},
    {"negative identifier", "0x11|5|0||-2|||\r\n", Child(-2), 0x11, 5},
    {"identifier not tested without flag 0x10", "0x01|5|0||1234|||\r\n", Child(99), 0x01, 5},
    {"title exact", "0x81|9|0|untitled - notepad|0|||\r\n", Wnd(), 0x81, 9},
    {"title exact rejects a prefix", "0x81|9|0|Untitled|0|||\r\n", Wnd(), 0, 0},
    {"title prefix", "0x881|9|0|Untitled|0|||\r\n", Wnd(), 0x881, 9},
    {"title not tested without flag 0x80", "0x41|9|0|Other|0||4|Edit\r\n", Wnd(), 0x41, 9},
    {"first match wins even when not in use", "0x42|1|0||0||4|Edit\r\n0x41|2|0||0||4|Edit\r\n",
     Wnd(), 0x42, 1},
    {"later rule when the first fails", "0x41|1|0||0||6|Static\r\n0x41|2|0||0||4|Edit\r\n", Wnd(),
     0x41, 2},
    {"all tests together", "0xF1|4|0|Untitled - Notepad|0|notepad.exe|4|EDIT\r\n", Wnd(), 0xF1, 4},
    {"one failing test rejects", "0xF1|4|0|Untitled - Notepad|0|write.exe|4|EDIT\r\n", Wnd(), 0, 0},
    {"double-byte class", "0x41|6|0||0||4|\x83\x7C\x83\x76\r\n", Cls("\x83\x7C\x83\x76"), 0x41, 6},
};

TEST(RuleMatch, Cases) {
    for (const Case& c : kCases) {
        std::vector<uint8_t> image = Image(c.rules);
        ASSERT_FALSE(image.empty()) << c.name;
        uint32_t value = 0xDEAD;
        EXPECT_EQ(Match(image, c.wnd, &value), c.flags) << c.name;
        EXPECT_EQ(value, c.flags ? c.value : 0xDEADu)
            << c.name << ": value written only on a match";
    }
}

TEST(RuleMatch, SecondValueAndNullOutputs) {
    std::vector<uint8_t> image = Image("0x41|0x11|0x22||0||4|Edit\r\n");
    const Wnd wnd;
    RuleWindowFacts f = Facts(wnd);
    uint32_t v = 0, v2 = 0;
    EXPECT_EQ(MatchRuleImage(image.data(), image.size(), &f, &v, &v2), 0x41u);
    EXPECT_EQ(v, 0x11u);
    EXPECT_EQ(v2, 0x22u);
    EXPECT_EQ(MatchRuleImage(image.data(), image.size(), &f, nullptr, nullptr), 0x41u);
}

// A title of 64 or more characters is read as its first 63, so a longer rule title only
// matches as a prefix.
TEST(RuleMatch, LongTitles) {
    std::string longTitle(70, 'a');
    std::string rule = "0x81|1|0|" + longTitle + "|0|||\r\n";
    Wnd w;
    w.title = longTitle.substr(0, kRuleTitleCap - 1);
    EXPECT_EQ(Match(Image(rule), w), 0u);
    std::string prefix = "0x881|1|0|" + longTitle.substr(0, 63) + "|0|||\r\n";
    EXPECT_EQ(Match(Image(prefix), w), 0x881u);
}

struct TitleReader {
    int calls = 0;
    const char* text = "Calc";
    static int Read(void* ctx, char* buf, int cap) {
        auto* r = static_cast<TitleReader*>(ctx);
        ++r->calls;
        int n = static_cast<int>(strlen(r->text));
        if (n > cap - 1) n = cap - 1;
        memcpy(buf, r->text, static_cast<size_t>(n));
        return n;
    }
};

TEST(RuleMatch, TitleIsReadOnlyWhenNeededAndOnce) {
    TitleReader reader;
    const Wnd wnd;
    RuleWindowFacts f = Facts(wnd);
    f.title = nullptr;
    f.readTitle = &TitleReader::Read;
    f.ctx = &reader;

    std::vector<uint8_t> noTitle = Image("0x41|1|0|Name|0||4|Edit\r\n");
    EXPECT_EQ(MatchRuleImage(noTitle.data(), noTitle.size(), &f, nullptr, nullptr), 0x41u);
    EXPECT_EQ(reader.calls, 0);

    std::vector<uint8_t> titles =
        Image("0x81|1|0|Other|0|||\r\n0x81|2|0|Notes|0|||\r\n0x881|3|0|cal|0|||\r\n");
    uint32_t v = 0;
    EXPECT_EQ(MatchRuleImage(titles.data(), titles.size(), &f, &v, nullptr), 0x881u);
    EXPECT_EQ(v, 3u);
    EXPECT_EQ(reader.calls, 1);

    // A reader that claims more than the buffer holds is cut to the buffer.
    reader.calls = 0;
    f.readTitle = [](void*, char* buf, int cap) {
        memset(buf, 'x', static_cast<size_t>(cap));
        return 1000;
    };
    std::vector<uint8_t> x = Image(("0x881|1|0|" + std::string(63, 'x') + "|0|||\r\n").c_str());
    EXPECT_EQ(MatchRuleImage(x.data(), x.size(), &f, nullptr, nullptr), 0x881u);
    // No reader: the title is empty.
    f.readTitle = nullptr;
    EXPECT_EQ(MatchRuleImage(titles.data(), titles.size(), &f, nullptr, nullptr), 0u);
}

void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Images from another process may say anything: every count, offset and length is checked
// against the mapping's size, and a record that points outside it never matches.
TEST(RuleMatch, ImagesThatLieAreReadWithinBounds) {
    const std::vector<uint8_t> good = Image("0xC1|1|0|Untitled - Notepad|0|notepad.exe|4|Edit\r\n");
    const Wnd w;
    ASSERT_EQ(Match(good, w), 0xC1u);
    const size_t rec = kRuleImageHeader;
    struct Lie {
        const char* name;
        size_t at;
        uint32_t value;
    } lies[] = {
        {"size beyond the mapping", 0, static_cast<uint32_t>(good.size() + 1)},
        {"size below the header", 0, 4},
        {"count beyond the size", 4, 2},
        {"huge count", 4, 0xFFFFFFFFu},
        {"class offset outside", rec + kRecClassOff, static_cast<uint32_t>(good.size())},
        {"class length outside", rec + kRecClassLen, 0xFFFFFFFFu},
        {"class offset wraps", rec + kRecClassOff, 0xFFFFFFFEu},
        {"title length outside", rec + kRecTitleLen, static_cast<uint32_t>(good.size())},
        {"title offset outside", rec + kRecTitleOff, 0x80000000u},
    };
    for (const Lie& l : lies) {
        std::vector<uint8_t> b = good;
        Set32(b, l.at, l.value);
        EXPECT_EQ(Match(b, w), 0u) << l.name;
    }
    // A file offset outside with a path given rejects; without a path the file is not read.
    std::vector<uint8_t> b = Image("0x21|1|0||0|notepad.exe||\r\n");
    Set32(b, rec + kRecFileOff, 0x7FFFFFF0u);
    EXPECT_EQ(Match(b, w), 0u);
    EXPECT_EQ(Match(b, Path(nullptr)), 0x21u);
    // Every cut of a sound image is read without reaching past the cut.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        RuleWindowFacts f = Facts(w);
        EXPECT_EQ(MatchRuleImage(cut.data(), cut.size(), &f, nullptr, nullptr), 0u) << n;
    }
    RuleWindowFacts f = Facts(w);
    EXPECT_EQ(MatchRuleImage(nullptr, 100, &f, nullptr, nullptr), 0u);
    EXPECT_EQ(MatchRuleImage(good.data(), good.size(), nullptr, nullptr, nullptr), 0u);
}

// Facts out of range are clamped, never used to index.
TEST(RuleMatch, FactsOutOfRange) {
    std::vector<uint8_t> image = Image("0x21|1|0||0|notepad.exe||\r\n");
    const Wnd wnd;
    RuleWindowFacts f = Facts(wnd);
    f.pathNamePos = 1000;
    EXPECT_EQ(MatchRuleImage(image.data(), image.size(), &f, nullptr, nullptr), 0u);
    f.pathNamePos = -5;
    EXPECT_EQ(MatchRuleImage(image.data(), image.size(), &f, nullptr, nullptr), 0u);
    f = Facts(wnd);
    f.cls = nullptr;
    f.clsLen = 50;
    std::vector<uint8_t> cls = Image("Edit\r\n");
    EXPECT_EQ(MatchRuleImage(cls.data(), cls.size(), &f, nullptr, nullptr), 0u);
}

} // namespace

namespace {

// The matcher lowers bytes through a table filled once per process: it holds what lowering
// each byte on its own gives, for every byte (under Wine with the Japanese code page too), so
// a lookup answers as lowering per comparison would.
TEST(RuleMatch, LoweringTableIsTheSystemsLowering) {
    const char* table = CpLowerTableA();
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], CpLowerA(static_cast<char>(i))) << "byte " << i;
    EXPECT_EQ(CpLowerTableA(), table) << "filled once";
}

// Every pair of bytes compares through the matcher as lowering both would compare them.
TEST(RuleMatch, CaseFoldedComparisonOfEveryBytePair) {
    int tested = 0;
    for (int a = 1; a < 256; ++a) {
        const std::string cls(1, static_cast<char>(a));
        const std::string text = "0x0041|0x00000001|0||-1||1|" + cls + "\r\n";
        const std::vector<uint8_t> image = Image(text);
        Wnd longer;
        longer.cls = "zz";
        RuleWindowFacts lf = Facts(longer);
        uint32_t v = 0;
        // A byte the rule reader does not keep as a one-byte class (a lead byte) tests nothing.
        if (image.empty() || (MatchRuleImage(image.data(), image.size(), &lf, &v, nullptr) & 1))
            continue;
        ++tested;
        for (int b = 1; b < 256; ++b) {
            Wnd w;
            w.cls = std::string(1, static_cast<char>(b));
            RuleWindowFacts f = Facts(w);
            uint32_t value = 0;
            const bool want =
                a == b || CpLowerA(static_cast<char>(a)) == CpLowerA(static_cast<char>(b));
            EXPECT_EQ((MatchRuleImage(image.data(), image.size(), &f, &value, nullptr) & 1) != 0,
                      want)
                << a << " " << b;
        }
    }
    EXPECT_GT(tested, 150) << "bytes kept as one-byte classes";
}

} // namespace

namespace {

// Texts longer than the matcher lowers ahead are compared byte by byte as they stand, with the
// same answers.
TEST(RuleMatch, PathLongerThanTheLoweredCopy) {
    const std::string folder = "C:\\" + std::string(600, 'D') + "\\";
    const std::string path = folder + "notepad.exe";
    const std::vector<uint8_t> image = Image("0x21|3|0||0|NOTEPAD.EXE||\r\n");
    Wnd w = Path(path.c_str());
    RuleWindowFacts f = Facts(w);
    uint32_t value = 0;
    EXPECT_EQ(MatchRuleImage(image.data(), image.size(), &f, &value, nullptr), 0x21u);
    EXPECT_EQ(value, 3u);
    const std::string other = folder + "notepad.exf";
    w = Path(other.c_str());
    f = Facts(w);
    EXPECT_EQ(MatchRuleImage(image.data(), image.size(), &f, &value, nullptr), 0u);
}

std::vector<uint8_t> ImageOf(std::string text, int cap) {
    std::vector<RuleRecord> recs(static_cast<size_t>(cap));
    const int n = ParseRuleText(text.data(), recs.data(), cap);
    std::vector<uint8_t> image(RuleImageSize(recs.data(), n, nullptr));
    if (!image.empty()) {
        EXPECT_EQ(FillRuleImage(recs.data(), n, image.data(), static_cast<uint32_t>(image.size())),
                  image.size());
    }
    return image;
}

struct Answer {
    uint32_t flags, value, value2;
    bool operator==(const Answer& o) const {
        return flags == o.flags && value == o.value && value2 == o.value2;
    }
};

Answer Lookup(const std::vector<uint8_t>& image, const RuleWindowFacts& f, const RuleIndex* index) {
    Answer a = {0, 0, 0};
    a.flags = MatchRuleImage(image.data(), image.size(), &f, &a.value, &a.value2, index);
    return a;
}

// The digest of a view skips only records that cannot match: over random rules and windows
// drawn from a few texts that differ in case, length and prefix, every lookup gives the full
// scan's answer, and records past the digest's cap are still found.
TEST(RuleMatch, DigestedLookupGivesTheFullScansAnswer) {
    const char* classes[] = {"Edit", "EDIT", "edit2", "Edi", "Static", "\x83\x7C\x83\x76", "a", ""};
    const char* titles[] = {"", "Untitled", "untitled - notepad", "Other"};
    const char* files[] = {"", "notepad.exe", "C:\\Windows\\NOTEPAD.EXE", "write.exe"};
    std::mt19937 rng(25);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int matched = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int rules = 1 + pick(40);
        for (int i = 0; i < rules; ++i) {
            const std::string cls = classes[pick(8)];
            const uint32_t flags = 1 | 0x10u * pick(2) | 0x20u * pick(2) | 0x40u * pick(2) |
                                   0x80u * pick(2) | 0x400u * pick(2) | 0x800u * pick(2);
            char hex[16];
            snprintf(hex, sizeof hex, "0x%X", flags);
            text += std::string(hex) + "|" + std::to_string(i) + "|" + std::to_string(round) + "|" +
                    titles[pick(4)] + "|" + std::to_string(pick(3) - 1) + "|" + files[pick(4)] +
                    "|" + std::to_string(cls.size()) + "|" + cls + "\r\n";
        }
        const std::vector<uint8_t> image = ImageOf(text, rules);
        RuleIndex index;
        IndexRuleImage(image.data(), image.size(), &index);
        for (int k = 0; k < 20; ++k) {
            Wnd w;
            w.cls = classes[pick(8)];
            w.title = titles[pick(4)];
            w.child = pick(2) != 0;
            w.id = pick(3) - 1;
            const char* paths[] = {nullptr, "C:\\Windows\\notepad.exe", "D:\\write.exe"};
            w.path = paths[pick(3)];
            const RuleWindowFacts f = Facts(w);
            const Answer full = Lookup(image, f, nullptr);
            EXPECT_TRUE(Lookup(image, f, &index) == full) << text << "class " << w.cls;
            matched += full.flags != 0;
        }
    }
    EXPECT_GT(matched, 1000) << "lookups that found a record";

    // Past the cap: the last record of many is the only one of the window's class.
    std::string text;
    for (uint32_t i = 0; i < kRuleIndexCap + 10; ++i)
        text += "0x41|1|0||0||5|Other\r\n";
    text += "0x41|2|0||0||4|Edit\r\n";
    const std::vector<uint8_t> many = ImageOf(text, static_cast<int>(kRuleIndexCap) + 11);
    RuleIndex index;
    IndexRuleImage(many.data(), many.size(), &index);
    EXPECT_EQ(index.count, kRuleIndexCap);
    const Wnd upper = Cls("EDIT");
    const Answer want = {0x41, 2, 0};
    EXPECT_TRUE(Lookup(many, Facts(upper), &index) == want);
    IndexRuleImage(nullptr, 100, &index);
    EXPECT_EQ(index.count, 0u) << "an image that is not sound digests nothing";
}

} // namespace
