#pragma once
// The real KSetDlg64.exe in a test folder, driven as a user does: its frame and pages found
// by process id, buttons clicked, keys pressed; the settings file read back; windows saved as
// PNG pictures for looking at them.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/instance_name_win.h"
#include "tests/harness/harness.h"

namespace setdlg {

constexpr DWORD kWait = 10000;
constexpr int kTabId = 12320;

// The main program's single-instance mutex, as if it ran, so the settings program posts.
struct FakeMainProgram {
    HANDLE mutex;
    FakeMainProgram() {
        wchar_t name[MAX_PATH];
        mutex =
            MainInstanceMutexName(name, MAX_PATH) ? CreateMutexW(nullptr, FALSE, name) : nullptr;
    }
    ~FakeMainProgram() { CloseHandle(mutex); }
};

// The frame of a settings program process: the visible dialog with the tab control.
inline HWND FindFrame(DWORD pid) {
    for (HWND h : harness::WindowsOfProcess(pid, true))
        if (harness::ClassOf(h) == L"#32770" && GetDlgItem(h, kTabId)) return h;
    return nullptr;
}

inline HWND WaitFrame(DWORD pid) {
    HWND f = nullptr;
    harness::WaitUntil([&] { return (f = FindFrame(pid)) != nullptr; }, kWait);
    return f;
}

// The page dialog shown in the frame.
inline HWND VisiblePage(HWND frame) {
    for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (harness::ClassOf(c) == L"#32770" && IsWindowVisible(c)) return c;
    return nullptr;
}

inline int CurrentTab(HWND frame) {
    return static_cast<int>(SendMessageW(GetDlgItem(frame, kTabId), TCM_GETCURSEL, 0, 0));
}

// Clicks the middle of a control with the left button.
inline bool ClickControl(HWND control) {
    if (!control) return false;
    POINT c = harness::CenterOf(control);
    return harness::Click(c.x, c.y);
}

// The main program's shortcut in the user's Startup folder.
inline std::wstring StartupLinkPath() {
    wchar_t folder[MAX_PATH] = L"";
    SHGetSpecialFolderPathW(nullptr, folder, CSIDL_STARTUP, TRUE);
    return std::wstring(folder) + L"\\Kelo64.lnk";
}

// Writes the window's pixels as it shows on the screen into a PNG file (24-bit, stored
// deflate blocks: big, but needs no library).
bool SaveWindowPng(HWND h, const std::wstring& path);
// Makes h the active window and waits until the screen shows it so; then SaveWindowPng, again
// until the title bar was active before and after: pictures show the window as its user sees
// it. False when it did not stay active.
bool ShowActive(HWND h);
bool SaveActiveWindowPng(HWND h, const std::wstring& path);
// Folder for the pictures of a test run, beside the build's bin folder.
std::wstring ShotDir();

class SettingsProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        for (const wchar_t* f : {L"KSetDlg64.exe", L"KHookW64.dll", L"sndctl64.dll"})
            ASSERT_TRUE(dir.Copy(f));
        notifyMsg = RegisterWindowMessageW(L"KeloNotifyMsg");
    }
    void TearDown() override {
        harness::ReleaseInput();
        harness::TerminateAll();
    }
    // Starts the program and waits for its frame (null when none appeared).
    HWND Start(const std::wstring& args = L"") {
        proc = harness::StartProcess(dir.File(L"KSetDlg64.exe"), args, dir.path());
        if (!proc.ok()) return nullptr;
        HWND f = WaitFrame(proc.pid());
        if (f) SetForegroundWindow(f);
        return f;
    }
    std::string Ini() const { return dir.Read(L"Kelo64.ini"); }
    void WriteIni(const std::string& text) { ASSERT_TRUE(dir.Write(L"Kelo64.ini", text)); }
    // Leaves with OK or Cancel by a click and waits for the end; the exit code.
    DWORD Leave(HWND frame, int id) {
        EXPECT_TRUE(ClickControl(GetDlgItem(frame, id)));
        EXPECT_TRUE(proc.Wait(kWait)) << "the settings program did not end";
        return proc.ExitCode();
    }

    harness::TestDir dir;
    harness::Process proc;
    UINT notifyMsg = 0;
};

} // namespace setdlg
