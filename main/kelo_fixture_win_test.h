#pragma once
// Test fixture of the main program's end-to-end tests: the real Kelo64.exe and KHookW64.dll in
// one test folder for the whole run, a stand-in settings program, a recorder program that
// notes each start in setdlg-runs.txt, and a probe whose windows stand for the user's programs.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/harness/harness.h"

class KeloFixture : public ::testing::Test {
  protected:
    static constexpr DWORD kWait = 10000;

    static const harness::TestDir& Folder() {
        static std::unique_ptr<harness::TestDir> dir = [] {
            auto d = std::make_unique<harness::TestDir>();
            bool ok = d->ok() && d->Copy(L"Kelo64.exe") && d->Copy(L"KHookW64.dll") &&
                      d->Copy(L"setdlg_stub.exe", L"KSetDlg64.exe") &&
                      d->Copy(L"setdlg_stub.exe", L"runrec.exe");
            EXPECT_TRUE(ok) << "test folder";
            return d;
        }();
        return *dir;
    }
    void SetUp() override {
        for (const wchar_t* f : {L"Kelo64.ini", L"setdlg-runs.txt"})
            DeleteFileW(dir.File(f).c_str());
        ASSERT_TRUE(probe.Start());
    }
    void TearDown() override {
        harness::ReleaseInput();
        harness::StopKelo(kelo);
        probe.Stop();
        harness::TerminateAll();
    }

    // Starts the main program with these settings and waits until it is idle.
    void StartWith(const std::string& settings) {
        ASSERT_TRUE(dir.Write(L"Kelo64.ini", settings));
        kelo = harness::StartKelo(dir);
        ASSERT_TRUE(kelo.ok());
        wnd = harness::WaitKeloWindow(kelo.pid(), kWait);
        ASSERT_NE(wnd, nullptr);
        Settle();
    }
    // Every message posted to the main program so far has been handled.
    void Settle() { ASSERT_TRUE(harness::SettleKelo(wnd, kWait)); }
    // Nothing more happens: the main program handled everything and was idle since.
    void Quiet() {
        Settle();
        harness::PumpFor(300);
        Settle();
    }
    // A window of the probe in front, the way a user's window would be.
    HWND Front(const RECT& rect, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int thread = 0) {
        HWND w = probe.CreateTop(rect, style, 0, thread);
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(Foreground(w));
        return w;
    }
    bool Foreground(HWND w) { return probe.Foreground(w) && harness::WaitForeground(w, kWait); }
    // Starts of the recorder program (and of the stand-in settings program) so far.
    int Runs() const {
        int n = 0;
        for (char c : dir.Read(L"setdlg-runs.txt"))
            n += c == '\n';
        return n;
    }

    const harness::TestDir& dir = Folder();
    harness::Probe probe;
    harness::Process kelo;
    HWND wnd = nullptr;
};
