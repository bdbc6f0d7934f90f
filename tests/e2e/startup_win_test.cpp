// Start-up of the main program: one copy per desktop, a second start turns into a broadcast
// of the control message, the hidden main dialog, the exit command.
//
// A beep leaves no trace under Wine (no sound device), so second starts run with the test as
// their debugger, which counts the calls of MessageBeep.
#include <gtest/gtest.h>

#include "common/instance_name_win.h"
#include "common/notify.h"
#include "tests/harness/harness.h"

using namespace harness;

namespace {

std::wstring MutexName() {
    wchar_t name[MAX_PATH];
    return MainInstanceMutexName(name, MAX_PATH) ? name : L"";
}

// Records posted by thread tid.
MessageRecorder::RecPred From(DWORD tid) {
    return [tid](const MessageRecorder::Rec& r) { return r.lParam == static_cast<LPARAM>(tid); };
}

bool MutexExists() {
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, MutexName().c_str());
    if (m) CloseHandle(m);
    return m != nullptr;
}

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        for (const wchar_t* f : {L"Kelo64.exe", L"KHookW64.dll", L"sndctl64.dll", L"KSetDlg64.exe"})
            ASSERT_TRUE(dir_.Copy(f)) << "copy failed";
        msgId_ = RegisterWindowMessageW(kNotifyMsgName);
        ASSERT_NE(msgId_, 0u);
        ASSERT_FALSE(MutexExists())
            << "a main program from an earlier run still runs on this desktop";
    }
    void TearDown() override { TerminateAll(); }

    // Runs a second copy to its end, counting its beeps.
    CallCount StartSecond(const std::wstring& args) {
        CallCount r = RunCountingCalls(dir_.File(L"Kelo64.exe"), args, dir_.path(), L"user32.dll",
                                       "MessageBeep", 10000);
        EXPECT_TRUE(r.ok) << "second start with \"" << std::string(args.begin(), args.end())
                          << "\" did not run or end";
        return r;
    }

    TestDir dir_;
    UINT msgId_ = 0;
};

// A copy of the main program runs: the dialog exists hidden, the mutex is taken.
HWND StartFirst(const TestDir& dir, const std::wstring& args, Process* out) {
    *out = StartKelo(dir, args);
    if (!out->ok()) return nullptr;
    return WaitKeloWindow(out->pid(), 10000);
}

TEST_F(StartupTest, FirstStartRunsTheHiddenMainDialogUntilTheExitCommand) {
    Process kelo;
    HWND dlg = StartFirst(dir_, L"", &kelo);
    ASSERT_TRUE(dlg) << "no main dialog";
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_EQ(TextOf(dlg), L"Kelo について");
    LONG_PTR style = GetWindowLongPtrW(dlg, GWL_STYLE);
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE),
              WS_POPUP | WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(GetParent(dlg), nullptr);
    struct Control {
        int id;
        const wchar_t* text;
        bool visible;
    };
    const Control controls[] = {{IDOK, L"OK", true},
                                {1045, L"終了 (&X)", false},
                                {1046, L"設定 (&P)", false},
                                {1000, L"\r\nKelo", true}};
    for (const Control& c : controls) {
        HWND h = GetDlgItem(dlg, c.id);
        ASSERT_TRUE(h) << "control " << c.id;
        EXPECT_EQ(TextOf(h), c.text) << "control " << c.id;
        EXPECT_EQ((GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0, c.visible)
            << "control " << c.id;
    }
    EXPECT_TRUE(MutexExists());

    ASSERT_TRUE(StopKelo(kelo));
    EXPECT_EQ(kelo.ExitCode(), 0u);
    EXPECT_FALSE(MutexExists());
}

TEST_F(StartupTest, TrayExitCommandEndsToo) {
    Process kelo;
    HWND dlg = StartFirst(dir_, L"", &kelo);
    ASSERT_TRUE(dlg);
    PostMessageW(dlg, WM_COMMAND, 40003, 0);
    ASSERT_TRUE(kelo.Wait(10000));
    EXPECT_EQ(kelo.ExitCode(), 0u);
}

// Every second start ends with exit code 0 and leaves the running copy alone; all but "-s"
// broadcast the control message with their thread id. The recorder is a top-level window of
// this test, the probe's window one of another process: a broadcast reaches both.
TEST_F(StartupTest, SecondStartBroadcastsItsCode) {
    Process kelo;
    HWND dlg = StartFirst(dir_, L"", &kelo);
    ASSERT_TRUE(dlg);
    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND top = probe.CreateTop({50, 50, 250, 200});
    HWND child = probe.CreateChild(top, {10, 10, 60, 60}, 7);
    ASSERT_TRUE(top && child);
    MessageRecorder rec(msgId_);

    struct Case {
        const wchar_t* args;
        int code; // -1: nothing is posted
    };
    // Each start costs Wine about half a second; the full table of arguments is a unit test.
    const Case cases[] = {
        {L"-i", KNM_RESETICON}, {L"-x", KNM_SHOW}, {L"s", KNM_SHOW},
        {L"", KNM_SHOW},        {L"-S", KNM_SHOW}, {L"-s", -1},
    };
    for (const Case& c : cases) {
        std::string label(c.args, c.args + wcslen(c.args));
        rec.Clear();
        int64_t mark = probe.Mark();
        CallCount second = StartSecond(c.args);
        DWORD tid = second.tid;
        EXPECT_EQ(second.exitCode, 0u) << label;
        EXPECT_EQ(second.calls, c.code < 0 ? 0 : 1) << label << ": beeps";
        // Other programs of the system (the settings program that code 0 opens) broadcast too:
        // a start's own message is the one that carries its thread id.
        if (c.code < 0) {
            // Anything it posted would be queued before the message of a later start.
            DWORD marker = StartSecond(L"-x").tid;
            ASSERT_GE(rec.WaitFor(msgId_, 5000, From(marker)), 0) << label;
            if (marker != tid) {
                EXPECT_EQ(rec.Count(msgId_, From(tid)), 0u)
                    << label << ": a silent start posted something";
            }
        } else {
            int i = rec.WaitFor(msgId_, 5000, From(tid));
            ASSERT_GE(i, 0) << label << ": nothing broadcast with the sender's thread id";
            EXPECT_EQ(rec.records()[i].wParam, static_cast<WPARAM>(c.code)) << label;
            EXPECT_EQ(rec.Count(msgId_, From(tid)), 1u) << label << ": posted once";
            Msg m;
            ASSERT_TRUE(probe.WaitMessage(top, msgId_, 5000, &m, mark, [&](const Msg& x) {
                return x.lParam == static_cast<LPARAM>(tid);
            })) << label;
            EXPECT_EQ(m.wParam, static_cast<WPARAM>(c.code)) << label;
        }
        EXPECT_TRUE(kelo.Running()) << label;
        EXPECT_TRUE(IsWindow(dlg)) << label;
    }
    // Broadcasts reach top-level windows only.
    EXPECT_TRUE(probe.NoMessage(child, msgId_, 0, 10));
}

// Another process that only holds the mutex's name, owning it or not, stops no start: the
// first start runs (its switch ignored), and it is the running copy the next start finds.
TEST_F(StartupTest, AProcessThatOnlyHoldsTheNameDoesNotStopTheFirstStart) {
    for (BOOL owning : {FALSE, TRUE}) {
        SCOPED_TRACE(owning ? "the holder owns the mutex" : "the holder does not own it");
        HANDLE m = CreateMutexW(nullptr, owning, MutexName().c_str());
        ASSERT_TRUE(m);
        Process kelo;
        HWND dlg = StartFirst(dir_, L"-i", &kelo);
        ASSERT_TRUE(dlg) << "no main dialog: the start took the holder for a running copy";
        EXPECT_TRUE(kelo.Running());
        MessageRecorder rec(msgId_);
        CallCount again = StartSecond(L"-i");
        EXPECT_EQ(again.exitCode, 0u);
        EXPECT_EQ(again.calls, 1) << "beeps";
        int i = rec.WaitFor(msgId_, 5000, From(again.tid));
        ASSERT_GE(i, 0) << "the next start did not find the running copy";
        EXPECT_EQ(rec.records()[i].wParam, static_cast<WPARAM>(KNM_RESETICON));
        ASSERT_TRUE(StopKelo(kelo));
        EXPECT_EQ(kelo.ExitCode(), 0u);
        if (owning) ReleaseMutex(m);
        CloseHandle(m);
        ASSERT_FALSE(MutexExists());
    }
}

// The switches count only in a second copy: a first start with one starts normally.
TEST_F(StartupTest, FirstStartWithASwitchStartsNormally) {
    for (const wchar_t* args : {L"-s", L"-i"}) {
        std::string label(args, args + wcslen(args));
        Process kelo;
        HWND dlg = StartFirst(dir_, args, &kelo);
        ASSERT_TRUE(dlg) << label;
        EXPECT_TRUE(kelo.Running()) << label;
        EXPECT_TRUE(MutexExists()) << label;
        // And it is the running copy for the next start.
        MessageRecorder rec(msgId_);
        CallCount again = StartSecond(L"");
        EXPECT_EQ(again.exitCode, 0u);
        EXPECT_GE(rec.WaitFor(msgId_, 5000, From(again.tid)), 0) << label;
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(1045, BN_CLICKED), 0);
        ASSERT_TRUE(kelo.Wait(10000)) << label;
        EXPECT_EQ(kelo.ExitCode(), 0u) << label;
    }
}

// The mutex name carries the desktop window handle, so one copy runs on each desktop.
TEST_F(StartupTest, OneCopyRunsOnEachDesktop) {
    Process first;
    ASSERT_TRUE(StartFirst(dir_, L"", &first));
    HDESK other = CreateDesktopW(L"KeloTestDesktop", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ASSERT_TRUE(other);
    Process second = StartKelo(dir_, L"", L"WinSta0\\KeloTestDesktop");
    ASSERT_TRUE(second.ok());
    // A second start would end at once; a first start creates its dialog there.
    struct Find {
        DWORD pid;
        HWND found;
    } find = {second.pid(), nullptr};
    auto proc = [](HWND h, LPARAM l) -> BOOL {
        Find* f = reinterpret_cast<Find*>(l);
        if (PidOf(h) == f->pid && ClassOf(h) == L"#32770") f->found = h;
        return TRUE;
    };
    EXPECT_TRUE(WaitUntil(
        [&] {
            EnumDesktopWindows(other, proc, reinterpret_cast<LPARAM>(&find));
            return find.found != nullptr || !second.Running();
        },
        10000));
    EXPECT_TRUE(find.found) << "the copy on the other desktop did not start as a first copy";
    EXPECT_TRUE(second.Running());
    EXPECT_TRUE(first.Running());
    second.Terminate();
    CloseDesktop(other);
}

} // namespace
