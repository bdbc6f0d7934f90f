// Layered-window helpers on windows of another process (the probe).
#include <gtest/gtest.h>

#include "common/wndutil.h"
#include "tests/harness/harness.h"

using namespace harness;

namespace {

class LayeredWin : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(probe_.Start()) << "probe.exe did not start";
        wnd_ = probe_.CreateTop({100, 100, 300, 250}, WS_POPUP | WS_VISIBLE);
        ASSERT_TRUE(wnd_);
    }
    bool Layered() const { return (GetWindowLongW(wnd_, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }
    Probe probe_;
    HWND wnd_ = nullptr;
};

TEST_F(LayeredWin, BindsAllFourFunctions) {
    EXPECT_EQ(LoadLayeredApi(), 0x17u);
    EXPECT_EQ(LoadLayeredApi(), 0x17u);
    EXPECT_EQ(FreeLayeredApi(), 1);
    // Unbound, the helpers bind again on their own.
    EXPECT_EQ(SetWndLayered(wnd_, 0, 200, LWA_ALPHA), 1);
    EXPECT_EQ(LoadLayeredApi(), 0x17u);
}

TEST_F(LayeredWin, FlagsZeroOnAPlainWindowChangesNothing) {
    LONG ex = GetWindowLongW(wnd_, GWL_EXSTYLE);
    EXPECT_EQ(SetWndLayered(wnd_, 0, 255, 0), 1);
    EXPECT_EQ(GetWindowLongW(wnd_, GWL_EXSTYLE), ex);
}

TEST_F(LayeredWin, SetAndRemoveRoundTrip) {
    EXPECT_EQ(SetWndLayered(wnd_, 0, 0x180, LWA_ALPHA), 1); // the low byte counts
    EXPECT_TRUE(Layered());
    COLORREF key = 1;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_EQ(GetWndLayered(wnd_, &key, &alpha, &flags), 1);
    EXPECT_EQ(alpha, 0x80);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));

    int64_t mark = probe_.Mark();
    EXPECT_EQ(SetWndLayered(wnd_, 0, 255, 0), 1);
    EXPECT_FALSE(Layered());
    EXPECT_TRUE(probe_.WaitMessage(wnd_, WM_PAINT, 2000, nullptr, mark)); // repainted
    // No longer layered: the read fails and leaves the outputs alone.
    key = 7;
    alpha = 9;
    flags = 11;
    EXPECT_EQ(GetWndLayered(wnd_, &key, &alpha, &flags), 0);
    EXPECT_EQ(key, 7u);
    EXPECT_EQ(alpha, 9);
    EXPECT_EQ(flags, 11u);
}

TEST_F(LayeredWin, AlphaReportsThePreviousAlphaAndKeepsTheColourKey) {
    EXPECT_EQ(SetWndAlpha(wnd_, 100), 255); // not layered before
    EXPECT_TRUE(Layered());
    EXPECT_EQ(SetWndAlpha(wnd_, 50), 100);
    BYTE alpha = 0;
    ASSERT_EQ(GetWndLayered(wnd_, nullptr, &alpha, nullptr), 1);
    EXPECT_EQ(alpha, 50);

    const COLORREF kKey = RGB(1, 2, 3);
    ASSERT_EQ(SetWndLayered(wnd_, kKey, 0, LWA_COLORKEY), 1);
    SetWndAlpha(wnd_, 77);
    COLORREF key = 0;
    DWORD flags = 0;
    ASSERT_EQ(GetWndLayered(wnd_, &key, &alpha, &flags), 1);
    EXPECT_EQ(key, kKey);
    EXPECT_EQ(alpha, 77);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA));
}

TEST_F(LayeredWin, AlphaOfAWindowLayeredByItsOwner) {
    WindowParams s;
    s.rect = {350, 100, 500, 250};
    s.style = WS_POPUP | WS_VISIBLE;
    s.flags = probe::PF_LAYERED_ALPHA;
    s.alpha = 128;
    HWND own = probe_.Create(s);
    ASSERT_TRUE(own);
    EXPECT_EQ(SetWndAlpha(own, 200), 128);
    EXPECT_EQ(SetWndAlpha(own, 128), 200);
    EXPECT_EQ(SetWndAlpha(nullptr, 128), 0); // no window: the set fails
}

// Changing the layered style of another thread's window waits for that thread: a window that
// does not answer is not waited for. Each call is seen to return while the window still hangs.
TEST_F(LayeredWin, AHungWindowIsNotWaitedFor) {
    HWND w = probe_.CreateTop({350, 100, 500, 250}, WS_POPUP | WS_VISIBLE, 0, 1);
    ASSERT_TRUE(w);
    auto stillHung = [&] {
        DWORD_PTR r = 0;
        return SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 50, &r) == 0;
    };
    auto layered = [&] { return (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; };
    constexpr DWORD kHangMs = 5000;

    ASSERT_TRUE(probe_.HangThread(1, kHangMs));
    EXPECT_EQ(SetWndLayered(w, 0, 128, LWA_ALPHA), 0);
    EXPECT_TRUE(stillHung()) << "the call waited for the window";
    EXPECT_FALSE(layered()) << "nothing is set on a window that does not answer";
    ASSERT_TRUE(IsWndResponding(w, 2 * kHangMs));

    ASSERT_EQ(SetWndLayered(w, 0, 128, LWA_ALPHA), 1);
    ASSERT_TRUE(layered());
    ASSERT_TRUE(probe_.HangThread(1, kHangMs));
    EXPECT_EQ(SetWndLayered(w, 0, 255, 0), 0);
    EXPECT_TRUE(stillHung()) << "the call waited for the window";
    // It keeps the layering, which needs its thread to go, but shows opaque.
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_TRUE(layered());
    ASSERT_EQ(GetWndLayered(w, nullptr, &alpha, &flags), 1);
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    ASSERT_TRUE(IsWndResponding(w, 2 * kHangMs));
    EXPECT_EQ(SetWndLayered(w, 0, 255, 0), 1);
    EXPECT_FALSE(layered());
}

} // namespace
