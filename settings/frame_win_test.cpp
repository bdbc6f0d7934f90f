// The settings program end to end: start-up, one copy per desktop, the version checks, the
// frame and its pages, leaving with OK or Cancel, the control codes to the main program and a
// save that fails.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/notify.h"
#include "settings/setdlg_fixture_win_test.h"
#include "settings/startup.h"
#include "tests/harness/hook_exports.h"

using namespace harness;
using namespace setdlg;

namespace {

constexpr char kDefaults[] =
    "[FLAGS]\r\nMainFlag=0x05030004\r\nWheelFlag=0x053F0BE9\r\nWndFlag=0x050A040D\r\nVolStep=5\r\n";

MessageRecorder::RecPred From(DWORD tid) {
    return [tid](const MessageRecorder::Rec& r) { return r.lParam == static_cast<LPARAM>(tid); };
}

using Frame = SettingsProgram;

TEST_F(Frame, FirstStartWritesTheDefaultsAtOnceAndOkKeepsThem) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    EXPECT_EQ(Ini(), kDefaults) << "written before the user did anything";
    EXPECT_EQ(TextOf(frame), L"Kelo64 1.73.0.1 設定");
    // The tab titles live in the other process; the screenshots show them.
    HWND tab = GetDlgItem(frame, kTabId);
    ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 7);
    EXPECT_EQ(TextOf(GetDlgItem(frame, IDOK)), L"OK");
    EXPECT_EQ(TextOf(GetDlgItem(frame, IDCANCEL)), L"キャンセル");
    EXPECT_TRUE(GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(CurrentTab(frame), 0);
    HWND page = VisiblePage(frame);
    ASSERT_TRUE(page);
    // The page fills the tab's display area, and the buttons sit below the tab.
    RECT pr, tr, ok;
    GetWindowRect(page, &pr);
    GetWindowRect(tab, &tr);
    GetWindowRect(GetDlgItem(frame, IDOK), &ok);
    EXPECT_GT(pr.left, tr.left);
    EXPECT_LT(pr.right, tr.right);
    EXPECT_LT(pr.bottom, tr.bottom);
    EXPECT_GT(ok.top, tr.bottom);

    EXPECT_EQ(Leave(frame, IDOK), 1u);
    EXPECT_EQ(Ini(), kDefaults);
}

TEST_F(Frame, CancelEscapeAndTheCloseBoxWriteNothing) {
    const std::string before = "; mine\r\n[FLAGS]\r\nMainFlag=0x1\r\n";
    for (const char* how : {"cancel", "escape", "close box"}) {
        WriteIni(before);
        HWND frame = Start();
        ASSERT_TRUE(frame) << how;
        if (std::string(how) == "cancel") {
            EXPECT_EQ(Leave(frame, IDCANCEL), 2u) << how;
            continue;
        } else if (std::string(how) == "escape") {
            ASSERT_TRUE(KeyChord({VK_ESCAPE}));
        } else {
            // The close box of the caption: Wine draws the caption itself with Managed=N.
            PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        ASSERT_TRUE(proc.Wait(kWait)) << how;
        EXPECT_EQ(proc.ExitCode(), 2u) << how;
        EXPECT_EQ(Ini(), before) << how;
    }
    EXPECT_EQ(Ini(), before);
}

TEST_F(Frame, OkKeepsUnknownKeysCommentsAndCodePage932Text) {
    // Shift_JIS: 0x5C and 0x5B as trail bytes must not end a section name or a value.
    const std::string before =
        "; "
        "\x83\x5c\x83\x74\x83\x67\r\n[FLAGS]\r\nMainFlag=0x05030004\r\nClickRunFile=C:"
        "\\\x83\x5c\\a.exe\r\n"
        "WheelFlag=0x053F0BE9\r\nVolStep=5\r\n\r\n[\x93\xfa\x96\x7b\x5b]\r\nx = y \r\n";
    WriteIni(before);
    HWND frame = Start();
    ASSERT_TRUE(frame);
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    // A key left out reads as its default, which an unchanged OK does not add.
    EXPECT_EQ(Ini(), before);
}

TEST_F(Frame, StartPageFromTheCommandLine) {
    struct Case {
        const wchar_t* args;
        int page;
        bool okFocused;
    };
    const Case cases[] = {
        {L"2", 2, false}, {L"5", 5, true}, {L"9", 6, false}, {L"12", 0, false}, {L"x", 0, false}};
    for (const Case& c : cases) {
        HWND frame = Start(c.args);
        ASSERT_TRUE(frame);
        EXPECT_EQ(CurrentTab(frame), c.page);
        if (c.okFocused) {
            GUITHREADINFO gi{};
            gi.cbSize = sizeof gi;
            ASSERT_TRUE(WaitUntil([&] { return GetGUIThreadInfo(proc.tid(), &gi) && gi.hwndFocus; },
                                  kWait));
            EXPECT_EQ(gi.hwndFocus, GetDlgItem(frame, IDOK));
        }
        EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    }
}

TEST_F(Frame, ClickingATabShowsItsPage) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    HWND tab = GetDlgItem(frame, kTabId);
    HWND first = VisiblePage(frame);
    ASSERT_TRUE(first);
    RECT tr;
    GetWindowRect(tab, &tr);
    // Tabs run left to right from the top-left corner: "その他" is the third, about 140 pixels
    // in at 96 dpi (TCM_GETITEMRECT would need memory in the other process).
    ASSERT_TRUE(Click(tr.left + 140, tr.top + 10));
    ASSERT_TRUE(WaitUntil([&] { return CurrentTab(frame) == 2; }, kWait)) << CurrentTab(frame);
    ASSERT_TRUE(
        WaitUntil([&] { return VisiblePage(frame) && VisiblePage(frame) != first; }, kWait));
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
}

TEST_F(Frame, CtrlTabAndCtrlPageKeysSwitchPagesAround) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == frame; }, kWait));
    // The focus must be inside the frame on a tab stop: the OK button.
    ASSERT_TRUE(ClickControl(GetDlgItem(frame, kTabId)));
    struct Step {
        std::initializer_list<WORD> keys;
        int page;
    };
    const Step steps[] = {
        {{VK_CONTROL, VK_SHIFT, VK_TAB}, 6}, // from the first to the last
        {{VK_CONTROL, VK_TAB}, 0},           // from the last to the first
        {{VK_CONTROL, VK_TAB}, 1},           {{VK_CONTROL, VK_NEXT}, 2},
        {{VK_CONTROL, VK_PRIOR}, 1},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(KeyChord(s.keys));
        EXPECT_TRUE(WaitUntil([&] { return CurrentTab(frame) == s.page; }, kWait))
            << CurrentTab(frame);
        HWND page = VisiblePage(frame);
        ASSERT_TRUE(page);
    }
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
}

// A beep leaves no trace under Wine: the second start runs with the test as its debugger.
TEST_F(Frame, SecondStartBringsTheFirstToTheFrontAndEnds) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND other = probe.CreateTop({50, 50, 300, 200});
    ASSERT_TRUE(other && probe.Foreground(other));
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == other; }, kWait));
    CallCount second = RunCountingCalls(dir.File(L"KSetDlg64.exe"), L"", dir.path(), L"user32.dll",
                                        "MessageBeep", kWait);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == frame; }, kWait));
    EXPECT_TRUE(proc.Running());
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
}

// Another process that only holds the settings program's mutex name, owning it or not, does
// not keep the settings from opening; the next start finds this copy and brings it forward.
TEST_F(Frame, AProcessThatOnlyHoldsTheNameDoesNotStopTheStart) {
    wchar_t stem[40], name[MAX_PATH];
    ASSERT_GT(FormatSettingsMutexName(
                  stem, 40, static_cast<int32_t>(reinterpret_cast<INT_PTR>(GetDesktopWindow()))),
              0);
    ASSERT_GT(PrivateObjectName(stem, name, MAX_PATH), 0);
    for (BOOL owning : {FALSE, TRUE}) {
        SCOPED_TRACE(owning ? "the holder owns the mutex" : "the holder does not own it");
        HANDLE m = CreateMutexW(nullptr, owning, name);
        ASSERT_TRUE(m);
        HWND frame = Start();
        ASSERT_TRUE(frame) << "no frame: the start took the holder for a running copy";
        CallCount second = RunCountingCalls(dir.File(L"KSetDlg64.exe"), L"", dir.path(),
                                            L"user32.dll", "MessageBeep", kWait);
        ASSERT_TRUE(second.ok);
        EXPECT_EQ(second.calls, 1) << "the next start found this copy";
        EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
        if (owning) ReleaseMutex(m);
        CloseHandle(m);
    }
}

TEST_F(Frame, ControlCodesOnlyWhenTheMainProgramRuns) {
    WriteIni(kDefaults);
    MessageRecorder rec(notifyMsg);
    {
        HWND frame = Start();
        ASSERT_TRUE(frame);
        EXPECT_EQ(Leave(frame, IDOK), 1u);
        // Anything it posted would be queued before a later start's message.
    }
    FakeMainProgram main;
    ASSERT_TRUE(main.mutex);
    const DWORD silentTid = proc.tid();
    for (int id : {IDOK, IDCANCEL}) {
        rec.Clear();
        HWND frame = Start();
        ASSERT_TRUE(frame);
        const DWORD tid = proc.tid();
        int i = rec.WaitFor(notifyMsg, kWait, From(tid));
        ASSERT_GE(i, 0) << "no code at start";
        EXPECT_EQ(rec.records()[i].wParam, static_cast<WPARAM>(KNM_SETTINGSOPEN));
        EXPECT_EQ(Leave(frame, id), id == IDOK ? 1u : 2u);
        ASSERT_TRUE(WaitUntil([&] { return rec.Count(notifyMsg, From(tid)) == 2; }, kWait));
        const WPARAM end = id == IDOK ? KNM_SETTINGSSAVED : KNM_SETTINGSCLOSED;
        EXPECT_EQ(rec.records()[rec.WaitFor(notifyMsg, kWait,
                                            [&](const MessageRecorder::Rec& r) {
                                                return r.lParam == static_cast<LPARAM>(tid) &&
                                                       r.wParam != KNM_SETTINGSOPEN;
                                            })]
                      .wParam,
                  end);
    }
    EXPECT_EQ(rec.Count(notifyMsg, From(silentTid)), 0u) << "posted without a main program";
}

// The real main program suspends its hook-side hotkeys on code 1 and resumes on 2 or 3.
TEST_F(Frame, TheRealMainProgramSuspendsAndResumes) {
    WriteIni(std::string(kDefaults) + "[HotKey]\r\nHHkFlags=0x0012\r\n");
    ASSERT_TRUE(dir.Copy(L"Kelo64.exe"));
    HookExports dll;
    ASSERT_TRUE(dll.Load(dir.File(L"KHookW64.dll")));
    Process kelo = StartKelo(dir);
    HWND main = WaitKeloWindow(kelo.pid(), kWait);
    ASSERT_TRUE(main);
    const ULONGLONG start = GetTickCount64();
    const bool settled = SettleKelo(main, kWait);
    const std::string settle = settled ? "settled" : "not settled: " + LastReport();
    const bool published = WaitUntil([&] { return dll.SetHookHotkey(nullptr) == 0x12; }, kWait);
    ASSERT_TRUE(published) << "the main program did not publish its settings: flags 0x" << std::hex
                           << dll.SetHookHotkey(nullptr) << std::dec << " after "
                           << GetTickCount64() - start << " ms; " << settle << "; "
                           << DescribeKelo(kelo, main);
    for (int id : {IDOK, IDCANCEL}) {
        HWND frame = Start();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(WaitUntil([&] { return dll.SetHookHotkey(nullptr) == 0x10012; }, kWait));
        EXPECT_EQ(Leave(frame, id), id == IDOK ? 1u : 2u);
        EXPECT_TRUE(WaitUntil([&] { return dll.SetHookHotkey(nullptr) == 0x12; }, kWait));
    }
    EXPECT_TRUE(StopKelo(kelo));
    dll.Free();
}

TEST_F(Frame, DllsOfAnotherVersionAreReportedAndTheProgramRunsOn) {
    struct Case {
        const wchar_t* source;
        const wchar_t* as;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"KHookW64_v172.dll", L"KHookW64.dll", L"KHookW64.dllのバージョンが違います"},
        {L"KHookW64.dll", L"sndctl64.dll", L"sndctl64.dllのバージョンが違います"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dir.Copy(L"KHookW64.dll"));
        ASSERT_TRUE(dir.Copy(L"sndctl64.dll"));
        ASSERT_TRUE(dir.Copy(c.source, c.as));
        proc = StartProcess(dir.File(L"KSetDlg64.exe"), L"", dir.path());
        MessageBoxInfo box;
        ASSERT_TRUE(WaitMessageBox(proc.pid(), kWait, &box));
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, L"Kelo64");
        ASSERT_TRUE(CloseMessageBox(box.hwnd));
        HWND frame = WaitFrame(proc.pid());
        ASSERT_TRUE(frame) << "the program runs on";
        EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    }
    ASSERT_TRUE(dir.Copy(L"KHookW64.dll"));
    ASSERT_TRUE(dir.Copy(L"sndctl64.dll"));
    proc = StartProcess(dir.File(L"KSetDlg64.exe"), L"", dir.path());
    ASSERT_TRUE(WaitFrame(proc.pid()));
    EXPECT_FALSE(WaitMessageBox(proc.pid(), 300, nullptr)) << "matching versions say nothing";
}

// A save that fails says what failed, leaves the file and the dialog as they were, and tells
// the main program nothing; OK works once the cause is gone. An OK that changes nothing has
// nothing to write, so a read-only file is no failure then.
TEST_F(Frame, ReadOnlyFileIsReportedWhenAChangeIsToBeWritten) {
    const std::string before = "[FLAGS]\r\nMainFlag=0x1\r\nWheelFlag=0x00000000\r\n";
    WriteIni(before);
    const std::wstring path = dir.File(L"Kelo64.ini");
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    FakeMainProgram main;
    MessageRecorder rec(notifyMsg);
    HWND frame = Start();
    ASSERT_TRUE(frame);
    EXPECT_EQ(Leave(frame, IDOK), 1u) << "no change: nothing to write, no failure";
    EXPECT_EQ(Ini(), before);

    frame = Start();
    ASSERT_TRUE(frame);
    HWND page = VisiblePage(frame);
    ASSERT_TRUE(page);
    // "Wheel to the window under the cursor" (WheelFlag bit 0) on.
    ASSERT_TRUE(ClickControl(GetDlgItem(page, 1124)));
    ASSERT_TRUE(WaitUntil(
        [&] { return SendMessageW(GetDlgItem(page, 1124), BM_GETCHECK, 0, 0) == BST_CHECKED; },
        kWait));
    ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
    MessageBoxInfo box;
    ASSERT_TRUE(WaitMessageBox(proc.pid(), kWait, &box));
    EXPECT_EQ(box.caption, L"Kelo64 設定");
    EXPECT_EQ(box.text.rfind(L"設定ファイル Kelo64.ini を保存できませんでした。", 0), 0u);
    ASSERT_TRUE(CloseMessageBox(box.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, kWait));
    EXPECT_TRUE(proc.Running());
    EXPECT_TRUE(IsWindowVisible(frame));
    EXPECT_EQ(Ini(), before);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    std::string want = before;
    want.replace(want.find("WheelFlag=0x00000000"), 20, "WheelFlag=0x00000001");
    EXPECT_EQ(Ini(), want);
    const DWORD tid = proc.tid();
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(notifyMsg, From(tid)) == 2; }, kWait));
    EXPECT_EQ(rec.Count(notifyMsg,
                        [&](const MessageRecorder::Rec& r) {
                            return r.lParam == static_cast<LPARAM>(tid) &&
                                   r.wParam == KNM_SETTINGSSAVED;
                        }),
              1u);
}

TEST_F(Frame, LockedFileIsReportedAndNothingIsLost) {
    const std::string before = "[FLAGS]\r\nMainFlag=0x1\r\n[Mine]\r\nkeep=1\r\n";
    WriteIni(before);
    HWND frame = Start();
    ASSERT_TRUE(frame);
    // Another program holds the file without sharing it.
    HANDLE lock = CreateFileW(dir.File(L"Kelo64.ini").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
    MessageBoxInfo box;
    ASSERT_TRUE(WaitMessageBox(proc.pid(), kWait, &box));
    EXPECT_EQ(box.text.rfind(L"設定ファイル Kelo64.ini を読み込めませんでした。", 0), 0u);
    ASSERT_TRUE(CloseMessageBox(box.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, kWait));
    EXPECT_TRUE(proc.Running());
    CloseHandle(lock);
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    EXPECT_NE(Ini().find("[Mine]\r\nkeep=1\r\n"), std::string::npos) << Ini();
}

TEST_F(Frame, FileChangedByHandWhileOpenAsksBeforeOverwriting) {
    WriteIni("[FLAGS]\r\nMainFlag=0x1\r\n");
    HWND frame = Start();
    ASSERT_TRUE(frame);
    const std::string edited = "[FLAGS]\r\nMainFlag=0x1\r\nIconDelay=500\r\n";
    WriteIni(edited);
    for (int answer : {IDNO, IDYES}) {
        ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
        MessageBoxInfo box;
        ASSERT_TRUE(WaitMessageBox(proc.pid(), kWait, &box));
        EXPECT_EQ(box.text.rfind(
                      L"設定ファイル Kelo64.ini は、この画面を開いた後に変更されています。", 0),
                  0u);
        ASSERT_TRUE(CloseMessageBox(box.hwnd, answer));
        if (answer == IDNO) {
            EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, kWait));
            EXPECT_TRUE(proc.Running());
            EXPECT_EQ(Ini(), edited);
        }
    }
    ASSERT_TRUE(proc.Wait(kWait));
    EXPECT_EQ(proc.ExitCode(), 1u);
    EXPECT_EQ(Ini(), edited) << "the hand edit survives";
}

} // namespace

namespace {

// Files the 8-bit reader cannot take whole: the user is told at start which file and why, the
// frame opens, OK refuses to write, and the bytes stay as they were whatever the user does.
TEST_F(Frame, FilesThatCannotBeReadWholeAreNeverWritten) {
    std::string large = "; my settings\r\n[FLAGS]\r\nMainFlag=0x00000010\r\n";
    while (large.size() < 1380000)
        large += "; a long comment line of the user's own to make the file large\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"64 KiB or more", large, L"64 KB"},
        {"a NUL byte",
         std::string("[FLAGS]\r\nMainFlag=0x10\r\n\0[HotKey]\r\nHkProp=0x341\r\n", 47), L"NUL"},
        {"UTF-16 with its mark", std::string("\xFF\xFE[\0F\0L\0A\0G\0S\0]\0\r\0\n\0", 22),
         L"UTF-16"},
        {"UTF-16 without a mark", std::string("[\0F\0L\0A\0G\0S\0]\0\r\0\n\0", 20), L"UTF-16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni(c.bytes);
        proc = StartProcess(dir.File(L"KSetDlg64.exe"), L"", dir.path());
        ASSERT_TRUE(proc.ok());
        MessageBoxInfo box;
        ASSERT_TRUE(WaitMessageBox(proc.pid(), kWait, &box)) << "told at start";
        EXPECT_NE(box.text.find(dir.File(L"Kelo64.ini")), std::wstring::npos) << "which file";
        EXPECT_NE(box.text.find(c.reason), std::wstring::npos) << "why";
        ASSERT_TRUE(CloseMessageBox(box.hwnd));
        HWND frame = WaitFrame(proc.pid());
        ASSERT_TRUE(frame);
        EXPECT_EQ(Ini(), c.bytes) << "not replaced by the defaults at start";
        ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
        ASSERT_TRUE(WaitMessageBox(proc.pid(), kWait, &box)) << "OK refuses";
        EXPECT_NE(box.text.find(c.reason), std::wstring::npos);
        ASSERT_TRUE(CloseMessageBox(box.hwnd));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, kWait));
        EXPECT_TRUE(proc.Running()) << "the frame stays open";
        EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
        EXPECT_EQ(Ini(), c.bytes);
    }
}

// A UTF-8 byte-order mark hides nothing: the first section is read, an unchanged OK keeps every
// byte, and a change keeps the mark and adds no second section.
TEST_F(Frame, AUtf8MarkIsReadPastAndKept) {
    const std::string before =
        "\xEF\xBB\xBF[FLAGS]\r\nMainFlag=0x05030004\r\nWheelFlag=0x00000000\r\n"
        "WndFlag=0x050A040D\r\n";
    WriteIni(before);
    HWND frame = Start();
    ASSERT_TRUE(frame);
    HWND page = VisiblePage(frame);
    ASSERT_TRUE(page);
    // "Wheel to the window under the cursor" (WheelFlag bit 0) reads as the file says: off.
    EXPECT_EQ(SendMessageW(GetDlgItem(page, 1124), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    EXPECT_EQ(Ini(), before);
    frame = Start();
    ASSERT_TRUE(frame);
    page = VisiblePage(frame);
    ASSERT_TRUE(ClickControl(GetDlgItem(page, 1124)));
    ASSERT_TRUE(WaitUntil(
        [&] { return SendMessageW(GetDlgItem(page, 1124), BM_GETCHECK, 0, 0) == BST_CHECKED; },
        kWait));
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    std::string want = before;
    want.replace(want.find("WheelFlag=0x00000000"), 20, "WheelFlag=0x00000001");
    EXPECT_EQ(Ini(), want);
}

} // namespace
