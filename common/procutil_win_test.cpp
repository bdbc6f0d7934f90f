// Process utilities against a real other process (the probe) and against this test's own
// process tree (copies of this program started as children and grandchildren).
#include <gtest/gtest.h>

#include <string>

#include "common/wndutil.h"
#include "tests/harness/harness.h"

using namespace harness;

namespace {

// A child copy of this program runs only ProcessWinRole.AncestorRole, with the ids it must treat
// as its ancestors in this variable and the number of further generations to start.
constexpr wchar_t kAncestorsVar[] = L"KELO_TEST_ANCESTORS";
constexpr wchar_t kDepthVar[] = L"KELO_TEST_SPAWN_DEPTH";

std::wstring Env(const wchar_t* name) {
    wchar_t buf[512];
    DWORD n = GetEnvironmentVariableW(name, buf, 512);
    return n > 0 && n < 512 ? std::wstring(buf, n) : std::wstring();
}

std::wstring SelfPath() {
    wchar_t buf[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return std::wstring(buf, n);
}

// Starts a copy of this program in the ancestor role; its exit code is 0 when it passed.
DWORD RunAncestorRole(const std::wstring& ancestors, int depth) {
    SetEnvironmentVariableW(kAncestorsVar, ancestors.c_str());
    SetEnvironmentVariableW(kDepthVar, std::to_wstring(depth).c_str());
    Process child =
        StartProcess(SelfPath(), L"--gtest_filter=ProcessWinRole.AncestorRole --gtest_brief=1");
    SetEnvironmentVariableW(kAncestorsVar, nullptr);
    SetEnvironmentVariableW(kDepthVar, nullptr);
    if (!child.ok() || !child.Wait(60000)) return 1000;
    return child.ExitCode();
}

class ProcessWin : public ::testing::Test {
  protected:
    void StartProbe() {
        ASSERT_TRUE(probe_.Start()) << "probe.exe did not start";
        wnd_ = probe_.CreateTop({100, 100, 300, 250});
        ASSERT_TRUE(wnd_);
    }
    void TearDown() override {
        // Never leave a process suspended behind, whatever failed.
        if (GetSuspendedProcessId()) ToggleSuspendWndProcess(nullptr, nullptr);
    }
    Probe probe_;
    HWND wnd_ = nullptr;
};

TEST_F(ProcessWin, ProgramPathOfAWindowsProcess) {
    StartProbe();
    ASSERT_EQ(LoadToolhelpApi(), 1);
    const std::wstring& want = probe_.path();
    int need = GetWndProcessPathW(wnd_, nullptr, 0);
    EXPECT_EQ(need, static_cast<int>(want.size()) + 1);
    WCHAR path[MAX_PATH] = {};
    EXPECT_EQ(GetWndProcessPathW(wnd_, path, MAX_PATH), static_cast<int>(want.size()));
    EXPECT_EQ(lstrcmpiW(path, want.c_str()), 0)
        << "got " << testing::PrintToString(std::wstring(path));
    // A short buffer takes size-1 characters.
    WCHAR small[6];
    EXPECT_EQ(GetWndProcessPathW(wnd_, small, 6), 5);
    EXPECT_EQ(std::wstring(small), want.substr(0, 5));

    char narrow[MAX_PATH] = {};
    EXPECT_EQ(GetWndProcessPathA(wnd_, nullptr, 0), need);
    EXPECT_EQ(GetWndProcessPathA(wnd_, narrow, MAX_PATH), need - 1);
    WCHAR wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, MAX_PATH);
    EXPECT_EQ(lstrcmpiW(wide, want.c_str()), 0);

    // No such window: nothing written.
    path[0] = L'x';
    EXPECT_EQ(GetWndProcessPathW(reinterpret_cast<HWND>(0x7654), path, MAX_PATH), 0);
    EXPECT_EQ(path[0], L'x');
}

TEST_F(ProcessWin, Wow64OfA64BitProcess) {
    StartProbe();
    EXPECT_EQ(IsWow64Wnd(wnd_), 0);
    EXPECT_EQ(IsWow64Wnd(nullptr), 0);
    EXPECT_EQ(IsWow64Wnd(reinterpret_cast<HWND>(0x7654)), -1);
}

TEST_F(ProcessWin, AncestorsOfAStartedProcess) {
    StartProbe();
    DWORD self = GetCurrentProcessId();
    EXPECT_EQ(IsAncestorProcess(self, probe_.pid()), 1);
    EXPECT_EQ(IsAncestorProcess(probe_.pid(), self), 0);
    EXPECT_EQ(IsAncestorProcess(self, self), 0);
    EXPECT_EQ(IsAncestorProcess(self, 0), 0);
}

TEST_F(ProcessWin, SuspendStopsTheProcessAndTheSecondCallResumesIt) {
    StartProbe();
    ASSERT_TRUE(IsWndResponding(wnd_, 100));
    DWORD pid = 0;
    ASSERT_EQ(ToggleSuspendWndProcess(wnd_, &pid), 1);
    EXPECT_EQ(pid, probe_.pid());
    EXPECT_EQ(GetSuspendedProcessId(), probe_.pid());
    EXPECT_FALSE(IsWndResponding(wnd_, 100));

    // Resuming ignores the window it is given.
    HWND other = GetDesktopWindow();
    pid = 123;
    ASSERT_EQ(ToggleSuspendWndProcess(other, &pid), 1);
    EXPECT_EQ(pid, 0u);
    EXPECT_EQ(GetSuspendedProcessId(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return IsWndResponding(wnd_, 100) != FALSE; }, 2000));
    // Nothing remembered and no window: nothing to do.
    pid = 123;
    EXPECT_EQ(ToggleSuspendWndProcess(nullptr, &pid), 0);
    EXPECT_EQ(pid, 123u);
}

TEST_F(ProcessWin, NullWindowResumesAtShutdown) {
    StartProbe();
    ASSERT_EQ(ToggleSuspendWndProcess(wnd_, nullptr), 1);
    ASSERT_FALSE(IsWndResponding(wnd_, 100));
    // The main window's shutdown: a null window resumes what is still suspended.
    DWORD pid = 123;
    EXPECT_EQ(ToggleSuspendWndProcess(nullptr, &pid), 1);
    EXPECT_EQ(pid, 0u);
    EXPECT_TRUE(WaitUntil([&] { return IsWndResponding(wnd_, 100) != FALSE; }, 2000));
}

TEST_F(ProcessWin, SuspendedProcessThatEndedIsForgotten) {
    StartProbe();
    ASSERT_EQ(ToggleSuspendWndProcess(wnd_, nullptr), 1);
    ASSERT_TRUE(TerminateProcess(probe_.process(), 1));
    ASSERT_EQ(WaitForSingleObject(probe_.process(), 5000), WAIT_OBJECT_0);
    DWORD pid = 123;
    EXPECT_EQ(ToggleSuspendWndProcess(nullptr, &pid), 1);
    EXPECT_EQ(pid, 0u);
    EXPECT_EQ(GetSuspendedProcessId(), 0u);
}

TEST_F(ProcessWin, ThreadCountsOfSuspendAndResumeMatch) {
    StartProbe();
    ASSERT_NE(probe_.ThreadId(1), 0u); // a second window thread
    int suspended = SuspendProcessThreads(probe_.pid(), FALSE);
    int resumed = SuspendProcessThreads(probe_.pid(), TRUE);
    EXPECT_GE(suspended, 2);
    EXPECT_EQ(resumed, suspended);
    EXPECT_TRUE(IsWndResponding(wnd_, 1000));
    EXPECT_EQ(SuspendProcessThreads(0, FALSE), 0);
}

TEST_F(ProcessWin, CurrentProcessAndItsAncestorsAreRefused) {
    EXPECT_EQ(SuspendProcessThreads(GetCurrentProcessId(), FALSE), 0);
    MessageRecorder own;
    DWORD pid = 123;
    EXPECT_EQ(ToggleSuspendWndProcess(own.hwnd(), &pid), 0);
    EXPECT_EQ(pid, 123u);
    EXPECT_EQ(GetSuspendedProcessId(), 0u);
    // A child and a grandchild of this process each try to suspend their ancestors.
    EXPECT_EQ(RunAncestorRole(std::to_wstring(GetCurrentProcessId()), 1), 0u);
}

// Runs only in the copies that CurrentProcessAndItsAncestorsAreRefused starts.
TEST(ProcessWinRole, AncestorRole) {
    std::wstring ancestors = Env(kAncestorsVar);
    if (ancestors.empty()) GTEST_SKIP() << "only in a child copy";
    int depth = _wtoi(Env(kDepthVar).c_str());
    DWORD self = GetCurrentProcessId();
    for (size_t pos = 0; pos < ancestors.size();) {
        size_t end = ancestors.find(L',', pos);
        if (end == std::wstring::npos) end = ancestors.size();
        DWORD id = static_cast<DWORD>(_wtoi(ancestors.substr(pos, end - pos).c_str()));
        pos = end + 1;
        EXPECT_EQ(IsAncestorProcess(id, self), 1) << id;
        int n = SuspendProcessThreads(id, FALSE);
        if (n) SuspendProcessThreads(id, TRUE); // undo at once, or the test run would hang
        EXPECT_EQ(n, 0) << id;
    }
    if (depth > 0) {
        EXPECT_EQ(RunAncestorRole(ancestors + L"," + std::to_wstring(self), depth - 1), 0u);
    }
}

} // namespace
