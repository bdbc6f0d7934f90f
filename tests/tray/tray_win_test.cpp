// The tray icon, the volume and the window effects of the real Kelo64.exe end to end: the
// prefix's Core Audio is the stand-in fakeaudio.dll (registered for this run in place of the
// system's), whose shared state is "the system volume"; the shell windows are stand-ins in
// this process, which receive the icon records as the shell does. Clicks on the icon are
// delivered as the shell delivers them, by posting the icon's callback message.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "common/notify.h"
#include "tests/fake_audio/fake_audio_shared.h"
#include "tests/harness/harness.h"
#include "tests/tray/shell_standin_win_test.h"

using namespace harness;

namespace {

constexpr DWORD kWait = 10000;
constexpr UINT kTrayMsg = 0x801F;
constexpr UINT kGetMsgReport = 0x8015;
constexpr wchar_t kEnumeratorKey[] =
    L"CLSID\\{BCDE0395-E52F-467C-8E3D-C4579291692E}\\InprocServer32";

// Volume on the taskbar and Shift+wheel on the desktop, wheel raise and translucency.
constexpr char kSettings[] = "[FLAGS]\r\nMainFlag=0507000C\r\nIconDelay=50\r\nVolStep=5\r\n";

std::wstring RegText(HKEY key, const wchar_t* name) {
    wchar_t buf[MAX_PATH] = L"";
    DWORD size = sizeof buf;
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) != 0)
        return L"";
    return buf;
}

void SetRegText(HKEY key, const wchar_t* name, const std::wstring& v) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                   static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
}

std::vector<uint32_t> Enlarged(const std::vector<uint32_t>& px, int w, int h, int scale) {
    std::vector<uint32_t> out(static_cast<size_t>(w * scale) * h * scale);
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x) {
            uint32_t c = px[static_cast<size_t>(y / scale) * w + x / scale];
            // See-through pixels on a checker, as an editor shows them.
            if (c == 0xFF000000u) c = ((x / 4 + y / 4) & 1) ? 0xC0C0C0 : 0x909090;
            out[static_cast<size_t>(y) * w * scale + x] = c;
        }
    return out;
}

// The middle height of a window's caption, `dx` from its left edge.
POINT CaptionPoint(HWND w, int dx) {
    RECT r;
    GetWindowRect(w, &r);
    return {r.left + dx, r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
}

// A point on a window's system-menu icon.
POINT SysMenuPoint(HWND w) {
    return CaptionPoint(w, GetSystemMetrics(SM_CXFRAME) + 8);
}

// The message hook's report of a middle click on part `hit` at `at`, posted as the hook posts it.
void ReportMiddleClick(HWND kelo, int hit, POINT at) {
    PostMessageW(kelo, kGetMsgReport, MAKEWPARAM(WM_NCMBUTTONDOWN, hit), MAKELPARAM(at.x, at.y));
    PostMessageW(kelo, kGetMsgReport, MAKEWPARAM(WM_NCMBUTTONUP, hit), MAKELPARAM(at.x, at.y));
}

// Click-through whole: topmost, translucent at 125 and transparent to clicks.
bool IsClickThrough(HWND w) {
    const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
    BYTE alpha = 0;
    DWORD flags = 0;
    return (ex & WS_EX_TRANSPARENT) && (ex & WS_EX_TOPMOST) && (ex & WS_EX_LAYERED) &&
           GetLayeredWindowAttributes(w, nullptr, &alpha, &flags) && alpha == 125;
}

bool IsAbove(HWND a, HWND b) {
    for (HWND w = GetWindow(a, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w == b) return true;
    return false;
}

// The probe started with two overlapping windows, `front` brought to the foreground and above
// `back`.
bool OverlappingPair(Probe& probe, HWND* back, HWND* front) {
    if (!probe.Start()) return false;
    *back = probe.CreateTop({200, 150, 600, 450});
    *front = probe.CreateTop({350, 250, 800, 550});
    return *back && *front && probe.Foreground(*front) &&
           WaitUntil([&] { return IsAbove(*front, *back); }, kWait);
}

// The probe started with a target window (its window procedure on probe thread
// `targetThread`) and another window beside it.
bool TargetAndOther(Probe& probe, HWND* target, HWND* other, int targetThread = 0) {
    if (!probe.Start()) return false;
    *target =
        probe.CreateTop({300, 200, 700, 500}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, targetThread);
    *other = probe.CreateTop({750, 200, 1000, 400});
    return *target && *other;
}

class Tray : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Every process of the prefix that creates the enumerator now gets the stand-in.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kEnumeratorKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &regKey, nullptr),
                  0);
        savedServer = RegText(regKey, nullptr);
        savedModel = RegText(regKey, L"ThreadingModel");
        if (savedServer.find(L"fakeaudio") != std::wstring::npos) // left by a run that crashed
            savedServer = L"C:\\windows\\system32\\mmdevapi.dll";
        SetRegText(regKey, nullptr, BinPath(L"fakeaudio.dll"));
        SetRegText(regKey, L"ThreadingModel", L"Both");
        map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                 sizeof(SharedAudio), kFakeAudioMapping);
        ASSERT_NE(map, nullptr);
        audio = static_cast<SharedAudio*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        ASSERT_NE(audio, nullptr);
        ASSERT_TRUE(shell.Create());
    }
    static void TearDownTestSuite() {
        shell.Destroy();
        if (regKey) {
            SetRegText(regKey, nullptr, savedServer);
            SetRegText(regKey, L"ThreadingModel", savedModel.empty() ? L"Both" : savedModel);
            RegCloseKey(regKey);
            regKey = nullptr;
        }
        if (audio) UnmapViewOfFile(audio);
        if (map) CloseHandle(map);
    }
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        for (const wchar_t* f : {L"Kelo64.exe", L"KHookW64.dll", L"sndctl64.dll"})
            ASSERT_TRUE(dir.Copy(f));
        ASSERT_TRUE(dir.Write(L"Kelo64.ini", kSettings));
        audio->holdMs = 0;
        audio->fail = 0;
        SetSystemVolume(0.5f, FALSE);
        shell.SetAccepting(true);
        shell.ForgetIcons();
        shell.Clear();
    }
    void TearDown() override {
        // The probe ends first, as it did when each test held its own.
        probe.Stop();
        Stop();
        TerminateAll();
        ReleaseInput();
    }

    // Ends the program by its exit command, pumping meanwhile: its last calls go to the stand-in
    // shell of this thread. True when it ended by itself.
    bool Stop() {
        if (!kelo.Running()) return kelo.ok();
        HWND wnd = WaitKeloWindow(kelo.pid(), 1000);
        if (wnd) PostMessageW(wnd, WM_COMMAND, 1045, 0);
        bool ended = wnd && WaitUntil([&] { return !kelo.Running(); }, kWait);
        if (!ended) kelo.Terminate();
        return ended;
    }

    // Someone else changes the system volume: every process with the stand-in is told.
    static void SetSystemVolume(float level, BOOL mute) {
        fake::DeviceState& d = audio->devices[0];
        d.master = d.channels[0] = d.channels[1] = level;
        d.mute = mute;
        InterlockedIncrement(&audio->seq);
    }
    static float Level() { return audio->devices[0].master; }
    static BOOL Muted() { return audio->devices[0].mute; }

    // Starts the program (in the current folder `cwd`, its own by default) and waits for its
    // icon.
    HWND StartWithIcon(const std::wstring& cwd = L"") {
        kelo = cwd.empty() ? StartKelo(dir) : StartProcess(dir.File(L"Kelo64.exe"), L"", cwd);
        HWND wnd = kelo.ok() ? WaitKeloWindow(kelo.pid(), kWait) : nullptr;
        if (!wnd) return nullptr;
        int i = shell.WaitRecord(0, kWait, [&](const standin::TrayRecord& r) {
            return r.op == NIM_ADD && r.accepted && r.wnd == wnd;
        });
        if (i < 0) return nullptr;
        normalIcon = standin::IconPixels(shell.records()[i]);
        return wnd;
    }
    // The next record from now on that changes the icon's picture.
    int WaitPicture(size_t from, DWORD timeoutMs = kWait) {
        return shell.WaitRecord(from, timeoutMs, [](const standin::TrayRecord& r) {
            return r.op == NIM_MODIFY && (r.flags & NIF_ICON);
        });
    }
    // Sets the system volume and waits for the picture with this tooltip (the state icon that
    // comes back after the previous picture carries no tooltip).
    int PictureFor(float level, BOOL mute, const std::wstring& tip) {
        const size_t mark = shell.records().size();
        SetSystemVolume(level, mute);
        int i = shell.WaitRecord(mark, kWait, [&](const standin::TrayRecord& r) {
            return r.op == NIM_MODIFY && (r.flags & NIF_ICON) && (r.flags & NIF_TIP) &&
                   r.tip == tip;
        });
        EXPECT_GE(i, 0) << "no picture with the tip " << std::string(tip.begin(), tip.end());
        return i;
    }
    // A window of the probe (started here) in front with the focus, as the user's program;
    // null when it is not.
    static HWND FrontWindow(Probe& probe) {
        if (!probe.Start()) return nullptr;
        HWND front = probe.CreateTop({300, 200, 700, 500});
        if (!front || !probe.Foreground(front) || !probe.Focus(front)) return nullptr;
        return WaitForeground(front, kWait) ? front : nullptr;
    }
    void ClickIcon(HWND kelo, UINT mouseMsg) { PostMessageW(kelo, kTrayMsg, 1, mouseMsg); }
    void SavePicture(const standin::TrayRecord& r, const wchar_t* name) {
        std::vector<uint32_t> px = standin::IconPixels(r);
        ASSERT_EQ(px.size(), 256u);
        EXPECT_TRUE(SavePng(ArtefactDir() + name, 128, 128, Enlarged(px, 16, 16, 8)));
    }

    static HKEY regKey;
    static std::wstring savedServer, savedModel;
    static HANDLE map;
    static SharedAudio* audio;
    static standin::Shell shell;
    TestDir dir;
    Process kelo;
    Probe probe; // the user's programs, for the tests that start it
    std::vector<uint32_t> normalIcon;
};
HKEY Tray::regKey = nullptr;
std::wstring Tray::savedServer, Tray::savedModel;
HANDLE Tray::map = nullptr;
SharedAudio* Tray::audio = nullptr;
standin::Shell Tray::shell;

TEST_F(Tray, IconIsAddedWithTheVolumeInItsTip) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    const standin::TrayRecord& add = shell.records().back();
    EXPECT_EQ(add.id, 1u);
    EXPECT_EQ(add.callbackMsg, kTrayMsg);
    EXPECT_EQ(add.flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(add.tip, L"Kelo64\r\nボリューム 50 %");
    SavePicture(add, L"tray-icon-normal.png");
}

TEST_F(Tray, AShellThatRefusesGetsTheIconOnARetry) {
    shell.SetAccepting(false);
    kelo = StartKelo(dir);
    HWND wnd = WaitKeloWindow(kelo.pid(), kWait);
    ASSERT_NE(wnd, nullptr);
    ASSERT_GE(
        shell.WaitRecord(0, kWait, [](const standin::TrayRecord& r) { return r.op == NIM_ADD; }),
        0);
    shell.SetAccepting(true);
    // 5 seconds later: is it there (it is not), then the add.
    int add = shell.WaitRecord(
        1, 8000, [](const standin::TrayRecord& r) { return r.op == NIM_ADD && r.accepted; });
    ASSERT_GE(add, 1);
    const standin::TrayRecord& probe = shell.records()[add - 1];
    EXPECT_EQ(probe.op, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(probe.flags, 0u);
}

TEST_F(Tray, TaskbarCreatedAndControlCode6AddTheIconAgain) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    shell.ForgetIcons(); // the shell restarted
    size_t mark = shell.records().size();
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_GE(shell.WaitRecord(
                  mark, kWait,
                  [](const standin::TrayRecord& r) { return r.op == NIM_ADD && r.accepted; }),
              0);
    mark = shell.records().size();
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(kNotifyMsgName), KNM_RESETICON,
                 GetCurrentThreadId());
    int del = shell.WaitRecord(
        mark, kWait, [](const standin::TrayRecord& r) { return r.op == NIM_DELETE && r.accepted; });
    ASSERT_GE(del, 0);
    EXPECT_GE(shell.WaitRecord(
                  del + 1, kWait,
                  [](const standin::TrayRecord& r) { return r.op == NIM_ADD && r.accepted; }),
              0);
    EXPECT_TRUE(shell.HasIcon(wnd, 1));
}

TEST_F(Tray, AChangeOfTheSystemVolumeShowsItsPictureForTwoSeconds) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    size_t mark = shell.records().size();
    SetSystemVolume(0.3f, FALSE);
    int pic = WaitPicture(mark);
    ASSERT_GE(pic, 0);
    EXPECT_EQ(shell.records()[pic].tip, L"Kelo64\r\nボリューム 30 %");
    EXPECT_NE(standin::IconPixels(shell.records()[pic]), normalIcon);
    SavePicture(shell.records()[pic], L"tray-icon-level-30.png");
    DWORD shown = GetTickCount();
    int back = WaitPicture(pic + 1, 5000);
    ASSERT_GE(back, 0);
    EXPECT_GE(GetTickCount() - shown, 1500u);
    EXPECT_EQ(standin::IconPixels(shell.records()[back]), normalIcon) << "the state icon again";

    // A mute change shows the mute picture whatever the level; a level change the digits.
    const std::vector<uint32_t> level30 = standin::IconPixels(shell.records()[pic]);
    pic = PictureFor(0.3f, TRUE, L"Kelo64\r\nミュート (30 %)");
    ASSERT_GE(pic, 0);
    const std::vector<uint32_t> muted30 = standin::IconPixels(shell.records()[pic]);
    SavePicture(shell.records()[pic], L"tray-icon-muted.png");
    pic = PictureFor(1.0f, FALSE, L"Kelo64\r\nボリューム 100 %");
    ASSERT_GE(pic, 0);
    const std::vector<uint32_t> unmuted100 = standin::IconPixels(shell.records()[pic]);
    SavePicture(shell.records()[pic], L"tray-icon-unmuted.png");
    pic = PictureFor(0.07f, FALSE, L"Kelo64\r\nボリューム 7 %");
    ASSERT_GE(pic, 0);
    const std::vector<uint32_t> level7 = standin::IconPixels(shell.records()[pic]);
    SavePicture(shell.records()[pic], L"tray-icon-level-7.png");
    EXPECT_TRUE(level7 != level30) << "a level change shows its digits";
    pic = PictureFor(0.07f, TRUE, L"Kelo64\r\nミュート (7 %)");
    ASSERT_GE(pic, 0);
    EXPECT_TRUE(standin::IconPixels(shell.records()[pic]) == muted30) << "the mute picture at 7 %";
    pic = PictureFor(0.07f, FALSE, L"Kelo64\r\nボリューム 7 %");
    ASSERT_GE(pic, 0);
    EXPECT_TRUE(standin::IconPixels(shell.records()[pic]) == unmuted100)
        << "the unmuted picture at 7 %";
    pic = PictureFor(1.0f, FALSE, L"Kelo64\r\nボリューム 100 %");
    ASSERT_GE(pic, 0);
    EXPECT_TRUE(standin::IconPixels(shell.records()[pic]) != unmuted100)
        << "a level change to 100 % shows the digits, not the unmuted picture";
    SavePicture(shell.records()[pic], L"tray-icon-level-100.png");
}

TEST_F(Tray, TheWheelOverTheTaskbarStepsTheVolume) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    RECT bar;
    GetWindowRect(shell.taskbar(), &bar);
    int x = bar.left + 100, y = (bar.top + bar.bottom) / 2;
    ASSERT_TRUE(Wheel(x, y, WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([] { return std::fabs(Level() - 0.55f) < 0.001f; }, kWait)) << Level();
    ASSERT_TRUE(Wheel(x, y, -WHEEL_DELTA));
    ASSERT_TRUE(Wheel(x, y, -WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([] { return std::fabs(Level() - 0.45f) < 0.001f; }, kWait)) << Level();
    // The change comes back as a picture of the new level.
    EXPECT_GE(shell.WaitRecord(0, kWait,
                               [](const standin::TrayRecord& r) {
                                   return r.tip == L"Kelo64\r\nボリューム 45 %";
                               }),
              0);
}

// A high-resolution wheel's small deltas add up to notches, and each whole notch steps once.
// Every wait is for a level that only the right count of steps reaches: a program that took
// each delta as a step would pass it by or never get there.
TEST_F(Tray, AHighResolutionWheelStepsTheVolumeOncePerNotch) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    RECT bar;
    GetWindowRect(shell.taskbar(), &bar);
    const int x = bar.left + 100, y = (bar.top + bar.bottom) / 2;
    auto turns = [&](int n, int delta) {
        for (int i = 0; i < n; ++i)
            if (!Wheel(x, y, delta)) return false;
        return true;
    };
    auto reaches = [&](float want) {
        return WaitUntil([&] { return Level() >= want - 0.001f; }, kWait);
    };
    // Half a notch back steps nothing; the notch forward after it steps once.
    ASSERT_TRUE(turns(4, -WHEEL_DELTA / 8));
    ASSERT_TRUE(turns(1, WHEEL_DELTA));
    EXPECT_TRUE(reaches(0.55f)) << Level();
    EXPECT_NEAR(Level(), 0.55f, 0.001f);
    // Eight eighths back travel as far as one notch: one step down, then two up.
    ASSERT_TRUE(turns(8, -WHEEL_DELTA / 8));
    ASSERT_TRUE(turns(2, WHEEL_DELTA));
    EXPECT_TRUE(reaches(0.60f)) << Level();
    EXPECT_NEAR(Level(), 0.60f, 0.001f);
}

// Shift+wheel over the desktop steps the volume, Shift+Ctrl by 1; the hook's report of a
// Shift+middle click there (posted here as the message hook posts it) toggles mute.
TEST_F(Tray, ShiftWheelAndShiftMiddleClickOnTheDesktop) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    const int x = 600, y = 650;
    ASSERT_EQ(GetAncestor(WindowFromPoint({x, y}), GA_ROOT), shell.desktop());
    ASSERT_TRUE(HoldKey(VK_SHIFT));
    ASSERT_TRUE(Wheel(x, y, WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([] { return std::fabs(Level() - 0.55f) < 0.001f; }, kWait)) << Level();
    ASSERT_TRUE(HoldKey(VK_CONTROL));
    ASSERT_TRUE(Wheel(x, y, -WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([] { return std::fabs(Level() - 0.54f) < 0.001f; }, kWait)) << Level();
    ReleaseInput();
    ASSERT_TRUE(Wheel(x, y, WHEEL_DELTA));
    PumpFor(300);
    EXPECT_FLOAT_EQ(Level(), 0.54f) << "without Shift the desktop wheel is no volume";

    ASSERT_TRUE(MouseMove(x, y));
    PostMessageW(wnd, kGetMsgReport, MAKEWPARAM(WM_MBUTTONDOWN, MK_SHIFT), MAKELPARAM(x, y));
    EXPECT_TRUE(WaitUntil([] { return Muted() == TRUE; }, kWait));
    PostMessageW(wnd, kGetMsgReport, MAKEWPARAM(WM_MBUTTONDOWN, 0), MAKELPARAM(x, y));
    ASSERT_TRUE(SettleKelo(wnd)); // the report is handled
    EXPECT_EQ(Muted(), TRUE) << "without Shift no mute";
}

TEST_F(Tray, MiddleClickMutesAndDoubleClickPauses) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    ClickIcon(wnd, WM_MBUTTONDOWN);
    EXPECT_TRUE(WaitUntil([] { return Muted() == TRUE; }, kWait));
    ClickIcon(wnd, WM_MBUTTONDOWN);
    EXPECT_TRUE(WaitUntil([] { return Muted() == FALSE; }, kWait));

    // Let the mute pictures pass, then pause: icon 102 until the next double click.
    int settled = WaitPicture(shell.records().size(), 5000);
    (void)settled;
    PumpFor(2200);
    size_t mark = shell.records().size();
    ClickIcon(wnd, WM_LBUTTONDBLCLK);
    int paused = WaitPicture(mark);
    ASSERT_GE(paused, 0);
    std::vector<uint32_t> pausedIcon = standin::IconPixels(shell.records()[paused]);
    EXPECT_NE(pausedIcon, normalIcon);
    SavePicture(shell.records()[paused], L"tray-icon-paused.png");
    mark = shell.records().size();
    ClickIcon(wnd, WM_LBUTTONDBLCLK);
    int resumed = WaitPicture(mark);
    ASSERT_GE(resumed, 0);
    EXPECT_EQ(standin::IconPixels(shell.records()[resumed]), normalIcon);
}

HWND WaitMenu(DWORD pid) {
    return WaitWindowOfProcess(pid, L"#32768", kWait, true);
}

TEST_F(Tray, RightClickOpensTheMenuAndItsFirstCommandPauses) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    RECT area;
    GetWindowRect(shell.trayArea(), &area);
    ASSERT_TRUE(MouseMove(area.right - 10, (area.top + area.bottom) / 2));
    ClickIcon(wnd, WM_RBUTTONDOWN);
    ClickIcon(wnd, WM_RBUTTONUP);
    HWND menu = WaitMenu(kelo.pid());
    ASSERT_NE(menu, nullptr);
    PumpFor(300);
    RECT r;
    ASSERT_TRUE(GetWindowRect(menu, &r));
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    RECT shot = {r.left - 4, r.top - 4, r.right + 4, r.bottom + 4};
    EXPECT_TRUE(SaveScreenPng(ArtefactDir() + L"tray-menu.png", shot));

    size_t mark = shell.records().size();
    ASSERT_TRUE(Click(r.left + 30, r.top + 12));
    int paused = WaitPicture(mark);
    ASSERT_GE(paused, 0);
    EXPECT_NE(standin::IconPixels(shell.records()[paused]), normalIcon);

    // The menu again: pause is checked now (seen in the picture).
    ASSERT_TRUE(MouseMove(area.right - 10, (area.top + area.bottom) / 2));
    ClickIcon(wnd, WM_RBUTTONDOWN);
    ClickIcon(wnd, WM_RBUTTONUP);
    menu = WaitMenu(kelo.pid());
    ASSERT_NE(menu, nullptr);
    PumpFor(300);
    GetWindowRect(menu, &r);
    EXPECT_TRUE(SaveScreenPng(ArtefactDir() + L"tray-menu-paused.png",
                              RECT{r.left - 4, r.top - 4, r.right + 4, r.bottom + 4}));
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }, kWait));
}

// The pointer rests on the icon while its menu is open; a shell that keeps showing the tip
// then (Wine does) would cover the menu's last entries. The tip is empty while the menu is
// open and comes back when it closes.
TEST_F(Tray, TheTipGivesWayToTheMenu) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    const std::wstring tip = shell.records().back().tip;
    ASSERT_EQ(tip, L"Kelo64\r\nボリューム 50 %");
    RECT area;
    GetWindowRect(shell.trayArea(), &area);
    ASSERT_TRUE(MouseMove(area.right - 10, (area.top + area.bottom) / 2));
    size_t mark = shell.records().size();
    ClickIcon(wnd, WM_RBUTTONDOWN);
    ClickIcon(wnd, WM_RBUTTONUP);
    HWND menu = WaitMenu(kelo.pid());
    ASSERT_NE(menu, nullptr);
    int hidden = shell.WaitRecord(mark, kWait, [](const standin::TrayRecord& r) {
        return r.op == NIM_MODIFY && (r.flags & NIF_TIP);
    });
    ASSERT_GE(hidden, 0) << "no tip change while the menu opened";
    EXPECT_EQ(shell.records()[hidden].tip, L"");
    EXPECT_TRUE(IsWindowVisible(menu));
    mark = shell.records().size();
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }, kWait));
    int back = shell.WaitRecord(mark, kWait, [](const standin::TrayRecord& r) {
        return r.op == NIM_MODIFY && (r.flags & NIF_TIP);
    });
    ASSERT_GE(back, 0) << "the tip did not come back";
    EXPECT_EQ(shell.records()[back].tip, tip);
}

TEST_F(Tray, ARightClickThatMovedOpensNoMenu) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    RECT area;
    GetWindowRect(shell.trayArea(), &area);
    int x = area.right - 10, y = (area.top + area.bottom) / 2;
    ASSERT_TRUE(MouseMove(x, y));
    ClickIcon(wnd, WM_RBUTTONDOWN);
    PumpFor(100);
    ASSERT_TRUE(MouseMove(x - 3, y));
    ClickIcon(wnd, WM_RBUTTONUP);
    EXPECT_EQ(WaitWindowOfProcess(kelo.pid(), L"#32768", 800, true), nullptr);
}

TEST_F(Tray, WithoutAWorkingVolumeDllTheVolumeIsOffAndNothingBreaks) {
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "a DLL that lacks the exports" : "no DLL");
        DeleteFileW(dir.File(L"sndctl64.dll").c_str());
        if (broken) {
            ASSERT_TRUE(dir.Copy(L"fakeaudio.dll", L"sndctl64.dll"));
        }
        shell.ForgetIcons();
        shell.Clear();
        HWND wnd = StartWithIcon();
        ASSERT_NE(wnd, nullptr);
        EXPECT_EQ(shell.records().back().tip, L"Kelo64");
        ClickIcon(wnd, WM_MBUTTONDOWN);
        RECT bar;
        GetWindowRect(shell.taskbar(), &bar);
        ASSERT_TRUE(Wheel(bar.left + 100, (bar.top + bar.bottom) / 2, WHEEL_DELTA));
        PumpFor(300);
        EXPECT_EQ(Muted(), FALSE);
        EXPECT_FLOAT_EQ(Level(), 0.5f);
        EXPECT_TRUE(kelo.Running());
        Stop();
    }
}

// A working volume DLL in the current folder is not the program's: without its own beside it,
// the program runs with the volume off instead of loading that one.
TEST_F(Tray, AVolumeDllInTheCurrentFolderIsNotLoaded) {
    DeleteFileW(dir.File(L"sndctl64.dll").c_str());
    TestDir current;
    ASSERT_TRUE(current.Copy(L"sndctl64.dll"));
    HWND wnd = StartWithIcon(current.path());
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(shell.records().back().tip, L"Kelo64") << "the volume is on: a DLL was loaded";
    RECT bar;
    GetWindowRect(shell.taskbar(), &bar);
    ASSERT_TRUE(Wheel(bar.left + 100, (bar.top + bar.bottom) / 2, WHEEL_DELTA));
    PumpFor(300);
    EXPECT_FLOAT_EQ(Level(), 0.5f);
    EXPECT_TRUE(kelo.Running());
}

// A 24-bit strip of one colour, its top-left pixel white (the see-through colour).
std::string Strip(int width, int height, COLORREF colour) {
    const int row = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + row * height;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height; // bottom-up: the last row in the file is the top one
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    for (int y = height - 1; y >= 0; --y) {
        std::string line(row, '\0');
        for (int x = 0; x < width; ++x) {
            const COLORREF c = (x == 0 && y == 0) ? RGB(255, 255, 255) : colour;
            line[x * 3] = static_cast<char>(GetBValue(c));
            line[x * 3 + 1] = static_cast<char>(GetGValue(c));
            line[x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
        bytes += line;
    }
    return bytes;
}

// With the icon pictures taken from files, they come from the program's folder, never from
// the current one: the level picture shows the program folder's red digits, and without a
// file beside the program the built-in ones, never the current folder's green. (Windows reads a
// bare file name from the current folder; Wine looks beside the program first and then in the
// current folder, so only the second case shows the difference here.)
TEST_F(Tray, IconPicturesComeFromTheProgramFolder) {
    ASSERT_TRUE(
        dir.Write(L"Kelo64.ini", "[FLAGS]\r\nMainFlag=0507008C\r\nIconDelay=50\r\nVolStep=5\r\n"));
    TestDir current;
    ASSERT_TRUE(current.Write(L"num.bmp", Strip(96, 16, RGB(0, 255, 0))));
    for (bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "red digits beside the program" : "none beside the program");
        if (beside) {
            ASSERT_TRUE(dir.Write(L"num.bmp", Strip(96, 16, RGB(255, 0, 0))));
        } else {
            ASSERT_TRUE(DeleteFileW(dir.File(L"num.bmp").c_str()));
        }
        shell.ForgetIcons();
        shell.Clear();
        SetSystemVolume(0.5f, FALSE);
        HWND wnd = StartWithIcon(current.path());
        ASSERT_NE(wnd, nullptr);
        size_t mark = shell.records().size();
        SetSystemVolume(0.3f, FALSE);
        int pic = WaitPicture(mark);
        ASSERT_GE(pic, 0);
        const std::vector<uint32_t> px = standin::IconPixels(shell.records()[pic]);
        ASSERT_EQ(px.size(), 256u);
        SavePicture(shell.records()[pic],
                    beside ? L"tray-icon-level-from-file.png" : L"tray-icon-level-no-file.png");
        EXPECT_EQ(std::count(px.begin(), px.end(), 0xFF0000u) != 0, beside) << "red digits";
        EXPECT_EQ(std::count(px.begin(), px.end(), 0x00FF00u), 0) << "the current folder's";
        Stop();
    }
}

// The audio system may release a callback of a closed handle later; that code must still be
// loaded then.
TEST_F(Tray, ALateCallbackAfterTheVolumeClosedRunsNoUnloadedCode) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    LONG delivered = audio->delivered;
    audio->holdMs = 1500;
    SetSystemVolume(0.6f, FALSE);
    PumpFor(200); // the delivery is under way and holds the callback
    // Settings without any volume feature: the volume is closed.
    ASSERT_TRUE(dir.Write(L"Kelo64.ini", "[FLAGS]\r\nMainFlag=05000000\r\nIconDelay=50\r\n"));
    size_t mark = shell.records().size();
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(kNotifyMsgName), KNM_SETTINGSSAVED,
                 GetCurrentThreadId());
    EXPECT_GE(shell.WaitRecord(mark, kWait,
                               [](const standin::TrayRecord& r) {
                                   return r.op == NIM_MODIFY && r.tip == L"Kelo64";
                               }),
              0);
    // The held delivery ends with the callback's last release, inside the program.
    WaitUntil([&] { return audio->delivered > delivered || !kelo.Running(); }, kWait);
    ASSERT_TRUE(kelo.Running()) << "the program ended, exit code 0x" << std::hex << kelo.ExitCode();
    EXPECT_GT(audio->delivered, delivered);
    audio->holdMs = 0;
    PumpFor(300);
    EXPECT_TRUE(kelo.Running()) << "exit code " << kelo.ExitCode();
    DWORD_PTR r = 0;
    EXPECT_TRUE(SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &r));
}

// Click-through, asked for by the hook's report of a middle click on a window's system-menu
// icon (posted here as the message hook posts it): topmost, translucent and transparent to
// clicks. Activating the window ends it; so do the program's exit and, after an abrupt end,
// its next start; each time the window's own extended style comes back exactly.
TEST_F(Tray, ClickThroughEndsOnActivationExitAndTheNextStart) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    HWND target = nullptr, other = nullptr;
    ASSERT_TRUE(TargetAndOther(probe, &target, &other));
    LONG_PTR ownEx = GetWindowLongPtrW(target, GWL_EXSTYLE);
    const POINT icon = SysMenuPoint(target);
    ASSERT_EQ(SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(icon.x, icon.y)), HTSYSMENU);
    auto middleClick = [&] {
        ASSERT_TRUE(probe.Foreground(other));
        ASSERT_TRUE(MouseMove(icon.x, icon.y));
        ReportMiddleClick(wnd, HTSYSMENU, icon);
    };
    auto isClickThrough = [&] { return IsClickThrough(target); };
    auto isOwn = [&] { return GetWindowLongPtrW(target, GWL_EXSTYLE) == ownEx; };
    middleClick();
    ASSERT_TRUE(WaitUntil(isClickThrough, kWait));
    ASSERT_TRUE(probe.Foreground(target));
    EXPECT_TRUE(WaitUntil(isOwn, kWait)) << std::hex << GetWindowLongPtrW(target, GWL_EXSTYLE);

    // On, then the program ends without its shutdown; its next start undoes it.
    middleClick();
    ASSERT_TRUE(WaitUntil(isClickThrough, kWait));
    kelo.Terminate();
    EXPECT_TRUE(isClickThrough());
    shell.ForgetIcons();
    wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(WaitUntil(isOwn, kWait)) << std::hex << GetWindowLongPtrW(target, GWL_EXSTYLE);

    // And an orderly exit undoes it too.
    middleClick();
    ASSERT_TRUE(WaitUntil(isClickThrough, kWait));
    ASSERT_TRUE(Stop());
    EXPECT_TRUE(isOwn()) << std::hex << GetWindowLongPtrW(target, GWL_EXSTYLE);
}

// Click-through on a window whose thread hangs: the style change would wait for that thread,
// so the program asks it first with a bound and moves it without waiting. Each time the
// program is seen to go on (a mute toggled by its icon, its own exit) while the window still
// hangs. (Windows waits in these calls as Wine does: Wine sends a style change of another
// process's window to its thread.) The middle click on the system-menu icon turns it on; the
// hotkey, posted as the system posts it, turns it off, since clicks go through the window.
TEST_F(Tray, AHungWindowHoldsTheProgramUpNeitherAtTheToggleNorAtItsExit) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    HWND target = nullptr, other = nullptr;
    ASSERT_TRUE(TargetAndOther(probe, &target, &other, 1));
    ASSERT_TRUE(probe.Foreground(other));
    const LONG_PTR ownEx = GetWindowLongPtrW(target, GWL_EXSTYLE);
    const POINT icon = SysMenuPoint(target);
    ASSERT_EQ(SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(icon.x, icon.y)), HTSYSMENU);
    auto turnOn = [&] {
        ASSERT_TRUE(MouseMove(icon.x, icon.y));
        ReportMiddleClick(wnd, HTSYSMENU, icon);
    };
    auto hotkey = [&] { PostMessageW(wnd, WM_HOTKEY, 2, 0); }; // HkLayTop
    auto ex = [&] { return GetWindowLongPtrW(target, GWL_EXSTYLE); };
    // All of it: the program is done with the window before its thread hangs.
    auto isClickThrough = [&] { return IsClickThrough(target); };
    auto answersWithin = [&](UINT ms) {
        DWORD_PTR res = 0;
        return SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_NORMAL, ms, &res) != 0;
    };
    auto stillHung = [&] { return !answersWithin(50); };
    constexpr DWORD kHangMs = 6000;

    turnOn();
    ASSERT_TRUE(WaitUntil(isClickThrough, kWait));
    ASSERT_TRUE(probe.HangThread(1, kHangMs));
    hotkey();
    const BOOL muted = Muted();
    ClickIcon(wnd, WM_MBUTTONDOWN); // handled after the hotkey
    EXPECT_TRUE(WaitUntil([&] { return Muted() != muted; }, kWait));
    EXPECT_TRUE(stillHung()) << "the program waited for the hung window";
    // Without an answer the window only left the topmost band, without waiting; it is still
    // click-through, and the next press, answered, undoes it.
    ASSERT_TRUE(answersWithin(2 * kHangMs));
    EXPECT_TRUE(WaitUntil([&] { return !(ex() & WS_EX_TOPMOST); }, kWait)) << std::hex << ex();
    EXPECT_TRUE(ex() & WS_EX_TRANSPARENT) << std::hex << ex();
    hotkey();
    EXPECT_TRUE(WaitUntil([&] { return ex() == ownEx; }, kWait)) << std::hex << ex();

    // The exit while the window hangs: the program ends; its next start undoes the rest.
    turnOn();
    ASSERT_TRUE(WaitUntil(isClickThrough, kWait));
    ASSERT_TRUE(probe.HangThread(1, kHangMs));
    PostMessageW(wnd, WM_COMMAND, 1045, 0);
    EXPECT_TRUE(WaitUntil([&] { return !kelo.Running(); }, kWait));
    EXPECT_TRUE(stillHung()) << "the exit waited for the hung window";
    ASSERT_TRUE(answersWithin(2 * kHangMs));
    shell.ForgetIcons();
    wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return ex() == ownEx; }, kWait)) << std::hex << ex();
}

BYTE AlphaOf(HWND w) {
    BYTE alpha = 255;
    DWORD flags = 0;
    if (!(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED) ||
        !GetLayeredWindowAttributes(w, nullptr, &alpha, &flags))
        return 255;
    return alpha;
}

// With WheelRaise and WheelTempAlpha: a forward turn over the caption of a window behind
// raises it, a backward turn makes it translucent and steps its alpha, and when the mouse
// leaves it the translucency ends and the window that was in front is in front again.
TEST_F(Tray, TheWheelOverACaptionRaisesAndMakesTranslucentUntilTheMouseLeaves) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    HWND back = nullptr, front = nullptr;
    ASSERT_TRUE(OverlappingPair(probe, &back, &front));
    ASSERT_TRUE(
        WaitUntil([&] { return GetForegroundWindow() == front && IsAbove(front, back); }, kWait));
    const POINT at = CaptionPoint(back, 80);
    const int x = at.x, y = at.y;
    ASSERT_EQ(SendMessageW(back, WM_NCHITTEST, 0, MAKELPARAM(x, y)), HTCAPTION);

    ASSERT_TRUE(Wheel(x, y, WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(back, front); }, kWait)) << "raised";
    EXPECT_EQ(AlphaOf(back), 255) << "a forward turn only raises";
    EXPECT_EQ(GetForegroundWindow(), front) << "without activation";
    ASSERT_TRUE(Wheel(x, y, -WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([&] { return AlphaOf(back) == 125; }, kWait)) << int(AlphaOf(back));
    ASSERT_TRUE(Wheel(x, y, -WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([&] { return AlphaOf(back) == 100; }, kWait)) << int(AlphaOf(back));
    // A high-resolution wheel: half a notch back steps nothing, so the notch forward after it
    // steps once (taking each delta as a step would end at 50).
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Wheel(x, y, -WHEEL_DELTA / 8));
    ASSERT_TRUE(Wheel(x, y, WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([&] { return AlphaOf(back) >= 125 && AlphaOf(back) < 255; }, kWait))
        << int(AlphaOf(back));
    EXPECT_EQ(AlphaOf(back), 125);

    // Out over the desktop: opaque again, the front window in front.
    for (int i = 0; i < 5 && AlphaOf(back) != 255; ++i) {
        ASSERT_TRUE(MouseMove(100 + i * 10, 650));
        WaitUntil([&] { return AlphaOf(back) == 255; }, 500);
    }
    EXPECT_EQ(AlphaOf(back), 255);
    EXPECT_FALSE(GetWindowLongPtrW(back, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(front, back); }, kWait));
}

// Middle clicks on the caption buttons, as the message hook reports them: the close box
// toggles topmost; the minimise button raises, and on top already sends to the bottom.
TEST_F(Tray, MiddleClicksOnTheCaptionButtons) {
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    HWND a = nullptr, b = nullptr;
    ASSERT_TRUE(OverlappingPair(probe, &a, &b));
    auto click = [&](HWND w, int hit) {
        const POINT p = CaptionPoint(w, 60);
        ASSERT_TRUE(MouseMove(p.x, p.y));
        ReportMiddleClick(wnd, hit, p);
    };
    auto topmost = [&](HWND w) { return (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    click(a, HTCLOSE);
    EXPECT_TRUE(WaitUntil([&] { return topmost(a); }, kWait));
    click(a, HTCLOSE);
    EXPECT_TRUE(WaitUntil([&] { return !topmost(a); }, kWait));

    // Leaving the topmost band put it on top of the others: behind again first.
    ASSERT_TRUE(probe.SetPos(b, HWND_TOP, {}, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    ASSERT_TRUE(WaitUntil([&] { return IsAbove(b, a); }, kWait));
    click(a, HTMINBUTTON);
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(a, b); }, kWait)) << "raised";
    click(a, HTMINBUTTON);
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(b, a); }, kWait)) << "on top already: to the bottom";
}

// The volume hotkeys step and mute; the click-through key toggles the foreground window and
// undoes it also while the window is transparent to clicks; the priority keys show their level.
TEST_F(Tray, HotkeysForTheVolumeClickThroughAndPriority) {
    ASSERT_TRUE(dir.Write(L"Kelo64.ini", std::string(kSettings) +
                                             "[HotKey]\r\n"
                                             "HkVolUp=0x355\r\n"      // Ctrl+Alt+U
                                             "HkVolDown=0x344\r\n"    // Ctrl+Alt+D
                                             "HkVolMute=0x34B\r\n"    // Ctrl+Alt+K
                                             "HkLayTop=0x34C\r\n"     // Ctrl+Alt+L
                                             "HkPrioHigh=0x655\r\n"   // Ctrl+Shift+U
                                             "HkPrioLow=0x644\r\n")); // Ctrl+Shift+D
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    HWND front = FrontWindow(probe);
    ASSERT_NE(front, nullptr);
    LONG_PTR ownEx = GetWindowLongPtrW(front, GWL_EXSTYLE);

    // Wine: a hotkey arrives only once a window of Wine has the X focus, which may follow the
    // foreground a moment later; the first key is pressed again until it arrives.
    bool first = false;
    for (int i = 0; i < 5 && !first; ++i) {
        ASSERT_TRUE(KeyChord({VK_CONTROL, VK_MENU, 'U'}));
        first = WaitUntil([] { return Level() > 0.5f + 0.001f; }, 1000);
    }
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::fabs(Level() - 0.55f) < 0.001f) << Level();
    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_MENU, 'D'}));
    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_MENU, 'D'}));
    EXPECT_TRUE(WaitUntil([] { return std::fabs(Level() - 0.45f) < 0.001f; }, kWait)) << Level();
    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_MENU, 'K'}));
    EXPECT_TRUE(WaitUntil([] { return Muted() == TRUE; }, kWait));
    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_MENU, 'K'}));
    EXPECT_TRUE(WaitUntil([] { return Muted() == FALSE; }, kWait));

    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_MENU, 'L'}));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return (GetWindowLongPtrW(front, GWL_EXSTYLE) &
                    (WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_LAYERED)) ==
                   (WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_LAYERED);
        },
        kWait));
    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_MENU, 'L'}));
    EXPECT_TRUE(WaitUntil([&] { return GetWindowLongPtrW(front, GWL_EXSTYLE) == ownEx; }, kWait))
        << std::hex << GetWindowLongPtrW(front, GWL_EXSTYLE);

    // Let the volume pictures pass, then a priority step shows its level.
    PumpFor(2200);
    size_t mark = shell.records().size();
    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_SHIFT, 'U'}));
    int pic = WaitPicture(mark);
    ASSERT_GE(pic, 0);
    EXPECT_EQ(GetPriorityClass(probe.process()), static_cast<DWORD>(ABOVE_NORMAL_PRIORITY_CLASS));
    EXPECT_NE(standin::IconPixels(shell.records()[pic]), normalIcon);
    SavePicture(shell.records()[pic], L"tray-icon-priority-above-normal.png");
    int back = WaitPicture(pic + 1, 5000);
    ASSERT_GE(back, 0);
    EXPECT_EQ(standin::IconPixels(shell.records()[back]), normalIcon);
    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_SHIFT, 'D'}));
    EXPECT_TRUE(WaitUntil(
        [&] { return GetPriorityClass(probe.process()) == NORMAL_PRIORITY_CLASS; }, kWait));
}

// The volume keys of the focused program's session: a key whose volume call failed (its
// level or mute could not be read) shows no picture, so the state icon stays; no made-up level
// or mute state appears.
TEST_F(Tray, AVolumeKeyWhoseVolumeCannotBeReadShowsNoPicture) {
    ASSERT_TRUE(dir.Write(L"Kelo64.ini", std::string(kSettings) +
                                             "[HotKey]\r\nHHkFlags=1\r\nHHkVolStep=5\r\n"
                                             "HHkVolUp=0x226\r\n"      // Ctrl+Up
                                             "HHkVolMute=0x24D\r\n")); // Ctrl+M
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    HWND front = FrontWindow(probe);
    ASSERT_NE(front, nullptr);

    // The first key opens the program's session; its picture shows the level.
    size_t mark = shell.records().size();
    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_UP}));
    int pic = WaitPicture(mark);
    ASSERT_GE(pic, 0);
    EXPECT_NE(standin::IconPixels(shell.records()[pic]), normalIcon);
    ASSERT_GE(WaitPicture(pic + 1, 5000), 0) << "the state icon again";

    audio->fail = fake::kFailSessionGet | fake::kFailSessionSet;
    mark = shell.records().size();
    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_UP}));
    ASSERT_TRUE(KeyChord({VK_CONTROL, 'M'}));
    ASSERT_TRUE(probe.Flush(front));
    audio->fail = 0;
    // A working key after them: its picture is the first since the failed ones, then the state
    // icon comes back, and nothing else changed the icon meanwhile.
    ASSERT_TRUE(KeyChord({VK_CONTROL, VK_UP}));
    pic = WaitPicture(mark);
    ASSERT_GE(pic, 0);
    int back = WaitPicture(pic + 1, 5000);
    ASSERT_GE(back, 0);
    EXPECT_EQ(standin::IconPixels(shell.records()[back]), normalIcon);
    int pictures = 0;
    for (size_t i = mark; i < shell.records().size(); ++i)
        pictures += shell.records()[i].op == NIM_MODIFY && (shell.records()[i].flags & NIF_ICON);
    EXPECT_EQ(pictures, 2) << "the working key's picture and the state icon only";
}

// A report the main program cannot square with what it sees itself does nothing: each report
// that triggers an action, posted here (as any program could) after a second without input,
// with the cursor where the action would apply. The same report just after real input acts,
// which shows that it was the check that stopped it. The desktop double click has a number of
// its own, and the call-window report that once carried it is no longer acted on at all.
TEST_F(Tray, ForgedReportsDoNothing) {
    constexpr UINT kCallWndReport = 0x8016, kDesktopRunReport = 0x8019;
    ASSERT_TRUE(dir.Copy(L"setdlg_stub.exe", L"runrec.exe"));
    ASSERT_TRUE(dir.Write(L"Kelo64.ini", std::string(kSettings) + "ClickRunFile=runrec.exe\r\n"));
    HWND wnd = StartWithIcon();
    ASSERT_NE(wnd, nullptr);
    HWND target = nullptr, other = nullptr;
    ASSERT_TRUE(TargetAndOther(probe, &target, &other));
    ASSERT_TRUE(probe.Foreground(other));
    RECT r;
    GetWindowRect(target, &r);
    const int captionY = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    const POINT sysMenu = {r.left + GetSystemMetrics(SM_CXFRAME) + 8, captionY};
    const POINT caption = {(r.left + r.right) / 2, captionY};
    RECT bar;
    GetWindowRect(shell.taskbar(), &bar);
    const POINT onBar = {bar.left + 100, (bar.top + bar.bottom) / 2};
    const POINT onDesktop = {600, 650};
    HWND view = FindWindowExW(shell.desktop(), nullptr, L"SHELLDLL_DefView", nullptr);
    ASSERT_NE(view, nullptr);
    const LONG_PTR ownEx = GetWindowLongPtrW(target, GWL_EXSTYLE);
    auto runs = [&] { return dir.Read(L"setdlg-runs.txt").size(); };
    struct Forged {
        const char* action;
        POINT at;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        std::function<bool()> happened;
    };
    const Forged forged[] = {
        {"click-through, topmost, translucent", sysMenu, kGetMsgReport,
         MAKEWPARAM(WM_NCMBUTTONDOWN, HTSYSMENU), MAKELPARAM(sysMenu.x, sysMenu.y),
         [&] { return GetWindowLongPtrW(target, GWL_EXSTYLE) != ownEx; }},
        {"topmost by the close button", caption, kGetMsgReport,
         MAKEWPARAM(WM_NCMBUTTONDOWN, HTCLOSE), MAKELPARAM(caption.x, caption.y),
         [&] { return GetWindowLongPtrW(target, GWL_EXSTYLE) != ownEx; }},
        {"volume by the wheel over the taskbar", onBar, kGetMsgReport,
         MAKEWPARAM(WM_MOUSEWHEEL, MAKEWORD(WHEEL_DELTA, 0)), MAKELPARAM(onBar.x, onBar.y),
         [] { return std::fabs(Level() - 0.5f) > 0.001f; }},
        {"translucency by the wheel over a caption", caption, kGetMsgReport,
         MAKEWPARAM(WM_MOUSEWHEEL, MAKEWORD(0x88, 0)), MAKELPARAM(caption.x, caption.y),
         [&] { return GetWindowLongPtrW(target, GWL_EXSTYLE) != ownEx; }},
        {"mute by Shift+middle click on the desktop", onDesktop, kGetMsgReport,
         MAKEWPARAM(WM_MBUTTONDOWN, MK_SHIFT), MAKELPARAM(onDesktop.x, onDesktop.y),
         [] { return Muted() != FALSE; }},
        {"the desktop's command line", onDesktop, kDesktopRunReport, WM_NOTIFY,
         reinterpret_cast<LPARAM>(view), [&] { return runs() != 0; }},
        {"the desktop's command line, old number", onDesktop, kCallWndReport, WM_NOTIFY,
         reinterpret_cast<LPARAM>(view), [&] { return runs() != 0; }},
    };
    for (const Forged& f : forged) {
        SCOPED_TRACE(f.action);
        ASSERT_TRUE(SetCursorPos(f.at.x, f.at.y));
        // No input for longer than a report may follow it.
        PumpFor(1300);
        PostMessageW(wnd, f.msg, f.wParam, f.lParam);
        if (f.msg == kGetMsgReport && LOWORD(f.wParam) == WM_NCMBUTTONDOWN)
            PostMessageW(wnd, f.msg, MAKEWPARAM(WM_NCMBUTTONUP, HIWORD(f.wParam)), f.lParam);
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &answer);
        PumpFor(300);
        EXPECT_FALSE(f.happened());
    }
    // Just after real input the same click-through report acts.
    ASSERT_TRUE(MouseMove(sysMenu.x, sysMenu.y));
    PostMessageW(wnd, kGetMsgReport, MAKEWPARAM(WM_NCMBUTTONDOWN, HTSYSMENU),
                 MAKELPARAM(sysMenu.x, sysMenu.y));
    PostMessageW(wnd, kGetMsgReport, MAKEWPARAM(WM_NCMBUTTONUP, HTSYSMENU),
                 MAKELPARAM(sysMenu.x, sysMenu.y));
    EXPECT_TRUE(WaitUntil([&] { return GetWindowLongPtrW(target, GWL_EXSTYLE) != ownEx; }, kWait))
        << "a report that agrees acts";
    ASSERT_TRUE(MouseMove(onBar.x, onBar.y));
    PostMessageW(wnd, kGetMsgReport, MAKEWPARAM(WM_MOUSEWHEEL, MAKEWORD(WHEEL_DELTA, 0)),
                 MAKELPARAM(onBar.x, onBar.y));
    EXPECT_TRUE(WaitUntil([] { return std::fabs(Level() - 0.55f) < 0.001f; }, kWait)) << Level();
}

} // namespace
