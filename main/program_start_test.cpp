/*
 * Checks how a command text is split into program, command line and working directory, and where a
 * rectangle lands in a work area. The start cases touch no disk: BuildStartCommand asks a callback
 * which paths exist, and the tests answer from a fixed list, with a constant yes, or with a
 * recorder that refuses each path. A table covers the forms of text, and separate tests push
 * lengths to both sides of the 259-character limit. The placement test needs only numbers and
 * shares nothing with the rest.
 */
#include "main/program_start.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Copies up to the terminator, so that EXPECT_EQ compares the text and not the pointers. `s` must
// not be null.
std::u16string U(const WChar* s) {
    return std::u16string(s, s + std::char_traits<WChar>::length(s));
}

// The files that exist for the cases below: a program folder with the settings program and
// an editor, a folder with a blank holding a tool, and a program planted at its cut prefix.
const WChar* const kFiles[] = {
    KW("C:\\Tools\\Kelo\\KSetDlg64.exe"),
    KW("C:\\Tools\\Kelo\\notepad.exe"),
    KW("C:\\Tools\\Kelo\\my tool.exe"),
    KW("C:\\Program Files\\App\\app.exe"),
    KW("C:\\x\\my.exe"),
    KW("C:\\x\\my tools\\tool.exe"),
    KW("C:\\x\\my tools\\plain"),
    KW("D:/bin/tool.exe"),
    KW("D:tool.exe"),
    KW("C:\\p.exe"),
};

// Matches the whole path exactly, including case and the kind of slash, so a case passes only if
// the code builds the path just as the list spells it.
bool Exists(void*, const WChar* path) {
    for (const WChar* f : kFiles)
        if (U(f) == U(path)) return true;
    return false;
}

// One call and its full result. When `ok` is false the three outputs are expected empty, and
// `application` is also empty for a quoted program, which is left inside the command line.
struct StartCase {
    const WChar* text;
    const WChar* argument;
    bool ok;
    const WChar* application;
    const WChar* commandLine;
    const WChar* directory;
};

// Ends in a separator because the bare name is appended directly. Its 14 units count in the length
// sums further down.
const WChar* kDir = KW("C:\\Tools\\Kelo\\");

// A tab ends a word like a space does and is kept: in the case with `tool\t-a  b` the longer cuts
// fail, `tool` is found only with ".exe" added, and the rest follows the closing quote unchanged
// before " 9". In `D:tool.exe` the colon counts as a separator, so the program folder is not put
// in front.
const StartCase kStartCases[] = {
    {KW("KSetDlg64.exe"), KW("3"), true, KW("C:\\Tools\\Kelo\\KSetDlg64.exe"),
     KW("\"C:\\Tools\\Kelo\\KSetDlg64.exe\" 3"), KW("C:\\Tools\\Kelo\\")},
    {KW("KSetDlg64.exe"), nullptr, true, KW("C:\\Tools\\Kelo\\KSetDlg64.exe"),
     KW("\"C:\\Tools\\Kelo\\KSetDlg64.exe\""), KW("C:\\Tools\\Kelo\\")},
    {KW("  notepad.exe /a b"), KW(""), true, KW("C:\\Tools\\Kelo\\notepad.exe"),
     KW("\"C:\\Tools\\Kelo\\notepad.exe\" /a b"), KW("C:\\Tools\\Kelo\\")},
    {KW("notepad -x"), nullptr, true, KW("C:\\Tools\\Kelo\\notepad.exe"),
     KW("\"C:\\Tools\\Kelo\\notepad.exe\" -x"), KW("C:\\Tools\\Kelo\\")},
    {KW("my tool.exe x"), nullptr, true, KW("C:\\Tools\\Kelo\\my tool.exe"),
     KW("\"C:\\Tools\\Kelo\\my tool.exe\" x"), KW("C:\\Tools\\Kelo\\")},
    {KW("absent.exe"), nullptr, false, KW(""), KW(""), KW("")},
    {KW("\"C:\\Program Files\\App\\app.exe\" -x"), KW("7"), true, KW(""),
     KW("\"C:\\Program Files\\App\\app.exe\" -x 7"), KW("C:\\Program Files\\App\\")},
    {KW("\"app.exe\" -x"), nullptr, true, KW(""), KW("\"app.exe\" -x"), KW("")},
    {KW("D:/bin/tool.exe --v"), nullptr, true, KW("D:/bin/tool.exe"), KW("\"D:/bin/tool.exe\" --v"),
     KW("D:/bin/")},
    {KW("D:tool.exe"), nullptr, true, KW("D:tool.exe"), KW("\"D:tool.exe\""), KW("D:")},
    // A path with blanks: the longest cut that is a file runs, never the one planted at the
    // first blank, and the working folder is the whole program's.
    {KW("C:\\x\\my tools\\tool.exe -a"), nullptr, true, KW("C:\\x\\my tools\\tool.exe"),
     KW("\"C:\\x\\my tools\\tool.exe\" -a"), KW("C:\\x\\my tools\\")},
    {KW("C:\\x\\my tools\\tool\t-a  b"), KW("9"), true, KW("C:\\x\\my tools\\tool.exe"),
     KW("\"C:\\x\\my tools\\tool.exe\"\t-a  b 9"), KW("C:\\x\\my tools\\")},
    {KW("C:\\x\\my tools\\plain"), nullptr, true, KW("C:\\x\\my tools\\plain"),
     KW("\"C:\\x\\my tools\\plain\""), KW("C:\\x\\my tools\\")},
    // No cut is a file: nothing starts.
    {KW("C:\\y\\my tools\\gone.exe -a"), nullptr, false, KW(""), KW(""), KW("")},
    {KW("C:\\x\\my"), nullptr, true, KW("C:\\x\\my.exe"), KW("\"C:\\x\\my.exe\""), KW("C:\\x\\")},
    {KW(""), nullptr, false, KW(""), KW(""), KW("")},
    {KW(" \t "), nullptr, false, KW(""), KW(""), KW("")},
    {nullptr, nullptr, false, KW(""), KW(""), KW("")},
};

TEST(BuildStartCommand, ProgramCommandLineAndDirectory) {
    for (const StartCase& c : kStartCases) {
        // Left uninitialised on purpose of the check: the call must terminate all three buffers
        // itself, even when the text is null, or the comparisons below would read garbage.
        StartCommand out;
        std::u16string text = c.text ? U(c.text) : u"(null)";
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_EQ(BuildStartCommand(c.text, c.argument, kDir, Exists, nullptr, &out), c.ok);
        EXPECT_EQ(U(out.application), U(c.application));
        EXPECT_EQ(U(out.commandLine), U(c.commandLine));
        EXPECT_EQ(U(out.directory), U(c.directory));
    }
}

// Each cut is asked once, longest first; a cut with an extension is not asked with ".exe".
TEST(BuildStartCommand, AsksTheCutsLongestFirst) {
    struct Asked {
        std::vector<std::u16string> paths;
        // Static, so that it converts to the plain function pointer the call expects; the recorder
        // travels through `context`. Answering false makes the search go through every cut.
        static bool Note(void* self, const WChar* path) {
            static_cast<Asked*>(self)->paths.push_back(U(path));
            return false;
        }
    } asked;
    StartCommand out;
    // The text has 13 units. Cuts 12 and 11 end in a blank and are skipped, leaving 13, 10 and 4.
    // Only the last has no dot after its separator, so only it is tried with ".exe".
    EXPECT_FALSE(BuildStartCommand(KW("C:\\a b.txt  c"), nullptr, kDir, Asked::Note, &asked, &out));
    const std::vector<std::u16string> want = {u"C:\\a b.txt  c", u"C:\\a b.txt", u"C:\\a",
                                              u"C:\\a.exe"};
    EXPECT_EQ(asked.paths, want);
}

TEST(BuildStartCommand, StaysWithinTheCommandLineLimit) {
    std::u16string longName(250, u'a');
    StartCommand out;
    // Every path exists here, so a refusal can come only from the lengths.
    auto all = [](void*, const WChar*) { return true; };
    // Folder plus name plus the two quotes would pass 259 characters.
    EXPECT_FALSE(BuildStartCommand(reinterpret_cast<const WChar*>(longName.c_str()), nullptr, kDir,
                                   all, nullptr, &out));
    EXPECT_EQ(U(out.application), u"");
    // A path of 258 characters fits the application name but not the quotes around it.
    std::u16string path = u"C:\\" + std::u16string(255, u'p');
    EXPECT_FALSE(BuildStartCommand(reinterpret_cast<const WChar*>(path.c_str()), nullptr, kDir, all,
                                   nullptr, &out));
    // One unit less gives 257 + 2 quotes = 259, which just fits.
    path.pop_back();
    ASSERT_TRUE(BuildStartCommand(reinterpret_cast<const WChar*>(path.c_str()), nullptr, kDir, all,
                                  nullptr, &out));
    EXPECT_EQ(U(out.commandLine), u"\"" + path + u"\"");
    // What follows an unquoted program is never cut.
    std::u16string longer = u"C:\\p.exe " + std::u16string(248, u'o');
    // The program takes 8 units, its quotes 2 and the rest 249 with its blank: 259 in all. One
    // more `o` makes 260 and the start is refused.
    ASSERT_TRUE(BuildStartCommand(reinterpret_cast<const WChar*>(longer.c_str()), nullptr, kDir,
                                  Exists, nullptr, &out));
    EXPECT_EQ(U(out.commandLine).size(), 259u);
    longer += u'o';
    EXPECT_FALSE(BuildStartCommand(reinterpret_cast<const WChar*>(longer.c_str()), nullptr, kDir,
                                   Exists, nullptr, &out));

    std::u16string quoted = u"\"C:\\x\\" + std::u16string(300, u'b') + u"\"";
    // A quoted text is cut instead of refused: 307 units become 259, which leaves no room for the
    // argument. The directory is read from the uncut text, so it stays whole.
    ASSERT_TRUE(BuildStartCommand(reinterpret_cast<const WChar*>(quoted.c_str()), KW("arg"), kDir,
                                  Exists, nullptr, &out));
    EXPECT_EQ(U(out.commandLine).size(), 259u);
    EXPECT_EQ(U(out.directory), U(KW("C:\\x\\")));

    // A directory of 259 characters or more is not used.
    std::u16string deep = u"\"" + std::u16string(270, u'c') + u"\\p.exe\"";
    // The start still succeeds; only the directory is left empty, since 271 units up to the last
    // separator do not fit.
    ASSERT_TRUE(BuildStartCommand(reinterpret_cast<const WChar*>(deep.c_str()), nullptr, kDir,
                                  Exists, nullptr, &out));
    EXPECT_EQ(U(out.directory), u"");
}

// A bare name in the program's folder (14) whose quoted command line just fits is started.
TEST(BuildStartCommand, BareNameAtTheLimitIsTaken) {
    StartCommand out;
    auto all = [](void*, const WChar*) { return true; };
    const std::u16string atLimit(259 - 14 - 2, u'n');
    ASSERT_TRUE(BuildStartCommand(reinterpret_cast<const WChar*>(atLimit.c_str()), nullptr, kDir,
                                  all, nullptr, &out));
    EXPECT_EQ(U(out.commandLine), u"\"C:\\Tools\\Kelo\\" + atLimit + u"\"");
    EXPECT_EQ(U(out.directory), U(kDir));
    const std::u16string over = atLimit + u"n";
    EXPECT_FALSE(BuildStartCommand(reinterpret_cast<const WChar*>(over.c_str()), nullptr, kDir, all,
                                   nullptr, &out));
}

TEST(BuildStartCommand, ArgumentIsCutToTheLimit) {
    std::u16string text = u"\"C:\\p.exe\" " + std::u16string(240, u'o');
    std::u16string arg(40, u'z');
    StartCommand out;
    // The text has 251 units, so the blank and 7 of the 40 `z` fill the line to 259.
    ASSERT_TRUE(BuildStartCommand(reinterpret_cast<const WChar*>(text.c_str()),
                                  reinterpret_cast<const WChar*>(arg.c_str()), kDir, Exists,
                                  nullptr, &out));
    EXPECT_EQ(U(out.commandLine).size(), 259u);
    EXPECT_EQ(U(out.commandLine).substr(text.size()),
              u" " + std::u16string(259 - text.size() - 1, u'z'));
}

struct PlaceCase {
    int position;
    PlacePoint expected;
};

// The free space is 1920 - 200 = 1720 across and 1040 - 100 = 940 down; a centred side gets half,
// 860 or 470. Positions 0 and 12 lie outside 1 to 9 and fall back to 9, the centre.
TEST(PlaceInArea, NinePositions) {
    const PlaceCase cases[] = {
        {1, {0, 470}},   {2, {1720, 470}}, {3, {860, 0}},    {4, {0, 0}},
        {5, {1720, 0}},  {6, {860, 940}},  {7, {0, 940}},    {8, {1720, 940}},
        {9, {860, 470}}, {0, {860, 470}},  {12, {860, 470}},
    };
    for (const PlaceCase& c : cases) {
        PlacePoint p = PlaceInArea(c.position, 1920, 1040, 200, 100);
        EXPECT_EQ(p.x, c.expected.x) << c.position;
        EXPECT_EQ(p.y, c.expected.y) << c.position;
    }
}

} // namespace
