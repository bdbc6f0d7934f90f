// The settings program speaks the user's interface language: Japanese on a Japanese system,
// English (United States) elsewhere. Pictures of every page in both languages, for looking at
// them: build/mingw/screenshots/settings-ja-page<N>.png and settings-en-page<N>.png.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "settings/setdlg_fixture_win_test.h"

using namespace harness;
using namespace setdlg;

namespace {

// The pictures are named after the user's language and the frame's Cancel button says which
// language it speaks. The suite runs once on a Japanese system and once, as its own test, on an
// English one (Wine takes the language from the locale its processes start in).
TEST_F(SettingsProgram, EveryPageInTheUsersLanguage) {
    const bool english = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH;
    const wchar_t* tag = english ? L"en" : L"ja";
    for (int page = 0; page < 7; ++page) {
        SCOPED_TRACE(page);
        HWND frame = Start(std::to_wstring(page));
        ASSERT_TRUE(frame);
        DWORD_PTR r;
        SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &r);
        PumpFor(300);
        wchar_t text[64] = {};
        GetWindowTextW(GetDlgItem(frame, IDCANCEL), text, 64);
        EXPECT_STREQ(text, english ? L"Cancel" : L"キャンセル");
        const std::wstring name =
            std::wstring(L"settings-") + tag + L"-page" + std::to_wstring(page) + L".png";
        EXPECT_TRUE(SaveWindowPng(frame, ShotDir() + name));
        EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    }
}

} // namespace
