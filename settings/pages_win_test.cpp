// Pages 0 to 2 end to end: each control changes exactly its bit or field in the saved file,
// hidden options appear on a right double click, the Startup box makes and removes the
// shortcut.
//
// Wine here has no sound device: page 2 finds no mixer, so (as on a Windows machine without
// audio) its volume controls are disabled and OK stores the volume area as 0 and clears
// DesktopVolume.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "settings/resource.h"
#include "settings/setdlg_fixture_win_test.h"

using namespace harness;
using namespace setdlg;

namespace {

// The words saved when OK is pressed with no settings file and nothing changed, as the "nothing"
// rows check. Expectations are written as these values with single bits flipped, or spelled out
// where a field changes.
constexpr uint32_t kMain = 0x05030004, kWheel = 0x053F0BE9, kWnd = 0x050A040D;

struct Words {
    uint32_t main, wheel, wnd;
};

// Finds the first "key=" in the text, so a longer key ending in the same name would match too if
// it came earlier. Base 16 accepts the value with or without 0x and stops at the line end. A
// missing key yields 0xDEADBEEF, which none of the expected words equals, so it shows up as a
// mismatch.
uint32_t WordOf(const std::string& ini, const char* key) {
    const size_t p = ini.find(std::string(key) + "=");
    return p == std::string::npos ? 0xDEADBEEF
                                  : static_cast<uint32_t>(std::strtoul(
                                        ini.c_str() + p + std::strlen(key) + 1, nullptr, 16));
}

// What a test does on the page before OK.
using Action = std::function<void(HWND page)>;

Action Click(int id) {
    // ASSERT_TRUE returns from this lambda only. The failure is recorded, but the caller carries
    // on to OK and the comparison.
    return [id](HWND page) { ASSERT_TRUE(ClickControl(GetDlgItem(page, id))) << id; };
}
// The order matters where the first click enables the control that the second one needs.
Action Clicks(int first, int second) {
    return [=](HWND page) {
        Click(first)(page);
        Click(second)(page);
    };
}
// Combos and scroll bars are driven by their messages: a dropped list and a thumb are slow
// and unreliable to hit under Wine.
Action Choose(int combo, int index) {
    return [=](HWND page) {
        HWND c = GetDlgItem(page, combo);
        // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would
        // raise is sent by hand. Without it the page would never run its "none" rule.
        SendMessageW(c, CB_SETCURSEL, index, 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(c));
    };
}
Action Scroll(UINT msg, int bar, int request) {
    return [=](HWND page) {
        // The page tells its bars apart by the handle in lParam. The high word, which would carry
        // a thumb position, is 0, so this suits line, page and end requests, not thumb ones.
        SendMessageW(page, msg, MAKEWPARAM(request, 0),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, bar)));
    };
}
Action Type(int edit, const wchar_t* text) {
    return [=](HWND page) {
        // WM_SETTEXT replaces the whole text and is not held back by the edit's length limit.
        SendMessageW(GetDlgItem(page, edit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    };
}

// `page` is the start argument, the tab index as text, and `expect` holds all three words so that
// a change spilling into another word is noticed.
struct Case {
    const char* what;
    const wchar_t* page;
    Action act;
    Words expect;
};

class Pages : public SettingsProgram {
  protected:
    // Starts on the page, acts, leaves with OK and returns the three words of the file.
    Words Run(const wchar_t* page, const Action& act) {
        // Without a settings file in the directory the program starts from its defaults, and the
        // expected words rely on that.
        HWND frame = Start(page);
        EXPECT_TRUE(frame);
        // The zeros returned here make the comparisons in Check fail as well, next to the failure
        // already recorded.
        if (!frame) return {};
        HWND p = VisiblePage(frame);
        EXPECT_TRUE(p);
        act(p);
        // Leave yields 1 for OK and 2 for Cancel throughout these tests.
        EXPECT_EQ(Leave(frame, IDOK), 1u);
        const std::string ini = Ini();
        // Removes what this run saved, so that the next case starts from the defaults and not from
        // the previous change.
        DeleteFileW(dir.File(L"Kelo64.ini").c_str());
        return {WordOf(ini, "MainFlag"), WordOf(ini, "WheelFlag"), WordOf(ini, "WndFlag")};
    }
    // Runs the program once per case. All three words are compared even if one differs, and `what`
    // names the case in the message.
    void Check(const Case* cases, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const Case& c = cases[i];
            const Words w = Run(c.page, c.act);
            EXPECT_EQ(w.main, c.expect.main) << c.what << std::hex << " MainFlag " << w.main;
            EXPECT_EQ(w.wheel, c.expect.wheel) << c.what << std::hex << " WheelFlag " << w.wheel;
            EXPECT_EQ(w.wnd, c.expect.wnd) << c.what << std::hex << " WndFlag " << w.wnd;
        }
    }
};

TEST_F(Pages, WheelPageControlsChangeTheirBitsOnly) {
    // Both axes have lines by default, so turning on a conversion does not trigger the three-lines
    // rule and just its bit flips. Clicking IDC_WHL_SHIFTHSCROLL turns off the only active
    // conversion and greys the bar search box, yet 0x100 stays in the expected word. Choosing
    // "none" vertically clears the F digit and bit 0x40; 0x10 was clear already. Ten columns turn
    // the 3 into A, and the reset step turns 5 into 6.
    const Case cases[] = {
        {"nothing", L"0", [](HWND) {}, {kMain, kWheel, kWnd}},
        {"WheelToPoint", L"0", Click(IDC_WHL_TOPOINT), {kMain, kWheel ^ 0x1, kWnd}},
        {"WheelActivate", L"0", Click(IDC_WHL_ACTIVATE), {kMain, kWheel ^ 0x4, kWnd}},
        {"WheelActivateMdi", L"0", Click(IDC_WHL_ACTIVATEMDI), {kMain, kWheel ^ 0x8, kWnd}},
        {"WheelToVScroll", L"0", Click(IDC_WHL_TOVSCROLL), {kMain, kWheel ^ 0x10, kWnd}},
        {"ShiftWheelToHScroll", L"0", Click(IDC_WHL_SHIFTHSCROLL), {kMain, kWheel ^ 0x20, kWnd}},
        {"VScrollBarDetect", L"0", Click(IDC_WHL_VBARDETECT), {kMain, kWheel ^ 0x40, kWnd}},
        {"HScrollBarDetect", L"0", Click(IDC_WHL_HBARDETECT), {kMain, kWheel ^ 0x80, kWnd}},
        {"ScrollBarSearch", L"0", Click(IDC_WHL_BARSEARCH), {kMain, kWheel ^ 0x100, kWnd}},
        {"PreciseScroll", L"0", Click(IDC_WHL_PRECISE), {kMain, kWheel ^ 0x200, kWnd}},
        {"ScrollLockPage", L"0", Click(IDC_WHL_SCROLLLOCK), {kMain, kWheel ^ 0x4000, kWnd}},
        {"Wow64Check", L"0", Click(IDC_WHL_WOW64), {kMain, kWheel ^ 0x10000000, kWnd}},
        // "None" vertically turns the vertical conversion and detection off.
        {"VScrollLines none", L"0", Choose(IDC_WHL_VLINES, 0), {kMain, 0x05300BA9, kWnd}},
        {"HScrollColumns 10", L"0", Choose(IDC_WHL_HCOLUMNS, 10), {kMain, 0x05AF0BE9, kWnd}},
        {"PreciseResetTime +1",
         L"0",
         Scroll(WM_HSCROLL, IDC_WHL_RESETTIME, SB_LINERIGHT),
         {kMain, 0x063F0BE9, kWnd}},
    };
    Check(cases, std::size(cases));
}

TEST_F(Pages, WindowPageControlsChangeTheirBitsOnly) {
    // Fields are read off the default digits: the opacity steps turn 05 into 06 or 04, and the
    // snap distance 0A becomes 0B with the spinner. Typed 0 is stored as 01 and typed 99 as 0x32,
    // which is 50. The NoAlphaDirectX row flips two bits, because its box has to be enabled by
    // IDC_WND_SIZEALPHA first. The Snap row shows that greying the distance does not lose it.
    const Case cases[] = {
        {"nothing", L"1", [](HWND) {}, {kMain, kWheel, kWnd}},
        {"WheelRaise", L"1", Click(IDC_WND_RAISE), {kMain ^ 0x4, kWheel, kWnd}},
        {"WheelTempAlpha", L"1", Click(IDC_WND_TEMPALPHA), {kMain ^ 0x8, kWheel, kWnd}},
        {"WheelAlpha", L"1", Click(IDC_WND_WHEELALPHA), {kMain ^ 0x10, kWheel, kWnd}},
        {"FrameDrag", L"1", Click(IDC_WND_FRAMEDRAG), {kMain ^ 0x100, kWheel, kWnd}},
        {"Snap", L"1", Click(IDC_WND_SNAP), {kMain, kWheel, kWnd ^ 0x1}},
        {"SnapInside", L"1", Click(IDC_WND_SNAPINSIDE), {kMain, kWheel, kWnd ^ 0x80}},
        {"MoveAlpha", L"1", Click(IDC_WND_MOVEALPHA), {kMain, kWheel, kWnd ^ 0x100}},
        {"SizeAlpha", L"1", Click(IDC_WND_SIZEALPHA), {kMain, kWheel, kWnd ^ 0x200}},
        // Enabled only while moving or sizing is translucent.
        {"NoAlphaDirectX",
         L"1",
         Clicks(IDC_WND_SIZEALPHA, IDC_WND_NOALPHADX),
         {kMain, kWheel, kWnd ^ 0x200 ^ 0x400}},
        {"SizeTip", L"1", Click(IDC_WND_SIZETIP), {kMain, kWheel, kWnd ^ 0x1000}},
        {"MoveSizeAlpha +1",
         L"1",
         Scroll(WM_HSCROLL, IDC_WND_ALPHA, SB_LINERIGHT),
         {kMain, kWheel, 0x060A040D}},
        {"InitialAlpha -1",
         L"1",
         Scroll(WM_HSCROLL, IDC_WND_INITALPHA, SB_LINELEFT),
         {0x04030004, kWheel, kWnd}},
        {"SnapPixels spinner up",
         L"1",
         Scroll(WM_VSCROLL, IDC_WND_SNAPSPIN, SB_LINEUP),
         {kMain, kWheel, 0x050B040D}},
        {"SnapPixels 0", L"1", Type(IDC_WND_SNAPPIXELS, L"0"), {kMain, kWheel, 0x0501040D}},
        {"SnapPixels 99", L"1", Type(IDC_WND_SNAPPIXELS, L"99"), {kMain, kWheel, 0x0532040D}},
    };
    Check(cases, std::size(cases));
}

// Wine's audio probe always fails: the volume controls are greyed, spinner included, and OK
// keeps "DesktopVolume" and "VolumeArea" (bits 16-18) as stored.
TEST_F(Pages, OtherPageControlsChangeTheirBitsOnly) {
    {
        // This first run looks at the controls and leaves with Cancel, so no file is written
        // before the cases below, which need the defaults.
        HWND frame = Start(L"2");
        ASSERT_TRUE(frame);
        HWND page = VisiblePage(frame);
        ASSERT_TRUE(page);
        for (int id : {IDC_OTH_VOLAREA, IDC_OTH_DESKTOPVOL, IDC_OTH_VOLSTEP, IDC_OTH_VOLSPIN})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
        // Being greyed must not hide the state: the stored bit is still shown as a check mark.
        EXPECT_EQ(SendMessageW(GetDlgItem(page, IDC_OTH_DESKTOPVOL), BM_GETCHECK, 0, 0),
                  BST_CHECKED)
            << "shows what is stored";
        EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    }
    const Case cases[] = {
        {"nothing", L"2", [](HWND) {}, {kMain, kWheel, kWnd}},
        {"NoTrayIcon", L"2", Click(IDC_OTH_NOTRAY), {kMain ^ 0x20, kWheel, kWnd}},
        {"NoWheelClick", L"2", Click(IDC_OTH_NOWHEELCLICK), {kMain ^ 0x40, kWheel, kWnd}},
        {"IconBitmaps", L"2", Click(IDC_OTH_ICONBMP), {kMain ^ 0x80, kWheel, kWnd}},
        {"CaptionRoll", L"2", Click(IDC_OTH_CAPTIONROLL), {kMain ^ 0x200, kWheel, kWnd}},
        {"F2Rename", L"2", Click(IDC_OTH_F2RENAME), {kMain ^ 0x400, kWheel, kWnd}},
        {"EditSelectAll", L"2", Click(IDC_OTH_SELECTALL), {kMain ^ 0x800, kWheel, kWnd}},
        {"NoWinKeyStart", L"2", Click(IDC_OTH_NOWINKEY), {kMain ^ 0x1000, kWheel, kWnd}},
        {"DblClickUpFolder", L"2", Click(IDC_OTH_DBLCLICKUP), {kMain ^ 0x2000, kWheel, kWnd}},
        {"WheelClickUpFolder", L"2", Click(IDC_OTH_WHEELCLICKUP), {kMain ^ 0x4000, kWheel, kWnd}},
    };
    Check(cases, std::size(cases));
}

TEST_F(Pages, PagesNeverShownAndCancelKeepTheWords) {
    // All three values differ from the defaults, so a page writing defaults or its own idea of a
    // word would be noticed.
    WriteIni("[FLAGS]\r\nMainFlag=0xF1000003\r\nWheelFlag=0x2\r\nWndFlag=0x00FF0000\r\n");
    // Page 3 edits none of these words, and pages 0 to 2 are never created here. OK must therefore
    // write the words back exactly as read, including bits without a control.
    HWND frame = Start(L"3");
    ASSERT_TRUE(frame);
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    EXPECT_EQ(WordOf(Ini(), "MainFlag"), 0xF1000003u);
    EXPECT_EQ(WordOf(Ini(), "WheelFlag"), 0x2u);
    EXPECT_EQ(WordOf(Ini(), "WndFlag"), 0x00FF0000u);
    // Shown, changed, then Cancel: nothing is written.
    const std::string before = Ini();
    // The file from the first part is still there and serves as the reference for Cancel.
    frame = Start(L"0");
    ASSERT_TRUE(frame);
    Click(IDC_WHL_TOPOINT)(VisiblePage(frame));
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    EXPECT_EQ(Ini(), before);
    // Shown and OK: the wheel word is rebuilt (bit 0x2 is on no control), the window page's
    // words keep the bits it does not show.
    frame = Start(L"1");
    ASSERT_TRUE(frame);
    // Two pages now take part in OK: page 1 was created at the start and this message adds page 0.
    // The tab change is waited for, since leaving earlier could miss page 0.
    SendMessageW(frame, WM_USER + 114, 0, 0); // FRM_SELECTPAGE: page 0 is created too
    ASSERT_TRUE(WaitUntil([&] { return CurrentTab(frame) == 0; }, kWait));
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    // Bit 0x2 was the only one set in the stored word, so the rebuilt word has nothing left.
    EXPECT_EQ(WordOf(Ini(), "WheelFlag"), 0x00000000u) << "0x2 is dropped, lines 0, columns 0";
    EXPECT_EQ(WordOf(Ini(), "MainFlag"), 0xF1000003u);
}

// A right double click where a hidden option sits makes it appear; it then saves its state.
TEST_F(Pages, RightDoubleClickRevealsAHiddenOption) {
    struct Reveal {
        const wchar_t* page;
        int id;
        // A pointer to member picks the word in which the option's bit is expected, so one loop
        // serves all three pages.
        uint32_t Words::*word;
        uint32_t expect;
    };
    // Clicking flips whatever the default is: 0x800 is set and gets cleared, while 0x2 and 0x8000
    // are clear and get set.
    const Reveal cases[] = {
        {L"0", IDC_WHL_CTRLPAGE, &Words::wheel, kWheel ^ 0x800},
        {L"1", IDC_WND_SNAPHIDE, &Words::wnd, kWnd ^ 0x2},
        {L"2", IDC_OTH_SCROLLTIP, &Words::main, kMain ^ 0x8000},
    };
    for (const Reveal& c : cases) {
        HWND frame = Start(c.page);
        ASSERT_TRUE(frame);
        HWND page = VisiblePage(frame);
        HWND hidden = GetDlgItem(page, c.id);
        // Visibility is checked first, as the reveal would prove nothing for a box that was
        // showing already.
        ASSERT_FALSE(IsWindowVisible(hidden));
        RECT r;
        GetWindowRect(hidden, &r);
        // A hidden window keeps its rectangle, so its place can be aimed at. The mouse input
        // itself goes to the window beneath it.
        const int x = r.left + 4, y = (r.top + r.bottom) / 2;
        ASSERT_TRUE(MouseMove(x, y));
        // Two press and release pairs at the same point make the double click, provided they fall
        // within the system's double-click time.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(MouseButton(kRight, true));
            ASSERT_TRUE(MouseButton(kRight, false));
        }
        // Real mouse input is handled later by the other process, so the box must be waited for
        // before it can be clicked.
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(hidden) != FALSE; }, kWait));
        ASSERT_TRUE(ClickControl(hidden));
        EXPECT_EQ(Leave(frame, IDOK), 1u);
        const std::string ini = Ini();
        // The next page has to start from the defaults again.
        DeleteFileW(dir.File(L"Kelo64.ini").c_str());
        Words w{WordOf(ini, "MainFlag"), WordOf(ini, "WheelFlag"), WordOf(ini, "WndFlag")};
        EXPECT_EQ(w.*c.word, c.expect) << std::hex << w.*c.word;
    }
}

TEST_F(Pages, StartupBoxCreatesAndRemovesTheShortcut) {
    // The main program is placed beside the settings program before the start, and the box is
    // expected to become enabled with it there.
    ASSERT_TRUE(dir.Copy(L"Kelo64.exe"));
    const std::wstring link = StartupLinkPath();
    // A shortcut left from before would make the first round find the box checked.
    DeleteFileW(link.c_str());
    // The rounds depend on each other: the first finds the box clear and creates the shortcut, the
    // second finds it checked because of that and removes it.
    for (bool want : {true, false}) {
        HWND frame = Start(L"2");
        ASSERT_TRUE(frame);
        HWND box = GetDlgItem(VisiblePage(frame), IDC_OTH_STARTUP);
        // The box may be enabled some time after the page appears, and a click before that would
        // be lost.
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(box) != FALSE; }, kWait));
        EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), want ? BST_UNCHECKED : BST_CHECKED);
        ASSERT_TRUE(ClickControl(box));
        EXPECT_EQ(Leave(frame, IDOK), 1u);
        EXPECT_EQ(GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES, want);
    }
    // Cancel changes nothing either way.
    HWND frame = Start(L"2");
    ASSERT_TRUE(frame);
    // The shortcut is gone after the second round, so this click asks for a new one, which Cancel
    // must not create.
    ASSERT_TRUE(ClickControl(GetDlgItem(VisiblePage(frame), IDC_OTH_STARTUP)));
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    EXPECT_EQ(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES);
    // Cleans up if a failed expectation left a shortcut behind, as it would otherwise outlast the
    // test directory.
    DeleteFileW(link.c_str());
}

} // namespace
