// The probe and the harness themselves: windows in another process, their message log,
// injected input, hung threads.
#include <gtest/gtest.h>

#include "tests/harness/harness.h"

#include <tlhelp32.h>

using namespace harness;

namespace {

class ProbeTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(probe_.Start()) << "probe.exe did not start"; }
    Probe probe_;
};

TEST_F(ProbeTest, CreatesWindowsInItsOwnProcessAndLogsTheirMessages) {
    HWND top = probe_.CreateTop({50, 60, 350, 260});
    ASSERT_TRUE(top);
    EXPECT_EQ(PidOf(top), probe_.pid());
    EXPECT_EQ(ClassOf(top), kProbeClass);
    EXPECT_TRUE(IsWindowVisible(top));
    // Creation messages are in the log, WM_NCCREATE before WM_CREATE.
    Msg nc, cr;
    ASSERT_TRUE(probe_.WaitMessage(top, WM_NCCREATE, 2000, &nc));
    ASSERT_TRUE(probe_.WaitMessage(top, WM_CREATE, 2000, &cr));
    EXPECT_LT(nc.seq, cr.seq);

    int64_t mark = probe_.Mark();
    SendMessageW(top, WM_USER + 7, 11, 22);
    Msg m;
    ASSERT_TRUE(probe_.WaitMessage(top, WM_USER + 7, 2000, &m, mark));
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(m.lParam, 22);
    EXPECT_GT(m.seq, mark);
    EXPECT_TRUE(probe_.NoMessage(top, WM_USER + 8, mark, 50));

    // Posted messages are all in once a flush came through.
    for (int i = 0; i < 50; ++i)
        PostMessageW(top, WM_USER + 9, static_cast<WPARAM>(i), 0);
    ASSERT_TRUE(probe_.Flush(top));
    std::vector<Msg> posted = probe_.Messages(mark, top, WM_USER + 9);
    ASSERT_EQ(posted.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(posted[i].wParam, static_cast<WPARAM>(i));
    EXPECT_EQ(probe_.Lost(), 0);
}

TEST_F(ProbeTest, SystemClassChildrenAreSubclassedForLogging) {
    HWND top = probe_.CreateTop({50, 60, 350, 260});
    HWND edit = probe_.CreateChild(top, {10, 10, 200, 40}, 1234, L"EDIT",
                                   WS_CHILD | WS_VISIBLE | WS_BORDER);
    ASSERT_TRUE(edit);
    EXPECT_EQ(GetDlgCtrlID(edit), 1234);
    EXPECT_EQ(GetParent(edit), top);
    int64_t mark = probe_.Mark();
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc"));
    EXPECT_TRUE(probe_.WaitMessage(edit, WM_SETTEXT, 2000, nullptr, mark));
    EXPECT_EQ(TextOf(edit), L"abc"); // the original edit procedure still runs
}

TEST_F(ProbeTest, WindowOptions) {
    HWND top = probe_.CreateTop({50, 60, 450, 360});
    ASSERT_TRUE(top);
    // Elliptic region: the corners are outside the window.
    HWND ell = probe_.CreateChild(top, {10, 10, 110, 110}, 1, kProbeClass, WS_CHILD | WS_VISIBLE,
                                  probe::PF_ELLIPSE);
    ASSERT_TRUE(ell);
    RECT rb = {};
    EXPECT_EQ(GetWindowRgnBox(ell, &rb), COMPLEXREGION);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(ell, rgn), ERROR);
    EXPECT_TRUE(PtInRegion(rgn, 50, 50));
    EXPECT_FALSE(PtInRegion(rgn, 2, 2));
    DeleteObject(rgn);

    // A group box answering HTTRANSPARENT.
    HWND group = probe_.CreateChild(top, {120, 10, 300, 200}, 2, L"BUTTON",
                                    WS_CHILD | WS_VISIBLE | BS_GROUPBOX, probe::PF_TRANSPARENT);
    ASSERT_TRUE(group);
    POINT c = CenterOf(group);
    DWORD_PTR hit = 0;
    ASSERT_TRUE(SendMessageTimeoutW(group, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y), SMTO_ABORTIFHUNG,
                                    1000, &hit));
    EXPECT_EQ(static_cast<LRESULT>(hit), HTTRANSPARENT);

    // Layered top-level window with alpha.
    WindowParams ls;
    ls.rect = {500, 100, 700, 200};
    ls.style = WS_POPUP | WS_VISIBLE;
    ls.flags = probe::PF_LAYERED_ALPHA;
    ls.alpha = 128;
    HWND lay = probe_.Create(ls);
    ASSERT_TRUE(lay);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(lay, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_TRUE(flags & LWA_ALPHA);
    EXPECT_TRUE(probe_.Layered(lay, 200));
    ASSERT_TRUE(GetLayeredWindowAttributes(lay, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 200);

    // Scroll bar with a range.
    WindowParams ss;
    ss.rect = {500, 250, 700, 450};
    ss.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL;
    ss.vscroll = {SB_VERT, 0, 99, 10, 5};
    ss.flags = probe::PF_SCROLLS;
    HWND sc = probe_.Create(ss);
    ASSERT_TRUE(sc);
    EXPECT_EQ(probe_.ScrollPos(sc, SB_VERT), 5);
    SendMessageW(sc, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(probe_.ScrollPos(sc, SB_VERT), 6);
    SendMessageW(sc, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(probe_.ScrollPos(sc, SB_VERT), 16);
    SendMessageW(sc, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(probe_.ScrollPos(sc, SB_VERT), 90); // max - page + 1

    // A child partly outside its parent's client area.
    HWND out = probe_.CreateChild(top, {300, 250, 600, 500}, 3);
    ASSERT_TRUE(out);
    RECT pr, cr;
    GetClientRect(top, &pr);
    GetClientRect(out, &cr);
    MapWindowPoints(out, top, reinterpret_cast<POINT*>(&cr), 2);
    EXPECT_GT(cr.right, pr.right);

    EXPECT_TRUE(probe_.Destroy(ell));
    EXPECT_FALSE(IsWindow(ell));

    // A window that cannot be created gives null, and the probe carries on.
    WindowParams bad;
    bad.style = WS_CHILD | WS_VISIBLE;
    bad.parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ff0));
    EXPECT_EQ(probe_.Create(bad), nullptr);
    EXPECT_TRUE(probe_.CreateTop({500, 500, 600, 600}));
}

TEST_F(ProbeTest, RulesSwallowOrDelayAMessage) {
    HWND top = probe_.CreateTop({50, 60, 350, 260}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 1);
    ASSERT_TRUE(top);
    ASSERT_TRUE(probe_.Swallow(top, WM_USER + 1, 77, 1));
    EXPECT_EQ(SendMessageW(top, WM_USER + 1, 0, 0), 77);
    EXPECT_EQ(SendMessageW(top, WM_USER + 1, 0, 0), 0); // the rule applied once
    ASSERT_TRUE(probe_.Delay(top, WM_USER + 2, 300, 1));
    ULONGLONG t0 = GetTickCount64();
    DWORD_PTR r = 0;
    EXPECT_FALSE(
        SendMessageTimeoutW(top, WM_USER + 2, 0, 0, SMTO_NORMAL, 50, &r)); // not answered in time
    EXPECT_TRUE(
        SendMessageTimeoutW(top, WM_USER + 3, 0, 0, SMTO_NORMAL, 2000, &r)); // then it answers
    EXPECT_GE(GetTickCount64() - t0, 250u);

    // A rule for a while only.
    ASSERT_TRUE(probe_.Swallow(top, WM_USER + 4, 5, -1, 300));
    EXPECT_EQ(SendMessageW(top, WM_USER + 4, 0, 0), 5);
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(top, WM_USER + 4, 0, 0) == 0; }, 2000));
    ASSERT_TRUE(probe_.ClearRules(top));
}

// A hung thread: SendMessageTimeout with SMTO_ABORTIFHUNG gives up, while a window of another
// probe thread still answers. (Windows and Wine call a thread hung once it has not pumped for
// about 5 s; before that the full time-out runs.)
TEST_F(ProbeTest, HungThreadIsDetectedWhileAnotherAnswers) {
    HWND hung = probe_.CreateTop({50, 60, 350, 260}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 1);
    HWND alive = probe_.CreateTop({400, 60, 700, 260}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 2);
    ASSERT_TRUE(hung && alive);
    EXPECT_NE(probe_.ThreadId(1), probe_.ThreadId(2));
    ASSERT_TRUE(probe_.Hang(hung, 6000));
    DWORD_PTR r = 0;
    EXPECT_FALSE(SendMessageTimeoutW(hung, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 100, &r));
    EXPECT_TRUE(SendMessageTimeoutW(alive, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &r));
    // Once the thread is known to hang, an SMTO_ABORTIFHUNG call returns at once.
    ASSERT_TRUE(WaitUntil([&] { return IsHungAppWindow(hung) != FALSE; }, 6500));
    ULONGLONG t0 = GetTickCount64();
    EXPECT_FALSE(SendMessageTimeoutW(hung, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &r));
    EXPECT_LT(GetTickCount64() - t0, 1000u);
    // The probe stays controllable: its main thread was never hung.
    EXPECT_TRUE(probe_.CreateTop({50, 300, 200, 400}));
}

// What a probe window shows is on the screen.
TEST_F(ProbeTest, ScreenShowsTheWindows) {
    WindowParams s;
    s.style = WS_POPUP | WS_VISIBLE;
    s.rect = {300, 300, 400, 400};
    HWND top = probe_.Create(s);
    ASSERT_TRUE(top);
    ASSERT_TRUE(probe_.Flush(top));
    // The probe class paints with the window colour.
    COLORREF want = GetSysColor(COLOR_WINDOW);
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(350, 350) == want; }, 2000));
    TestDir dir;
    ASSERT_TRUE(SaveScreenshot(dir.File(L"shot.bmp")));
    EXPECT_EQ(dir.Read(L"shot.bmp").substr(0, 2), "BM");
}

TEST_F(ProbeTest, MessageBoxOfAProcessIsFoundAndClosed) {
    ASSERT_TRUE(probe_.ShowMessageBox(L"DLLのバージョンが違います", L"Kelo64"));
    MessageBoxInfo box;
    ASSERT_TRUE(WaitMessageBox(probe_.pid(), 5000, &box));
    EXPECT_EQ(box.caption, L"Kelo64");
    EXPECT_EQ(box.text, L"DLLのバージョンが違います");
    ASSERT_TRUE(CloseMessageBox(box.hwnd));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box.hwnd); }, 5000));
    EXPECT_FALSE(WaitMessageBox(probe_.pid(), 0, nullptr));
}

TEST_F(ProbeTest, ProgramPathIsKnownAndProcessCanBeSuspended) {
    HWND top = probe_.CreateTop({50, 60, 350, 260});
    ASSERT_TRUE(top);
    wchar_t buf[MAX_PATH];
    DWORD n = MAX_PATH;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, probe_.pid());
    ASSERT_TRUE(h);
    ASSERT_TRUE(QueryFullProcessImageNameW(h, 0, buf, &n));
    CloseHandle(h);
    EXPECT_EQ(CompareStringOrdinal(buf, -1, probe_.path().c_str(), -1, TRUE), CSTR_EQUAL) << buf;

    // It ends with the test at the latest.
    BOOL inJob = FALSE;
    ASSERT_TRUE(IsProcessInJob(probe_.process(), nullptr, &inJob));
    EXPECT_TRUE(inJob);

    // Suspended, it answers nothing; resumed, it does again.
    std::vector<HANDLE> threads;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    THREADENTRY32 te = {};
    te.dwSize = sizeof te;
    for (BOOL more = Thread32First(snap, &te); more; more = Thread32Next(snap, &te)) {
        if (te.th32OwnerProcessID != probe_.pid()) continue;
        HANDLE t = OpenThread(THREAD_SUSPEND_RESUME, FALSE, te.th32ThreadID);
        if (t && SuspendThread(t) != static_cast<DWORD>(-1)) threads.push_back(t);
    }
    CloseHandle(snap);
    ASSERT_FALSE(threads.empty());
    DWORD_PTR r = 0;
    EXPECT_FALSE(SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_NORMAL, 200, &r));
    for (HANDLE t : threads) {
        ResumeThread(t);
        CloseHandle(t);
    }
    EXPECT_TRUE(SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &r));
}

} // namespace
