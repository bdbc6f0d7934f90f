// The settings program with the real main program: a rule picked from a live window and a
// remapping entry made on the mouse-button page take effect in Kelo64.exe after the control
// codes. Kept apart from the settings program's own tests, whose test process loads the hook
// DLL of its folder itself: here the main program's hooks map another copy into this process.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "settings/pages_fixture_win_test.h"
#include "tests/harness/hook_exports.h"

using namespace harness;
using namespace setdlg;

namespace {

using SettingsWithMain = PagesTest;

// The whole road: a wheel rule made by dragging the picker onto a probe window of another
// process, saved with Apply, and applied by the real main program after code 4: the wheel
// scrolls the picked window as the rule says and another window as the global word says.
TEST_F(SettingsWithMain, PickedRuleTakesEffectInTheWheel) {
    ASSERT_TRUE(dir.Copy(L"Kelo64.exe"));
    WriteIni("[FLAGS]\r\nMainFlag=0x0\r\nWheelFlag=0x00030011\r\n");
    Process kelo = StartKelo(dir);
    HWND keloWnd = WaitKeloWindow(kelo.pid(), kWait);
    ASSERT_TRUE(keloWnd);
    Probe a, b;
    ASSERT_TRUE(a.Start() && b.Start());
    auto show = [](Probe& p, const wchar_t* cls, RECT rect, bool scrolls) {
        WindowParams s;
        s.cls = cls;
        s.title = cls;
        s.rect = rect;
        s.style = WS_OVERLAPPEDWINDOW | (scrolls ? WS_VSCROLL : 0);
        if (scrolls) {
            s.flags = probe::PF_SCROLLS;
            s.vscroll = {SB_VERT, 0, 100, 10, 50};
        }
        HWND h = p.Create(s);
        if (h) p.Show(h, SW_SHOWNOACTIVATE);
        return h;
    };
    HWND ruled = show(b, L"KeloWheelRuled", {960, 60, 1260, 300}, true);
    HWND plain = show(b, L"KeloWheelPlain", {960, 400, 1260, 640}, true);
    ASSERT_TRUE(ruled && plain);

    auto [frame, page] = OpenRulePage(3);
    ASSERT_TRUE(page);
    HWND editor = OpenNewRule(page);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(DragPicker(editor, CenterOf(ruled), L"wheel_rule_editor_picking.png"));
    ASSERT_TRUE(WaitUntil([&] { return Field(editor, kClass) == L"KeloWheelRuled"; }, kWait));
    EXPECT_EQ(Field(editor, kTitle), L"KeloWheelRuled") << "a new rule takes the window's caption";
    EXPECT_EQ(_wcsicmp(Field(editor, kFile).c_str(), b.path().c_str()), 0)
        << "the probe's program file";
    // One line per notch, converted to scroll messages.
    SendMessageW(GetDlgItem(editor, 1125), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(GetDlgItem(editor, 1143), CB_SETCURSEL, 1, 0);
    Shot(editor, L"wheel_rule_editor.png");
    std::wstring picked = Field(editor, kFile);
    ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }, kWait));
    ASSERT_TRUE(ClickControl(GetDlgItem(page, kApply)));
    // The page is done once Apply is off again: it saved the file, then posted code 4. The
    // file is read only then: a save replaces it, which fails while it is open here.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(page, kApply)); }, kWait));
    std::string path(picked.begin(), picked.end());
    EXPECT_EQ(dir.Read(L"MapFlag.ini"),
              "0x0061|0x00010015|0|KeloWheelRuled|0|" + path + "|14|KeloWheelRuled\r\n");
    // The main program rebuilds its image on code 4, which is in its queue already.
    ASSERT_TRUE(SettleKelo(keloWnd, kWait));

    HWND fa = show(a, kProbeClass, {40, 60, 340, 360}, false);
    ASSERT_TRUE(fa);
    // Wine routes the wheel to the window under the cursor unless the focused thread holds the
    // capture; with it, the turn reaches the focused thread first, as on Windows.
    ASSERT_TRUE(a.Foreground(fa) && a.Focus(fa) && a.SetCapture(fa));
    auto linesFor = [&](HWND h) {
        const int64_t mark = b.Mark();
        const POINT pt = CenterOf(h);
        if (!Wheel(pt.x, pt.y, -WHEEL_DELTA)) return -1;
        if (!b.WaitMessage(h, WM_VSCROLL, kWait, nullptr, mark,
                           [](const Msg& m) { return LOWORD(m.wParam) == SB_ENDSCROLL; }))
            return -1;
        int n = 0;
        for (const Msg& m : b.Messages(mark, h, WM_VSCROLL))
            n += LOWORD(m.wParam) != SB_ENDSCROLL;
        return n;
    };
    EXPECT_EQ(linesFor(ruled), 1) << "the picked rule";
    EXPECT_EQ(linesFor(plain), 3) << "the global word";
    a.ReleaseCapture(fa);
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    StopKelo(kelo);
}

// A remapping entry made on page 6 is saved; after code 2 the main program's remapping command
// finds it and starts the low-level mouse worker, which it refuses without an enabled entry.
// (What the worker does with the entry is the remapping's own tests'.)
TEST_F(SettingsWithMain, ButtonEntryStartsTheMainProgramsRemapping) {
    ASSERT_TRUE(dir.Copy(L"Kelo64.exe"));
    WriteIni("[FLAGS]\r\nMainFlag=0x0\r\n");
    HookExports dll;
    ASSERT_TRUE(dll.Load(dir.File(L"KHookW64.dll")));
    MessageRecorder tester;
    auto remapHeld = [&] {
        uint8_t block[88] = {};
        int r = dll.SetHookLLMouse(tester.hwnd(), 0x8018, block, 0);
        if (r == 1) dll.UnHookLLMouse();
        return r == -1;
    };
    Process kelo = StartKelo(dir);
    HWND keloWnd = WaitKeloWindow(kelo.pid(), kWait);
    ASSERT_TRUE(keloWnd);
    constexpr WPARAM kCmdButtonRemap = 40007;
    auto toggleRemap = [&] {
        DWORD_PTR r;
        SendMessageTimeoutW(keloWnd, WM_COMMAND, kCmdButtonRemap, 0, SMTO_NORMAL, kWait, &r);
    };
    toggleRemap();
    EXPECT_FALSE(remapHeld()) << "no entry, no remapping";

    HWND frame = Start(L"6");
    ASSERT_TRUE(frame);
    HWND page = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (page = VisiblePage(frame)) && GetDlgItem(page, 1091); }, kWait));
    ASSERT_TRUE(ClickControl(GetDlgItem(page, kNew)));
    HWND editor = WaitDialogWith(1084);
    ASSERT_TRUE(editor);
    SendMessageW(GetDlgItem(editor, 1086), WM_USER + 2, 0x41, 0);
    ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }, kWait));
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    const std::string ini = Ini();
    EXPECT_NE(ini.find("SetNum=1\r\nBtnSet0=0x034000:0x00000041\r\n"), std::string::npos) << ini;
    // Code 2, posted before the settings program ended, makes the main program reload.
    ASSERT_TRUE(SettleKelo(keloWnd, kWait));
    toggleRemap();
    EXPECT_TRUE(WaitUntil(remapHeld, kWait)) << "the main program took the entry";
    toggleRemap();
    StopKelo(kelo);
    dll.Free();
}

} // namespace
