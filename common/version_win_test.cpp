// System version and version resources, read from the real deliverables beside the tests.
#include "common/version.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::wstring Beside(const wchar_t* name) {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring path(buf, n);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

TEST(GetWinVersion, ReportsTheSystemVersion) {
    unsigned long platform = 0;
    unsigned long major = 0;
    ASSERT_EQ(GetWinVersion(&platform, &major), 1);
    EXPECT_EQ(platform, static_cast<unsigned long>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(major, static_cast<unsigned long>(LOBYTE(LOWORD(GetVersion()))));
    EXPECT_GE(major, 5u);
    EXPECT_EQ(GetWinVersion(nullptr, &major), 1);
    EXPECT_EQ(GetWinVersion(&platform, nullptr), 1);
}

TEST(GetFileVersionNumber, ReadsTheFixedFileVersion) {
    struct Case {
        const wchar_t* file;
        unsigned long high;
        unsigned long low;
    };
    const Case cases[] = {
        {L"KHookW64.dll", 0x00010049, 0x00000001}, // 1.73.0.1
        {L"sndctl64.dll", 0x00010048, 0x00000001}, // 1.72.0.1
    };
    for (const Case& c : cases) {
        unsigned long low = 0xDEAD;
        EXPECT_EQ(GetFileVersionNumber(Beside(c.file).c_str(), &low), c.high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(GetFileVersionNumber(Beside(c.file).c_str(), nullptr), c.high);
    }
    // Failures leave the low part alone: a missing file, and this test program, which has no
    // version resource (also when named by a null or empty path).
    const std::wstring none[] = {Beside(L"missing.dll"), Beside(L"common_win_tests.exe")};
    for (const std::wstring& path : none) {
        unsigned long low = 0xDEAD;
        EXPECT_EQ(GetFileVersionNumber(path.c_str(), &low), 0u);
        EXPECT_EQ(low, 0xDEADu);
    }
    unsigned long low = 0xDEAD;
    EXPECT_EQ(GetFileVersionNumber(nullptr, &low), 0u);
    EXPECT_EQ(GetFileVersionNumber(L"", &low), 0u);
    EXPECT_EQ(low, 0xDEADu);
}

TEST(GetVersionText, JoinsTheNamedValues) {
    const std::wstring dll = Beside(L"KHookW64.dll");
    struct Case {
        const wchar_t* version;
        const wchar_t* legal;
        const wchar_t* comments;
        std::wstring text;
        int values; // values found: each one's length as read counts its terminator
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, L"Kelo64", 1},
        {L" Ver.", nullptr, nullptr, L"Kelo64 Ver.1.73.0.1", 2},
        {L" ", L"\r\n", nullptr, L"Kelo64 1.73.0.1\r\nCopyright (C) 2026 Kelo64 Project", 3},
        // There are no comments: their separator is left out too.
        {L" ", nullptr, L" - ", L"Kelo64 1.73.0.1", 2},
    };
    for (const Case& c : cases) {
        wchar_t buf[128];
        const int n = GetVersionText(dll.c_str(), buf, 128, c.version, c.legal, c.comments);
        EXPECT_EQ(std::wstring(buf), c.text);
        EXPECT_EQ(n, static_cast<int>(c.text.size()));
        // Without a buffer: the space needed, the value lengths as read plus the separators.
        EXPECT_EQ(GetVersionText(dll.c_str(), nullptr, 0, c.version, c.legal, c.comments),
                  static_cast<int>(c.text.size()) + c.values);
    }
    // Pieces are cut to the space left; the product name is taken only whole.
    wchar_t small[7];
    EXPECT_EQ(GetVersionText(dll.c_str(), small, 7, L" ", nullptr, nullptr), 6);
    EXPECT_EQ(std::wstring(small), L"Kelo64");
    wchar_t nine[9];
    EXPECT_EQ(GetVersionText(dll.c_str(), nine, 9, L" ", nullptr, nullptr), 8);
    EXPECT_EQ(std::wstring(nine), L"Kelo64 1");
    // No version resource: 0 and the buffer untouched.
    wchar_t buf[16] = L"keep";
    EXPECT_EQ(
        GetVersionText(Beside(L"common_win_tests.exe").c_str(), buf, 16, L" ", nullptr, nullptr),
        0);
    EXPECT_EQ(std::wstring(buf), L"keep");
    EXPECT_EQ(GetVersionText(Beside(L"missing.dll").c_str(), nullptr, 0, L" ", nullptr, nullptr),
              0);
}

} // namespace
