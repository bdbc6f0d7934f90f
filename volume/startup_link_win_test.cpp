// The Startup-folder shortcut of sndctl64.dll, with real shortcut files in the prefix's
// Startup folder.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>

#include "volume/coreaudio_win.h"
#include "volume/sndctl_bind_win_test.h"

namespace {

// The folder of the running test program, without a trailing backslash. It is also the working
// directory that shortcuts to programs beside the tests must have.
std::wstring Directory() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path);
    return s.substr(0, s.find_last_of(L'\\'));
}

// Asks for the folder with the same call as the DLL, so both follow a moved Startup folder. An
// empty string means that the shell gave none.
std::wstring StartupDir() {
    wchar_t path[MAX_PATH];
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTUP, FALSE)) return L"";
    return path;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Folds case for comparing paths whose spelling may differ in letter case. The parameter is a
// copy, so converting it in place leaves the caller's string alone.
std::wstring Upper(std::wstring s) {
    CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

struct LinkInfo {
    std::wstring path, directory, arguments, description;
};

// Reads a shortcut back through the shell itself, so that what CreateStartupLink saved is not
// judged by the DLL's own reader. COM must be initialised on the thread. Each step runs only if
// the ones before it succeeded; on failure the fields not yet reached keep their old values.
bool ReadLink(const std::wstring& file, LinkInfo* info) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(vol_ids::kShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                vol_ids::kIShellLinkW, reinterpret_cast<void**>(&link)))) {
        return false;
    }
    IPersistFile* pf = nullptr;
    bool ok =
        SUCCEEDED(link->QueryInterface(vol_ids::kIPersistFile, reinterpret_cast<void**>(&pf)));
    if (ok) ok = SUCCEEDED(pf->Load(file.c_str(), STGM_READ));
    wchar_t buf[MAX_PATH];
    // SUCCEEDED would also accept S_FALSE, which leaves no file path to compare.
    if (ok) ok = link->GetPath(buf, MAX_PATH, nullptr, SLGP_UNCPRIORITY) == S_OK;
    if (ok) info->path = buf;
    if (ok) ok = SUCCEEDED(link->GetWorkingDirectory(buf, MAX_PATH));
    if (ok) info->directory = buf;
    if (ok) ok = SUCCEEDED(link->GetArguments(buf, MAX_PATH));
    if (ok) info->arguments = buf;
    if (ok) ok = SUCCEEDED(link->GetDescription(buf, MAX_PATH));
    if (ok) info->description = buf;
    // pf stays null when the interface query failed, while link is valid from here on in either
    // case.
    if (pf) pf->Release();
    link->Release();
    return ok;
}

// Runs the DLL's exports against the real Startup folder of the current user. The DLL is loaded
// and COM initialised once for the suite; the paths are worked out afresh for each test, and the
// shortcuts are deleted before and after it.
class StartupLink : public testing::Test {
  protected:
    static inline Sndctl dll;
    std::wstring startup, program, programLink, other, otherLink;

    static void SetUpTestSuite() {
        char missing[512];
        ASSERT_TRUE(dll.Load(missing, sizeof missing)) << "not bound:" << missing;
        // CreateStartupLink, GetStartupLink and ReadLink all create shell-link objects, so this
        // must succeed before any test on this thread.
        ASSERT_TRUE(SUCCEEDED(dll.VolCoInitialize(nullptr)));
    }
    static void TearDownTestSuite() {
        // The pointer is null if loading failed, as this runs even then. The call has to come
        // before Unload, because its code lies in the DLL.
        if (dll.VolCoUninitialize) dll.VolCoUninitialize();
        dll.Unload();
    }

    void SetUp() override {
        // The DLL does not create a missing Startup folder; a fresh prefix may lack it.
        wchar_t made[MAX_PATH];
        // TRUE creates the folder; StartupDir and the DLL pass FALSE and would find nothing.
        SHGetSpecialFolderPathW(nullptr, made, CSIDL_STARTUP, TRUE);
        startup = StartupDir();
        ASSERT_FALSE(startup.empty());
        program = Directory() + L"\\Kelo64.exe";
        programLink = startup + L"\\Kelo64.lnk";
        other = Directory() + L"\\volume_win_tests.exe";
        otherLink = startup + L"\\volume_win_tests.lnk";
        ASSERT_TRUE(Exists(program)) << "the main program is built beside the tests";
        // Leftovers of an interrupted run would make CreateStartupLink return 0, since it does not
        // replace files.
        Clean();
    }
    void TearDown() override { Clean(); }

    // Deletes by fixed name, and a missing file is no error here. A test that makes a file of
    // another name in the folder must add it to this list.
    void Clean() {
        for (const wchar_t* name :
             {L"\\Kelo64.lnk", L"\\Kelo64 (2).lnk", L"\\volume_win_tests.lnk"}) {
            DeleteFileW((startup + name).c_str());
        }
    }
};

TEST_F(StartupLink, CreateFindAndDeleteTheMainProgramsShortcut) {
    // A starting value the search cannot produce: a 0 afterwards proves that the count was written
    // and not merely left alone.
    int count = -5;
    EXPECT_EQ(dll.GetStartupLink(program.c_str(), nullptr, 0, &count), 0);
    EXPECT_EQ(count, 0);

    ASSERT_EQ(dll.CreateStartupLink(program.c_str(), nullptr, nullptr), 1);
    ASSERT_TRUE(Exists(programLink));
    LinkInfo info;
    ASSERT_TRUE(ReadLink(programLink, &info));
    EXPECT_EQ(Upper(info.path), Upper(program));
    EXPECT_EQ(Upper(info.directory), Upper(Directory()));
    // A null argument string is not set on the link, so it reads back as empty.
    EXPECT_EQ(info.arguments, L"");

    wchar_t buf[MAX_PATH];
    count = -5;
    // With room for the whole path the result is its length without the terminator.
    int len = dll.GetStartupLink(program.c_str(), buf, MAX_PATH, &count);
    EXPECT_EQ(len, static_cast<int>(programLink.size()));
    EXPECT_EQ(Upper(buf), Upper(programLink));
    EXPECT_EQ(count, 1);
    // Without a buffer: the size one needs. A short buffer: what fits.
    EXPECT_EQ(dll.GetStartupLink(program.c_str(), nullptr, 0, nullptr), len + 1);
    EXPECT_EQ(dll.GetStartupLink(program.c_str(), buf, 0, nullptr), len + 1);
    // Five units hold four characters and the terminator. The result is the length copied, so a
    // cut path is not reported as an error.
    EXPECT_EQ(dll.GetStartupLink(program.c_str(), buf, 5, nullptr), 4);
    EXPECT_EQ(lstrlenW(buf), 4);
    // The target path matches in any letter case.
    EXPECT_EQ(dll.GetStartupLink(Upper(program).c_str(), nullptr, 0, nullptr), len + 1);
    // An existing shortcut is never replaced.
    EXPECT_EQ(dll.CreateStartupLink(program.c_str(), L"-s", nullptr), 0);
    // Reading the file again shows that the refused call with "-s" did not alter it.
    ASSERT_TRUE(ReadLink(programLink, &info));
    EXPECT_EQ(info.arguments, L"");

    // What the settings program does when the option is cleared.
    ASSERT_EQ(dll.GetStartupLink(program.c_str(), buf, MAX_PATH, nullptr), len);
    // The buffer holds the full path of the shortcut, ready for deletion.
    ASSERT_TRUE(DeleteFileW(buf));
    count = -5;
    EXPECT_EQ(dll.GetStartupLink(program.c_str(), buf, MAX_PATH, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(StartupLink, TwoShortcutsToTheProgramAreCounted) {
    ASSERT_EQ(dll.CreateStartupLink(program.c_str(), nullptr, nullptr), 1);
    // The second shortcut has to be a copy: CreateStartupLink derives the name from the target, so
    // a second call for the same program would meet the first file and return 0.
    std::wstring second = startup + L"\\Kelo64 (2).lnk";
    ASSERT_TRUE(CopyFileW(programLink.c_str(), second.c_str(), TRUE));
    ASSERT_EQ(dll.CreateStartupLink(other.c_str(), nullptr, nullptr), 1); // points elsewhere
    wchar_t buf[MAX_PATH];
    int count = 0;
    int len = dll.GetStartupLink(program.c_str(), buf, MAX_PATH, &count);
    EXPECT_EQ(count, 2);
    std::wstring found = Upper(buf);
    // The path returned is that of the first match, and the order in which the folder is listed is
    // not fixed.
    EXPECT_TRUE(found == Upper(programLink) || found == Upper(second)) << buf;
    EXPECT_EQ(len, static_cast<int>(found.size()));
    EXPECT_EQ(dll.GetStartupLink(other.c_str(), nullptr, 0, &count),
              static_cast<int>(otherLink.size()) + 1);
    EXPECT_EQ(count, 1);
}

TEST_F(StartupLink, ArgumentsDescriptionAndTheWorkingDirectory) {
    // The Japanese description shows that text outside ASCII survives saving and loading.
    ASSERT_EQ(dll.CreateStartupLink(other.c_str(), L"-s", L"マウス操作の補助"), 1);
    LinkInfo info;
    ASSERT_TRUE(ReadLink(otherLink, &info));
    EXPECT_EQ(Upper(info.path), Upper(other));
    EXPECT_EQ(Upper(info.directory), Upper(Directory()));
    EXPECT_EQ(info.arguments, L"-s");
    EXPECT_EQ(info.description, L"マウス操作の補助");
}

TEST_F(StartupLink, AFileOfTheNameIsLeftAloneAndUnreadableFilesAreSkipped) {
    // Puts a plain text file under the exact name that the shortcut to the other program would
    // take. CREATE_NEW relies on Clean having removed any earlier one.
    HANDLE f = CreateFileW(otherLink.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(f, "not a shortcut", 14, &written, nullptr);
    CloseHandle(f);
    EXPECT_EQ(dll.CreateStartupLink(other.c_str(), nullptr, nullptr), 0);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(otherLink.c_str(), GetFileExInfoStandard, &data));
    // Still 14 bytes, the length of the text written above, so nothing was saved over it.
    EXPECT_EQ(data.nFileSizeLow, 14u);
    // The broken file does not stop the search for a real one.
    ASSERT_EQ(dll.CreateStartupLink(program.c_str(), nullptr, nullptr), 1);
    int count = 0;
    EXPECT_GT(dll.GetStartupLink(program.c_str(), nullptr, 0, &count), 0);
    EXPECT_EQ(count, 1);
    // The text file bears the right name, but matching goes by the target stored in a shortcut, so
    // it does not count.
    EXPECT_EQ(dll.GetStartupLink(other.c_str(), nullptr, 0, &count), 0);
    EXPECT_EQ(count, 0);
}

// The Startup folder moved (as the user's shell folders allow) to a path of 253, 254 and 255
// characters: the search pattern fits the first only. The longer ones are refused before the
// search, so the count is left alone; no shortcut could lie in them anyway.
TEST_F(StartupLink, FolderTooLongForThePatternIsRefused) {
    const wchar_t kKey[] =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    // The old value is kept with its type and size, since it may be of a type other than the
    // REG_SZ written below.
    wchar_t saved[MAX_PATH] = {};
    DWORD savedType = 0, savedSize = sizeof saved;
    const bool hadValue =
        RegQueryValueExW(key, L"Startup", nullptr, &savedType, reinterpret_cast<BYTE*>(saved),
                         &savedSize) == ERROR_SUCCESS;
    // A folder of exactly n characters under the temporary folder, made with the long-path prefix.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring base = std::wstring(temp) + L"kelo_startup";
    struct Case {
        size_t length;
        int count; // what the count holds afterwards; -7: untouched
    } const cases[] = {{253, 0}, {254, -7}, {255, -7}};
    for (const Case& c : cases) {
        std::wstring folder = base;
        CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
        // Pads with one long component; the 1 subtracted is the backslash. With a base of 40
        // characters, 253 needs 212 letters.
        folder += L"\\" + std::wstring(c.length - folder.size() - 1, L'd');
        ASSERT_EQ(folder.size(), c.length);
        // Without the prefix, CreateDirectoryW refuses directory paths this close to MAX_PATH.
        CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
        ASSERT_EQ(RegSetValueExW(key, L"Startup", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(folder.c_str()),
                                 static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        // Confirms that the move took effect; otherwise the results below would concern the old
        // folder.
        ASSERT_EQ(StartupDir(), folder) << "the shell reports the moved folder";
        int count = -7;
        wchar_t buf[MAX_PATH];
        EXPECT_EQ(dll.GetStartupLink(program.c_str(), buf, MAX_PATH, &count), 0) << c.length;
        // 253 + 6 = 259 leaves room for the terminator, so the empty folder is searched and the
        // count becomes 0. 254 + 6 = 260 does not, and the call returns before touching the count.
        EXPECT_EQ(count, c.count) << c.length;
        // The inner folder goes first, as the base can be removed only once it is empty.
        RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
    }
    RemoveDirectoryW((L"\\\\?\\" + base).c_str());
    // Puts back the user's setting, or removes the value if there was none before.
    if (hadValue)
        RegSetValueExW(key, L"Startup", 0, savedType, reinterpret_cast<const BYTE*>(saved),
                       savedSize);
    else
        RegDeleteValueW(key, L"Startup");
    RegCloseKey(key);
}

// The path split refuses these before a file or a link object is touched.
TEST_F(StartupLink, TargetsWithoutADirectoryOrNameAreRefused) {
    for (const wchar_t* bad : {L"Kelo64.exe", L"", L"C:\\Tools\\"}) {
        EXPECT_EQ(dll.CreateStartupLink(bad, nullptr, nullptr), 0) << bad;
    }
    EXPECT_EQ(dll.CreateStartupLink(nullptr, nullptr, nullptr), 0);
    // "Kelo64.exe" would have given exactly this shortcut name.
    EXPECT_FALSE(Exists(programLink));
    int count = -5;
    // A null target returns at once, so the count keeps its starting value instead of becoming 0.
    EXPECT_EQ(dll.GetStartupLink(nullptr, nullptr, 0, &count), 0);
    EXPECT_EQ(count, -5);
}

} // namespace
