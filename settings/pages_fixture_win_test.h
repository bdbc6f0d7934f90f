#pragma once
// The settings program's pages and dialogs driven as a user does, for the tests of the rule
// pages, the hotkey and mouse-button pages, the debug dialog and the end-to-end tests with the
// main program: the editor a page opened, a row selected by click and keys, the window picker
// dragged, message boxes of a window, pictures once a window is painted.
#include "settings/setdlg_fixture_win_test.h"

#include <cstdio>

#include "common/notify.h"

namespace setdlg {

using namespace harness;

constexpr int kList = 1162, kEdit = 1163, kNew = 1164, kDelete = 1165, kUp = 1166, kApply = 1168;
constexpr int kPicker = 1177, kTitle = 1173, kFile = 1174, kClass = 1176, kBitness = 1161;

class PagesTest : public SettingsProgram {
  protected:
    // A visible top-level dialog of the program that holds control `id`: the rule editor
    // (the picker icon), the mouse-button entry editor, the debug dialog.
    HWND WaitDialogWith(int id) {
        HWND found = nullptr;
        WaitUntil(
            [&] {
                for (HWND h : WindowsOfProcess(proc.pid(), true))
                    if (GetDlgItem(h, id)) found = h;
                return found != nullptr;
            },
            kWait);
        return found;
    }
    HWND WaitEditor() { return WaitDialogWith(kPicker); }
    HWND PageOf(HWND frame, int index) {
        HWND page = nullptr;
        WaitUntil(
            [&] {
                return CurrentTab(frame) == index && (page = VisiblePage(frame)) &&
                       GetDlgItem(page, kList);
            },
            kWait);
        return page;
    }
    // Selects row `row` as a user does: a click on the first row, then the arrow keys.
    bool SelectRow(HWND page, int row) {
        HWND list = GetDlgItem(page, kList);
        HWND header = FindWindowExW(list, nullptr, L"SysHeader32", nullptr);
        RECT lr, hr;
        GetWindowRect(list, &lr);
        GetWindowRect(header, &hr);
        if (!Click(lr.left + 60, hr.bottom + 8)) return false;
        for (int i = 0; i < row; ++i)
            KeyChord({VK_DOWN});
        return WaitUntil(
            [&] {
                return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                    LVNI_SELECTED) == row;
            },
            kWait);
    }
    int RowCount(HWND page) {
        return static_cast<int>(SendMessageW(GetDlgItem(page, kList), LVM_GETITEMCOUNT, 0, 0));
    }
    // Selects row `row` and clicks the page's button `id`.
    bool ClickForRow(HWND page, int row, int id) {
        return SelectRow(page, row) && ClickControl(GetDlgItem(page, id));
    }
    // Selects row `row`, deletes it with the button and waits until `left` rows remain.
    bool DeleteRow(HWND page, int row, int left) {
        return ClickForRow(page, row, kDelete) &&
               WaitUntil([&] { return RowCount(page) == left; }, kWait);
    }
    // Starts on rule page `index` ("3" or "4"); its window, null when it did not appear.
    HWND StartOnRulePage(int index, HWND* frame) {
        *frame = Start(std::to_wstring(index));
        return *frame ? PageOf(*frame, index) : nullptr;
    }
    struct RulePageAt {
        HWND frame;
        HWND page; // null when it did not appear
    };
    RulePageAt OpenRulePage(int index) {
        RulePageAt at{};
        at.page = StartOnRulePage(index, &at.frame);
        return at;
    }
    // Clicks New on a rule page; the rule editor it opens, null when none appeared.
    HWND OpenNewRule(HWND page) {
        return ClickControl(GetDlgItem(page, kNew)) ? WaitEditor() : nullptr;
    }
    // Drags the picker icon onto (x, y), looks at the outline, and lets go.
    bool DragPicker(HWND editor, POINT to, const wchar_t* shot) {
        POINT from = CenterOf(GetDlgItem(editor, kPicker));
        if (!MouseMove(from.x, from.y) || !MouseButton(kLeft, true)) return false;
        for (int i = 1; i <= 4; ++i)
            MouseMove(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
        if (shot) Shot(GetDesktopWindow(), shot);
        // The release carries its point: under Wine a pointer event read late may put the
        // cursor back for a moment where it was before.
        return MouseMove(to.x, to.y) && MouseButtonAt(to.x, to.y, kLeft, false);
    }
    std::wstring Field(HWND dlg, int id) { return TextOf(GetDlgItem(dlg, id)); }
    // A message box that `owner` shows, and its text.
    HWND WaitBoxOf(HWND owner, std::wstring* text) {
        HWND found = nullptr;
        WaitUntil(
            [&] {
                for (HWND h : WindowsOfProcess(proc.pid(), true))
                    if (GetWindow(h, GW_OWNER) == owner && ClassOf(h) == L"#32770") found = h;
                return found != nullptr;
            },
            kWait);
        if (found && text) *text = TextOf(GetDlgItem(found, 0xFFFF));
        return found;
    }
    // A picture of a window once its process has painted it.
    void Shot(HWND h, const wchar_t* name) {
        DWORD_PTR r;
        SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &r);
        PumpFor(300);
        SaveWindowPng(h, ShotDir() + name);
    }
};

} // namespace setdlg
