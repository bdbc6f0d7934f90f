// Button remapping end to end: the real Kelo64.exe starts the remapper from "[MouseBtn]" of
// its settings file, input is injected with SendInput, and a probe window of another process
// records what arrives. A few contracts of the exports are checked with the DLL driven by
// this test itself, the worker then running in this process.
#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/harness/hook_exports.h"

using namespace harness;

namespace {

constexpr DWORD kWait = 5000;
constexpr UINT kReportMsg = 0x8018;

// Blocks of the remapping settings, as the settings program writes them.
std::string Settings(const std::string& mouseBtn, const std::string& flags = "WheelFlag=0\r\n") {
    return "[FLAGS]\r\n" + flags + "[MouseBtn]\r\n" + mouseBtn;
}

class Remap : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        suiteDir = new TestDir();
        ASSERT_TRUE(suiteDir->ok());
        ASSERT_TRUE(suiteDir->Copy(L"KHookW64.dll"));
        ASSERT_TRUE(suiteDir->Copy(L"Kelo64.exe"));
        // Notes each start in setdlg-runs.txt.
        ASSERT_TRUE(suiteDir->Copy(L"setdlg_stub.exe", L"runrec.exe"));
        // The test holds the folder's DLL, so that it shares the main program's block.
        ASSERT_TRUE(dll.Load(suiteDir->File(L"KHookW64.dll")));
        probe = new Probe();
        ASSERT_TRUE(probe->Start());
        target = probe->CreateTop({200, 150, 600, 450});
        ASSERT_NE(target, nullptr);
        other = probe->CreateTop({650, 150, 950, 450});
        ASSERT_NE(other, nullptr);
    }
    static void TearDownTestSuite() {
        delete probe;
        probe = nullptr;
        dll.Free();
        delete suiteDir;
        suiteDir = nullptr;
    }
    void SetUp() override {
        recorder = new MessageRecorder(kReportMsg);
        ASSERT_TRUE(probe->Foreground(target) && probe->Focus(target));
        ASSERT_TRUE(MouseMove(400, 300));
    }
    void TearDown() override {
        if (kelo.ok()) StopKelo(kelo);
        dll.UnHookLLMouse();
        ReleaseInput();
        delete recorder;
    }

    // Starts Kelo64.exe with these settings (the remapper starts with it) and waits until the
    // remapper runs.
    HWND StartWith(const std::string& settings) {
        EXPECT_TRUE(suiteDir->Write(L"Kelo64.ini", settings));
        kelo = StartKelo(*suiteDir);
        HWND wnd = kelo.ok() ? WaitKeloWindow(kelo.pid(), 10000) : nullptr;
        EXPECT_NE(wnd, nullptr);
        if (wnd) {
            Settle(wnd);
            EXPECT_TRUE(RemapHeld());
        }
        return wnd;
    }
    // The main program has finished its set-up and the commands it posted itself: a message
    // sent after them comes back. Only then may the test try the remapper for itself.
    static void Settle(HWND kelo) { ASSERT_TRUE(SettleKelo(kelo, 10000)); }
    // A menu command, carried out before the test goes on.
    static void Command(HWND kelo, WPARAM id) {
        PostMessageW(kelo, WM_COMMAND, id, 0);
        Settle(kelo);
    }
    // True when a live owner other than this test holds the remapper.
    bool RemapHeld() {
        uint8_t block[88] = {};
        int r = dll.SetHookLLMouse(recorder->hwnd(), kReportMsg, block, 0);
        if (r == 1) dll.UnHookLLMouse();
        return r == -1;
    }
    static std::vector<Msg> Keys(int64_t since) {
        std::vector<Msg> out;
        for (const Msg& m : probe->Messages(since, target))
            if (m.msg == WM_KEYDOWN || m.msg == WM_KEYUP || m.msg == WM_SYSKEYDOWN ||
                m.msg == WM_SYSKEYUP)
                out.push_back(m);
        return out;
    }
    // The key messages as "+10 +11 +4B -4B -10 -11" (down and up by virtual key).
    static std::string KeyTrace(int64_t since) {
        std::string s;
        char buf[16];
        for (const Msg& m : Keys(since)) {
            bool down = m.msg == WM_KEYDOWN || m.msg == WM_SYSKEYDOWN;
            snprintf(buf, sizeof buf, "%s%s%X", s.empty() ? "" : " ", down ? "+" : "-",
                     static_cast<unsigned>(m.wParam));
            s += buf;
        }
        return s;
    }
    static bool WaitKey(UINT msg, WPARAM vk, int64_t since) {
        return probe->WaitMessage(target, msg, kWait, nullptr, since,
                                  [vk](const Msg& m) { return m.wParam == vk; });
    }
    static bool KeyDown(int vk) { return GetAsyncKeyState(vk) < 0; }
    // Everything sent before has been handled by the remapper and reached the probe.
    static void Drain() {
        PumpFor(100);
        probe->Flush(target);
    }

    static TestDir* suiteDir;
    static HookExports dll;
    static Probe* probe;
    static HWND target;
    static HWND other;
    MessageRecorder* recorder = nullptr;
    Process kelo;
};
TestDir* Remap::suiteDir = nullptr;
HookExports Remap::dll;
Probe* Remap::probe = nullptr;
HWND Remap::target = nullptr;
HWND Remap::other = nullptr;

TEST_F(Remap, XButtonBecomesAKeyCombinationAndIsSwallowed) {
    // X1 -> Ctrl+Shift+K, the button swallowed; started with the program.
    ASSERT_NE(StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x035000:0x0000064B\r\n")),
              nullptr);
    int64_t mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(WaitKey(WM_KEYDOWN, 'K', mark));
    EXPECT_TRUE(WaitUntil([] { return KeyDown(VK_CONTROL) && KeyDown(VK_SHIFT); }, kWait))
        << "held while the button is down";
    ASSERT_TRUE(MouseButton(kX1, false));
    ASSERT_TRUE(WaitKey(WM_KEYUP, VK_CONTROL, mark));
    Drain();
    EXPECT_EQ(KeyTrace(mark), "+10 +11 +4B -4B -10 -11");
    EXPECT_TRUE(probe->Messages(mark, target, WM_XBUTTONDOWN).empty());
    EXPECT_TRUE(probe->Messages(mark, target, WM_XBUTTONUP).empty());
    EXPECT_TRUE(WaitUntil([] { return !KeyDown(VK_CONTROL) && !KeyDown(VK_SHIFT); }, kWait));
}

TEST_F(Remap, CtrlConditionFiresOnlyWithCtrlHeld) {
    // X2 with Ctrl held -> F6; X2 alone stays X2.
    ASSERT_NE(StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x036200:0x00000075\r\n")),
              nullptr);
    int64_t mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX2, true) && MouseButton(kX2, false));
    ASSERT_TRUE(probe->WaitMessage(target, WM_XBUTTONUP, kWait, nullptr, mark));
    EXPECT_EQ(probe->Messages(mark, target, WM_XBUTTONDOWN).size(), 1u);
    EXPECT_EQ(KeyTrace(mark), "");

    mark = probe->Mark();
    ASSERT_TRUE(Key(VK_CONTROL, true));
    ASSERT_TRUE(WaitKey(WM_KEYDOWN, VK_CONTROL, mark));
    ASSERT_TRUE(MouseButton(kX2, true) && MouseButton(kX2, false));
    ASSERT_TRUE(WaitKey(WM_KEYUP, VK_F6, mark));
    ASSERT_TRUE(Key(VK_CONTROL, false));
    ASSERT_TRUE(WaitKey(WM_KEYUP, VK_CONTROL, mark));
    Drain();
    EXPECT_EQ(KeyTrace(mark), "+11 +75 -75 -11");
    EXPECT_TRUE(probe->Messages(mark, target, WM_XBUTTONDOWN).empty());
}

TEST_F(Remap, WheelBackwardBecomesAKeyPerNotch) {
    ASSERT_NE(StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x033000:0x00000022\r\n")),
              nullptr);
    int64_t mark = probe->Mark();
    ASSERT_TRUE(Wheel(400, 300, -WHEEL_DELTA));
    ASSERT_TRUE(Wheel(400, 300, -WHEEL_DELTA));
    ASSERT_TRUE(Wheel(400, 300, WHEEL_DELTA));
    ASSERT_TRUE(probe->WaitMessage(target, WM_MOUSEWHEEL, kWait, nullptr, mark));
    Drain();
    EXPECT_EQ(KeyTrace(mark), "+22 -22 +22 -22");
    // Only the forward turn, which no entry converts, arrives as a wheel.
    auto wheels = probe->Messages(mark, target, WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), WHEEL_DELTA);
}

TEST_F(Remap, MiddleClickBecomesARightClick) {
    ASSERT_NE(StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x034000:0x00000002\r\n")),
              nullptr);
    int64_t mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kMiddle, true));
    ASSERT_TRUE(probe->WaitMessage(target, WM_RBUTTONDOWN, kWait, nullptr, mark));
    ASSERT_TRUE(MouseButton(kMiddle, false));
    ASSERT_TRUE(probe->WaitMessage(target, WM_RBUTTONUP, kWait, nullptr, mark));
    Drain();
    EXPECT_TRUE(probe->Messages(mark, target, WM_MBUTTONDOWN).empty());
    EXPECT_TRUE(probe->Messages(mark, target, WM_MBUTTONUP).empty());
}

// The message names the X button the entry asks for.
TEST_F(Remap, MiddleClickBecomesTheXButtonItNames) {
    const struct {
        const char* entry;
        WORD button;
    } cases[] = {
        {"BtnSet0=0x034000:0x00000005\r\n", XBUTTON1},
        {"BtnSet0=0x034000:0x00000006\r\n", XBUTTON2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_NE(StartWith(Settings(std::string("BtnFlag=0x1\r\nSetNum=1\r\n") + c.entry)),
                  nullptr);
        int64_t mark = probe->Mark();
        ASSERT_TRUE(MouseButton(kMiddle, true));
        Msg down;
        ASSERT_TRUE(probe->WaitMessage(target, WM_XBUTTONDOWN, kWait, &down, mark));
        EXPECT_EQ(GET_XBUTTON_WPARAM(down.wParam), c.button);
        ASSERT_TRUE(MouseButton(kMiddle, false));
        Msg up;
        ASSERT_TRUE(probe->WaitMessage(target, WM_XBUTTONUP, kWait, &up, mark));
        EXPECT_EQ(GET_XBUTTON_WPARAM(up.wParam), c.button);
        Drain();
        EXPECT_TRUE(probe->Messages(mark, target, WM_MBUTTONDOWN).empty());
        ASSERT_TRUE(StopKelo(kelo));
    }
}

TEST_F(Remap, ShiftHeldByTwoConversionsGoesUpAfterBoth) {
    // X1 -> Shift+A, X2 -> Shift+B.
    ASSERT_NE(StartWith(Settings("BtnFlag=0x1\r\nSetNum=2\r\nBtnSet0=0x035000:0x00000441\r\n"
                                 "BtnSet1=0x036000:0x00000442\r\n")),
              nullptr);
    int64_t mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(WaitKey(WM_KEYDOWN, 'A', mark));
    ASSERT_TRUE(MouseButton(kX2, true));
    ASSERT_TRUE(WaitKey(WM_KEYDOWN, 'B', mark));
    ASSERT_TRUE(MouseButton(kX1, false));
    ASSERT_TRUE(WaitKey(WM_KEYUP, 'A', mark));
    Drain();
    PumpFor(60); // the key state that GetAsyncKeyState caches here is renewed after 50 ms
    EXPECT_TRUE(KeyDown(VK_SHIFT)) << "the second conversion still holds Shift";
    EXPECT_EQ(KeyTrace(mark).find("-10"), std::string::npos) << KeyTrace(mark);
    ASSERT_TRUE(MouseButton(kX2, false));
    ASSERT_TRUE(WaitKey(WM_KEYUP, VK_SHIFT, mark));
    EXPECT_TRUE(WaitUntil([] { return !KeyDown(VK_SHIFT); }, kWait));
    Drain();
    // Shift goes down for each conversion (the second as a repeat) and up once.
    EXPECT_EQ(KeyTrace(mark), "+10 +41 +10 +42 -41 -42 -10");
}

TEST_F(Remap, UnconvertedWheelGoesToTheWindowUnderTheCursor) {
    // Wine hands a hardware wheel to the window under the cursor; the focused window holds the
    // capture here, as Windows would give it the wheel.
    ASSERT_NE(StartWith(Settings("BtnFlag=0x3\r\nSetNum=1\r\nBtnSet0=0x035000:0x00000041\r\n")),
              nullptr);
    ASSERT_TRUE(probe->SetCapture(target));
    int64_t mark = probe->Mark();
    ASSERT_TRUE(Wheel(800, 300, -2 * WHEEL_DELTA));
    Msg m;
    ASSERT_TRUE(probe->WaitMessage(other, WM_MOUSEWHEEL, kWait, &m, mark));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), -2 * WHEEL_DELTA);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(m.wParam), 0);
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 800);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 300);
    Drain();
    EXPECT_TRUE(probe->Messages(mark, target, WM_MOUSEWHEEL).empty()) << "swallowed";
    EXPECT_EQ(probe->Messages(mark, other, WM_MOUSEWHEEL).size(), 1u);

    // A horizontal turn goes as a horizontal one.
    mark = probe->Mark();
    ASSERT_TRUE(Wheel(800, 310, WHEEL_DELTA, true));
    ASSERT_TRUE(probe->WaitMessage(other, WM_MOUSEHWHEEL, kWait, &m, mark));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), WHEEL_DELTA);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 310) << "on the screen";
    Drain();
    probe->ReleaseCapture(target);
    EXPECT_TRUE(probe->Messages(mark, other, WM_MOUSEWHEEL).empty());
    EXPECT_TRUE(probe->Messages(mark, target, WM_MOUSEHWHEEL).empty());
}

TEST_F(Remap, MovementWithTheKeyHeldTurnsTheWheel) {
    // While F9 is held, every 20 pixels of vertical movement make one notch of 120 (the file
    // holds hex). One entry must be enabled for the remapper to start. No move comes between
    // the start and the key: the pointer's place at the start is the first anchor.
    ASSERT_NE(StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x035000:0x00000041\r\n"
                                 "MmvwlFlags=0x2\r\nWheelVKey=0x78\r\nWheelY=14,78\r\n")),
              nullptr);
    // Each move goes 25 pixels up from where the pointer stays: the sums are 25, 15, 40, 30.
    auto moveUp = [] {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        in.mi.dx = (400 * 65536 + 65535) / GetSystemMetrics(SM_CXSCREEN);
        in.mi.dy = (275 * 65536 + 65535) / GetSystemMetrics(SM_CYSCREEN);
        return SendInput(1, &in, sizeof in) == 1;
    };
    int64_t mark = probe->Mark();
    ASSERT_TRUE(Key(VK_F9, true));
    ASSERT_TRUE(WaitKey(WM_KEYDOWN, VK_F9, mark));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(moveUp());
        PumpFor(100);
        POINT c;
        GetCursorPos(&c);
    }
    ASSERT_TRUE(probe->WaitMessage(target, WM_MOUSEWHEEL, kWait, nullptr, mark));
    ASSERT_TRUE(Key(VK_F9, false));
    ASSERT_TRUE(WaitKey(WM_KEYUP, VK_F9, mark));
    Drain();
    auto wheels = probe->Messages(mark, target, WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 2u) << "the first and the third move fire";
    for (const Msg& w : wheels)
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(w.wParam), WHEEL_DELTA);
    EXPECT_TRUE(probe->Messages(mark, target, WM_MOUSEMOVE).empty()) << "the moves are swallowed";
}

TEST_F(Remap, MenuCommandStopsAndRestartsTheRemapper) {
    HWND wnd = StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x035000:0x00000041\r\n"));
    ASSERT_NE(wnd, nullptr);
    Command(wnd, 40007);
    ASSERT_FALSE(RemapHeld());
    int64_t mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX1, true) && MouseButton(kX1, false));
    ASSERT_TRUE(probe->WaitMessage(target, WM_XBUTTONUP, kWait, nullptr, mark));
    EXPECT_EQ(KeyTrace(mark), "") << "stopped: the button is a button";

    Command(wnd, 40007);
    ASSERT_TRUE(RemapHeld());
    mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX1, true) && MouseButton(kX1, false));
    ASSERT_TRUE(WaitKey(WM_KEYUP, 'A', mark));
    Drain();
    EXPECT_TRUE(probe->Messages(mark, target, WM_XBUTTONDOWN).empty());
}

TEST_F(Remap, MessageModePostsTheKeyToTheWindowUnderThePoint) {
    // X1 -> Shift+M as messages: the window under the pointer gets them, not the focus window,
    // and no key goes through the system.
    ASSERT_NE(StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x0B5000:0x0000044D\r\n")),
              nullptr);
    ASSERT_TRUE(MouseMove(800, 300));
    int64_t mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX1, true));
    Msg down;
    ASSERT_TRUE(probe->WaitMessage(other, WM_KEYDOWN, kWait, &down, mark));
    ASSERT_TRUE(MouseButton(kX1, false));
    Msg up;
    ASSERT_TRUE(probe->WaitMessage(other, WM_KEYUP, kWait, &up, mark));
    EXPECT_EQ(down.wParam, static_cast<WPARAM>('M'));
    EXPECT_EQ(down.lParam & 0xFFFF, 1);
    EXPECT_EQ(up.wParam, static_cast<WPARAM>('M'));
    EXPECT_EQ(static_cast<uint32_t>(up.lParam) & 0xC0000000u, 0xC0000000u);
    Drain();
    EXPECT_EQ(KeyTrace(mark), "") << "nothing reached the focus window";
    EXPECT_TRUE(probe->Messages(mark, other, WM_XBUTTONDOWN).empty());
    EXPECT_TRUE(WaitUntil([] { return !KeyDown(VK_SHIFT); }, kWait)) << "no system Shift";
}

TEST_F(Remap, ReloadReleasesWhatIsHeldAndTakesTheNewEntries) {
    HWND wnd = StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x015000:0x00000276\r\n"));
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(WaitUntil([] { return KeyDown(VK_CONTROL); }, kWait));
    // The settings program saved new entries: X1 -> B.
    ASSERT_TRUE(suiteDir->Write(
        L"Kelo64.ini", Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x035000:0x00000042\r\n")));
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"KeloNotifyMsg"), 2, GetCurrentThreadId());
    EXPECT_TRUE(WaitUntil([] { return !KeyDown(VK_CONTROL); }, kWait));
    ASSERT_TRUE(MouseButton(kX1, false));
    Settle(wnd);
    ASSERT_TRUE(RemapHeld());
    int64_t mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX1, true) && MouseButton(kX1, false));
    ASSERT_TRUE(WaitKey(WM_KEYUP, 'B', mark));
    Drain();
    EXPECT_EQ(KeyTrace(mark), "+42 -42");
}

// The pointer speed as other programs see it now.
int PointerSpeed() {
    Process p = StartProcess(BinPath(L"mousespeed_stub.exe"));
    return p.ok() && p.Wait(kWait) ? static_cast<int>(p.ExitCode()) : -1;
}

// Wine 8 reads the speed from uiParam, Windows from pvParam.
void SetPointerSpeed(int speed) {
    SystemParametersInfoW(SPI_SETMOUSESPEED, static_cast<UINT>(speed),
                          reinterpret_cast<void*>(static_cast<INT_PTR>(speed)), 0);
}

TEST_F(Remap, ReportedEntryRunsItsCommandLineAndHoldsThePointerSpeed) {
    DeleteFileW(suiteDir->File(L"setdlg-runs.txt").c_str());
    int before = 0;
    SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &before, 0);
    SetPointerSpeed(10);
    // X1 -> A, reported: the main program runs ExecFile0 and holds speed 20 while X1 is down.
    ASSERT_NE(StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x075000:0x00000041\r\n"
                                 "ExecFile0=runrec.exe remapped\r\nMouseSpeed=20\r\n")),
              nullptr);
    int64_t mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(WaitKey(WM_KEYDOWN, 'A', mark));
    ASSERT_TRUE(WaitUntil(
        [] {
            return suiteDir->Read(L"setdlg-runs.txt").find("runrec.exe\" remapped|") !=
                   std::string::npos;
        },
        kWait))
        << suiteDir->Read(L"setdlg-runs.txt");
    EXPECT_EQ(PointerSpeed(), 20);
    ASSERT_TRUE(MouseButton(kX1, false));
    ASSERT_TRUE(WaitKey(WM_KEYUP, 'A', mark));
    EXPECT_TRUE(WaitUntil([] { return PointerSpeed() == 10; }, kWait));
    Drain();
    PumpFor(300);
    std::string runs = suiteDir->Read(L"setdlg-runs.txt");
    EXPECT_EQ(std::count(runs.begin(), runs.end(), '\n'), 1) << "the release runs nothing";
    SetPointerSpeed(before);
}

// A stuck modifier is the worst outcome of a remapper.
TEST_F(Remap, StoppingReleasesWhatAConversionHolds) {
    // X1 -> Ctrl+F7, not swallowed.
    const std::string settings =
        Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x015000:0x00000276\r\n");
    HWND wnd = StartWith(settings);
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(WaitUntil([] { return KeyDown(VK_CONTROL); }, kWait));
    PostMessageW(wnd, WM_COMMAND, 40007, 0);
    EXPECT_TRUE(WaitUntil([] { return !KeyDown(VK_CONTROL); }, kWait)) << "the menu command";
    ASSERT_TRUE(MouseButton(kX1, false));

    Command(wnd, 40007);
    ASSERT_TRUE(RemapHeld());
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(WaitUntil([] { return KeyDown(VK_CONTROL); }, kWait));
    PostMessageW(wnd, WM_COMMAND, 40003, 0);
    ASSERT_TRUE(kelo.Wait(kWait));
    EXPECT_FALSE(KeyDown(VK_CONTROL)) << "the program's end";
    ASSERT_TRUE(MouseButton(kX1, false));
}

TEST_F(Remap, ALaterStartReleasesWhatAnEndedProgramHeld) {
    const std::string settings =
        Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x015000:0x00000276\r\n");
    ASSERT_NE(StartWith(settings), nullptr);
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_TRUE(WaitUntil([] { return KeyDown(VK_CONTROL); }, kWait));
    kelo.Terminate();
    ASSERT_TRUE(MouseButton(kX1, false));
    PumpFor(200);
    ASSERT_TRUE(KeyDown(VK_CONTROL)) << "nothing ran in the ended program";
    ASSERT_NE(StartWith(settings), nullptr);
    EXPECT_TRUE(WaitUntil([] { return !KeyDown(VK_CONTROL); }, kWait));
}

// Kelo64.exe run under this test as its debugger, on a thread of its own: the threads it
// creates (to stop its remapping worker from the outside) and whether it unloads the hook DLL
// before its end (the debugger hears of a FreeLibrary, not of the unmapping at the end).
class DebuggedKelo {
  public:
    ~DebuggedKelo() {
        if (process_) TerminateProcess(process_, 1);
        if (loop_.joinable()) loop_.join();
        for (HANDLE h : {process_, mainThread_})
            if (h) CloseHandle(h);
    }
    bool Start(const TestDir& dir) {
        std::wstring exe = dir.File(L"Kelo64.exe");
        loop_ = std::thread([this, exe] { Loop(exe); });
        return WaitUntil([this] { return pid_.load() != 0 || ended_.load(); }, 10000) &&
               pid_.load() != 0;
    }
    DWORD pid() const { return pid_.load(); }
    bool Ended(DWORD ms) const {
        return WaitUntil([this] { return ended_.load(); }, ms);
    }
    bool UnloadedHookDll() const { return unloaded_.load(); }
    bool LoadedHookDll() const { return hookBase_.load() != 0; }
    // Suspends every thread but the main one; how many.
    int SuspendOthers() {
        std::lock_guard<std::mutex> lock(lock_);
        int n = 0;
        for (HANDLE t : threads_)
            n += SuspendThread(t) != static_cast<DWORD>(-1);
        return n;
    }

  private:
    void Loop(const std::wstring& exe) {
        std::wstring cmd = L"\"" + exe + L"\"";
        std::vector<wchar_t> line(cmd.begin(), cmd.end());
        line.push_back(0);
        std::wstring cwd = exe.substr(0, exe.rfind(L'\\'));
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE,
                            DEBUG_ONLY_THIS_PROCESS, nullptr, cwd.c_str(), &si, &pi)) {
            ended_ = true;
            return;
        }
        process_ = pi.hProcess;
        mainThread_ = pi.hThread;
        pid_ = pi.dwProcessId;
        for (;;) {
            DEBUG_EVENT ev = {};
            if (!WaitForDebugEvent(&ev, 20000)) break;
            DWORD status = DBG_CONTINUE;
            switch (ev.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                if (ev.u.CreateProcessInfo.hFile) CloseHandle(ev.u.CreateProcessInfo.hFile);
                break;
            case CREATE_THREAD_DEBUG_EVENT: {
                std::lock_guard<std::mutex> lock(lock_);
                threads_.push_back(ev.u.CreateThread.hThread);
                break;
            }
            case LOAD_DLL_DEBUG_EVENT:
                if (ev.u.LoadDll.hFile) {
                    wchar_t path[MAX_PATH] = {};
                    DWORD n = GetFinalPathNameByHandleW(ev.u.LoadDll.hFile, path, MAX_PATH, 0);
                    std::wstring p(path, n < MAX_PATH ? n : 0);
                    if (p.size() >= 12 &&
                        lstrcmpiW(p.c_str() + p.size() - 12, L"KHookW64.dll") == 0)
                        hookBase_ = reinterpret_cast<uintptr_t>(ev.u.LoadDll.lpBaseOfDll);
                    CloseHandle(ev.u.LoadDll.hFile);
                }
                break;
            case UNLOAD_DLL_DEBUG_EVENT:
                if (reinterpret_cast<uintptr_t>(ev.u.UnloadDll.lpBaseOfDll) == hookBase_.load())
                    unloaded_ = true;
                break;
            case EXCEPTION_DEBUG_EVENT:
                if (ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                    status = DBG_EXCEPTION_NOT_HANDLED;
                break;
            default:
                break;
            }
            bool exited = ev.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
            ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
            if (exited) break;
        }
        ended_ = true;
    }

    std::thread loop_;
    std::mutex lock_;
    std::vector<HANDLE> threads_; // every thread but the main one; closed by the system
    HANDLE process_ = nullptr;
    HANDLE mainThread_ = nullptr;
    std::atomic<DWORD> pid_{0};
    std::atomic<bool> ended_{false};
    std::atomic<bool> unloaded_{false};
    std::atomic<uintptr_t> hookBase_{0};
};

TEST_F(Remap, AWorkerThatMissesItsStopKeepsTheDllMappedToTheEnd) {
    ASSERT_TRUE(suiteDir->Write(
        L"Kelo64.ini", Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x035000:0x00000041\r\n")));
    // An ordinary end frees the DLL (which shows that the debugger hears of it).
    {
        DebuggedKelo k;
        ASSERT_TRUE(k.Start(*suiteDir));
        HWND wnd = WaitKeloWindow(k.pid(), 10000);
        ASSERT_NE(wnd, nullptr);
        Settle(wnd);
        ASSERT_TRUE(RemapHeld());
        PostMessageW(wnd, WM_COMMAND, 40003, 0);
        ASSERT_TRUE(k.Ended(10000));
        EXPECT_TRUE(k.LoadedHookDll());
        EXPECT_TRUE(k.UnloadedHookDll());
    }
    // The worker cannot end (its thread is held); the program gives it a few chances, then ends
    // with the DLL still mapped.
    DebuggedKelo k;
    ASSERT_TRUE(k.Start(*suiteDir));
    HWND wnd = WaitKeloWindow(k.pid(), 10000);
    ASSERT_NE(wnd, nullptr);
    Settle(wnd);
    ASSERT_TRUE(RemapHeld());
    ASSERT_GE(k.SuspendOthers(), 1);
    DWORD start = GetTickCount();
    PostMessageW(wnd, WM_COMMAND, 40003, 0);
    ASSERT_TRUE(k.Ended(15000));
    EXPECT_GE(GetTickCount() - start, 1500u) << "retried";
    EXPECT_FALSE(k.UnloadedHookDll());
}

// A benchmark, run by hand (--gtest_also_run_disabled_tests --gtest_filter='*Latency*'): the
// time from SendInput of an X button press until the probe's window has the message, without
// the remapper (the button itself) and with it (the key it becomes). Prints the figures.
TEST_F(Remap, DISABLED_LatencyOfARemappedPress) {
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    auto run = [&](const MsgPred& wanted, std::vector<double>* us) {
        for (int i = 0; i < 200; ++i) {
            int64_t mark = probe->Mark();
            LARGE_INTEGER t0, t1;
            QueryPerformanceCounter(&t0);
            ASSERT_TRUE(MouseButton(kX1, true));
            bool seen = false;
            for (;;) {
                QueryPerformanceCounter(&t1);
                if (probe->Mark() > mark) {
                    for (const Msg& m : probe->Messages(mark, target))
                        seen = seen || wanted(m);
                }
                if (seen || t1.QuadPart - t0.QuadPart > freq.QuadPart * 2) break;
            }
            ASSERT_TRUE(seen) << i;
            us->push_back(1e6 * double(t1.QuadPart - t0.QuadPart) / double(freq.QuadPart));
            int64_t up = probe->Mark();
            ASSERT_TRUE(MouseButton(kX1, false));
            ASSERT_TRUE(probe->WaitMessage(target, 0, kWait, nullptr, up, [](const Msg& m) {
                return m.msg == WM_XBUTTONUP || (m.msg == WM_KEYUP && m.wParam == 'K');
            }));
        }
    };
    auto figures = [](std::vector<double> v, double* median, double* p99) {
        std::sort(v.begin(), v.end());
        *median = v[v.size() / 2];
        *p99 = v[(v.size() * 99) / 100];
    };
    std::vector<double> plain, remapped;
    // Presses in quick succession arrive as double clicks too.
    run([](const Msg& m) { return m.msg == WM_XBUTTONDOWN || m.msg == WM_XBUTTONDBLCLK; }, &plain);
    ASSERT_NE(StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x035000:0x0000004B\r\n")),
              nullptr);
    run([](const Msg& m) { return m.msg == WM_KEYDOWN && m.wParam == 'K'; }, &remapped);
    double pm, pp, rm, rp;
    figures(plain, &pm, &pp);
    figures(remapped, &rm, &rp);
    printf("X button press to the probe, 200 each, microseconds:\n"
           "  plain button:   median %.0f  p99 %.0f\n"
           "  remapped key:   median %.0f  p99 %.0f\n"
           "  ratio:          median %.2f  p99 %.2f\n",
           pm, pp, rm, rp, rm / pm, rp / pp);
}

// ---- the exports, driven by this test --------------------------------------------------------

TEST_F(Remap, ReportedEntriesPostTheirIndexButtonAndPoint) {
    uint32_t block[22] = {};
    block[1] = 2;                          // SetNum
    block[2] = 0x070000 | 0x6000;          // entry 0: X2, enabled, suppressed, reported
    block[3] = 0;                          // nothing pressed
    block[4] = 0x070000 | 0x5000 | 0x0200; // entry 1: X1 with Ctrl
    block[5] = 0x43;
    ASSERT_EQ(dll.SetHookLLMouse(recorder->hwnd(), kReportMsg, block, 0), 1);
    ASSERT_TRUE(MouseMove(420, 310));
    ASSERT_TRUE(MouseButton(kX2, true));
    ASSERT_GE(recorder->WaitFor(kReportMsg, kWait), 0);
    ASSERT_TRUE(MouseButton(kX2, false));
    ASSERT_TRUE(WaitUntil([&] { return recorder->Count(kReportMsg) == 2; }, kWait));
    const auto& r = recorder->records();
    EXPECT_EQ(r[0].wParam, (0u << 16) + WM_XBUTTONDOWN);
    EXPECT_EQ(r[1].wParam, (0xFFFFu << 16) + WM_XBUTTONUP);
    for (const auto& rec : r) {
        EXPECT_EQ(GET_X_LPARAM(rec.lParam), 420);
        EXPECT_EQ(GET_Y_LPARAM(rec.lParam), 310);
    }

    // Stopping while a reported conversion is held reports the cancel.
    recorder->Clear();
    ASSERT_TRUE(Key(VK_CONTROL, true));
    ASSERT_TRUE(WaitUntil([] { return KeyDown(VK_CONTROL); }, kWait));
    ASSERT_TRUE(MouseButton(kX1, true));
    ASSERT_GE(recorder->WaitFor(kReportMsg, kWait), 0);
    EXPECT_EQ(recorder->records()[0].wParam, (1u << 16) + WM_XBUTTONDOWN);
    ASSERT_EQ(dll.UnHookLLMouse(), 1);
    ASSERT_GE(recorder->WaitFor(
                  kReportMsg, kWait,
                  [](const MessageRecorder::Rec& rec) { return rec.wParam == WM_CANCELMODE; }),
              0);
    EXPECT_EQ(recorder->records().back().lParam, 0);
    ASSERT_TRUE(MouseButton(kX1, false));
    ASSERT_TRUE(Key(VK_CONTROL, false));
}

// A visible window of this process that takes double clicks and records its mouse messages.
// Wine answers DefWindowProcW's hit test only for windows of the calling process, so message
// mode's button posts are tested with the worker in this process and the window here.
struct ClickWindow {
    static std::vector<MessageRecorder::Rec>& Log() {
        static std::vector<MessageRecorder::Rec> log;
        return log;
    }
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST && m != WM_MOUSEMOVE)
            Log().push_back({m, w, l});
        return DefWindowProcW(h, m, w, l);
    }
    ClickWindow() {
        WNDCLASSW wc = {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"RemapClickWindow";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 100,
                               500, 200, 150, nullptr, nullptr, wc.hInstance, nullptr);
        Log().clear();
    }
    ~ClickWindow() { DestroyWindow(hwnd); }
    size_t Count(UINT m) const {
        size_t n = 0;
        for (const auto& r : Log())
            n += r.msg == m;
        return n;
    }
    HWND hwnd;
};

TEST_F(Remap, MessageModeClicksBecomeDoubleClicks) {
    // X2 -> a left click as messages; twice at one point, the second is a double click.
    ClickWindow w;
    ASSERT_NE(w.hwnd, nullptr);
    uint32_t block[22] = {};
    block[1] = 1;
    block[2] = 0x0B0000 | 0x6000; // enabled, suppressed, message mode; X2
    block[3] = 0x01;
    ASSERT_EQ(dll.SetHookLLMouse(recorder->hwnd(), kReportMsg, block, 0), 1);
    ASSERT_TRUE(MouseMove(150, 540));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(MouseButton(kX2, true) && MouseButton(kX2, false));
    ASSERT_TRUE(WaitUntil([&] { return w.Count(WM_LBUTTONUP) == 2; }, kWait));
    const auto& log = ClickWindow::Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(log[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(GET_X_LPARAM(log[0].lParam), 50) << "client coordinates";
    EXPECT_EQ(GET_Y_LPARAM(log[0].lParam), 40);
    EXPECT_EQ(log[1].msg, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(log[1].wParam, 0u);
    EXPECT_EQ(log[2].msg, static_cast<UINT>(WM_LBUTTONDBLCLK));
    EXPECT_EQ(log[3].msg, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(w.Count(WM_XBUTTONDOWN), 0u) << "the button itself is swallowed";
}

TEST_F(Remap, OnlyTheProcessOfTheWorkerStopsIt) {
    HWND wnd = StartWith(Settings("BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x035000:0x00000041\r\n"));
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(dll.UnHookLLMouse(), 0) << "the main program's worker runs on";
    EXPECT_TRUE(RemapHeld());
    int64_t mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX1, true) && MouseButton(kX1, false));
    EXPECT_TRUE(WaitKey(WM_KEYUP, 'A', mark));
}

TEST_F(Remap, ASecondStartReplacesTheRunningWorker) {
    // X1 swallowed and turned into nothing: while a worker holds the hook, X1 never arrives.
    uint32_t block[22] = {};
    block[1] = 1;
    block[2] = 0x030000 | 0x5000;
    ASSERT_EQ(dll.SetHookLLMouse(recorder->hwnd(), kReportMsg, block, 0), 1);
    ASSERT_EQ(dll.SetHookLLMouse(recorder->hwnd(), kReportMsg, block, 0), 1);
    ASSERT_EQ(dll.SetHookLLMouse(recorder->hwnd(), kReportMsg, block, 0), 1);
    int64_t mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX1, true) && MouseButton(kX1, false));
    ASSERT_TRUE(MouseButton(kX2, true) && MouseButton(kX2, false));
    ASSERT_TRUE(probe->WaitMessage(target, WM_XBUTTONUP, kWait, nullptr, mark));
    EXPECT_EQ(probe->Messages(mark, target, WM_XBUTTONUP).size(), 1u) << "X2 only";
    ASSERT_EQ(dll.UnHookLLMouse(), 1);
    mark = probe->Mark();
    ASSERT_TRUE(MouseButton(kX1, true) && MouseButton(kX1, false));
    ASSERT_TRUE(probe->WaitMessage(target, WM_XBUTTONUP, kWait, nullptr, mark))
        << "no earlier worker was left behind holding a hook";
}

} // namespace
