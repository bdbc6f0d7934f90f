// The main program's reaction to the remapping report of the low-level hook, end to end: the
// real Kelo64.exe, the reports posted as the hook posts them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "main/kelo_fixture_win_test.h"
#include "tests/harness/harness.h"

using namespace harness;

namespace {

constexpr UINT kLLMouseReport = 0x8018;

class RemapReport : public KeloFixture {
  protected:
    void SetUp() override {
        KeloFixture::SetUp();
        SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &before, 0);
        SetSpeed(10);
    }
    void TearDown() override {
        KeloFixture::TearDown();
        SetSpeed(before);
    }
    // The value goes in both parameters: Wine 8 reads it from uiParam, Windows from pvParam.
    static void SetSpeed(int speed) {
        SystemParametersInfoW(SPI_SETMOUSESPEED, static_cast<UINT>(speed),
                              reinterpret_cast<void*>(static_cast<INT_PTR>(speed)), 0);
    }
    // As other programs see it now (see mousespeed_stub_win.cpp).
    static int Speed() {
        Process p = StartProcess(BinPath(L"mousespeed_stub.exe"));
        return p.ok() && p.Wait(kWait) ? static_cast<int>(p.ExitCode()) : -1;
    }
    void Report(unsigned entry, UINT msg, int x, int y) {
        PostMessageW(wnd, kLLMouseReport, (static_cast<WPARAM>(entry) << 16) | msg,
                     static_cast<LPARAM>(MAKELONG(x, y)));
        Settle();
    }
    int before = 10;
};

// MouseSpeed 20 while a remapped button is held, the speed before it on release; the press
// runs the entry's command line, the release and the cancel report run nothing.
TEST_F(RemapReport, CommandLineAndPointerSpeed) {
    StartWith("[MouseBtn]\r\nSetNum=3\r\nMouseSpeed=20\r\nExecFile0=runrec.exe zero\r\n"
              "ExecFile2=runrec.exe pressed two\r\n");
    Report(2, WM_XBUTTONDOWN, 300, 200);
    EXPECT_EQ(Speed(), 20);
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 1; }, kWait));
    std::string line = dir.Read(L"setdlg-runs.txt");
    EXPECT_NE(line.find("runrec.exe\" pressed two|"), std::string::npos) << line;

    // A second press while held keeps the first saved speed.
    Report(2, WM_XBUTTONDOWN, 300, 200);
    EXPECT_EQ(Speed(), 20);
    Report(0xFFFF, WM_XBUTTONUP, 300, 200);
    EXPECT_EQ(Speed(), 10) << "the speed from before the press";
    Report(0xFFFF, WM_XBUTTONUP, 300, 200);
    EXPECT_EQ(Speed(), 10);

    // The cancel report restores too, and is no press of entry 0.
    Report(2, WM_LBUTTONDOWN, 300, 200);
    EXPECT_EQ(Speed(), 20);
    PostMessageW(wnd, kLLMouseReport, WM_CANCELMODE, 0);
    Quiet();
    EXPECT_EQ(Speed(), 10);
    EXPECT_EQ(Runs(), 3) << "the three presses of entry 2, nothing else";
}

TEST_F(RemapReport, EntryWithoutCommandLineOrSpeed) {
    StartWith("[MouseBtn]\r\nSetNum=2\r\nExecFile1=runrec.exe one\r\n");
    Report(0, WM_LBUTTONDOWN, 10, 10);
    Report(0xFFFF, WM_LBUTTONUP, 10, 10);
    Report(9, WM_LBUTTONDOWN, 10, 10);
    Quiet();
    EXPECT_EQ(Runs(), 0);
    EXPECT_EQ(Speed(), 10) << "no MouseSpeed: the speed is left alone";
}

// With ReportLLMouse and the about window shown, each report is written into it.
TEST_F(RemapReport, ReportLineInTheAboutWindow) {
    StartWith("[FLAGS]\r\nDebugFlag=0x10000000\r\n");
    Report(3, WM_RBUTTONDOWN, 300, -10);
    EXPECT_EQ(TextOf(GetDlgItem(wnd, 1000)).find(L"LLMsReport"), std::wstring::npos)
        << "only while the about window shows";
    PostMessageW(wnd, WM_COMMAND, 40002, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(wnd) != FALSE; }, kWait));
    Report(3, WM_RBUTTONDOWN, 300, -10);
    EXPECT_EQ(TextOf(GetDlgItem(wnd, 1000)), L"LLMsReport Msg=0x0204 PropOrd=3 pt=(300,-10)");
}

} // namespace
