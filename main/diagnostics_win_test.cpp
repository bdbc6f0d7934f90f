// The diagnostic lines of the message-hook and mouse-hook reports in the about window, end to
// end: the real Kelo64.exe, a probe window under the reported point.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "main/kelo_fixture_win_test.h"
#include "tests/harness/harness.h"

using namespace harness;

namespace {

// Without the raise features the mouse hook reports no pointer moves of its own, which would
// overwrite the lines under test.
const std::string kNoRaise = "[FLAGS]\r\nMainFlag=0x05030000\r\n";

class Diagnostics : public KeloFixture {
  protected:
    std::wstring About() { return TextOf(GetDlgItem(wnd, 1000)); }
    void ShowAbout() {
        PostMessageW(wnd, WM_COMMAND, 40002, 0);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(wnd) != FALSE; }, kWait));
    }
};

// The line of one window, with the hit test as this process computes it too (DefWindowProcW;
// Wine answers 0 for another program's window).
std::wstring WindowLine(const wchar_t* label, HWND w, LPARAM point) {
    const int hit = static_cast<int>(DefWindowProcW(w, WM_NCHITTEST, 0, point));
    wchar_t line[96];
    swprintf(line, 96, L"%ls=0x%08X S:0x%08X Ex:0x%08X %d\r\n", label,
             static_cast<unsigned>(reinterpret_cast<UINT_PTR>(w)),
             static_cast<unsigned>(GetWindowLongPtrW(w, GWL_STYLE)),
             static_cast<unsigned>(GetWindowLongPtrW(w, GWL_EXSTYLE)), hit);
    return line;
}

// A message-hook report at a point over a probe's child: the time and report, then the
// foreground window, the window under the point and its top-level window.
TEST_F(Diagnostics, ReportLinesOfTheMessageHook) {
    StartWith(kNoRaise + "DebugFlag=0x01000000\r\n");
    HWND top = Front({200, 200, 500, 400});
    HWND child = probe.CreateChild(top, {10, 10, 110, 60}, 5);
    ASSERT_NE(child, nullptr);
    RECT cr;
    ASSERT_TRUE(GetWindowRect(child, &cr));
    const POINT pt = {cr.left + 20, cr.top + 20};
    const LPARAM point = MAKELPARAM(pt.x, pt.y);

    PostMessageW(wnd, 0x8015, 0x20A, point);
    Settle();
    EXPECT_EQ(About().find(L"wp=0x"), std::wstring::npos) << "only while the about window shows";

    ShowAbout();
    Quiet();
    ASSERT_TRUE(Foreground(top));
    Quiet();
    ASSERT_EQ(GetForegroundWindow(), top);
    PostMessageW(wnd, 0x8015, MAKEWPARAM(0x20A, 0x78), point);
    ASSERT_TRUE(
        WaitUntil([&] { return About().find(L"wp=0x0078020A") != std::wstring::npos; }, kWait))
        << std::wstring(About());
    const std::wstring text = About();
    // "hh:mm:ss wp=0x... x=... y=... PtWdHit=1" (the child answers HTCLIENT).
    wchar_t first[64];
    swprintf(first, 64, L" wp=0x0078020A x=%d y=%d PtWdHit=1\r\n", static_cast<int>(pt.x),
             static_cast<int>(pt.y));
    ASSERT_GT(text.size(), 8u);
    EXPECT_EQ(text[2], L':');
    EXPECT_EQ(text[5], L':');
    EXPECT_EQ(text.substr(8, wcslen(first)), first) << text;
    EXPECT_NE(text.find(WindowLine(L"Fore", top, point)), std::wstring::npos) << text;
    EXPECT_NE(text.find(WindowLine(L"PtWd", child, point)), std::wstring::npos) << text;
    EXPECT_NE(text.find(WindowLine(L"PtPa", top, point)), std::wstring::npos) << text;
}

// The mouse hook's reports have their own switch, ReportMouse.
TEST_F(Diagnostics, ReportLinesOfTheMouseHookOnlyWithTheirSwitch) {
    StartWith(kNoRaise + "DebugFlag=0x01000000\r\n");
    ShowAbout();
    const std::wstring before = About();
    PostMessageW(wnd, 0x8017, 0x200, MAKELPARAM(10, 10));
    Quiet();
    EXPECT_EQ(About(), before);
    StopKelo(kelo);

    StartWith(kNoRaise + "DebugFlag=0x02000000\r\n");
    ShowAbout();
    PostMessageW(wnd, 0x8017, 0x200, MAKELPARAM(10, 10));
    EXPECT_TRUE(WaitUntil(
        [&] { return About().find(L"wp=0x00000200 x=10 y=10") != std::wstring::npos; }, kWait))
        << About();
}

} // namespace
