#pragma once
// Tests of the volume DLL against the Core Audio stand-in: the DLL is loaded and bound as its
// callers do, COM is initialised through it, the stand-in is registered for the suite, and
// every test ends with all of the stand-in's objects and callbacks released.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/fake_audio/fake_audio.h"
#include "volume/sndctl_bind_win_test.h"

constexpr UINT kNotifyMsg = 0x8020;

class FakeAudioTest : public testing::Test {
  protected:
    static inline Sndctl dll;
    static inline HWND wnd = nullptr;

    // A callback that touches a freed handle may fault on the stand-in's thread: end the test
    // program at once with a message instead of waiting for a debugger.
    static LONG WINAPI Crashed(EXCEPTION_POINTERS* info) {
        fprintf(stderr, "crash: exception 0x%08lx at %p\n", info->ExceptionRecord->ExceptionCode,
                info->ExceptionRecord->ExceptionAddress);
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
        return EXCEPTION_EXECUTE_HANDLER;
    }

    static void SetUpTestSuite() {
        SetUnhandledExceptionFilter(Crashed);
        char missing[512];
        ASSERT_TRUE(dll.Load(missing, sizeof missing)) << "not bound:" << missing;
        ASSERT_TRUE(SUCCEEDED(dll.VolCoInitialize(nullptr)));
        ASSERT_TRUE(fake::Install());
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KeloVolTestSink";
        RegisterClassW(&wc);
        wnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
        ASSERT_NE(wnd, nullptr);
    }

    static void TearDownTestSuite() {
        if (wnd) DestroyWindow(wnd);
        wnd = nullptr;
        fake::Uninstall();
        if (dll.VolCoUninitialize) dll.VolCoUninitialize();
        dll.Unload();
    }

    void SetUp() override {
        fake::Reset();
        Notes(); // nothing left over from an earlier test
        // A test that failed half-way may have left a handle open; count from here.
        live_ = fake::LiveObjects();
        registered_ = Registered();
    }

    void TearDown() override {
        fake::Flush();
        EXPECT_EQ(Registered(), registered_) << "callbacks still registered";
        EXPECT_EQ(fake::LiveObjects(), live_) << "Core Audio objects still referenced";
        EXPECT_TRUE(fake::Recorded().contextsNull)
            << "a change passed a context other than GUID_NULL";
    }

    static size_t Registered() {
        return fake::VolumeCallbacks(fake::kDefaultDevice) +
               fake::VolumeCallbacks(fake::kOtherDevice) + fake::Clients() + fake::SessionEvents();
    }

    long live_ = 0;
    size_t registered_ = 0;

    // Every message posted to the sink window so far, in the order posted, after the stand-in
    // delivered all the callbacks it had queued.
    static std::vector<MSG> Notes() {
        fake::Flush();
        std::vector<MSG> out;
        MSG m;
        while (PeekMessageW(&m, wnd, 0, 0, PM_REMOVE))
            out.push_back(m);
        return out;
    }
};

// The float a notification or a step result carries in its 32 bits.
inline float BitsToFloat(LONG_PTR v) {
    auto bits = static_cast<UINT32>(v);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

inline int FloatToBits(float f) {
    int bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Runs `fire(i)` in a loop on another thread, as the audio system delivers, while `close()`
// closes the handle, and checks that nothing is posted once the close has returned.
template <class Fire, class Close> void CloseWhileFiring(HWND sink, Fire fire, Close close) {
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::thread t([&] {
        for (long i = 0; !stop.load(); ++i) {
            fire(i);
            ++calls;
        }
    });
    // Close only once the callback has posted something.
    MSG m;
    for (int spins = 0;
         spins < 100000 && !PeekMessageW(&m, sink, kNotifyMsg, kNotifyMsg, PM_NOREMOVE); ++spins) {
        SwitchToThread();
    }
    EXPECT_TRUE(close());
    constexpr UINT kMarker = WM_APP + 77;
    PostMessageW(sink, kMarker, 0, 0);
    long after = calls.load();
    while (calls.load() < after + 200)
        SwitchToThread(); // it goes on firing after the close
    stop = true;
    t.join();
    bool marker = false;
    int before = 0, late = 0;
    while (PeekMessageW(&m, sink, 0, 0, PM_REMOVE)) {
        if (m.message == kMarker) {
            marker = true;
        } else if (m.message == kNotifyMsg) {
            ++(marker ? late : before);
        }
    }
    EXPECT_TRUE(marker);
    EXPECT_EQ(late, 0) << "notifications posted after the close returned";
    EXPECT_GT(before, 0) << "the callback never ran before the close";
}
