// The hotkey page, the mouse-button page with its entry editor and the debug dialog, end to
// end with the real KSetDlg64.exe: the checks on OK with their questions, what is saved.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/pages_fixture_win_test.h"

using namespace harness;
using namespace setdlg;

namespace {

constexpr int kHkProp = 1101, kHkPause = 1102, kBtnList = 1091, kBtnHotkey = 1206;

class KeyPages : public PagesTest {
  protected:
    // Starts on `page` and waits until the page holding `control` shows; that page or null.
    HWND StartOnPageWith(const wchar_t* page, int control, HWND* frame) {
        *frame = Start(page);
        HWND p = nullptr;
        if (*frame)
            WaitUntil([&] { return (p = VisiblePage(*frame)) && GetDlgItem(p, control); }, kWait);
        return p && GetDlgItem(p, control) ? p : nullptr;
    }
    HWND Focused(HWND w) {
        GUITHREADINFO gi = {};
        gi.cbSize = sizeof gi;
        GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &gi);
        return gi.hwndFocus;
    }
    // Answers the question box `frame` shows with `button`; its text.
    std::wstring Answer(HWND owner, int button) {
        std::wstring text;
        HWND box = WaitBoxOf(owner, &text);
        EXPECT_TRUE(box) << "no question";
        if (box) {
            EXPECT_EQ(TextOf(box), L" Warning ");
            CloseMessageBox(box, button);
            WaitUntil([&] { return !IsWindow(box); }, kWait);
        }
        return text;
    }
};

const char kFlags[] =
    "[FLAGS]\r\nMainFlag=0x05030004\r\nWheelFlag=0x053F0BE9\r\nWndFlag=0x050A040D\r\n";

// Two fields with Alt+F1: the question, and yes keeps the frame on the page with the later
// field focused; no goes on to the registration test and saves.
TEST_F(KeyPages, DuplicateHotkeysAreQuestioned) {
    const std::string written =
        std::string(kFlags) + "[HotKey]\r\nHkProp=0x170\r\nHkPause=0x170\r\nHkWndTop=0x570\r\n";
    WriteIni(written);
    HWND frame = Start(L"5");
    ASSERT_TRUE(frame);
    HWND page = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (page = VisiblePage(frame)) && GetDlgItem(page, kHkProp); }, kWait));
    Shot(frame, L"page5_hotkeys.png");
    ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
    std::wstring text = Answer(frame, IDYES);
    EXPECT_NE(text.find(L"重複"), std::wstring::npos);
    EXPECT_TRUE(WaitUntil([&] { return Focused(page) == GetDlgItem(page, kHkPause); }, kWait))
        << "the later of the two";
    EXPECT_TRUE(proc.Running());
    EXPECT_EQ(CurrentTab(frame), 5);

    ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
    Answer(frame, IDNO);
    EXPECT_TRUE(proc.Wait(kWait));
    EXPECT_EQ(proc.ExitCode(), 1u);
    // Kept as the user wrote them: nothing changed, so no byte changed.
    EXPECT_EQ(Ini(), written);
}

// Each of the fifteen fields shows the key of its own setting and changes only that one: the
// settings file gives every hotkey a different key (Ctrl+Alt+Shift+F1 ... F15).
TEST_F(KeyPages, EveryFieldHoldsItsOwnHotkey) {
    const struct {
        const char* name;
        int field;
    } hotkeys[] = {
        {"HkProp", 1101},    {"HkPause", 1102},    {"HkLayTop", 1106},  {"HkWndTop", 1107},
        {"HkWndBtm", 1108},  {"HkPrioHigh", 1062}, {"HkPrioLow", 1063}, {"HkWndMin", 1109},
        {"HkWndMax", 1110},  {"HkWndClose", 1111}, {"HkVolUp", 1114},   {"HkVolDown", 1115},
        {"HkVolMute", 1116}, {"HkExec1", 1103},    {"HkExec2", 1104},
    };
    std::string ini = std::string(kFlags) + "[HotKey]\r\n";
    char line[64];
    for (size_t i = 0; i < std::size(hotkeys); ++i) {
        snprintf(line, sizeof line, "%s=0x%X\r\n", hotkeys[i].name,
                 0x770u + static_cast<unsigned>(i));
        ini += line;
    }
    WriteIni(ini);
    HWND frame = Start(L"5");
    ASSERT_TRUE(frame);
    HWND page = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (page = VisiblePage(frame)) && GetDlgItem(page, kHkProp); }, kWait));
    for (size_t i = 0; i < std::size(hotkeys); ++i)
        EXPECT_EQ(SendDlgItemMessageW(page, hotkeys[i].field, WM_USER + 1, 0, 0),
                  static_cast<LRESULT>(0x770 + i))
            << hotkeys[i].name << " in field " << hotkeys[i].field;
    // Two neighbours get new keys (Ctrl+Shift+F1, Ctrl+Shift+F2); the file changes in those only.
    ASSERT_EQ(SendDlgItemMessageW(page, 1106, WM_USER + 2, 0x670, 0), 1);
    ASSERT_EQ(SendDlgItemMessageW(page, 1107, WM_USER + 2, 0x671, 0), 1);
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    // Unchanged keys keep their text as written; the value is what counts.
    const std::string saved = Ini();
    auto savedValue = [&](const char* name) -> long {
        const std::string key = std::string("\n") + name + "=";
        const size_t at = saved.find(key);
        return at == std::string::npos ? -1 : strtol(saved.c_str() + at + key.size(), nullptr, 16);
    };
    for (size_t i = 0; i < std::size(hotkeys); ++i) {
        const long want = hotkeys[i].field == 1106   ? 0x670
                          : hotkeys[i].field == 1107 ? 0x671
                                                     : 0x770 + static_cast<long>(i);
        EXPECT_EQ(savedValue(hotkeys[i].name), want) << hotkeys[i].name << " in\n" << saved;
    }
}

// A combination another program holds is questioned too; yes focuses its field.
TEST_F(KeyPages, CombinationHeldByAnotherProgramIsQuestioned) {
    ASSERT_TRUE(RegisterHotKey(nullptr, 7, MOD_ALT | MOD_SHIFT, VK_F7));
    WriteIni(std::string(kFlags) + "[HotKey]\r\nHkProp=0x476\r\nHkPause=0x576\r\n");
    HWND frame = Start(L"5");
    ASSERT_TRUE(frame);
    HWND page = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (page = VisiblePage(frame)) && GetDlgItem(page, kHkProp); }, kWait));
    ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
    std::wstring text = Answer(frame, IDYES);
    EXPECT_NE(text.find(L"登録"), std::wstring::npos);
    EXPECT_TRUE(WaitUntil([&] { return Focused(page) == GetDlgItem(page, kHkPause); }, kWait));
    EXPECT_TRUE(proc.Running());
    UnregisterHotKey(nullptr, 7);
    EXPECT_EQ(Leave(frame, IDOK), 1u) << "free again";
}

// A new entry made in the entry editor is listed and saved in the "MouseBtn" section.
TEST_F(KeyPages, NewButtonEntryIsSaved) {
    WriteIni(kFlags);
    HWND frame = nullptr;
    HWND page = StartOnPageWith(L"6", kBtnList, &frame);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ClickControl(GetDlgItem(page, kNew)));
    HWND editor = WaitDialogWith(1084);
    ASSERT_TRUE(editor);
    // Right click with Shift held becomes Alt+A.
    SendMessageW(GetDlgItem(editor, 1084), CB_SETCURSEL, 1, 0);
    SendMessageW(GetDlgItem(editor, 1214), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(GetDlgItem(editor, 1086), WM_USER + 2, 0x141, 0);
    Shot(editor, L"button_entry_editor.png");
    ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDOK)));
    ASSERT_TRUE(WaitUntil(
        [&] { return SendMessageW(GetDlgItem(page, kBtnList), LVM_GETITEMCOUNT, 0, 0) == 1; },
        kWait));
    Shot(frame, L"page6_mouse_buttons.png");
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    const std::string ini = Ini();
    EXPECT_NE(ini.find("SetNum=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("BtnSet0=0x031400:0x00000141\r\n"), std::string::npos) << ini;
}

// One right double click where a hidden execution hotkey sits shows its label and its field.
TEST_F(KeyPages, OneRightDoubleClickShowsAnExecutionHotkey) {
    WriteIni(kFlags);
    for (int target : {1096, 1103}) { // the label of ExecFile1, then its field
        HWND frame = Start(L"5");
        ASSERT_TRUE(frame);
        HWND page = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] { return (page = VisiblePage(frame)) && GetDlgItem(page, kHkProp); }, kWait));
        HWND label = GetDlgItem(page, 1096), field = GetDlgItem(page, 1103);
        ASSERT_FALSE(IsWindowVisible(label));
        ASSERT_FALSE(IsWindowVisible(field));
        RECT r;
        GetWindowRect(GetDlgItem(page, target), &r);
        ASSERT_TRUE(MouseMove(r.left + 4, (r.top + r.bottom) / 2));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(MouseButton(kRight, true));
            ASSERT_TRUE(MouseButton(kRight, false));
        }
        EXPECT_TRUE(
            WaitUntil([&] { return IsWindowVisible(label) && IsWindowVisible(field); }, kWait))
            << target << ": label " << IsWindowVisible(label) << ", field "
            << IsWindowVisible(field);
        EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    }
}

// The registration question names the key another program holds.
TEST_F(KeyPages, TheRegistrationQuestionNamesTheKey) {
    ASSERT_TRUE(RegisterHotKey(nullptr, 7, MOD_ALT | MOD_SHIFT, VK_F7));
    WriteIni(std::string(kFlags) + "[HotKey]\r\nHkPause=0x576\r\n");
    HWND frame = Start(L"5");
    ASSERT_TRUE(frame);
    ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
    std::wstring text = Answer(frame, IDNO);
    EXPECT_NE(text.find(L"Shift + Alt + F7"), std::wstring::npos)
        << std::string(text.begin(), text.end());
    UnregisterHotKey(nullptr, 7);
    EXPECT_TRUE(proc.Wait(kWait));
}

// A double click on the result field with a mouse button makes that button the output: the
// only way to remap a button to a button in the editor. No modifier menu opens on the way.
TEST_F(KeyPages, ADoubleClickMakesAMouseButtonTheOutput) {
    WriteIni(kFlags);
    HWND frame = nullptr;
    HWND page = StartOnPageWith(L"6", kBtnList, &frame);
    ASSERT_TRUE(page);
    struct Case {
        Button button;
        uint32_t code;
    };
    const Case cases[] = {{kLeft, 0x01}, {kRight, 0x02}, {kMiddle, 0x04}, {kX1, 0x05}, {kX2, 0x06}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        ASSERT_TRUE(ClickControl(GetDlgItem(page, kNew)));
        HWND editor = WaitDialogWith(1084);
        ASSERT_TRUE(editor);
        HWND field = GetDlgItem(editor, 1086);
        const POINT at = CenterOf(field);
        ASSERT_TRUE(MouseMove(at.x, at.y));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(MouseButton(c.button, true));
            ASSERT_TRUE(MouseButton(c.button, false));
        }
        EXPECT_TRUE(WaitUntil(
            [&] { return static_cast<uint32_t>(SendMessageW(field, WM_USER + 1, 0, 0)) == c.code; },
            kWait))
            << "value " << SendMessageW(field, WM_USER + 1, 0, 0);
        if (c.button == kRight) Shot(editor, L"button_entry_right_double_click.png");
        for (HWND h : WindowsOfProcess(proc.pid(), true))
            EXPECT_NE(ClassOf(h), L"#32768") << "a menu opened";
        ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDOK)));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }, kWait));
    }
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    const std::string ini = Ini();
    EXPECT_NE(ini.find("SetNum=5\r\n"), std::string::npos) << ini;
    for (const Case& c : cases) {
        char value[40];
        std::snprintf(value, sizeof value, "=0x034000:0x%08X\r\n", static_cast<unsigned>(c.code));
        EXPECT_NE(ini.find(value), std::string::npos) << value << ini;
    }
}

// The debug dialog saves "DebugFlag" and "HkDbgHook" and nothing else; a bit without a box
// is gone.
TEST_F(KeyPages, DebugDialogSavesItsTwoKeysOnly) {
    const std::string before =
        std::string(kFlags) + "DebugFlag=0x00040010\r\n[HotKey]\r\nHkProp=0x241\r\n";
    WriteIni(before);
    proc = StartProcess(dir.File(L"KSetDlg64.exe"), L"7", dir.path());
    ASSERT_TRUE(proc.ok());
    HWND dlg = WaitDialogWith(1183);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(TextOf(dlg), L"Kelo デバッグ設定");
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1187), BM_GETCHECK, 0, 0), BST_CHECKED)
        << "bit 4: WH_GETMESSAGE";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1198))) << "WH_MOUSE_LL cannot be blocked";
    SendMessageW(GetDlgItem(dlg, 1181), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(GetDlgItem(dlg, 1206), WM_USER + 2, 0x548, 0);
    Shot(dlg, L"debug_dialog.png");
    // It has no owner: it opens in the middle of the screen, not in its top-left corner.
    RECT r;
    GetWindowRect(dlg, &r);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    EXPECT_LE(std::abs(cx - GetSystemMetrics(SM_CXSCREEN) / 2), 40) << r.left << "," << r.top;
    EXPECT_LE(std::abs(cy - GetSystemMetrics(SM_CYSCREEN) / 2), 60) << r.left << "," << r.top;
    ASSERT_TRUE(ClickControl(GetDlgItem(dlg, IDOK)));
    ASSERT_TRUE(proc.Wait(kWait));
    EXPECT_EQ(proc.ExitCode(), 1u);
    EXPECT_EQ(Ini(),
              std::string(kFlags) +
                  "DebugFlag=0x01000010\r\n[HotKey]\r\nHkProp=0x241\r\nHkDbgHook=0x00000548\r\n");
}

} // namespace
