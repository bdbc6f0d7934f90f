// The settings text reader and writer, byte for byte. Runs natively (code page 932 table) and
// under Wine (the system's ACP 932), so the double-byte cases meet the real CharNextA there.
#include "common/ini_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "common/heap.h"

namespace {

using WString = std::basic_string<WChar>;

// An IniText owned by the test.
class Text {
  public:
    explicit Text(const std::string& bytes) : text_(IniFromBytes(bytes.data(), bytes.size())) {}
    Text() = default;
    ~Text() { IniFree(text_); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    IniText get() const { return text_; }
    std::string str() const { return text_ ? std::string(text_) : std::string("<null>"); }
    // Takes what a setter returned; a null result leaves the old text in place.
    bool Take(IniText next) {
        if (!next) return false;
        text_ = next;
        return true;
    }

  private:
    IniText text_ = nullptr;
};

WString GetString(const char* text, const char* section, const char* key,
                  const WChar* def = KW("<def>")) {
    WChar buf[64];
    buf[0] = 0;
    IniGetString(section, key, def, buf, 64, text);
    return WString(buf);
}

TEST(IniGetString, ReadsTheSyntaxAsWritten) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const WChar* value;
    };
    const Case cases[] = {
        {"[Main]\r\nKey=1\r\n", "MAIN", "key", KW("1")},
        {"[main]\r\nkey=1\r\n", "Main", "KEY", KW("1")},
        // A blank before '=' belongs to the name.
        {"[A]\r\nk =1\r\n", "A", "k", KW("<def>")},
        {"[A]\r\nk =1\r\n", "A", "k ", KW("1")},
        // Duplicates: the first key, the first section.
        {"[A]\r\nk=1\r\nk=2\r\n", "A", "k", KW("1")},
        {"[A]\r\nx=1\r\n[A]\r\nk=2\r\n", "A", "k", KW("<def>")},
        // Comments, and a '[' line without ']' that is no header.
        {"[A]\r\n;k=1\r\n  #k=2\r\n\t!k=3\r\nk=4", "A", "k", KW("4")},
        {"[A]\r\n[B\r\nk=1\r\n", "A", "k", KW("1")},
        // Values are not trimmed; names start at the first non-blank byte.
        {"[A]\r\nk=  v  \r\n", "A", "k", KW("  v  ")},
        {"  [A]\r\n \t k=1", "A", "k", KW("1")},
        // Blanks between the brackets belong to the name; text after ']' is ignored.
        {"[ A ]\r\nk=1", "A", "k", KW("<def>")},
        {"[ A ]\r\nk=1", " A ", "k", KW("1")},
        {"[A] tail\r\nk=1", "A", "k", KW("1")},
        // A section ends at the next header.
        {"[A]\r\nk=1\r\n[B]\r\nj=2", "A", "j", KW("<def>")},
        {"[A]\r\nk=1\r\n[B]\r\nj=2", "B", "j", KW("2")},
        // LF alone, CR alone, empty lines.
        {"[A]\nk=1\nj=2", "A", "j", KW("2")},
        {"[A]\rk=1\rj=2\r", "A", "j", KW("2")},
        {"\r\n\r\n[A]\r\n\r\n\r\nk=1\r\n", "A", "k", KW("1")},
        {"[A]\r\nk=1=2\r\n", "A", "k", KW("1=2")},
        {"[A]\r\nnoequals\r\nk=1\r\n", "A", "noequals", KW("<def>")},
        {"[A]\r\nk=\r\n", "A", "k", KW("")},
        {"k=1\r\n[A]\r\n", "A", "k", KW("<def>")},
        // Double-byte names whose trail bytes equal ']', '[' and '\'.
        {"[\x81\x5D]\r\nk=1\r\n", "\x81\x5D", "k", KW("1")},
        {"[x\x81\x5D]y]\r\nk=1\r\n", "x\x81\x5D]y", "k", KW("<def>")},
        {"[x\x81\x5D]y]\r\nk=1\r\n", "x\x81\x5D", "k", KW("1")},
        {"[A]\r\n\x81\x5B"
         "k=1\r\n",
         "A",
         "\x81\x5B"
         "k",
         KW("1")},
        {"[A]\r\n\x95\x5C=\x95\x5C\r\n", "A", "\x95\x5C", KW("\x8868")},
        // A stray lead byte at the end of a line does not swallow the line end.
        {"[A]\nk=1\x81\nj=2\n", "A", "j", KW("2")},
        {"[A\x81\n]\nj=2\n", "A\x81\n", "j", KW("<def>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetString(c.text, c.section, c.key), WString(c.value))
            << c.text << " [" << c.section << "] " << c.key;
}

TEST(IniGetString, CountsAndBuffers) {
    const char* text = "[A]\r\nk=abc\r\ne=\r\nd=\x95\x5C\x95\x5C\r\n";
    WChar buf[8];
    // No buffer: the byte length, so the caller can allocate and ask again.
    EXPECT_EQ(IniGetString("A", "k", nullptr, nullptr, 0, text), 3);
    EXPECT_EQ(IniGetString("A", "d", nullptr, nullptr, 0, text), 4);
    EXPECT_EQ(IniGetString("A", "d", nullptr, buf, 8, text), 2);
    EXPECT_EQ(WString(buf), WString(KW("\x8868\x8868")));
    // Too long for the buffer: empty.
    buf[0] = 'X';
    EXPECT_EQ(IniGetString("A", "k", nullptr, buf, 3, text), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(IniGetString("A", "k", nullptr, buf, 4, text), 3);
    EXPECT_EQ(WString(buf), WString(KW("abc")));
    // Empty value and missing key with an empty default look the same.
    buf[0] = 'X';
    EXPECT_EQ(IniGetString("A", "e", KW("def"), buf, 8, text), 0);
    EXPECT_EQ(buf[0], 0);
    buf[0] = 'X';
    EXPECT_EQ(IniGetString("A", "none", KW(""), buf, 8, text), 0);
    EXPECT_EQ(buf[0], 0);
    // A missing key copies the default cut to the buffer; a null default leaves it alone.
    EXPECT_EQ(IniGetString("A", "none", KW("defaults"), buf, 4, text), 0);
    EXPECT_EQ(WString(buf), WString(KW("def")));
    buf[0] = 'X';
    EXPECT_EQ(IniGetString("A", "none", nullptr, buf, 8, text), 0);
    EXPECT_EQ(buf[0], 'X');
    EXPECT_EQ(IniGetString("A", "k", KW("d"), buf, 8, nullptr), 0);
    EXPECT_EQ(WString(buf), WString(KW("d")));
}

TEST(IniGetNumber, DecimalAndHexadecimalValues) {
    struct IntCase {
        const char* value;
        int result;
    };
    const IntCase ints[] = {
        {"  -12ab", -12}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"abc", 0},
        {"+5", 5},        {"2147483647", INT_MAX},  {"-2147483648", INT_MIN},  {"", 0},
    };
    for (const IntCase& c : ints) {
        const std::string text = std::string("[A]\r\nk=") + c.value + "\r\n";
        EXPECT_EQ(IniGetInt("A", "k", 77, text.c_str()), c.result) << c.value;
    }
    EXPECT_EQ(IniGetInt("A", "missing", 77, "[A]\r\nk=1"), 77);
    EXPECT_EQ(IniGetInt("A", "k", 77, nullptr), 77);

    struct HexCase {
        const char* value;
        uint32_t result;
    };
    const HexCase hexes[] = {
        {"ff", 255},
        {"0xFF", 255},
        {" 0Xff", 255},
        {"0x", 0},
        {"-1", 0},
        {"123456789", 0x12345678u},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"\t0x1g", 1},
        {"x1", 0},
    };
    for (const HexCase& c : hexes) {
        const std::string text = std::string("[A]\r\nk=") + c.value + "\r\n";
        EXPECT_EQ(IniGetHex("A", "k", 77, text.c_str()), c.result) << c.value;
    }
    EXPECT_EQ(IniGetHex("B", "k", 77, "[A]\r\nk=1"), 77u);
    EXPECT_EQ(ParseHexA(nullptr), 0u);
    EXPECT_EQ(ParseDecA(nullptr), 0);
}

TEST(IniGetHexList, ReadsValuesOfOneLine) {
    const uint32_t defs[3] = {0xD0, 0xD1, 0xD2};
    struct Case {
        const char* text;
        int count;
        int read;
        uint32_t out[3];
    };
    const Case cases[] = {
        {"[A]\r\nk=0x000010:0x00000020\r\n", 2, 2, {0x10, 0x20, 0}},
        {"[A]\r\nk=0x10\r\n", 2, 1, {0x10, 0xD1, 0}},
        // The next line is never read.
        {"[A]\r\nk=0x10\r\nj=5\r\n", 3, 1, {0x10, 0xD1, 0xD2}},
        {"[A]\r\nk=1, 2 ,3\r\n", 3, 3, {1, 2, 3}},
        {"[A]\r\nk=1:\r\n2\r\n", 2, 1, {1, 0xD1, 0}},
        {"[A]\r\nk= 1 2\r\n", 2, 2, {1, 2, 0}},
        {"[A]\r\nk=\r\n", 2, 1, {0, 0xD1, 0}},
        {"[A]\r\nj=1\r\n", 2, 0, {0xD0, 0xD1, 0}},
        // A double-byte separator whose trail byte is a letter is skipped whole.
        {"[A]\r\nk=1\x88\x41 2\r\n", 2, 2, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        uint32_t out[3] = {0, 0, 0};
        EXPECT_EQ(IniGetHexList("A", "k", defs, out, c.count, c.text), c.read) << c.text;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(out[i], c.out[i]) << c.text << " element " << i;
    }
    uint32_t out[2] = {9, 9};
    EXPECT_EQ(IniGetHexList("A", "k", defs, out, 2, nullptr), 0);
    EXPECT_EQ(out[1], 0xD1u);
    EXPECT_EQ(IniGetHexList("A", "k", nullptr, nullptr, 2, "[A]\r\nk=1:2"), 2);
}

TEST(IniFind, CursorsStopWhereTheWriterInserts) {
    Text t("[A]\r\nk=1\r\n\r\n\r\n[B]\r\nj=2");
    char* cursor = t.get();
    char* body = IniFindSection("a", &cursor);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body, t.get() + 5);
    EXPECT_EQ(cursor, body);
    char* keyCursor = cursor;
    EXPECT_EQ(IniFindKey("missing", &keyCursor), nullptr);
    // Before the empty lines that precede the next header.
    EXPECT_EQ(keyCursor, t.get() + 10);
    keyCursor = cursor;
    char* value = IniFindKey("K", &keyCursor);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value, t.get() + 7);
    EXPECT_EQ(keyCursor, t.get() + 10);
    cursor = t.get();
    EXPECT_EQ(IniFindSection("C", &cursor), nullptr);
    EXPECT_EQ(*cursor, 0);
    // At the end of the text the insertion point is the end.
    cursor = t.get();
    ASSERT_NE(IniFindSection("B", &cursor), nullptr);
    EXPECT_EQ(IniFindKey("x", &cursor), nullptr);
    EXPECT_EQ(*cursor, 0);
}

TEST(IniSetString, BuildsSectionsAndKeysByteForByte) {
    Text t;
    ASSERT_TRUE(t.Take(IniSetString("A", "k", KW("v"), t.get())));
    EXPECT_EQ(t.str(), "[A]\r\nk=v\r\n");
    ASSERT_TRUE(t.Take(IniSetString("B", "x", KW("1"), t.get())));
    EXPECT_EQ(t.str(), "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n");
    ASSERT_TRUE(t.Take(IniSetString("a", "j", KW("2"), t.get())));
    EXPECT_EQ(t.str(), "[A]\r\nk=v\r\nj=2\r\n\r\n[B]\r\nx=1\r\n");
    ASSERT_TRUE(t.Take(IniSetString("A", "k", nullptr, t.get())));
    EXPECT_EQ(t.str(), "[A]\r\nk=\r\nj=2\r\n\r\n[B]\r\nx=1\r\n");
}

TEST(IniSetString, EditsKeepEveryOtherByte) {
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const WChar* value;
        const char* after;
    };
    const Case cases[] = {
        // Shorter, equal and longer values.
        {";c\r\n[A]\r\n k=long\r\n#x\r\n", "A", "k", KW("s"), ";c\r\n[A]\r\n k=s\r\n#x\r\n"},
        {"[A]\r\nk=abc\nz=1", "A", "K", KW("xyz"), "[A]\r\nk=xyz\nz=1"},
        {"[A]\r\nk=1\r\nz", "A", "k", KW("12345"), "[A]\r\nk=12345\r\nz"},
        // The first of two keys, the first of two sections.
        {"[A]\r\nk=1\r\nk=2\r\n", "A", "k", KW("3"), "[A]\r\nk=3\r\nk=2\r\n"},
        {"[A]\r\nx=1\r\n[A]\r\nk=2\r\n", "A", "k", KW("3"), "[A]\r\nx=1\r\nk=3\r\n[A]\r\nk=2\r\n"},
        // New keys go behind the section's last non-empty line.
        {"[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "k", KW("2"), "[A]\r\nx=1\r\nk=2\r\n\r\n[B]\r\n"},
        {"[A]\r\nx=1", "A", "k", KW("2"), "[A]\r\nx=1\r\nk=2\r\n"},
        {"[A]", "A", "k", KW("2"), "[A]\r\nk=2\r\n"},
        {"[A]\nx=1\n", "A", "k", KW("2"), "[A]\nx=1\nk=2\r\n"},
        // New sections go at the end, after an empty line.
        {"x=1", "A", "k", KW("2"), "x=1\r\n\r\n[A]\r\nk=2\r\n"},
        {"x=1\n", "A", "k", KW("2"), "x=1\n\r\n[A]\r\nk=2\r\n"},
        // Double-byte names and values.
        {"[\x81\x5D]\r\nk=1\r\n", "\x81\x5D", "k", KW("\x8868"), "[\x81\x5D]\r\nk=\x95\x5C\r\n"},
        {"[A]\r\n\x95\x5C=1\r\n", "A", "\x95\x5C", KW("22"), "[A]\r\n\x95\x5C=22\r\n"},
        // A line break in a value would make lines of its own: the value ends there.
        {"[A]\r\nk=1\r\n", "A", "k", KW("v\r\n[B]"), "[A]\r\nk=v\r\n"},
        // The value ends at the line end even behind a stray lead byte.
        {"[A]\nk=1\x81\nj=2\n", "A", "k", KW("v"), "[A]\nk=v\nj=2\n"},
    };
    for (const Case& c : cases) {
        Text t(c.before);
        ASSERT_TRUE(t.Take(IniSetString(c.section, c.key, c.value, t.get())));
        EXPECT_EQ(t.str(), c.after) << c.before;
    }
}

TEST(IniSetString, NamesWithLineBreaksAreNotWritten) {
    const char* original = "[A]\r\nk=1\r\n";
    const char* names[][2] = {{"A", "k\r\n[B]\r\nx"}, {"A\n", "k"}, {"B\r", "k"}};
    for (const auto& n : names) {
        Text t(original);
        ASSERT_TRUE(t.Take(IniSetString(n[0], n[1], KW("2"), t.get())));
        EXPECT_EQ(t.str(), original);
    }
}

TEST(IniSetString, ShorterValuesStayInTheBlockLongerOnesMove) {
    Text t("[A]\r\nk=12345\r\nz=1\r\n");
    const IniText before = t.get();
    IniText same = IniSetString("A", "k", KW("1"), t.get());
    EXPECT_EQ(same, before);
    EXPECT_EQ(t.str(), "[A]\r\nk=1\r\nz=1\r\n");
    ASSERT_TRUE(t.Take(IniSetString("A", "k", KW("1234567"), t.get())));
    EXPECT_EQ(t.str(), "[A]\r\nk=1234567\r\nz=1\r\n");
}

TEST(IniSetNumber, FormatsDecimalAndHexadecimal) {
    Text t;
    ASSERT_TRUE(t.Take(IniSetHex("A", "h0", 0, t.get())));
    ASSERT_TRUE(t.Take(IniSetHex("A", "h", 31, t.get())));
    ASSERT_TRUE(t.Take(IniSetHex("A", "m", 0xFFFFFFFFu, t.get())));
    ASSERT_TRUE(t.Take(IniSetInt("A", "i", -12, t.get())));
    ASSERT_TRUE(t.Take(IniSetInt("A", "lo", INT_MIN, t.get())));
    ASSERT_TRUE(t.Take(IniSetInt("A", "z", 0, t.get())));
    EXPECT_EQ(t.str(),
              "[A]\r\nh0=0\r\nh=0x0000001F\r\nm=0xFFFFFFFF\r\ni=-12\r\nlo=-2147483648\r\nz=0\r\n");
    EXPECT_EQ(IniGetHex("A", "h", 0, t.get()), 31u);
    EXPECT_EQ(IniGetInt("A", "lo", 0, t.get()), INT_MIN);
}

TEST(IniDeleteKey, RemovesTheWholeLine) {
    struct Case {
        const char* before;
        const char* key;
        int result;
        const char* after;
    };
    const Case cases[] = {
        {"[A]\r\n  k=1\r\nj=2\r\n", "K", 1, "[A]\r\nj=2\r\n"},
        {"[A]\r\nk=1", "k", 1, "[A]\r\n"},
        {"[A]\r\nk=1\r\nk=2\r\n", "k", 1, "[A]\r\nk=2\r\n"},
        {"[A]\nj=1\n\nk=2\nx", "k", 1, "[A]\nj=1\n\nx"},
        {"[A]\r\nj=1\r\n[A]\r\nk=2\r\n", "k", 0, "[A]\r\nj=1\r\n[A]\r\nk=2\r\n"},
        {"[B]\r\nk=1\r\n", "k", 0, "[B]\r\nk=1\r\n"},
    };
    for (const Case& c : cases) {
        Text t(c.before);
        EXPECT_EQ(IniDeleteKey("A", c.key, t.get()), c.result) << c.before;
        EXPECT_EQ(t.str(), c.after) << c.before;
    }
    EXPECT_EQ(IniDeleteKey("A", "k", nullptr), 0);
    Text t("[A]\r\nk=1");
    EXPECT_EQ(IniDeleteKey("A", nullptr, t.get()), 0);
}

TEST(IniFromBytes, CopiesAndTerminates) {
    const char bytes[3] = {'a', 'b', 'c'};
    Text t(std::string(bytes, 3));
    EXPECT_EQ(t.str(), "abc");
    Text empty(std::string{});
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty.str(), "");
    IniFree(nullptr);
}

#ifndef _WIN32
// The host heap can be told to fail; a setter that cannot grow the text must leave it as it
// was, still owned by the caller.
class IniAllocationFailure : public ::testing::Test {
  protected:
    void TearDown() override { HeapFailAfter(-1); }
};

TEST_F(IniAllocationFailure, SettersKeepTheOldText) {
    const char* original = "[A]\r\nk=1\r\n";
    struct Case {
        const char* section;
        const char* key;
        const WChar* value;
    };
    const Case cases[] = {
        {"A", "k", KW("longer")}, // grows a value
        {"A", "new", KW("1")},    // adds a key
        {"B", "k", KW("1")},      // adds a section
    };
    for (const Case& c : cases) {
        Text t(original);
        HeapFailAfter(0);
        EXPECT_EQ(IniSetString(c.section, c.key, c.value, t.get()), nullptr);
        HeapFailAfter(-1);
        EXPECT_EQ(t.str(), original);
    }
    Text t(original);
    HeapFailAfter(0);
    EXPECT_EQ(IniSetInt("A", "k", 123456, t.get()), nullptr);
    EXPECT_EQ(IniSetHex("A", "h", 1, t.get()), nullptr);
    // Shortening needs no memory.
    EXPECT_EQ(IniSetString("A", "k", KW("2"), t.get()), t.get());
    HeapFailAfter(-1);
    EXPECT_EQ(t.str(), "[A]\r\nk=2\r\n");
}

TEST_F(IniAllocationFailure, NullTextGivesNullWithoutALeak) {
    HeapFailAfter(0);
    EXPECT_EQ(IniSetString("A", "k", KW("v"), nullptr), nullptr);
    // The empty block is made, the grown one is not: the empty one must not leak (ASan).
    HeapFailAfter(1);
    EXPECT_EQ(IniSetString("A", "k", KW("v"), nullptr), nullptr);
    HeapFailAfter(0);
    EXPECT_EQ(IniFromBytes("x", 1), nullptr);
}
#endif

// A file saved with the UTF-8 byte-order mark: the mark hides no section from any reader (the
// main program's included), and a key deleted or added leaves it in place.
TEST(IniUtf8Mark, ReadersSkipItAndWritersKeepIt) {
    const char* before = "\xEF\xBB\xBF[FLAGS]\r\nMainFlag=0x10\r\nx=1\r\n";
    IniText t = IniFromBytes(before, std::strlen(before));
    EXPECT_EQ(IniGetHex("FLAGS", "MainFlag", 0, t), 0x10u);
    EXPECT_EQ(IniDeleteKey("FLAGS", "x", t), 1);
    t = IniSetInt("FLAGS", "VolStep", 3, t);
    EXPECT_STREQ(t, "\xEF\xBB\xBF[FLAGS]\r\nMainFlag=0x10\r\nVolStep=3\r\n");
    IniFree(t);
}

TEST(CheckTextBytes, TellsWhatAReaderWouldLose) {
    struct Case {
        std::string bytes;
        TextFault fault;
    };
    const Case cases[] = {
        {"[FLAGS]\r\n", TextFine},
        {"", TextFine},
        {"\xEF\xBB\xBF[FLAGS]", TextFine},
        {std::string("[FLAGS]\r\n\0x=1", 13), TextNul},
        {std::string("\xFF\xFE[\0", 4), TextUtf16},
        {std::string("\xFE\xFF\0[", 4), TextUtf16},
        {std::string("[\0F\0", 4), TextUtf16},
        {std::string(100, 'x'), TextTooLarge},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckTextBytes(c.bytes.data(), c.bytes.size(), 100), c.fault) << c.bytes.size();
}

} // namespace
