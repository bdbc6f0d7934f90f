// Rule files on real files and their images in real named mappings under Wine: the writer's
// bytes, the reader's limits and paths, the mapping's name, contents and lifetime, and another
// process reading the image by its name.
#include "common/rules.h"
#include "common/rule_writer.h"

#include "common/heap.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::TestDir;

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w)
        s += static_cast<char>(c);
    return s;
}

// The key the tests publish their images under.
constexpr uint32_t kKey = 0x5EED;

std::wstring MapName(const wchar_t* stem, unsigned counter) {
    wchar_t name[128];
    swprintf(name, 128, L"%ls0x%X %08X %u", stem,
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(GetDesktopWindow())),
             static_cast<unsigned>(kKey), counter);
    return name;
}

// The image bytes of a mapping opened by name, as far as its header says.
std::vector<uint8_t> ReadMapping(const std::wstring& name) {
    std::vector<uint8_t> bytes;
    HANDLE m = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (!m) return bytes;
    const void* view = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(m);
    if (!view) return bytes;
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(view, &info, sizeof info);
    uint32_t size = 0;
    memcpy(&size, view, 4);
    if (size <= info.RegionSize) {
        const auto* b = static_cast<const uint8_t*>(view);
        bytes.assign(b, b + size);
    }
    UnmapViewOfFile(view);
    return bytes;
}

// The image the portable writer makes of the same file.
std::vector<uint8_t> ExpectedImage(const std::wstring& path) {
    RuleRecord* recs = nullptr;
    char* text = nullptr;
    int n = ParseRuleFile(path.c_str(), &recs, &text);
    std::vector<uint8_t> image(RuleImageSize(recs, n, nullptr));
    if (!image.empty()) {
        EXPECT_EQ(FillRuleImage(recs, n, image.data(), static_cast<uint32_t>(image.size())),
                  image.size());
    }
    FreeRuleFile(recs, text);
    return image;
}

const RuleEntryW kRules[] = {
    {0x41, 0x053F0BE9, 0, -1, L"\x30E1\x30E2\x5E33", L"notepad.exe", L"Notepad"}, // メモ帳
    {0x10061, 0x8000, 2, 12, L"a|b\r\nc", L"C:\\Windows\\notepad.exe", nullptr},
    {0, 0, 0, 0, nullptr, nullptr, nullptr},
    {0xC1, 1, 0, 0, L"", L"", L"Edit|x"},
};
const char kRulesText[] =
    "0x0041|0x053F0BE9|0|\x83\x81\x83\x82\x92\xA0|-1|notepad.exe|7|Notepad\r\n"
    "0x10061|0x00008000|0x00000002|a b|12|C:\\Windows\\notepad.exe||\r\n"
    "0|0|0||0|||\r\n"
    "0x00C1|0x00000001|0||0||6|Edit|x\r\n";

bool Cp932() {
    return GetACP() == 932;
}

TEST(RuleFileWin, WriterBytesAndReadBack) {
    if (!Cp932()) GTEST_SKIP() << "the test prefix runs with the ANSI code page 932";
    TestDir dir;
    ASSERT_TRUE(dir.ok());
    const std::wstring path = dir.File(L"MapFlag.ini");
    ASSERT_EQ(WriteRuleFile(path.c_str(), kRules, 4), 1);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), kRulesText);

    RuleRecord* recs = nullptr;
    char* text = nullptr;
    ASSERT_EQ(ParseRuleFile(path.c_str(), &recs, &text), 4);
    EXPECT_EQ(std::string(recs[0].title, recs[0].titleLen), "\x83\x81\x83\x82\x92\xA0");
    EXPECT_EQ(std::string(recs[0].cls, recs[0].classLen), "Notepad");
    EXPECT_EQ(recs[1].flags, 0x10061u);
    EXPECT_EQ(recs[1].value2, 2u);
    EXPECT_EQ(recs[1].id, 12);
    EXPECT_EQ(std::string(recs[3].cls, recs[3].classLen), "Edit|x");
    FreeRuleFile(recs, text);

    // Rewriting replaces the file whole and leaves no temporary file behind.
    ASSERT_EQ(WriteRuleFile(path.c_str(), kRules + 2, 1), 1);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "0|0|0||0|||\r\n");
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((dir.path() + L"*.tmp").c_str(), &fd);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

// A criterion too long for the file is never dropped: a rule without it would still carry its
// match bit and match every window. The whole write is refused and the old file stays.
TEST(RuleFileWin, TextsBeyond127BytesAreRefused) {
    TestDir dir;
    const std::wstring path = dir.File(L"r.ini");
    ASSERT_EQ(WriteRuleFile(path.c_str(), kRules + 2, 1), 1);
    const std::wstring fits(127, L'b');
    const std::wstring tooLong(128, L'a');
    const std::wstring wideTooLong(64, L'\x3042'); // 64 double-byte characters: 128 bytes
    struct Case {
        const wchar_t* title;
        const wchar_t* file;
        const wchar_t* cls;
    } cases[] = {{tooLong.c_str(), nullptr, L"Edit"},
                 {nullptr, tooLong.c_str(), L"Edit"},
                 {nullptr, nullptr, tooLong.c_str()},
                 {nullptr, wideTooLong.c_str(), nullptr}};
    for (const Case& c : cases) {
        RuleEntryW rules[] = {{0x41, 1, 0, 0, fits.c_str(), fits.c_str(), fits.c_str()},
                              {0x61, 1, 0, 0, c.title, c.file, c.cls}};
        int bad = -5;
        EXPECT_EQ(WriteRuleFile(path.c_str(), rules, 2, nullptr, &bad), 0);
        EXPECT_EQ(bad, 1) << "the refused rule is named";
        EXPECT_EQ(dir.Read(L"r.ini"), "0|0|0||0|||\r\n") << "the old file stays";
    }
    RuleEntryW fitting[] = {{0x41, 1, 0, 0, fits.c_str(), nullptr, L"Edit"}};
    ASSERT_EQ(WriteRuleFile(path.c_str(), fitting, 1), 1);
    EXPECT_EQ(dir.Read(L"r.ini"), "0x0041|0x00000001|0|" + Narrow(fits) + "|0||4|Edit\r\n");
}

// Comments travel with the rule that follows them; the trailing ones stay at the end.
TEST(RuleFileWin, CommentsAreWrittenBeforeTheirRule) {
    TestDir dir;
    const std::wstring path = dir.File(L"MapWnd.ini");
    RuleEntryW rules[] = {{0x41, 0, 0, -1, L"a", nullptr, L"A", ";one\r\n!two\r\n"},
                          {0x41, 0, 0, -1, L"b", nullptr, L"B"}};
    ASSERT_EQ(WriteRuleFile(path.c_str(), rules, 2, ";end\r\n"), 1);
    EXPECT_EQ(dir.Read(L"MapWnd.ini"),
              ";one\r\n!two\r\n0x0041|0|0|a|-1||1|A\r\n0x0041|0|0|b|-1||1|B\r\n;end\r\n");
}

// A file that cannot be replaced (read-only, or locked) fails the write and keeps its contents.
TEST(RuleFileWin, ReadOnlyFileFailsAndStays) {
    TestDir dir;
    const std::wstring path = dir.File(L"MapFlag.ini");
    ASSERT_EQ(WriteRuleFile(path.c_str(), kRules + 2, 1), 1);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(WriteRuleFile(path.c_str(), kRules, 1), 0);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "0|0|0||0|||\r\n");
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    // A file another program holds open without sharing cannot be replaced either.
    HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteRuleFile(path.c_str(), kRules, 1), 0);
    CloseHandle(lock);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "0|0|0||0|||\r\n");
}

// "No rules" is the user's choice and must last: the file stays, with its comments only, and
// the readers find it (empty or not) where they look.
TEST(RuleFileWin, EmptyListKeepsAFileOfItsComments) {
    TestDir dir;
    const std::wstring path = dir.File(L"MapWnd.ini");
    ASSERT_EQ(WriteRuleFile(path.c_str(), kRules, 1), 1);
    EXPECT_EQ(WriteRuleFile(path.c_str(), nullptr, 0, "; none wanted\r\n"), 1);
    EXPECT_EQ(dir.Read(L"MapWnd.ini"), "; none wanted\r\n");
    EXPECT_TRUE(RuleFileExists(path.c_str()));
    EXPECT_EQ(WriteRuleFile(path.c_str(), nullptr, 0), 1);
    EXPECT_EQ(GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, true);
    EXPECT_EQ(dir.Read(L"MapWnd.ini"), "");
    EXPECT_TRUE(RuleFileExists(path.c_str()))
        << "an empty file is an empty list, not a missing one";
    EXPECT_FALSE(RuleFileExists(dir.File(L"MapFlag.ini").c_str()));
}

// A file the 8-bit reader cannot take whole is reported as such, so that no one writes over it.
TEST(RuleFileWin, TheReaderSaysWhatItFound) {
    TestDir dir;
    struct Case {
        const wchar_t* name;
        std::string bytes;
        FileState state;
    };
    std::string big(70000, ';');
    const Case cases[] = {
        {L"a.ini", "Edit\r\n", FileRead},
        {L"b.ini", "", FileRead},
        {L"c.ini", std::string("Edit\r\n\0Notepad\r\n", 15), FileNul},
        {L"d.ini",
         std::string("\xFF\xFE"
                     "E\0d\0",
                     6),
         FileUtf16},
        {L"e.ini", std::string("E\0d\0i\0t\0", 8), FileUtf16},
        {L"f.ini", big, FileTooLarge},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dir.Write(c.name, c.bytes));
        FileState state = FileMissing;
        int length = -1;
        char* text = LoadRuleFileText(dir.File(c.name).c_str(), &length, &state);
        EXPECT_EQ(state, c.state) << Narrow(c.name);
        HeapFreeBytes(text);
    }
    FileState state = FileRead;
    EXPECT_EQ(LoadRuleFileText(dir.File(L"none.ini").c_str(), nullptr, &state), nullptr);
    EXPECT_EQ(state, FileMissing);
    // Held open by another program without sharing.
    HANDLE lock = CreateFileW(dir.File(L"a.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(LoadRuleFileText(dir.File(L"a.ini").c_str(), nullptr, &state), nullptr);
    EXPECT_EQ(state, FileLocked);
    CloseHandle(lock);
}

// The UTF-8 byte-order mark is no part of the first rule, and a write can keep it.
TEST(RuleFileWin, AUtf8MarkIsSkippedAndKept) {
    TestDir dir;
    const std::wstring path = dir.File(L"MapFlag.ini");
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", "\xEF\xBB\xBF"
                                          "0x0041|0x1|0|t|-1||4|Edit\r\n"));
    RuleRecord* recs = nullptr;
    char* text = nullptr;
    ASSERT_EQ(ParseRuleFile(path.c_str(), &recs, &text), 1);
    EXPECT_EQ(recs[0].flags, 0x41u);
    EXPECT_EQ(std::string(recs[0].cls, recs[0].classLen), "Edit");
    FreeRuleFile(recs, text);
    EXPECT_EQ(WriteRuleFile(path.c_str(), kRules + 2, 1, nullptr, nullptr, true), 1);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "\xEF\xBB\xBF"
                                        "0|0|0||0|||\r\n");
}

// A list whose file would be 64 KiB or more could not be read back: the old file stays.
TEST(RuleFileWin, TooLargeListKeepsTheOldFile) {
    TestDir dir;
    const std::wstring path = dir.File(L"MapFlag.ini");
    ASSERT_EQ(WriteRuleFile(path.c_str(), kRules + 2, 1), 1);
    std::wstring t(120, L't');
    std::vector<RuleEntryW> many(200, RuleEntryW{0x41, 1, 0, 0, t.c_str(), t.c_str(), t.c_str()});
    EXPECT_EQ(WriteRuleFile(path.c_str(), many.data(), static_cast<int>(many.size())), 0);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "0|0|0||0|||\r\n");
}

TEST(RuleFileWin, ReaderLimits) {
    TestDir dir;
    RuleRecord* recs = reinterpret_cast<RuleRecord*>(1);
    char* text = reinterpret_cast<char*>(1);
    EXPECT_EQ(ParseRuleFile(dir.File(L"missing.ini").c_str(), &recs, &text), 0);
    EXPECT_EQ(recs, nullptr);
    EXPECT_EQ(text, nullptr);
    ASSERT_TRUE(dir.Write(L"empty.ini", ""));
    EXPECT_EQ(ParseRuleFile(dir.File(L"empty.ini").c_str(), &recs, &text), 0);
    ASSERT_TRUE(dir.Write(L"comments.ini", ";a\r\n!b\r\n"));
    EXPECT_EQ(ParseRuleFile(dir.File(L"comments.ini").c_str(), &recs, &text), 0);

    std::string big = "Edit\r\n;";
    big.resize(65535, 'x');
    ASSERT_TRUE(dir.Write(L"65535.ini", big));
    ASSERT_EQ(ParseRuleFile(dir.File(L"65535.ini").c_str(), &recs, &text), 1);
    EXPECT_EQ(std::string(recs[0].cls, recs[0].classLen), "Edit");
    FreeRuleFile(recs, text);
    big += 'x';
    ASSERT_TRUE(dir.Write(L"65536.ini", big));
    EXPECT_EQ(ParseRuleFile(dir.File(L"65536.ini").c_str(), &recs, &text), 0);
}

// A bare name is read from the program's folder, whatever the current directory.
TEST(RuleFileWin, BareNameIsBesideTheProgram) {
    const wchar_t* name = L"h7_rules_bare_test.ini";
    const std::wstring beside = harness::BinPath(name);
    ASSERT_EQ(WriteRuleFile(beside.c_str(), kRules + 2, 1), 1);
    TestDir elsewhere;
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    SetCurrentDirectoryW(elsewhere.path().c_str());
    RuleRecord* recs = nullptr;
    char* text = nullptr;
    EXPECT_EQ(ParseRuleFile(name, &recs, &text), 1);
    FreeRuleFile(recs, text);
    // And written there: the current folder never gets a rule file.
    EXPECT_EQ(WriteRuleFile(name, kRules + 2, 1), 1);
    EXPECT_EQ(GetFileAttributesW(elsewhere.File(name).c_str()), INVALID_FILE_ATTRIBUTES);
    RuleRecord* back = nullptr;
    char* backText = nullptr;
    EXPECT_EQ(ParseRuleFile(beside.c_str(), &back, &backText), 1);
    FreeRuleFile(back, backText);
    SetCurrentDirectoryW(cwd);
    DeleteFileW(beside.c_str());
}

TEST(RuleImageWin, MappingByNameHoldsTheImage) {
    TestDir dir;
    const std::wstring path = dir.File(L"MapFlag.ini");
    ASSERT_EQ(WriteRuleFile(path.c_str(), kRules, 4), 1);
    const std::vector<uint8_t> want = ExpectedImage(path);
    ASSERT_FALSE(want.empty());

    int count = -1;
    HANDLE a = BuildRuleImage(path.c_str(), KELO_RULE_STEM_WHEEL, kKey, 3, &count);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(count, 4);
    HANDLE b = BuildRuleImage(path.c_str(), KELO_RULE_STEM_WHEEL, kKey, 4, nullptr);
    ASSERT_NE(b, nullptr);
    // Two counters, two names, the same contents.
    EXPECT_EQ(ReadMapping(MapName(L"Kelo64MapFlag", 3)), want);
    EXPECT_EQ(ReadMapping(MapName(L"Kelo64MapFlag", 4)), want);
    // Three of the four rules go into the image (flags 0 is left out).
    uint32_t n = 0;
    memcpy(&n, want.data() + 4, 4);
    EXPECT_EQ(n, 3u);

    // A name that is already taken is not written into.
    EXPECT_EQ(BuildRuleImage(path.c_str(), KELO_RULE_STEM_WHEEL, kKey, 3, nullptr), nullptr);

    // The image lives as long as the handle.
    CloseHandle(a);
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, MapName(L"Kelo64MapFlag", 3).c_str()),
              nullptr);
    CloseHandle(b);
}

TEST(RuleImageWin, NoRuleOrNoneInUseMakesNoImage) {
    TestDir dir;
    ASSERT_TRUE(dir.Write(L"comments.ini", ";only a comment\r\n"));
    int count = -1;
    EXPECT_EQ(
        BuildRuleImage(dir.File(L"comments.ini").c_str(), KELO_RULE_STEM_WINDOW, kKey, 7, &count),
        nullptr);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(
        BuildRuleImage(dir.File(L"missing.ini").c_str(), KELO_RULE_STEM_WINDOW, kKey, 7, &count),
        nullptr);
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(dir.Write(L"unused.ini", "0x40|1|0||0||4|Edit\r\n0x0|1|0||0||4|Edit\r\n"));
    EXPECT_EQ(
        BuildRuleImage(dir.File(L"unused.ini").c_str(), KELO_RULE_STEM_WINDOW, kKey, 7, &count),
        nullptr);
    EXPECT_EQ(count, 2) << "rules were read, none is in use";
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, MapName(L"Kelo64MapWnd", 7).c_str()), nullptr);
}

// Another process opens the image by its name: this test program again, in child mode.
TEST(RuleImageWin, AnotherProcessReadsTheImage) {
    TestDir dir;
    const std::wstring path = dir.File(L"MapWnd.ini");
    ASSERT_EQ(WriteRuleFile(path.c_str(), kRules, 4), 1);
    HANDLE m = BuildRuleImage(path.c_str(), KELO_RULE_STEM_WINDOW, kKey, 200, nullptr);
    ASSERT_NE(m, nullptr);
    const std::wstring out = dir.File(L"child.bin");
    SetEnvironmentVariableW(L"KELO_RULE_CHILD_MAP", MapName(L"Kelo64MapWnd", 200).c_str());
    SetEnvironmentVariableW(L"KELO_RULE_CHILD_OUT", out.c_str());
    harness::Process child = harness::StartProcess(
        harness::BinPath(L"common_win_tests.exe"),
        L"--gtest_filter=RuleImageChild.DISABLED_DumpMapping --gtest_also_run_disabled_tests");
    SetEnvironmentVariableW(L"KELO_RULE_CHILD_MAP", nullptr);
    SetEnvironmentVariableW(L"KELO_RULE_CHILD_OUT", nullptr);
    ASSERT_TRUE(child.ok());
    ASSERT_TRUE(child.Wait(30000));
    EXPECT_EQ(child.ExitCode(), 0u);
    std::string got = dir.Read(L"child.bin");
    std::vector<uint8_t> want = ExpectedImage(path);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), want);
    CloseHandle(m);
}

// Child mode of the test above: copies the named image into a file.
TEST(RuleImageChild, DISABLED_DumpMapping) {
    wchar_t name[128], out[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableW(L"KELO_RULE_CHILD_MAP", name, 128), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"KELO_RULE_CHILD_OUT", out, MAX_PATH), 0u);
    std::vector<uint8_t> bytes = ReadMapping(name);
    ASSERT_FALSE(bytes.empty());
    HANDLE f =
        CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
    EXPECT_EQ(written, bytes.size());
}

} // namespace
