// The main window end to end: the real Kelo64.exe in a test folder with the real hook DLL, a
// hook DLL of another version, or none; a stand-in settings program that records its starts;
// control codes broadcast as the settings program sends them.
#include <windows.h>

#include <gtest/gtest.h>

#include <winternl.h>

#include <string>
#include <vector>

#include "common/notify.h"
#include "common/rules.h"
#include "tests/harness/harness.h"
#include "tests/harness/hook_exports.h"

using namespace harness;

namespace {

constexpr DWORD kWait = 10000;

// The names of the wheel rule images of this desktop under `counter`, found in the session's
// object directory: the key in the middle of a name is drawn afresh for each image, so an
// image cannot be opened by a name formed beforehand.
std::vector<std::wstring> WheelImageNames(unsigned counter) {
    struct Entry {
        UNICODE_STRING name;
        UNICODE_STRING type;
    };
    using OpenFn = LONG(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*);
    using QueryFn = LONG(NTAPI*)(HANDLE, void*, ULONG, BOOLEAN, BOOLEAN, ULONG*, ULONG*);
    HMODULE nt = GetModuleHandleW(L"ntdll.dll");
    auto open = reinterpret_cast<OpenFn>(
        reinterpret_cast<void*>(GetProcAddress(nt, "NtOpenDirectoryObject")));
    auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(nt, "NtQueryDirectoryObject")));
    std::vector<std::wstring> found;
    DWORD session = 0;
    if (!open || !query || !ProcessIdToSessionId(GetCurrentProcessId(), &session)) return found;
    std::wstring path = L"\\Sessions\\" + std::to_wstring(session) + L"\\BaseNamedObjects";
    UNICODE_STRING us = {static_cast<USHORT>(path.size() * 2),
                         static_cast<USHORT>(path.size() * 2 + 2), &path[0]};
    OBJECT_ATTRIBUTES oa = {};
    oa.Length = sizeof oa;
    oa.ObjectName = &us;
    HANDLE dir = nullptr;
    if (open(&dir, 1 /* DIRECTORY_QUERY */, &oa) != 0) return found;
    wchar_t desk[16];
    swprintf(desk, 16, L"%X",
             static_cast<unsigned>(reinterpret_cast<UINT_PTR>(GetDesktopWindow())));
    const std::wstring prefix = std::wstring(L"Kelo64MapFlag0x") + desk + L" ";
    const std::wstring suffix = L" " + std::to_wstring(counter);
    alignas(8) BYTE buf[4096];
    ULONG context = 0, length = 0;
    while (query(dir, buf, sizeof buf, TRUE, FALSE, &context, &length) == 0) {
        const Entry& e = *reinterpret_cast<const Entry*>(buf);
        std::wstring name(e.name.Buffer, e.name.Length / 2);
        if (name.size() == prefix.size() + 8 + suffix.size() && name.rfind(prefix, 0) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(name);
    }
    CloseHandle(dir);
    return found;
}

// The test folder's copy of the hook DLL, loaded into the test: the same file, so the same
// shared block as the main program's.
struct SharedDll : HookExports {
    explicit SharedDll(const std::wstring& path) { Load(path); }
    ~SharedDll() { Free(); }
    // True when somebody alive holds the kind; our own try, when it succeeds, is undone at once.
    static bool HeldAgainst(int tryResult, int (*undo)()) {
        if (tryResult == 1) undo();
        return tryResult == -1;
    }
    bool MouseHookHeld(HWND o) { return HeldAgainst(SetHookMouse(o, 0x8017, 0), UnHookMouse); }
    bool DebugHookHeld(HWND o) { return HeldAgainst(SetHookDebug(o, 0x8, 0), UnHookDebug); }
    bool RemapHookHeld(HWND o) {
        uint8_t block[88] = {};
        return HeldAgainst(SetHookLLMouse(o, 0x8018, block, 0), UnHookLLMouse);
    }
};

// One folder serves every test that runs with the real hook DLL: the DLL that the hooks map
// into this test process is then always the same file as the one each test loads itself, so
// both see the same shared block. Each test starts from an empty set of settings files.
class MainWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        suiteDir = new TestDir();
        ASSERT_TRUE(suiteDir->ok());
        ASSERT_TRUE(suiteDir->Copy(L"KHookW64.dll"));
        PrepareFolder(*suiteDir);
    }
    static void TearDownTestSuite() {
        delete suiteDir;
        suiteDir = nullptr;
    }
    static void PrepareFolder(const TestDir& folder) {
        ASSERT_TRUE(folder.Copy(L"Kelo64.exe"));
        ASSERT_TRUE(folder.Copy(L"setdlg_stub.exe", L"KSetDlg64.exe"));
    }
    void SetUp() override {
        for (const wchar_t* f :
             {L"Kelo64.ini", L"MapFlag.ini", L"InitFlag.ini", L"setdlg-runs.txt"})
            DeleteFileW(dir.File(f).c_str());
        notifyMsg = RegisterWindowMessageW(kNotifyMsgName);
    }
    void TearDown() override { TerminateAll(); }

    // Returns once the main window has finished its set-up (the window can be found while
    // WM_INITDIALOG still runs), so the test never competes with it for a hook.
    HWND Start(Process* kelo) {
        *kelo = StartKelo(dir);
        HWND wnd = kelo->ok() ? WaitKeloWindow(kelo->pid(), kWait) : nullptr;
        if (wnd) Settle(wnd);
        return wnd;
    }
    void WriteSettings(const std::string& text) { ASSERT_TRUE(dir.Write(L"Kelo64.ini", text)); }
    // Lines the stand-in settings program wrote, one per start.
    int SettingsStarts() {
        std::string log = dir.Read(L"setdlg-runs.txt");
        int n = 0;
        for (char c : log)
            n += c == '\n';
        return n;
    }
    void Broadcast(unsigned code) {
        PostMessageW(HWND_BROADCAST, notifyMsg, code, GetCurrentThreadId());
    }
    // The main program is idle again: a message sent after the posted ones comes back.
    void Settle(HWND kelo) { ASSERT_TRUE(SettleKelo(kelo, kWait)); }

    static TestDir* suiteDir;
    const TestDir& dir = *suiteDir;
    UINT notifyMsg = 0;
};
TestDir* MainWindow::suiteDir = nullptr;

// Tests of another DLL or none run in a folder of their own.
class MainWindowOwnFolder : public MainWindow {
  protected:
    void SetUp() override {
        ASSERT_TRUE(own.ok());
        PrepareFolder(own);
        ASSERT_TRUE(own.Write(L"Kelo64.ini", "[FLAGS]\r\n"));
        notifyMsg = RegisterWindowMessageW(kNotifyMsgName);
    }
    int OwnSettingsStarts() {
        std::string log = own.Read(L"setdlg-runs.txt");
        int n = 0;
        for (char c : log)
            n += c == '\n';
        return n;
    }
    TestDir own;
};

TEST_F(MainWindowOwnFolder, HookDllOfAnotherVersionEndsTheProgramAfterOneMessage) {
    ASSERT_TRUE(own.Copy(L"KHookW64_v172.dll", L"KHookW64.dll"));
    Process kelo = StartKelo(own);
    MessageBoxInfo box;
    ASSERT_TRUE(WaitMessageBox(kelo.pid(), kWait, &box));
    EXPECT_EQ(box.text, L"DLLのバージョンが違います");
    EXPECT_EQ(box.caption, L"Kelo64");
    ASSERT_TRUE(CloseMessageBox(box.hwnd));
    EXPECT_TRUE(kelo.Wait(kWait));
    EXPECT_EQ(kelo.ExitCode(), 0u);
    EXPECT_EQ(OwnSettingsStarts(), 0);
}

TEST_F(MainWindowOwnFolder, WithoutHookDllItSaysSoAndRunsOn) {
    Process kelo = StartKelo(own);
    MessageBoxInfo box;
    ASSERT_TRUE(WaitMessageBox(kelo.pid(), kWait, &box));
    EXPECT_EQ(box.text, L"DLLの読み込みに失敗しました");
    EXPECT_EQ(box.caption, L"Kelo64");
    ASSERT_TRUE(CloseMessageBox(box.hwnd));
    HWND wnd = WaitKeloWindow(kelo.pid(), kWait);
    ASSERT_NE(wnd, nullptr);
    // Control codes 0 to 3 still work without the DLL; code 0 opens the settings program.
    Broadcast(KNM_SETTINGSOPEN);
    Broadcast(KNM_SETTINGSCLOSED);
    Broadcast(KNM_SHOW);
    EXPECT_TRUE(WaitUntil([&] { return OwnSettingsStarts() == 1; }, kWait));
    EXPECT_TRUE(kelo.Running());
}

TEST_F(MainWindow, FirstStartWithoutSettingsOpensTheSettingsProgramOnce) {
    Process kelo;
    HWND wnd = Start(&kelo);
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return SettingsStarts() >= 1; }, kWait));
    Settle(wnd);
    PumpFor(300);
    EXPECT_EQ(SettingsStarts(), 1);
    // The stand-in records "<quoted path>|<working directory>": the program's own folder.
    std::string line = dir.Read(L"setdlg-runs.txt");
    std::wstring folder = dir.path().substr(0, dir.path().size() - 1);
    std::string expectDir(folder.begin(), folder.end());
    EXPECT_NE(line.find("KSetDlg64.exe\"|"), std::string::npos) << line;
    EXPECT_NE(line.find("|" + expectDir), std::string::npos) << line;
}

// A settings file the programs do not take (64 KiB or more) is no first start: the program
// says so with the path and the reason, at the start and when told to load it again, runs on,
// opens no settings program and leaves the file as it is.
TEST_F(MainWindow, ASettingsFileOf64KiBOrMoreIsReportedAndLeftAsItIs) {
    std::string large = "[FLAGS]\r\nMainFlag=0x00000001\r\n";
    while (large.size() < 70000)
        large += "; a comment line that makes the file larger than the programs take\r\n";
    WriteSettings(large);
    Process kelo = StartKelo(dir);
    ASSERT_TRUE(kelo.ok());
    const std::wstring path = dir.File(L"Kelo64.ini");
    for (int load = 0; load < 2; ++load) {
        MessageBoxInfo box;
        ASSERT_TRUE(WaitMessageBox(kelo.pid(), kWait, &box)) << "load " << load;
        EXPECT_EQ(box.caption, L"Kelo64");
        EXPECT_NE(box.text.find(path), std::wstring::npos) << "load " << load;
        EXPECT_NE(box.text.find(L"64 KB"), std::wstring::npos) << "load " << load;
        RECT shown;
        if (load == 0 && GetWindowRect(box.hwnd, &shown)) {
            EXPECT_TRUE(SaveScreenPng(ArtefactDir() + L"settings-file-too-large.png", shown));
        }
        // The box belongs to the main window.
        HWND wnd = GetWindow(box.hwnd, GW_OWNER);
        ASSERT_NE(wnd, nullptr);
        ASSERT_TRUE(CloseMessageBox(box.hwnd));
        Settle(wnd);
        if (load == 0) Broadcast(KNM_SETTINGSSAVED);
    }
    PumpFor(300);
    EXPECT_EQ(SettingsStarts(), 0);
    EXPECT_TRUE(kelo.Running());
    EXPECT_EQ(dir.Read(L"Kelo64.ini"), large);
}

TEST_F(MainWindow, InstallsItsHooksAndLeavesNoneBehind) {
    WriteSettings("[FLAGS]\r\n");
    MessageRecorder tester;
    SharedDll dll(dir.File(L"KHookW64.dll"));
    ASSERT_NE(dll.module, nullptr);

    Process kelo;
    HWND wnd = Start(&kelo);
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return dll.MouseHookHeld(tester.hwnd()); }, kWait));
    int held = dll.GetDllCount(nullptr, nullptr);
    EXPECT_GE(held, 2) << "the main program and this test";

    // A program that receives input gets the DLL mapped.
    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND target = probe.CreateTop({200, 200, 500, 400});
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(WaitUntil(
        [&] {
            MouseMove(300 + (GetTickCount() / 50) % 20, 300);
            return dll.GetDllCount(nullptr, nullptr) > held;
        },
        kWait));

    PostMessageW(wnd, WM_COMMAND, 40003, 0);
    ASSERT_TRUE(kelo.Wait(kWait));
    // No hook kind is held any more, so no hook procedure is called. Windows also unmaps the
    // DLL from the probe at its next message; Wine keeps it mapped, so the count is not
    // checked here.
    EXPECT_FALSE(dll.MouseHookHeld(tester.hwnd())) << "the hooks left with the program";
    int64_t mark = probe.Mark();
    ASSERT_TRUE(Click(350, 300));
    EXPECT_TRUE(probe.WaitMessage(target, WM_LBUTTONUP, kWait, nullptr, mark));
}

TEST_F(MainWindow, RestartAfterACrashInstallsTheHooksAgain) {
    WriteSettings("[FLAGS]\r\n");
    MessageRecorder tester;
    SharedDll dll(dir.File(L"KHookW64.dll"));
    ASSERT_NE(dll.module, nullptr);
    {
        Process crashed;
        ASSERT_NE(Start(&crashed), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return dll.MouseHookHeld(tester.hwnd()); }, kWait));
        crashed.Terminate();
    }
    // The shared block still names the crashed owner; this test keeps the DLL mapped.
    Process kelo;
    ASSERT_NE(Start(&kelo), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return dll.MouseHookHeld(tester.hwnd()); }, kWait))
        << "the new copy must hold its hooks";
}

TEST_F(MainWindow, ControlCodesFromTheSettingsProgram) {
    WriteSettings("[HotKey]\r\nHHkFlags=0x0012\r\n");
    SharedDll dll(dir.File(L"KHookW64.dll"));
    ASSERT_NE(dll.module, nullptr);
    Process kelo;
    HWND wnd = Start(&kelo);
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return dll.SetHookHotkey(nullptr) == 0x12; }, kWait))
        << "the main program did not publish its settings: flags 0x" << std::hex
        << dll.SetHookHotkey(nullptr) << std::dec << "; " << DescribeKelo(kelo, wnd);

    Broadcast(KNM_SETTINGSOPEN);
    EXPECT_TRUE(WaitUntil([&] { return dll.SetHookHotkey(nullptr) == 0x10012; }, kWait))
        << "the hook-side hotkeys are suspended while the settings program is open";

    WriteSettings("[HotKey]\r\nHHkFlags=0x0034\r\n");
    Broadcast(KNM_SETTINGSSAVED);
    EXPECT_TRUE(WaitUntil([&] { return dll.SetHookHotkey(nullptr) == 0x34; }, kWait))
        << "reloaded, and resumed as after code 3";

    Broadcast(KNM_SETTINGSOPEN);
    ASSERT_TRUE(WaitUntil([&] { return dll.SetHookHotkey(nullptr) == 0x10034; }, kWait));
    Broadcast(KNM_SETTINGSCLOSED);
    EXPECT_TRUE(WaitUntil([&] { return dll.SetHookHotkey(nullptr) == 0x34; }, kWait));

    // Code 0 opens the settings program, unless the about window shows: then it is raised.
    Broadcast(KNM_SHOW);
    ASSERT_TRUE(WaitUntil([&] { return SettingsStarts() == 1; }, kWait));
    PostMessageW(wnd, WM_COMMAND, 40002, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(wnd) != FALSE; }, kWait));
    EXPECT_EQ(TextOf(GetDlgItem(wnd, 1000)).rfind(L"\r\nKelo64 version 1.73.0.1", 0), 0u)
        << "about text from the version resource";
    Broadcast(KNM_SHOW);
    Settle(wnd);
    PumpFor(300);
    EXPECT_EQ(SettingsStarts(), 1);
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_TRUE(kelo.Running());
}

TEST_F(MainWindow, PauseAndTheHooksStartedOnDemand) {
    // The debug hook and the remapping hook start with the program; one remapping entry is on.
    WriteSettings("[FLAGS]\r\nDebugFlag=0x00100008\r\n[MouseBtn]\r\nBtnFlag=0x1\r\nSetNum=1\r\n"
                  "BtnSet0=0x011000:0x00000041\r\n");
    MessageRecorder tester;
    SharedDll dll(dir.File(L"KHookW64.dll"));
    ASSERT_NE(dll.module, nullptr);
    Process kelo;
    HWND wnd = Start(&kelo);
    ASSERT_NE(wnd, nullptr);
    Settle(wnd);
    EXPECT_TRUE(dll.MouseHookHeld(tester.hwnd()));
    EXPECT_TRUE(dll.DebugHookHeld(tester.hwnd()));
    EXPECT_TRUE(dll.RemapHookHeld(tester.hwnd()));

    // Pause removes only the three main hooks, and brings them back.
    PostMessageW(wnd, WM_COMMAND, 40004, 0);
    Settle(wnd);
    EXPECT_FALSE(dll.MouseHookHeld(tester.hwnd()));
    EXPECT_TRUE(dll.DebugHookHeld(tester.hwnd()));
    EXPECT_TRUE(dll.RemapHookHeld(tester.hwnd()));
    PostMessageW(wnd, WM_COMMAND, 40004, 0);
    Settle(wnd);
    EXPECT_TRUE(dll.MouseHookHeld(tester.hwnd()));

    // The menu commands toggle the on-demand hooks.
    PostMessageW(wnd, WM_COMMAND, 40006, 0);
    PostMessageW(wnd, WM_COMMAND, 40007, 0);
    Settle(wnd);
    EXPECT_FALSE(dll.DebugHookHeld(tester.hwnd()));
    EXPECT_FALSE(dll.RemapHookHeld(tester.hwnd()));
    PostMessageW(wnd, WM_COMMAND, 40007, 0);
    Settle(wnd);
    EXPECT_TRUE(dll.RemapHookHeld(tester.hwnd()));

    // A reload whose mask is 0 removes the debug hook.
    PostMessageW(wnd, WM_COMMAND, 40006, 0);
    Settle(wnd);
    ASSERT_TRUE(dll.DebugHookHeld(tester.hwnd()));
    WriteSettings("[FLAGS]\r\nDebugFlag=0\r\n");
    Broadcast(KNM_SETTINGSSAVED);
    EXPECT_TRUE(WaitUntil([&] { return !dll.DebugHookHeld(tester.hwnd()); }, kWait));

    PostMessageW(wnd, WM_COMMAND, 40003, 0);
    ASSERT_TRUE(kelo.Wait(kWait));
    EXPECT_FALSE(dll.RemapHookHeld(tester.hwnd())) << "shutdown stops the remapping worker";
}

TEST_F(MainWindow, RuleImagesAreRebuiltUnderTheNextCounter) {
    WriteSettings("[FLAGS]\r\n");
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", "1|0x11|0|||||6|Notepad\r\n"));
    Process kelo;
    HWND wnd = Start(&kelo);
    ASSERT_NE(wnd, nullptr);
    auto imageExists = [](unsigned counter) { return !WheelImageNames(counter).empty(); };
    ASSERT_TRUE(WaitUntil([&] { return imageExists(0); }, kWait));
    std::vector<std::wstring> names = WheelImageNames(0);
    for (unsigned counter = 1; counter <= 3; ++counter) {
        Broadcast(KNM_WHEELRULESCHANGED);
        EXPECT_TRUE(WaitUntil([&] { return imageExists(counter); }, kWait)) << counter;
        Settle(wnd);
        EXPECT_FALSE(imageExists(counter - 1)) << "the old image is closed";
        const std::vector<std::wstring> now = WheelImageNames(counter);
        ASSERT_EQ(now.size(), 1u);
        const size_t keyAt = now[0].find(L' ') + 1;
        for (const std::wstring& before : names)
            EXPECT_NE(before.substr(keyAt, 8), now[0].substr(keyAt, 8)) << "a new key";
        names.push_back(now[0]);
    }
    // Without a rule file there is no image and no template was shipped here.
    DeleteFileW(dir.File(L"MapFlag.ini").c_str());
    Broadcast(KNM_WHEELRULESCHANGED);
    Settle(wnd);
    EXPECT_FALSE(imageExists(4));
    EXPECT_FALSE(imageExists(3));
}

TEST_F(MainWindow, TemplateRulesBecomeTheUsersListOnce) {
    WriteSettings("[FLAGS]\r\n");
    const std::string rules = "1|0x11|0|||||6|Notepad\r\n";
    ASSERT_TRUE(dir.Write(L"InitFlag.ini", rules));
    Process kelo;
    HWND wnd = Start(&kelo);
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return dir.Read(L"MapFlag.ini") == rules; }, kWait));
    PostMessageW(wnd, WM_COMMAND, 40003, 0);
    ASSERT_TRUE(kelo.Wait(kWait));

    // A list of the user's own is never overwritten by the template.
    const std::string mine = "1|0x1|0|||||4|Edit\r\n";
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", mine));
    Process again;
    ASSERT_NE(Start(&again), nullptr);
    Settle(WaitKeloWindow(again.pid(), kWait));
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), mine);
    PostMessageW(WaitKeloWindow(again.pid(), kWait), WM_COMMAND, 40003, 0);
    ASSERT_TRUE(again.Wait(kWait));

    // Nor is a list the user emptied: a file without rules (empty, or comments only) stays.
    for (const char* none : {"", "; no rules wanted\r\n"}) {
        ASSERT_TRUE(dir.Write(L"MapFlag.ini", none));
        Process third;
        ASSERT_NE(Start(&third), nullptr);
        HWND w = WaitKeloWindow(third.pid(), kWait);
        Settle(w);
        EXPECT_EQ(dir.Read(L"MapFlag.ini"), none);
        // No image of the template's rules either: the window holds the published one.
        EXPECT_TRUE(WheelImageNames(0).empty()) << "the template's rules are in force";
        PostMessageW(w, WM_COMMAND, 40003, 0);
        ASSERT_TRUE(third.Wait(kWait));
    }
}

TEST_F(MainWindow, CtrlWithOkEndsTheProgram) {
    WriteSettings("[FLAGS]\r\n");
    Process kelo;
    HWND wnd = Start(&kelo);
    ASSERT_NE(wnd, nullptr);
    PostMessageW(wnd, WM_COMMAND, 40002, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(wnd) != FALSE; }, kWait));

    // OK alone hides the about window.
    POINT ok = CenterOf(GetDlgItem(wnd, IDOK));
    ASSERT_TRUE(Click(ok.x, ok.y));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(wnd); }, kWait));
    EXPECT_TRUE(kelo.Running());

    // Ctrl with OK ends it. Under Wine the dialog thread may still release the injected Ctrl
    // after HoldKey saw it down (see HeldThrough): the OK then only hides the window. The test
    // tells that from the end by showing the window again, and then clicks again.
    PostMessageW(wnd, WM_COMMAND, 40002, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(wnd) != FALSE; }, kWait));
    bool ended = false;
    for (int attempt = 1; attempt <= 3 && !ended; ++attempt) {
        // Shown, it takes the focus: its thread handles that (and under Wine releases the
        // injected keys X does not hold) before Ctrl goes down. Under Wine a focus event read
        // late may give the foreground back to the desktop; the test then takes it.
        ASSERT_TRUE(BringToFront(wnd, kWait));
        ok = CenterOf(GetDlgItem(wnd, IDOK));
        // The pointer is over the button before Ctrl goes down: under Wine the dialog thread's
        // handling of the pointer's entry drops the injected modifiers.
        ASSERT_TRUE(MouseMove(ok.x, ok.y));
        ASSERT_TRUE(HoldKey(VK_CONTROL));
        ASSERT_TRUE(MouseButton(kLeft, true) && MouseButton(kLeft, false));
        // With Ctrl the window stays shown until it is destroyed, without it the window hides.
        ASSERT_TRUE(WaitUntil([&] { return !kelo.Running() || !IsWindowVisible(wnd); }, kWait));
        const bool kept = HeldThrough(VK_CONTROL, "Ctrl+OK");
        Key(VK_CONTROL, false);
        if (kept) {
            ended = kelo.Wait(kWait);
            ASSERT_TRUE(ended) << "Ctrl stayed down; " << DescribeKelo(kelo, wnd);
            break;
        }
        // Ctrl was lost, before or after the click: a destroyed window does not show again.
        PostMessageW(wnd, WM_COMMAND, 40002, 0);
        ASSERT_TRUE(
            WaitUntil([&] { return !kelo.Running() || IsWindowVisible(wnd) != FALSE; }, kWait));
        ended = !kelo.Running();
        if (!ended) Report("Ctrl+OK: the click saw Ctrl up and hid the window; clicking again");
    }
    EXPECT_TRUE(ended) << "Wine released Ctrl before each of three clicks";
}

} // namespace
