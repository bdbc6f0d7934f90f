// sndctl64.dll against Wine's own Core Audio without a sound server: no endpoint can be had, so
// every export must fail with its failure code and nothing may crash. Runs as its own test
// process (volume_win_smoke), before anything registers a stand-in for the device enumerator.
#include <gtest/gtest.h>

#include <cstdlib>

#include "volume/sndctl_bind_win_test.h"

namespace {

TEST(WineCoreAudio, EveryExportFailsCleanly) {
    if (!getenv("KELO_VOL_SMOKE")) GTEST_SKIP() << "runs in its own process as volume_win_smoke";
    Sndctl dll;
    char missing[512];
    ASSERT_TRUE(dll.Load(missing, sizeof missing)) << "not bound:" << missing;
    ASSERT_TRUE(SUCCEEDED(dll.VolCoInitialize(nullptr)));
    HWND wnd =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(wnd, nullptr);

    VolEndpoint* e = dll.DefaultVolOpen(wnd, 0x8020, 100);
    VolSession* s = dll.SimpleVolOpen(wnd, 0x8020, 100);
    if (e || s) {
        // A sound server answered after all; leave the handles to the stand-in tests.
        dll.DefaultVolClose(e);
        dll.SimpleVolClose(s);
        DestroyWindow(wnd);
        dll.VolCoUninitialize();
        dll.Unload();
        GTEST_SKIP() << "an audio endpoint exists here";
    }
    EXPECT_EQ(dll.DefaultVolOpen(nullptr, 0, 0), nullptr);
    EXPECT_EQ(dll.DefaultVolOpenEx(nullptr, 1, 1, wnd, 0x8020, 100), nullptr);
    EXPECT_EQ(dll.DefaultVolOpenEx(L"{0.0.0.00000000}.{none}", 0, 0, wnd, 0x8020, 100), nullptr);
    EXPECT_EQ(dll.DefaultVolClose(nullptr), 0);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetVol(nullptr), -1.0f);
    EXPECT_FLOAT_EQ(dll.DefaultVolSetVol(nullptr, 0.5f), -1.0f);
    EXPECT_EQ(dll.DefaultVolStepVol(nullptr, 5, 100), -1);
    EXPECT_EQ(dll.DefaultVolGetMute(nullptr), -1);
    EXPECT_EQ(dll.DefaultVolSetMute(nullptr, -1), -1);
    EXPECT_EQ(dll.DefaultVolSetMute(nullptr, 1), -1);
    EXPECT_EQ(dll.DefaultVolGetChannelCount(nullptr), -1);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetChannelVol(nullptr, 0), -1.0f);
    EXPECT_FLOAT_EQ(dll.DefaultVolSetChannelVol(nullptr, 0, 0.5f), -1.0f);
    EXPECT_FLOAT_EQ(dll.DefaultVolGetPeakValue(nullptr), -1.0f);
    float peaks[2];
    EXPECT_EQ(dll.DefaultVolGetChannelsPeakValues(nullptr, 2, peaks), -1);
    wchar_t buf[64] = L"#";
    EXPECT_EQ(dll.DefaultVolGetDeviceDesc(nullptr, buf, 64), 0);
    EXPECT_EQ(dll.DefaultVolGetInterfaceName(nullptr, buf, 64), 0);
    EXPECT_EQ(buf[0], L'#');

    EXPECT_EQ(dll.SimpleVolOpen(nullptr, 0, 0), nullptr);
    EXPECT_EQ(dll.SimpleVolClose(nullptr), 0);
    EXPECT_FLOAT_EQ(dll.SimpleVolGetVol(nullptr), -1.0f);
    EXPECT_FLOAT_EQ(dll.SimpleVolSetVol(nullptr, 0.5f), -1.0f);
    EXPECT_EQ(dll.SimpleVolStepVol(nullptr, 5, 100), -1);
    EXPECT_EQ(dll.SimpleVolGetMute(nullptr), -1);
    EXPECT_EQ(dll.SimpleVolSetMute(nullptr, -1), -1);
    GUID g;
    EXPECT_EQ(dll.SimpleVolGetGroupingParam(nullptr, &g), -1);

    EXPECT_EQ(dll.CreateStartupLink(L"Kelo64.exe", nullptr, nullptr), 0);

    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, wnd, 0, 0, PM_REMOVE));
    DestroyWindow(wnd);
    dll.VolCoUninitialize();
    dll.Unload();
}

} // namespace
