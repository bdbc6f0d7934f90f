// Pictures of every page at 96 dpi and of the first page at 144 dpi, for looking at them:
// build/mingw/screenshots/. The program is per-monitor DPI aware: at 144 dpi its frame is
// half as large again, drawn with a larger font rather than stretched.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "settings/setdlg_fixture_win_test.h"

using namespace harness;
using namespace setdlg;

namespace {

// Wine reads the DPI once per process from here; a program started later sees the new value.
class LogPixels {
  public:
    explicit LogPixels(DWORD dpi) { Set(dpi); }
    ~LogPixels() { Set(96); }

  private:
    static void Set(DWORD dpi) {
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi,
                        sizeof dpi);
    }
};

class Shots : public SettingsProgram {
  protected:
    // Starts on the page, lets it paint, saves it; the frame's width.
    int Shoot(int page, const wchar_t* name) {
        HWND frame = Start(std::to_wstring(page));
        EXPECT_TRUE(frame);
        if (!frame) return 0;
        DWORD_PTR r;
        SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &r);
        PumpFor(300);
        EXPECT_TRUE(SaveActiveWindowPng(frame, ShotDir() + name)) << page;
        RECT fr;
        GetWindowRect(frame, &fr);
        EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
        return fr.right - fr.left;
    }
};

TEST_F(Shots, EveryPageAt96AndTheFirstAt144Dpi) {
    int width96 = 0;
    for (int page = 0; page < 7; ++page) {
        const std::wstring name = L"settings-page" + std::to_wstring(page) + L"-96dpi.png";
        const int w = Shoot(page, name.c_str());
        if (page == 0) width96 = w;
    }
    int width144;
    {
        LogPixels dpi(144);
        width144 = Shoot(0, L"settings-page0-144dpi.png");
    }
    EXPECT_NEAR(width144, width96 * 3 / 2, width96 / 10) << width96 << " at 96 dpi";
}

} // namespace
