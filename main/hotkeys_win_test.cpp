// The hotkeys end to end: the real Kelo64.exe with hotkeys in its settings file, probe windows
// of another process in front, the keys injected with SendInput.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/notify.h"
#include "main/kelo_fixture_win_test.h"
#include "tests/harness/harness.h"

using namespace harness;

namespace {

// The hotkeys of these tests: Ctrl+Alt with a letter, Ctrl+Shift for the priority keys (the
// realtime step holds both Shift keys, and a hotkey's modifiers must match exactly).
const char kHotkeySettings[] = "[HotKey]\r\n"
                               "HkWndTop=0x354\r\n"   // Ctrl+Alt+T
                               "HkWndBtm=0x342\r\n"   // Ctrl+Alt+B
                               "HkPrioHigh=0x655\r\n" // Ctrl+Shift+U
                               "HkPrioLow=0x644\r\n"  // Ctrl+Shift+D
                               "HkWndMin=0x34E\r\n"   // Ctrl+Alt+N
                               "HkWndMax=0x34D\r\n"   // Ctrl+Alt+M
                               "HkWndClose=0x343\r\n" // Ctrl+Alt+C
                               "HkExec1=0x331\r\n"    // Ctrl+Alt+1
                               "HkExec2=0x332\r\n";   // Ctrl+Alt+2

class Hotkeys : public KeloFixture {
  protected:
    void Press(std::initializer_list<WORD> keys) { ASSERT_TRUE(KeyChord(keys)); }
    bool Topmost(HWND w) const { return (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
    DWORD Priority() const { return GetPriorityClass(probe.process()); }
};

TEST_F(Hotkeys, TopmostTogglesOnAndOff) {
    StartWith(kHotkeySettings);
    HWND w = Front({200, 200, 500, 400});
    ASSERT_FALSE(Topmost(w));
    Press({VK_CONTROL, VK_MENU, 'T'});
    EXPECT_TRUE(WaitUntil([&] { return Topmost(w); }, kWait));
    Press({VK_CONTROL, VK_MENU, 'T'});
    EXPECT_TRUE(WaitUntil([&] { return !Topmost(w); }, kWait));
    EXPECT_EQ(GetForegroundWindow(), w) << "the window was not activated away";
}

// Whether `upper` is above `lower` in the Z-order.
bool Above(HWND upper, HWND lower) {
    for (HWND h = GetWindow(upper, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
        if (h == lower) return true;
    return false;
}

TEST_F(Hotkeys, BottomOfTheBandAndRaisedAgain) {
    StartWith(kHotkeySettings);
    HWND other = Front({250, 250, 550, 450});
    HWND w = Front({200, 200, 500, 400});
    ASSERT_TRUE(WaitUntil([&] { return Above(w, other); }, kWait));
    // On top of its band already: it goes to the bottom.
    Press({VK_CONTROL, VK_MENU, 'B'});
    ASSERT_TRUE(WaitUntil([&] { return Above(other, w); }, kWait));
    EXPECT_EQ(GetForegroundWindow(), w) << "still the active window";
    // Below another window: it comes back to the top, still without activation changes.
    Press({VK_CONTROL, VK_MENU, 'B'});
    EXPECT_TRUE(WaitUntil([&] { return Above(w, other); }, kWait));
    EXPECT_EQ(GetForegroundWindow(), w);
}

TEST_F(Hotkeys, MinimiseAndMaximiseAndBack) {
    StartWith(kHotkeySettings);
    HWND w = Front({200, 200, 500, 400});
    Press({VK_CONTROL, VK_MENU, 'M'});
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(w) != FALSE; }, kWait));
    Press({VK_CONTROL, VK_MENU, 'M'});
    ASSERT_TRUE(WaitUntil([&] { return !IsZoomed(w); }, kWait));
    Press({VK_CONTROL, VK_MENU, 'N'});
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(w) != FALSE; }, kWait));
    // The minimised window is made the foreground one again, as a user would pick it.
    ASSERT_TRUE(Foreground(w));
    Press({VK_CONTROL, VK_MENU, 'N'});
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(w) && IsWindowVisible(w); }, kWait));

    // A window without the boxes is left alone.
    HWND plain = Front({200, 200, 500, 400}, WS_POPUP | WS_CAPTION | WS_VISIBLE);
    Press({VK_CONTROL, VK_MENU, 'M'});
    Press({VK_CONTROL, VK_MENU, 'N'});
    Quiet();
    EXPECT_FALSE(IsZoomed(plain));
    EXPECT_FALSE(IsIconic(plain));
}

class HotkeysClose : public Hotkeys {
  protected:
    // A stand-in desktop window of the shell's class, made before the main program looks for
    // it; it and the front window keep living after WM_CLOSE.
    void StartWithDesktop(const std::string& extra) {
        WindowParams desk;
        desk.cls = L"Progman";
        desk.title = L"Program Manager";
        desk.style = WS_POPUP | WS_VISIBLE;
        desk.rect = {0, 700, 60, 760};
        desktop = probe.Create(desk);
        ASSERT_NE(desktop, nullptr);
        ASSERT_TRUE(probe.Swallow(desktop, WM_CLOSE));
        StartWith(std::string(kHotkeySettings) + extra);
        w = Front({200, 200, 500, 400});
        ASSERT_TRUE(probe.Swallow(w, WM_CLOSE));
    }
    bool Closed(HWND h, int64_t since) {
        return probe.WaitMessage(h, WM_CLOSE, kWait, nullptr, since);
    }
    bool NotClosed(HWND h, int64_t since) {
        Quiet();
        return probe.Messages(since, h, WM_CLOSE).empty();
    }
    HWND desktop = nullptr;
    HWND w = nullptr;
};

TEST_F(HotkeysClose, PostsCloseToTheFrontWindow) {
    StartWithDesktop("");
    int64_t mark = probe.Mark();
    Press({VK_CONTROL, VK_MENU, 'C'});
    EXPECT_TRUE(Closed(w, mark));
    EXPECT_TRUE(NotClosed(desktop, mark));
}

TEST_F(HotkeysClose, ListStartingWithTheSeparatorClosesTheDesktop) {
    StartWithDesktop("CloseProgmanCls=|KeloProbeWnd\r\n");
    int64_t mark = probe.Mark();
    Press({VK_CONTROL, VK_MENU, 'C'});
    EXPECT_TRUE(Closed(desktop, mark));
    EXPECT_TRUE(NotClosed(w, mark));
}

TEST_F(HotkeysClose, ListedClassClosesTheDesktop) {
    StartWithDesktop("CloseProgmanCls=Other|keloprobewnd\r\n");
    int64_t mark = probe.Mark();
    Press({VK_CONTROL, VK_MENU, 'C'});
    EXPECT_TRUE(Closed(desktop, mark));
    EXPECT_TRUE(NotClosed(w, mark));
}

// An empty name between separators matches no class.
TEST_F(HotkeysClose, EmptyNamesInTheListMatchNothing) {
    StartWithDesktop("CloseProgmanCls=A||B|\r\n");
    int64_t mark = probe.Mark();
    Press({VK_CONTROL, VK_MENU, 'C'});
    EXPECT_TRUE(Closed(w, mark));
    EXPECT_TRUE(NotClosed(desktop, mark));
}

TEST_F(HotkeysClose, DisabledWindowActivatesTheDesktopInstead) {
    StartWithDesktop("");
    EnableWindow(w, FALSE);
    int64_t mark = probe.Mark();
    Press({VK_CONTROL, VK_MENU, 'C'});
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == desktop; }, kWait));
    EXPECT_TRUE(NotClosed(w, mark));
    EXPECT_TRUE(NotClosed(desktop, mark));
}

TEST_F(Hotkeys, PriorityStepsUpAndDown) {
    StartWith(kHotkeySettings);
    HWND w = Front({200, 200, 500, 400});
    ASSERT_TRUE(w);
    ASSERT_EQ(Priority(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    Press({VK_LCONTROL, VK_LSHIFT, 'U'});
    ASSERT_TRUE(WaitUntil([&] { return Priority() == ABOVE_NORMAL_PRIORITY_CLASS; }, kWait));
    Press({VK_LCONTROL, VK_LSHIFT, 'U'});
    ASSERT_TRUE(WaitUntil([&] { return Priority() == HIGH_PRIORITY_CLASS; }, kWait));
    Press({VK_LCONTROL, VK_LSHIFT, 'U'});
    Quiet();
    EXPECT_EQ(Priority(), static_cast<DWORD>(HIGH_PRIORITY_CLASS)) << "high stays high";
    // Both keys of a modifier pair held: realtime. Both Ctrl keys here: Wine reports an
    // injected right Shift as the left one.
    // They stay down until the main program has read them.
    for (WORD k : {VK_LCONTROL, VK_RCONTROL, VK_LSHIFT})
        ASSERT_TRUE(Key(k, true));
    Press({'U'});
    bool realtime = WaitUntil([&] { return Priority() == REALTIME_PRIORITY_CLASS; }, kWait);
    ReleaseInput();
    ASSERT_TRUE(realtime);
    Press({VK_LCONTROL, VK_LSHIFT, 'D'});
    EXPECT_TRUE(WaitUntil([&] { return Priority() == HIGH_PRIORITY_CLASS; }, kWait));
    Press({VK_LCONTROL, VK_LSHIFT, 'D'});
    EXPECT_TRUE(WaitUntil([&] { return Priority() == ABOVE_NORMAL_PRIORITY_CLASS; }, kWait));
}

TEST_F(Hotkeys, ExecStartsAProgramWithTheFrontWindowsTokens) {
    SetEnvironmentVariableW(L"KELO_HK_WORD", L"fromenv");
    std::string longText(600, 'x');
    StartWith(std::string(kHotkeySettings) +
              "ExecFile1=runrec.exe %exe%|%dir%|%KELO_HK_WORD%|100%\r\n"
              "ExecFile2=runrec.exe " +
              longText.substr(0, 250) + " %exe%\r\n");
    HWND w = Front({200, 200, 500, 400});
    ASSERT_TRUE(w);
    Press({VK_CONTROL, VK_MENU, '1'});
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 1; }, kWait));
    std::string line = dir.Read(L"setdlg-runs.txt");
    std::wstring exe = probe.path();
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    std::string want = "\"" + std::string(dir.path().begin(), dir.path().end()) +
                       "runrec.exe\" \"" + std::string(exe.begin(), exe.end()) + "\"|\"" +
                       std::string(folder.begin(), folder.end()) + "\"|fromenv|100%|";
    EXPECT_EQ(line.rfind(want, 0), 0u) << line << "\nwanted " << want;

    // A command line that would not fit with the path in it starts nothing.
    Press({VK_CONTROL, VK_MENU, '2'});
    Quiet();
    EXPECT_EQ(Runs(), 1);
}

std::wstring Wide(const std::string& utf8) {
    std::wstring w(utf8.size(), L'\0');
    w.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0],
                                 static_cast<int>(w.size())));
    return w;
}

// The arguments of each run the recorder noted in `log`, split as a program's start-up code
// splits its command line (the working folder it noted after '|' left off).
std::vector<std::vector<std::wstring>> RunArguments(const std::string& log) {
    std::vector<std::vector<std::wstring>> runs;
    size_t at = 0;
    for (size_t end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::wstring line = Wide(log.substr(at, end - at));
        line = line.substr(0, line.rfind(L'|'));
        int argc = 0;
        wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
        runs.emplace_back(argv, argv + (argv ? argc : 0));
        LocalFree(argv);
    }
    return runs;
}

// The front program lives in a folder whose name holds blanks and an '&' followed by a
// command. Its path and folder reach the started program as one argument each, directly and
// through a command interpreter, which would otherwise end the command at the '&' and start
// the recorder a second time. (Windows allows no '"' in a file name, and neither does Wine
// here; a path holding one is refused, shown by the portable tests.)
TEST_F(Hotkeys, ExecPassesAFolderWithBlanksAndAnAmpersandAsOneArgument) {
    const std::wstring folder = dir.path() + L"a b&runrec.exe x";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW((dir.path() + L"q\"t").c_str(), nullptr))
        << "a quote in a folder name";
    const std::wstring exe = folder + L"\\probe.exe";
    ASSERT_TRUE(CopyFileW(harness::BinPath(L"probe.exe").c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(probe.Start(exe));
    const std::string home(dir.path().begin(), dir.path().end());
    StartWith(std::string(kHotkeySettings) + "ExecFile1=runrec.exe %exe% -d %dir%\r\n" +
              "ExecFile2=%ComSpec% /c cd /d \"" + home +
              "\" & echo %exe% >nul & runrec.exe done %dir%\r\n");
    ASSERT_TRUE(Front({200, 200, 500, 400}));
    ASSERT_EQ(probe.path(), exe);

    Press({VK_CONTROL, VK_MENU, '1'});
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 1; }, kWait));
    Press({VK_CONTROL, VK_MENU, '2'});
    ASSERT_TRUE(WaitUntil([&] { return Runs() >= 2; }, kWait));
    Quiet();
    const std::wstring runrec = dir.path() + L"runrec.exe";
    const std::vector<std::vector<std::wstring>> want = {
        {runrec, exe, L"-d", folder},
        {L"runrec.exe", L"done", folder},
    };
    const std::string log = dir.Read(L"setdlg-runs.txt");
    EXPECT_EQ(RunArguments(log), want) << log;
}

// A program path with blanks and no quotes: the program at the first blank, planted in the
// folder above, does not run in its place, and the working folder is the program's own. A
// path that names no file starts nothing, not even the program planted at its cut.
TEST_F(Hotkeys, ExecRunsTheWholeUnquotedPathNotAProgramAtItsFirstBlank) {
    const std::wstring tools = dir.path() + L"my tools";
    ASSERT_TRUE(CreateDirectoryW(tools.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    DeleteFileW((tools + L"\\setdlg-runs.txt").c_str());
    ASSERT_TRUE(dir.Copy(L"setdlg_stub.exe", L"my tools\\tool.exe"));
    ASSERT_TRUE(dir.Copy(L"setdlg_stub.exe", L"my.exe"));
    const std::string home(dir.path().begin(), dir.path().end());
    StartWith(std::string(kHotkeySettings) + "ExecFile1=" + home + "my tools\\tool.exe -a\r\n" +
              "ExecFile2=" + home + "no tools\\x.exe\r\n");
    ASSERT_TRUE(Front({200, 200, 500, 400}));

    Press({VK_CONTROL, VK_MENU, '1'});
    ASSERT_TRUE(WaitUntil([&] { return !dir.Read(L"my tools\\setdlg-runs.txt").empty() || Runs(); },
                          kWait));
    Press({VK_CONTROL, VK_MENU, '2'});
    Quiet();
    EXPECT_EQ(dir.Read(L"my tools\\setdlg-runs.txt"),
              "\"" + home + "my tools\\tool.exe\" -a|" + home + "my tools\r\n");
    EXPECT_EQ(Runs(), 0) << dir.Read(L"setdlg-runs.txt");
}

// Another program holds Ctrl+Alt+T: the main program's other hotkeys work; once the settings
// program closed (codes 1 and 3) and the keys are free, the main program registers them.
TEST_F(Hotkeys, KeysHeldByAnotherProgramAndCodesOneAndThree) {
    MessageRecorder holder(WM_HOTKEY);
    ASSERT_TRUE(RegisterHotKey(holder.hwnd(), 7, MOD_CONTROL | MOD_ALT, 'T'));
    StartWith(kHotkeySettings);
    HWND w = Front({200, 200, 500, 400});
    Press({VK_CONTROL, VK_MENU, 'T'});
    EXPECT_GE(holder.WaitFor(WM_HOTKEY, kWait), 0) << "the holder keeps its hotkey";
    Press({VK_CONTROL, VK_MENU, 'M'});
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(w) != FALSE; }, kWait)) << "the others work";
    EXPECT_FALSE(Topmost(w));

    UINT notify = RegisterWindowMessageW(kNotifyMsgName);
    PostMessageW(HWND_BROADCAST, notify, KNM_SETTINGSOPEN, GetCurrentThreadId());
    Settle();
    ASSERT_TRUE(UnregisterHotKey(holder.hwnd(), 7));
    Press({VK_CONTROL, VK_MENU, 'M'});
    Quiet();
    EXPECT_TRUE(IsZoomed(w)) << "no hotkey while the settings program is open";

    PostMessageW(HWND_BROADCAST, notify, KNM_SETTINGSCLOSED, GetCurrentThreadId());
    Settle();
    Press({VK_CONTROL, VK_MENU, 'T'});
    EXPECT_TRUE(WaitUntil([&] { return Topmost(w); }, kWait)) << "registered again";
    Press({VK_CONTROL, VK_MENU, 'M'});
    EXPECT_TRUE(WaitUntil([&] { return !IsZoomed(w); }, kWait));
}

// A program that stops answering never stops the main program: the window is asked with a
// bound first, and a window that does not answer is left alone. The windows hang when they
// are asked something (WM_NULL, a position change): under Wine a hotkey only fires once the
// foreground thread reads the key, so a window hung beforehand would never see its hotkey.
// Wine also changes the Z-order of another program's window without waiting for it, so what
// shows the check is that nothing was done to the window that did not answer.
TEST_F(Hotkeys, HungWindowsDoNotBlockTheMainProgram) {
    StartWith(kHotkeySettings);
    constexpr DWORD kHang = 2500;
    auto hangWhenAsked = [&](HWND h) {
        return probe.Delay(h, WM_NULL, kHang, 1) && probe.Delay(h, WM_WINDOWPOSCHANGING, kHang, 1);
    };
    auto answersWithin = [&](HWND h, DWORD ms) {
        DWORD start = GetTickCount();
        DWORD_PTR r;
        bool ok = SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &r) != 0;
        return ok && GetTickCount() - start < ms;
    };
    HWND below = Front({250, 250, 550, 450});
    HWND hung = Front({200, 200, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1);
    for (WORD key : {'T', 'B'}) {
        SCOPED_TRACE(static_cast<char>(key));
        ASSERT_TRUE(probe.ClearRules(hung));
        ASSERT_TRUE(hangWhenAsked(hung));
        int64_t mark = probe.Mark();
        Press({VK_CONTROL, VK_MENU, key});
        ASSERT_TRUE(WaitUntil([&] { return !probe.Messages(mark, hung, WM_NULL).empty(); }, kWait))
            << "the main program asked the window first";
        EXPECT_TRUE(answersWithin(wnd, 1000));
        // The window's own answer comes once it runs again.
        EXPECT_TRUE(answersWithin(hung, kWait));
    }
    EXPECT_FALSE(Topmost(hung));
    EXPECT_TRUE(Above(hung, below)) << "not sent to the bottom";

    // The front window answers; the window on top of its band hangs.
    HWND top = probe.CreateTop({220, 220, 520, 420}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 2);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(Foreground(below));
    ASSERT_TRUE(probe.SetPos(top, HWND_TOP, {}, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    ASSERT_TRUE(WaitUntil([&] { return Above(top, below); }, kWait));
    ASSERT_TRUE(hangWhenAsked(top));
    const int64_t mark = probe.Mark();
    Press({VK_CONTROL, VK_MENU, 'B'});
    ASSERT_TRUE(WaitUntil([&] { return !probe.Messages(mark, top, WM_NULL).empty(); }, kWait));
    EXPECT_TRUE(answersWithin(wnd, 1000));
    EXPECT_TRUE(answersWithin(top, kWait));
    Quiet();
    EXPECT_TRUE(Above(top, below)) << "no trade with a window that did not answer";
}

} // namespace
