// LoadMainSettings on real files beside the test program, in the Japanese code page.
#include "common/config.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/version.h"

namespace {

// Cutting just past the last separator keeps it in the result, so a file name can be appended
// directly. Without a separator, find_last_of gives npos, npos + 1 wraps to 0 and the result is
// empty.
std::wstring ProgramDir() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1);
}

// A settings file beside the program, removed at the end of the test.
struct SettingsFile {
    // The full path, in the folder where LoadMainSettings looks for a bare name ending in ".ini",
    // so both sides reach the same file.
    std::wstring path;
    explicit SettingsFile(const wchar_t* name) : path(ProgramDir() + name) {}
    ~SettingsFile() { DeleteFileW(path.c_str()); }
    // Bytes go out unconverted, so the code page 932 text reaches the loader exactly as spelled.
    // The handle shares nothing and must be closed before the file is loaded.
    bool Write(const std::string& bytes) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        // An empty string writes zero bytes and still succeeds, which EmptyFileReadsAsMissing
        // relies on.
        BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
        return ok && written == bytes.size();
    }
};

// The tests share g_MainSettings, so its strings are released after each one. TearDown also runs
// when SetUp skips the test.
class ConfigWin : public ::testing::Test {
  protected:
    void SetUp() override {
        // The Wine prefix of the tests runs in Japanese (code page 932).
        if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, the system has " << GetACP();
    }
    void TearDown() override { FreeMainSettings(&g_MainSettings); }
};

// "C:\ソフト\表示.exe" in code page 932; the second bytes of ソ and 表 are '\'.
const char kJapanesePathCp932[] = "C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C\x8E\xA6.exe";
// The 18 bytes above become 13 UTF-16 units, because each of the five Japanese characters takes
// two bytes but one unit.
const wchar_t kJapanesePath[] = L"C:\\\u30BD\u30D5\u30C8\\\u8868\u793A.exe";

TEST_F(ConfigWin, LoadsTheFileBesideTheProgram) {
    SettingsFile file(L"KeloCfgWinTest.ini");
    ASSERT_TRUE(file.Write(std::string("; written by hand\r\n"
                                       "[FLAGS]\r\n"
                                       "MainFlag=0x05000024\r\n"
                                       "VolStep=-80\r\n"
                                       "MxId=65537\r\n"
                                       "ClickRunFile=") +
                           kJapanesePathCp932 +
                           "\r\n"
                           "DesktopClassName=\x83\x8D\x83\x4E\r\n" // ロク
                           "[HotKey]\r\n"
                           "HkWndClose=0x273\r\n"
                           "Separator=|\r\n"
                           "CloseProgmanCls=\x83\x4E\x83\x89\x83\x58|Notepad\r\n" // クラス
                           "[MouseBtn]\r\n"
                           "SetNum=1\r\n"
                           "BtnSet0=0x034000:0x0000008A\r\n"
                           "ExecFile0=\x83\x81\x83\x82\x92\xA0\r\n")); // メモ帳

    ASSERT_EQ(LoadMainSettings(L"KeloCfgWinTest.ini"), 1);
    const MainSettings& s = g_MainSettings;
    // Stops here on null, since HeapSize below needs a real block.
    ASSERT_NE(s.ClickRunFile, nullptr);
    EXPECT_STREQ(s.ClickRunFile, kJapanesePath);
    // Held on the process heap, sized by the value's byte length (a byte never gives more
    // than one UTF-16 unit).
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, s.ClickRunFile),
              (sizeof kJapanesePathCp932) * sizeof(wchar_t));
    EXPECT_TRUE(s.MainFlag & ClickRunFileSet);
    EXPECT_TRUE(s.MainFlag & NoTrayIcon);
    EXPECT_STREQ(s.DesktopClassName, L"\u30ED\u30AF");
    // The file's -80 is below the range and comes back as -50.
    EXPECT_EQ(s.VolStep, -50);
    // 65537 is 0x10001, whose low 16 bits are 1.
    EXPECT_EQ(s.MixerId, 1u);
    unsigned long major = 0;
    // The same query LoadMainSettings makes, so the expected scale follows the system the test
    // runs on.
    ASSERT_EQ(GetWinVersion(nullptr, &major), 1);
    EXPECT_EQ(s.VolumeScale, major < 6 ? 100 : -100) << "major version " << major;
    EXPECT_EQ(s.Hotkey[HkWndClose], 0x273u);
    // The separator | splits the value in two; both entries are read below, so a wrong count ends
    // the test.
    ASSERT_EQ(ClassListCount(s.CloseProgmanCls), 2);
    EXPECT_STREQ(s.CloseProgmanCls[0], L"\u30AF\u30E9\u30B9");
    EXPECT_STREQ(s.CloseProgmanCls[1], L"Notepad");
    EXPECT_EQ(s.LLBlock.SetNum, 1u);
    // BtnSet0 holds the trigger before the colon and the result after it.
    EXPECT_EQ(s.LLBlock.Entry[0].Trigger, 0x34000u);
    EXPECT_EQ(s.LLBlock.Entry[0].Result, 0x8Au);
    EXPECT_STREQ(s.BtnExecFile[0], L"\u30E1\u30E2\u5E33");
    // Not in the file, so this is the default.
    EXPECT_EQ(s.IconDelay, 20u);
}

TEST_F(ConfigWin, MissingFileGivesDefaultsAndDropsThePreviousStrings) {
    {
        // The inner scope deletes the file before the second load, while the first load's settings
        // are still in place.
        SettingsFile file(L"KeloCfgWinTest.ini");
        ASSERT_TRUE(file.Write("[FLAGS]\nMainFlag=0\nClickRunFile=a.exe\n[HotKey]\nExecFile1=b\n"));
        ASSERT_EQ(LoadMainSettings(L"KeloCfgWinTest.ini"), 1);
        EXPECT_STREQ(g_MainSettings.ClickRunFile, L"a.exe");
        // The file gives MainFlag as 0, so this bit comes from loading a ClickRunFile value.
        EXPECT_EQ(g_MainSettings.MainFlag, ClickRunFileSet);
    }
    EXPECT_EQ(LoadMainSettings(L"KeloCfgWinTest.ini"), 0);
    EXPECT_EQ(g_MainSettings.ClickRunFile, nullptr);
    EXPECT_EQ(g_MainSettings.ExecFile[0], nullptr);
    // The default replaces the 0 read earlier, so nothing carries over.
    EXPECT_EQ(g_MainSettings.MainFlag, 0x05030004u);
    EXPECT_EQ(g_MainSettings.VolStep, 5);
}

TEST_F(ConfigWin, EmptyFileReadsAsMissing) {
    SettingsFile file(L"KeloCfgWinTest.ini");
    ASSERT_TRUE(file.Write(""));
    EXPECT_EQ(LoadMainSettings(L"KeloCfgWinTest.ini"), 0);
    EXPECT_EQ(g_MainSettings.WheelFlag, 0x053F0BE9u);
}

} // namespace
