#pragma once
// A fixture for the hook's actions end to end: the real Kelo64.exe in a test folder with the
// settings a test writes, installing the hooks into probe processes, and helpers that read
// probe windows from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/harness/harness.h"

namespace withkelo {

constexpr DWORD kWait = 3000;

class WithKelo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(dir.Copy(L"Kelo64.exe"));
        ASSERT_TRUE(dir.Copy(L"KHookW64.dll"));
        ASSERT_TRUE(dir.Copy(L"sndctl64.dll"));
        ASSERT_TRUE(dir.Copy(L"setdlg_stub.exe", L"KSetDlg64.exe"));
        ASSERT_TRUE(probe.Start());
    }
    void TearDown() override {
        harness::ReleaseInput();
        if (kelo.ok()) harness::StopKelo(kelo, kWait);
        probe.Stop();
    }
    // Starts the main program with these option words and waits until its hooks are in.
    void StartWith(uint32_t mainFlag, uint32_t wheelFlag = 0) {
        char ini[160];
        snprintf(ini, sizeof ini, "[FLAGS]\r\nMainFlag=0x%X\r\nWheelFlag=0x%X\r\n", mainFlag,
                 wheelFlag);
        ASSERT_TRUE(dir.Write(L"Kelo64.ini", ini));
        kelo = harness::StartKelo(dir);
        ASSERT_TRUE(kelo.ok());
        keloWnd = harness::WaitKeloWindow(kelo.pid(), kWait);
        ASSERT_NE(keloWnd, nullptr);
        Settle();
    }
    // The main program is idle again: a message sent after the posted ones comes back.
    void Settle() { ASSERT_TRUE(harness::SettleKelo(keloWnd)); }
    // Nothing more comes of what was posted to h: the probe handled it (its hooks reported to
    // the main program on the way), the main program its reports, the probe what followed.
    bool Quiet(HWND h) { return probe.Flush(h) && harness::SettleKelo(keloWnd) && probe.Flush(h); }
    // A top-level probe window in front with the focus.
    HWND Front(RECT r, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
        HWND h = probe.CreateTop(r, style);
        // Foreground once every window thread handled its focus events: a late FocusIn would
        // release the modifiers a test injects next (Wine).
        if (h && !(probe.Foreground(h) && harness::WaitForeground(h, 10000))) return nullptr;
        return h;
    }
    static int Height(HWND h) {
        RECT r = {};
        GetWindowRect(h, &r);
        return r.bottom - r.top;
    }
    static int Width(HWND h) {
        RECT r = {};
        GetWindowRect(h, &r);
        return r.right - r.left;
    }
    static RECT Rect(HWND h) {
        RECT r = {};
        GetWindowRect(h, &r);
        return r;
    }
    static LRESULT HitTest(HWND h, POINT p) {
        DWORD_PTR hit = 0;
        SendMessageTimeoutW(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y), SMTO_ABORTIFHUNG, kWait,
                            &hit);
        return static_cast<LRESULT>(hit);
    }
    // A point on the caption strip, away from the buttons.
    static POINT CaptionPoint(HWND h) {
        RECT r = Rect(h);
        return {r.left + 40,
                r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    }
    static intptr_t Prop(HWND h, const wchar_t* name) {
        return reinterpret_cast<intptr_t>(GetPropW(h, name));
    }

    // A left-button drag that starts a move or size loop of h: the loop takes its start point
    // when it begins, so the motion waits for it, and each step waits for its step message
    // (WM_MOVING or WM_SIZING). Wine's loop now and then drops one injected motion: the step
    // is then made again through a neighbouring pixel.
    bool Drag(HWND h, POINT from, POINT to, UINT stepMsg, int steps = 4) {
        if (!harness::MouseMove(from.x, from.y)) return false;
        const int64_t start = probe.Mark();
        if (!harness::MouseButton(harness::kLeft, true) ||
            !probe.WaitMessage(h, WM_ENTERSIZEMOVE, kWait, nullptr, start))
            return false;
        for (int i = 1; i <= steps; ++i) {
            const int x = from.x + (to.x - from.x) * i / steps;
            const int y = from.y + (to.y - from.y) * i / steps;
            int64_t mark = probe.Mark();
            if (!harness::MouseMove(x, y)) return false;
            if (!probe.WaitMessage(h, stepMsg, 500, nullptr, mark)) {
                mark = probe.Mark();
                if (!harness::MouseMove(x + 1, y) || !harness::MouseMove(x, y) ||
                    !probe.WaitMessage(h, stepMsg, kWait, nullptr, mark))
                    return false;
            }
        }
        const int64_t mark = probe.Mark();
        return harness::MouseButton(harness::kLeft, false) &&
               probe.WaitMessage(h, WM_EXITSIZEMOVE, kWait, nullptr, mark);
    }

    harness::TestDir dir;
    harness::Probe probe;
    harness::Process kelo;
    HWND keloWnd = nullptr;
};

} // namespace withkelo
