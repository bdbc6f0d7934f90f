// The settings program speaks the user's interface language: Japanese on a Japanese system,
// English (United States) elsewhere. Pictures of every page and editor in both languages, for
// looking at them and for docs/settings/: build/mingw/screenshots/settings-ja-*.png and
// settings-en-*.png.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "settings/setdlg_fixture_win_test.h"

using namespace harness;
using namespace setdlg;

namespace {

// The pictures are named after the user's language and the frame's Cancel button says which
// language it speaks. The suite runs once on a Japanese system and once, as its own test, on an
// English one (Wine takes the language from the locale its processes start in). The rule pages
// show the shipped templates, as on a first start.
TEST_F(SettingsProgram, EveryPageInTheUsersLanguage) {
    const bool english = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH;
    const wchar_t* tag = english ? L"en" : L"ja";
    const std::string here = __FILE__;
    const std::string templates = "Z:" + here.substr(0, here.rfind("settings")) + "main/templates/";
    for (const char* t : {"InitFlag.ini", "InitWnd.ini"}) {
        std::wstring to = dir.File(std::wstring(t, t + std::strlen(t)).c_str());
        ASSERT_TRUE(
            CopyFileA((templates + t).c_str(), std::string(to.begin(), to.end()).c_str(), FALSE));
    }
    auto shot = [&](HWND h, const std::wstring& what) {
        DWORD_PTR r;
        SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &r);
        PumpFor(300);
        // As its user sees it: the window active, its title bar drawn so.
        EXPECT_TRUE(SaveActiveWindowPng(h, ShotDir() + L"settings-" + tag + L"-" + what + L".png"))
            << "not shown active";
    };
    // A dialog of the program other than the frame, holding control `id`.
    auto dialogWith = [&](HWND frame, int id) {
        HWND found = nullptr;
        WaitUntil(
            [&] {
                for (HWND h : WindowsOfProcess(proc.pid(), true))
                    if (h != frame && GetDlgItem(h, id)) found = h;
                return found != nullptr;
            },
            kWait);
        return found;
    };
    for (int page = 0; page < 7; ++page) {
        SCOPED_TRACE(page);
        HWND frame = Start(std::to_wstring(page));
        ASSERT_TRUE(frame);
        // The picture waits until the frame has painted, its button texts set.
        shot(frame, L"page" + std::to_wstring(page));
        wchar_t text[64] = {};
        GetWindowTextW(GetDlgItem(frame, IDCANCEL), text, 64);
        EXPECT_STREQ(text, english ? L"Cancel" : L"キャンセル");
        // The editors: of the first rule on the rule pages, of a new entry on the mouse-button
        // page.
        HWND p = VisiblePage(frame);
        ASSERT_TRUE(p);
        if (page == 3 || page == 4 || page == 6) {
            if (page != 6) {
                // A click on the first row selects it (list view messages carry no pointers
                // across processes).
                HWND list = GetDlgItem(p, 1162);
                RECT lr, hr;
                GetWindowRect(list, &lr);
                GetWindowRect(FindWindowExW(list, nullptr, L"SysHeader32", nullptr), &hr);
                ASSERT_TRUE(Click(lr.left + 60, hr.bottom + 8));
                ASSERT_TRUE(WaitUntil(
                    [&] {
                        return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                            LVNI_SELECTED) == 0;
                    },
                    kWait));
                PostMessageW(p, WM_COMMAND, 1163, 0);
            } else {
                PostMessageW(p, WM_COMMAND, 1164, 0);
            }
            HWND editor = dialogWith(frame, page == 6 ? 1084 : 1177);
            ASSERT_TRUE(editor);
            if (page == 3) {
                EXPECT_EQ(TextOf(GetDlgItem(editor, 1175)), L"") << "no id, no -1";
            }
            shot(editor, page == 3   ? L"wheel-rule-editor"
                         : page == 4 ? L"window-rule-editor"
                                     : L"button-entry-editor");
            PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }, kWait));
        }
        EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    }
    proc = StartProcess(dir.File(L"KSetDlg64.exe"), L"7", dir.path());
    ASSERT_TRUE(proc.ok());
    HWND debug = dialogWith(nullptr, 1183);
    ASSERT_TRUE(debug);
    shot(debug, L"debug-dialog");
    PostMessageW(debug, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(proc.Wait(kWait));
}

} // namespace
