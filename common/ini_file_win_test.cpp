// The settings file on real files under Wine: paths beside the program, loading limits,
// round trips and saves that fail without harming the old file.
#include "common/ini_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/codepage.h"

namespace {

// The expected paths come from the same system call the library asks, with a null module meaning
// the running program. The count n leaves out the terminator, so the string ends with the last
// character of the path.
std::wstring ProgramPath() {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return std::wstring(buf, n);
}

// Keeps the trailing separator, so a file name can be appended directly: "C:\t\a.exe" gives
// "C:\t\". Without any separator, npos + 1 wraps to 0 and the result is empty.
std::wstring ProgramDir() {
    const std::wstring p = ProgramPath();
    return p.substr(0, p.find_last_of(L"\\/:") + 1);
}

// A fresh folder under the temporary path, removed with everything in it.
class TempDir {
  public:
    // The process id keeps test programs running at the same time apart, and the counter keeps the
    // folders of one process apart. path_ ends in a backslash, which the members below rely on
    // when they append a name or a wildcard.
    TempDir() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + L"kelo_ini_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(counter_++) + L"\\";
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    // Cleanup sits in the destructor because a failed ASSERT returns from the test body early.
    ~TempDir() { RemoveAll(path_); }
    // A copy would share the path, and the first destructor would delete the folder under the
    // other object.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Plain concatenation: an empty name yields the folder's own path, which SizeLimits uses to
    // load a directory.
    std::wstring operator/(const std::wstring& name) const { return path_ + name; }
    // Lists subfolders as well as files, in whatever order the file system reports them, so a
    // caller expecting several names sorts first.
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((path_ + L"*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring n = fd.cFileName;
            if (n != L"." && n != L"..") names.push_back(n);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return names;
    }

  private:
    // dir must end in a backslash. Subfolders are emptied and removed before their parent, since
    // RemoveDirectoryW refuses a folder that still has entries.
    static void RemoveAll(const std::wstring& dir) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring n = fd.cFileName;
                // In a do-while loop, continue still runs the condition, so the search moves on.
                // Following "." or ".." would recurse without end or leave the test folder.
                if (n == L"." || n == L"..") continue;
                const std::wstring full = dir + n;
                // DeleteFileW refuses a read-only file, such as one left by a save test. The
                // folder check below uses the attributes found by the search, so this reset does
                // not affect it.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveAll(full + L"\\");
                else
                    DeleteFileW(full.c_str());
            } while (FindNextFileW(h, &fd));
            // The search handle keeps the folder open, so it is closed before the folder is
            // removed.
            FindClose(h);
        }
        RemoveDirectoryW(dir.c_str());
    }

    static inline int counter_ = 0;
    std::wstring path_;
};

// Stores the bytes without line-end translation. CREATE_ALWAYS truncates, so a path can be reused
// with shorter content, and a short write counts as failure.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

// A missing file gives a marker text rather than an empty string, so a lost file cannot pass for
// an empty one.
std::string ReadBytes(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD read = 0;
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(h);
    bytes.resize(read);
    return bytes;
}

TEST(IniPath, ModulePathWithAnotherExtension) {
    const std::wstring self = ProgramPath();
    const std::wstring expected = self.substr(0, self.rfind(L'.')) + L".ini";
    wchar_t buf[MAX_PATH];
    EXPECT_EQ(GetModulePathExt(buf, MAX_PATH, L"ini"), static_cast<int>(expected.size()));
    EXPECT_EQ(std::wstring(buf), expected);
    // A null buffer asks for the length, and the capacity of 0 is not looked at.
    EXPECT_EQ(GetModulePathExt(nullptr, 0, L"ini"), static_cast<int>(expected.size()));
    // The result and its terminator must fit.
    EXPECT_EQ(GetModulePathExt(buf, static_cast<int>(expected.size()), L"ini"), 0);
    // One more than the length is the smallest capacity that works, as the terminator takes the
    // last place.
    EXPECT_EQ(GetModulePathExt(buf, static_cast<int>(expected.size()) + 1, L"ini"),
              static_cast<int>(expected.size()));
}

TEST(IniPath, SettingsFileBesideTheProgram) {
    const std::wstring self = ProgramPath();
    const std::wstring ownIni = self.substr(0, self.rfind(L'.')) + L".ini";
    struct Case {
        const wchar_t* name;
        std::wstring path;
    };
    // Three outcomes: a bare .ini name lands beside the program, a null name or another extension
    // falls back to the program's own .ini, and a name with a folder or drive part is kept.
    // "Kelo64.inix" falls back because four characters follow its dot, not three.
    const Case cases[] = {
        {L"Kelo64.ini", ProgramDir() + L"Kelo64.ini"},
        {L"Other.INI", ProgramDir() + L"Other.INI"},
        {nullptr, ownIni},
        {L"Kelo64.txt", ownIni},
        {L"Kelo64", ownIni},
        // Only the whole extension counts: "i" is no "ini".
        {L"Kelo64.i", ownIni},
        {L"Kelo64.inix", ownIni},
        {L"C:\\dir\\a.ini", L"C:\\dir\\a.ini"},
        {L"sub/a.ini", L"sub/a.ini"},
        {L"C:a.ini", L"C:a.ini"},
    };
    for (const Case& c : cases) {
        wchar_t buf[MAX_PATH];
        const int n = IniMakePath(buf, MAX_PATH, c.name);
        EXPECT_EQ(std::wstring(buf), c.path) << (c.name ? c.name : L"(null)");
        EXPECT_EQ(n, static_cast<int>(c.path.size()));
    }
    // A path that does not fit is no path at all: a cut one would name another file.
    wchar_t small[8] = L"junk";
    // The path has 12 characters and needs 13 places, so 8 are too few. The buffer starts as
    // "junk" to show that a refusal empties it.
    EXPECT_EQ(IniMakePath(small, 8, L"C:\\dir\\a.ini"), 0);
    EXPECT_EQ(small[0], 0);
    // This name takes the other route, joined to the program folder; its 10 characters alone
    // already exceed the buffer.
    EXPECT_EQ(IniMakePath(small, 8, L"Kelo64.ini"), 0);
    EXPECT_EQ(small[0], 0);
}

TEST(IniFile, RoundTripKeepsEveryByte) {
    TempDir dir;
    const std::wstring path = dir / L"Kelo64.ini";
    // Mixes CR LF with a bare LF and has an unknown key with blanks around its value, all of which
    // must survive editing.
    const std::string original = "; comment\r\n[Main]\r\nMainFlag=0x00000001\nUnknown = x \r\n";
    ASSERT_TRUE(WriteBytes(path, original));
    IniText text = IniLoad(path.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), original);
    // The new value has 10 characters like the old one, so it is overwritten inside the same
    // block.
    text = IniSetHex("Main", "MainFlag", 0x10, text);
    ASSERT_NE(text, nullptr);
    // The key is new, so its line goes behind the section's last non-empty line in a larger block
    // and the old block is freed. The returned pointer must replace text.
    text = IniSetString("Main", "New", L"\x8868", text);
    ASSERT_NE(text, nullptr);
    const std::string expected =
        "; comment\r\n[Main]\r\nMainFlag=0x00000010\nUnknown = x \r\nNew=\x95\x5C\r\n";
    EXPECT_EQ(IniSave(path.c_str(), text), static_cast<int>(expected.size()));
    IniFree(text);
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"Kelo64.ini"}) << "no temporary file left";
    // Saving where no file exists yet creates it.
    const std::wstring fresh = dir / L"new.ini";
    EXPECT_EQ(IniSave(fresh.c_str(), "[A]\r\n"), 5);
    EXPECT_EQ(ReadBytes(fresh), "[A]\r\n");
}

TEST(IniFile, SizeLimits) {
    TempDir dir;
    const std::wstring path = dir / L"s.ini";
    struct Case {
        size_t size;
        bool loads;
        FileState state;
    };
    // IniLoad passes a limit of 65536 and sizes at or above it are refused, so 65535 is the
    // largest that loads. An empty file is read successfully, but IniLoad then reports it as
    // missing.
    const Case cases[] = {{0, false, FileMissing},
                          {1, true, FileRead},
                          {65535, true, FileRead},
                          {65536, false, FileTooLarge},
                          {70000, false, FileTooLarge}};
    for (const Case& c : cases) {
        std::string bytes(c.size, 'x');
        if (c.size >= 5) bytes.replace(0, 5, "[A]\r\n");
        ASSERT_TRUE(WriteBytes(path, bytes));
        // Starts at a state no case expects, so a call that failed to set it would show.
        FileState state = FileNoMemory;
        IniText text = IniLoad(path.c_str(), &state);
        EXPECT_EQ(text != nullptr, c.loads) << c.size;
        EXPECT_EQ(state, c.state) << c.size;
        if (text) {
            EXPECT_EQ(std::string(text), bytes);
        }
        // IniFree accepts null, so the refused sizes need no branch.
        IniFree(text);
    }
    FileState state = FileRead;
    EXPECT_EQ(IniLoad((dir / L"missing.ini").c_str(), &state), nullptr);
    EXPECT_EQ(state, FileMissing);
    EXPECT_EQ(IniLoad(nullptr), nullptr);
    // A directory is no settings file.
    EXPECT_EQ(IniLoad((dir / L"").c_str()), nullptr);
}

// The saves fail at different stages: the read-only and oversized ones before a temporary file
// exists, the missing folder while creating it, and the directory and held file at the final
// rename, after which the temporary file must be deleted.
TEST(IniFile, FailedSaveLeavesTheOldFile) {
    TempDir dir;
    const std::string old = "[A]\r\nk=old\r\n";
    // The target is a read-only file: it is kept. (Windows' MoveFileExW refuses to replace a
    // read-only file; Wine 8 replaces it, so IniSave checks the attribute itself.)
    const std::wstring readOnly = dir / L"ro.ini";
    ASSERT_TRUE(WriteBytes(readOnly, old));
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(IniSave(readOnly.c_str(), "[A]\r\nk=new\r\n"), 0);
    EXPECT_EQ(ReadBytes(readOnly), old);
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The target is a directory.
    const std::wstring folder = dir / L"dir.ini";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_EQ(IniSave(folder.c_str(), "[A]\r\n"), 0);
    EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // The target is open without delete sharing, so it cannot be replaced.
    const std::wstring held = dir / L"held.ini";
    ASSERT_TRUE(WriteBytes(held, old));
    HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(IniSave(held.c_str(), "[A]\r\nk=new\r\n"), 0);
    CloseHandle(holder);
    EXPECT_EQ(ReadBytes(held), old);
    // The folder does not exist.
    EXPECT_EQ(IniSave((dir / L"none\\x.ini").c_str(), "[A]\r\n"), 0);
    // A text too large to be read back is not written over a good file.
    const std::wstring good = dir / L"good.ini";
    ASSERT_TRUE(WriteBytes(good, old));
    // One byte above the 65535 that IniSave accepts; IniLoad would refuse such a file as too
    // large.
    const std::string huge(65536, 'x');
    EXPECT_EQ(IniSave(good.c_str(), huge.c_str()), 0);
    EXPECT_EQ(ReadBytes(good), old);
    std::vector<std::wstring> names = dir.Names();
    std::sort(names.begin(), names.end());
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"dir.ini", L"good.ini", L"held.ini", L"ro.ini"}))
        << "no temporary file left behind";
    EXPECT_EQ(IniSave(nullptr, "x"), 0);
    EXPECT_EQ(IniSave(good.c_str(), nullptr), 0);
    EXPECT_EQ(ReadBytes(good), old);
}

TEST(IniFile, LoadKeepsNoHandleOpen) {
    TempDir dir;
    const std::wstring path = dir / L"k.ini";
    ASSERT_TRUE(WriteBytes(path, "[A]\r\nk=1\r\n"));
    IniText text = IniLoad(path.c_str());
    ASSERT_NE(text, nullptr);
    // Once loaded, nobody is kept from opening the file exclusively.
    HANDLE exclusive = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Share mode 0 is refused while another handle has the file open for reading, so success shows
    // that the loader closed its own.
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
    // Must be closed before the saves below, because an exclusive handle would block replacing the
    // file.
    CloseHandle(exclusive);
    text = IniSetInt("A", "k", 2, text);
    EXPECT_EQ(IniSave(path.c_str(), text), 10);
    // Saving neither changes nor frees the text, and the second save replaces the file the first
    // one put in place.
    EXPECT_EQ(IniSave(path.c_str(), text), 10);
    IniFree(text);
    EXPECT_EQ(ReadBytes(path), "[A]\r\nk=2\r\n");
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"k.ini"});
}

// Double-byte names through the system's own code page (ACP 932 in the test prefix).
TEST(IniFile, DoubleByteNamesOnTheSystemCodePage) {
    // The byte strings below are code page 932; under another code page the conversions and
    // character steps would differ, so the test stops here.
    ASSERT_EQ(GetACP(), 932u) << "the Wine prefix runs with LANG=ja_JP.UTF-8";
    ASSERT_TRUE(IsDBCSLeadByte(0x81));
    // Trail bytes of code page 932 are 0x40-0x7E and 0x80-0xFC: ']' (0x5D), '[' (0x5B) and
    // '\' (0x5C) occur as trail bytes, '=' (0x3D) cannot, so no valid name hides an '='.
    const char pair[] = "\x81\x5D";
    // A step of one byte would land on 0x5D and take it for the closing bracket of a header.
    EXPECT_EQ(CpNextA(pair), pair + 2);
    TempDir dir;
    const std::wstring path = dir / L"dbcs.ini";
    // Section "x‐" ends in trail 0x5D; key "ー" ends in trail 0x5B; key "表" ends in 0x5C.
    const std::string bytes =
        "[x\x81\x5D]\r\n\x81\x5B=1\r\n\x95\x5C=\x95\x5C\r\n[\x81\x5B]\r\nk=2\r\n";
    ASSERT_TRUE(WriteBytes(path, bytes));
    IniText text = IniLoad(path.c_str());
    ASSERT_NE(text, nullptr);
    // The header scan steps over 0x5D as a trail byte and stops at the real ']' after it, leaving
    // a three-byte section name.
    EXPECT_EQ(IniGetInt("x\x81\x5D", "\x81\x5B", 0, text), 1);
    EXPECT_EQ(IniGetInt("\x81\x5B", "k", 0, text), 2);
    wchar_t buf[8];
    // The two bytes of the value become one wide character, and the result counts wide characters.
    EXPECT_EQ(IniGetString("x\x81\x5D", "\x95\x5C", L"", buf, 8, text), 1);
    EXPECT_EQ(std::wstring(buf), L"\x8868");
    // The value grows from the single byte "1" to the two bytes 0x81 0x5B, so the text moves to a
    // new block one byte longer, which the size saved below confirms.
    text = IniSetString("x\x81\x5D", "\x81\x5B", L"\x30FC", text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(IniSave(path.c_str(), text), static_cast<int>(bytes.size()) + 1);
    IniFree(text);
    EXPECT_EQ(ReadBytes(path),
              "[x\x81\x5D]\r\n\x81\x5B=\x81\x5B\r\n\x95\x5C=\x95\x5C\r\n[\x81\x5B]\r\nk=2\r\n");
}

} // namespace
