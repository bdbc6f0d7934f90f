#include "main/program_start.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::u16string U(const WChar* s) { return std::u16string(s, s + std::char_traits<WChar>::length(s)); }

struct StartCase {
    const WChar* text;
    const WChar* argument;
    bool ok;
    const WChar* commandLine;
    const WChar* directory;
};

const WChar* kDir = KW("C:\\Tools\\Kelo\\");

const StartCase kStartCases[] = {
    {KW("KSetDlg64.exe"), KW("3"), true, KW("\"C:\\Tools\\Kelo\\KSetDlg64.exe\" 3"),
     KW("C:\\Tools\\Kelo\\")},
    {KW("KSetDlg64.exe"), nullptr, true, KW("\"C:\\Tools\\Kelo\\KSetDlg64.exe\""),
     KW("C:\\Tools\\Kelo\\")},
    {KW("  notepad.exe /a b"), KW(""), true, KW("\"C:\\Tools\\Kelo\\notepad.exe\" /a b"),
     KW("C:\\Tools\\Kelo\\")},
    {KW("\"C:\\Program Files\\App\\app.exe\" -x"), KW("7"), true,
     KW("\"C:\\Program Files\\App\\app.exe\" -x 7"), KW("C:\\Program Files\\App\\")},
    {KW("\"app.exe\" -x"), nullptr, true, KW("\"app.exe\" -x"), KW("")},
    {KW("D:/bin/tool.exe --v"), nullptr, true, KW("D:/bin/tool.exe --v"), KW("D:/bin/")},
    {KW("D:tool.exe"), nullptr, true, KW("D:tool.exe"), KW("D:")},
    {KW(""), nullptr, false, KW(""), KW("")},
    {KW(" \t "), nullptr, false, KW(""), KW("")},
    {nullptr, nullptr, false, KW(""), KW("")},
};

TEST(BuildStartCommand, CommandLineAndDirectory) {
    for (const StartCase& c : kStartCases) {
        StartCommand out;
        std::u16string text = c.text ? U(c.text) : u"(null)";
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_EQ(BuildStartCommand(c.text, c.argument, kDir, &out), c.ok);
        EXPECT_EQ(U(out.commandLine), U(c.commandLine));
        EXPECT_EQ(U(out.directory), U(c.directory));
    }
}

TEST(BuildStartCommand, StaysWithinTheCommandLineLimit) {
    std::u16string longName(250, u'a');
    StartCommand out;
    // Folder plus name plus the two quotes and more would pass 259 characters.
    EXPECT_FALSE(BuildStartCommand(reinterpret_cast<const WChar*>(longName.c_str()), nullptr,
                                   kDir, &out));

    std::u16string quoted = u"\"C:\\x\\" + std::u16string(300, u'b') + u"\"";
    ASSERT_TRUE(BuildStartCommand(reinterpret_cast<const WChar*>(quoted.c_str()), KW("arg"),
                                  kDir, &out));
    EXPECT_EQ(U(out.commandLine).size(), 259u);
    EXPECT_EQ(U(out.directory), U(KW("C:\\x\\")));

    // A directory of 259 characters or more is not used.
    std::u16string deep = u"\"" + std::u16string(270, u'c') + u"\\p.exe\"";
    ASSERT_TRUE(BuildStartCommand(reinterpret_cast<const WChar*>(deep.c_str()), nullptr, kDir,
                                  &out));
    EXPECT_EQ(U(out.directory), u"");
}

TEST(BuildStartCommand, ArgumentIsCutToTheLimit) {
    std::u16string text = u"\"C:\\p.exe\" " + std::u16string(240, u'o');
    std::u16string arg(40, u'z');
    StartCommand out;
    ASSERT_TRUE(BuildStartCommand(reinterpret_cast<const WChar*>(text.c_str()),
                                  reinterpret_cast<const WChar*>(arg.c_str()), kDir, &out));
    EXPECT_EQ(U(out.commandLine).size(), 259u);
    EXPECT_EQ(U(out.commandLine).substr(text.size()), u" " + std::u16string(259 - text.size() - 1, u'z'));
}

struct PlaceCase {
    int position;
    PlacePoint expected;
};

TEST(PlaceInArea, NinePositions) {
    const PlaceCase cases[] = {
        {1, {0, 470}},    {2, {1720, 470}}, {3, {860, 0}},   {4, {0, 0}},    {5, {1720, 0}},
        {6, {860, 940}},  {7, {0, 940}},    {8, {1720, 940}}, {9, {860, 470}}, {0, {860, 470}},
        {12, {860, 470}},
    };
    for (const PlaceCase& c : cases) {
        PlacePoint p = PlaceInArea(c.position, 1920, 1040, 200, 100);
        EXPECT_EQ(p.x, c.expected.x) << c.position;
        EXPECT_EQ(p.y, c.expected.y) << c.position;
    }
}

} // namespace
