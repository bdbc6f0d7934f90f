// What the picker reads of a window, on windows of a probe process: a hung window costs a
// bounded time, and a title of any length arrives cut and terminated.
#include "settings/window_picker_win.h"

#include <gtest/gtest.h>

#include <string>

#include "common/wndutil.h"
#include "tests/harness/harness.h"

namespace {

using namespace harness;

TEST(WindowPicker, HungWindowIsReadWithBoundedCalls) {
    Probe probe;
    ASSERT_TRUE(probe.Start());
    WindowParams s;
    s.title = L"hung";
    s.thread = 1;
    HWND target = probe.Create(s);
    ASSERT_TRUE(target);
    ASSERT_TRUE(probe.Hang(target, 6000));
    const DWORD start = GetTickCount();
    PickedBuffers bufs;
    PickedWindow w = ReadPickedWindow(target, GetWndProcessPathW, &bufs);
    const DWORD took = GetTickCount() - start;
    EXPECT_LT(took, 2000u) << "two texts asked, each bounded";
    EXPECT_EQ(std::wstring(w.cls), kProbeClass);
    EXPECT_EQ(_wcsicmp(w.path, probe.path().c_str()), 0);
    EXPECT_EQ(w.wow64, 0);
    EXPECT_FALSE(w.child);
}

TEST(WindowPicker, TitleOfAnyLengthArrivesCutAndTerminated) {
    Probe probe;
    ASSERT_TRUE(probe.Start());
    WindowParams s;
    s.title = std::wstring(5000, L'x') + L"\r\n|";
    HWND target = probe.Create(s);
    ASSERT_TRUE(target);
    WCHAR text[kRuleTextCap];
    const int n = BoundedWindowText(target, text, kRuleTextCap);
    EXPECT_GE(n, 100);
    EXPECT_LT(n, kRuleTextCap);
    EXPECT_EQ(std::wstring(text), std::wstring(static_cast<size_t>(n), L'x'));
    WCHAR small[2];
    EXPECT_EQ(BoundedWindowText(target, small, 2), 1);
    EXPECT_EQ(BoundedWindowText(nullptr, small, 2), 0);
    EXPECT_EQ(small[0], 0);
}

} // namespace
