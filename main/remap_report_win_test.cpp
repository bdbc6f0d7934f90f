// The main program's reaction to the remapping report of the low-level hook, end to end: the
// real Kelo64.exe, its remapper fed real button input, and look-alike reports posted by this
// test as another program could.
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

// Two reported entries: X1 is entry 0, X2 entry 1 (each also types a key into the front
// window).
const char kTwoEntries[] = "[FLAGS]\r\nWheelFlag=0\r\n[MouseBtn]\r\nBtnFlag=0x1\r\nSetNum=2\r\n"
                           "BtnSet0=0x075000:0x00000041\r\nBtnSet1=0x076000:0x00000042\r\n";

// Reports of another program that look like the remapper's: none of them runs a command line
// or changes the speed, before or while a real remapped button is held.
TEST_F(RemapReport, ReportsOfAnotherProgramRunNothingAndChangeNoSpeed) {
    StartWith(std::string(kTwoEntries) +
              "MouseSpeed=20\r\nExecFile0=runrec.exe zero\r\nExecFile1=runrec.exe one\r\n");
    Front({100, 100, 700, 500});
    Report(0, WM_XBUTTONDOWN, 400, 300);
    Report(1, WM_XBUTTONDOWN, 400, 300);
    Report(0, WM_LBUTTONDOWN, 0, 0);
    Quiet();
    EXPECT_EQ(Runs(), 0);
    EXPECT_EQ(Speed(), 10);

    ASSERT_TRUE(MouseMove(400, 300));
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 1; }, kWait)) << dir.Read(L"setdlg-runs.txt");
    EXPECT_EQ(Speed(), 20);
    // A release or a cancel that the remapper did not post leaves the held speed.
    Report(0xFFFF, WM_XBUTTONUP, 400, 300);
    PostMessageW(wnd, kLLMouseReport, WM_CANCELMODE, 0);
    Quiet();
    EXPECT_EQ(Speed(), 20);
    ASSERT_TRUE(MouseButton(kX1, false));
    ASSERT_TRUE(WaitUntil([&] { return Speed() == 10; }, kWait));
    Report(0, WM_XBUTTONDOWN, 400, 300);
    Quiet();
    EXPECT_EQ(Runs(), 1) << dir.Read(L"setdlg-runs.txt");
    EXPECT_EQ(Speed(), 10);
}

// MouseSpeed 20 while a remapped button is held, the speed before it on release; the press
// runs the entry's command line, the release and the cancel (the remapper stopped while a
// button is held) run nothing.
TEST_F(RemapReport, CommandLineAndPointerSpeed) {
    StartWith(std::string(kTwoEntries) +
              "MouseSpeed=20\r\nExecFile0=runrec.exe zero\r\nExecFile1=runrec.exe pressed one\r\n");
    Front({100, 100, 700, 500});
    ASSERT_TRUE(MouseMove(400, 300));
    ASSERT_TRUE(MouseButton(kX2, true));
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 1; }, kWait));
    std::string line = dir.Read(L"setdlg-runs.txt");
    EXPECT_NE(line.find("runrec.exe\" pressed one|"), std::string::npos) << line;
    EXPECT_EQ(Speed(), 20);

    // A second press while held keeps the first saved speed.
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 2; }, kWait));
    EXPECT_EQ(Speed(), 20);
    ASSERT_TRUE(MouseButton(kX1, false));
    ASSERT_TRUE(WaitUntil([&] { return Speed() == 10; }, kWait)) << "the speed from before";
    ASSERT_TRUE(MouseButton(kX2, false));
    Quiet();
    EXPECT_EQ(Speed(), 10);

    // Stopping the remapper while a button is held reports the cancel, which restores too.
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(WaitUntil([&] { return Runs() == 3; }, kWait));
    EXPECT_EQ(Speed(), 20);
    PostMessageW(wnd, WM_COMMAND, 40007, 0);
    ASSERT_TRUE(WaitUntil([&] { return Speed() == 10; }, kWait));
    ASSERT_TRUE(MouseButton(kX1, false));
    Quiet();
    EXPECT_EQ(Runs(), 3) << "the three presses, nothing else";
}

TEST_F(RemapReport, EntryWithoutCommandLineOrSpeed) {
    StartWith(std::string(kTwoEntries) + "ExecFile1=runrec.exe one\r\n");
    Front({100, 100, 700, 500});
    ASSERT_TRUE(MouseMove(400, 300));
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(MouseButton(kX1, false));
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
