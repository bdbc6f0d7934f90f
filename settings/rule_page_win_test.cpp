// The rule pages and editors end to end: the real KSetDlg64.exe on "MapFlag.ini" and
// "MapWnd.ini" in a test folder, driven by clicks and keys; the window picker dragged onto
// probe windows of another process; the real Kelo64.exe applying a picked rule to the wheel.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/pages_fixture_win_test.h"
#include "settings/resource.h"

using namespace harness;
using namespace setdlg;

namespace {

// CP932: "メモ帳" and "ポ" (whose trail byte is the separator's), and comments.
const char kWheelRules[] = "; wheel rules of the user\r\n"
                           "0x0041|0x00000001|0|\x83\x81\x83\x82\x92\xA0|-1||7|Notepad\r\n"
                           "! a second comment\r\n"
                           "0x0061|0x00000005|0|\x83\x7C\x83\x8A|-1|C:\\Tools\\a.exe|4|Edit\r\n"
                           "0x0010|0|0|id rule|1001|||\r\n"
                           "Notepad2\r\n"
                           "; the end\r\n";

using RulePages = PagesTest;

TEST_F(RulePages, OkWithoutChangesLeavesTheFilesByteForByte) {
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", kWheelRules));
    ASSERT_TRUE(dir.Write(L"MapWnd.ini", "; only a comment\r\nEdit\r\n"));
    auto [frame, page] = OpenRulePage(3);
    ASSERT_TRUE(page);
    EXPECT_EQ(RowCount(page), 4);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kApply)));
    Shot(frame, L"page3_wheel_rules.png");
    // Page 4 shown too: both pages take part in OK, and neither file changed.
    SendMessageW(GetDlgItem(frame, kTabId), TCM_SETCURFOCUS, 4, 0);
    HWND page4 = PageOf(frame, 4);
    ASSERT_TRUE(page4);
    EXPECT_EQ(RowCount(page4), 1);
    Shot(frame, L"page4_window_rules.png");
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), kWheelRules);
    EXPECT_EQ(dir.Read(L"MapWnd.ini"), "; only a comment\r\nEdit\r\n");
}

TEST_F(RulePages, TemplateBecomesTheRuleFile) {
    ASSERT_TRUE(dir.Write(L"InitWnd.ini", "; template\r\n0x0041|0x00008000|0|t|-1||4|Edit\r\n"));
    auto [frame, page] = OpenRulePage(4);
    ASSERT_TRUE(page);
    EXPECT_EQ(RowCount(page), 1);
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    EXPECT_EQ(dir.Read(L"MapWnd.ini"), dir.Read(L"InitWnd.ini")) << "copied even when cancelled";
}

std::string ReadTemplate(const char* name) {
    std::string here = __FILE__;
    std::string root = "Z:" + here.substr(0, here.rfind("settings"));
    HANDLE f = CreateFileA((root + "main/templates/" + name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    std::string text;
    if (f == INVALID_HANDLE_VALUE) return text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got)
        text.append(buf, got);
    CloseHandle(f);
    return text;
}

// The shipped template becomes the user's file untouched, and a deleted rule takes the comment
// above it while every other comment stays.
TEST_F(RulePages, ShippedTemplateKeepsItsComments) {
    const std::string tmpl = ReadTemplate("InitFlag.ini");
    ASSERT_FALSE(tmpl.empty());
    ASSERT_TRUE(dir.Write(L"InitFlag.ini", tmpl));
    auto [frame, page] = OpenRulePage(3);
    ASSERT_TRUE(page);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), tmpl);
    ASSERT_TRUE(ClickForRow(page, 1, kDelete));
    ASSERT_TRUE(WaitUntil([&] { return RowCount(page) == 5; }, kWait));
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    // The second rule and the comment line right above it are gone; nothing else changed.
    const size_t second = tmpl.find("\r\n0x", tmpl.find("\r\n0x") + 2) + 2;
    const size_t itsComment = tmpl.rfind("\r\n;", second - 3) + 2;
    const size_t next = tmpl.find("\r\n", second) + 2;
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), tmpl.substr(0, itsComment) + tmpl.substr(next));
}

// Up moves a rule with the comment above it; Apply writes and tells the main program without
// closing; Delete takes the comment along; OK writes the rest.
TEST_F(RulePages, ReorderApplyDeleteAreSavedInOrder) {
    ASSERT_TRUE(dir.Write(
        L"MapFlag.ini",
        "0x0041|0|0|A|-1||1|A\r\n; about B\r\n0x0041|0|0|B|-1||1|B\r\n0x0041|0|0|C|-1||1|C\r\n"));
    FakeMainProgram main;
    MessageRecorder rec(notifyMsg);
    auto [frame, page] = OpenRulePage(3);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ClickForRow(page, 1, kUp));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(page, kApply)) != 0; }, kWait));
    ASSERT_TRUE(ClickControl(GetDlgItem(page, kApply)));
    const DWORD tid = proc.tid();
    ASSERT_GE(rec.WaitFor(notifyMsg, kWait,
                          [&](const MessageRecorder::Rec& r) {
                              return r.wParam == KNM_WHEELRULESCHANGED &&
                                     r.lParam == static_cast<LPARAM>(tid);
                          }),
              0)
        << "code 4 after the write";
    EXPECT_EQ(
        dir.Read(L"MapFlag.ini"),
        "; about B\r\n0x0041|0|0|B|-1||1|B\r\n0x0041|0|0|A|-1||1|A\r\n0x0041|0|0|C|-1||1|C\r\n");
    EXPECT_TRUE(proc.Running()) << "Apply does not close";
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(page, kApply)); }, kWait));

    ASSERT_TRUE(ClickControl(GetDlgItem(page, kDelete)));
    ASSERT_TRUE(WaitUntil([&] { return RowCount(page) == 2; }, kWait));
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "0x0041|0|0|A|-1||1|A\r\n0x0041|0|0|C|-1||1|C\r\n");
}

// A file that cannot be written: the user is told, the frame stays with the list as edited,
// and the main program hears nothing.
TEST_F(RulePages, ReadOnlyFileIsReportedAndTheListKept) {
    const char rules[] = "0x0041|0|0|A|-1||1|A\r\n0x0041|0|0|B|-1||1|B\r\n";
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", rules));
    ASSERT_TRUE(SetFileAttributesW(dir.File(L"MapFlag.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    FakeMainProgram main;
    MessageRecorder rec(notifyMsg);
    auto [frame, page] = OpenRulePage(3);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ClickForRow(page, 0, kDelete));
    ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
    std::wstring text;
    HWND box = WaitBoxOf(frame, &text);
    ASSERT_TRUE(box);
    EXPECT_NE(text.find(L"MapFlag.ini"), std::wstring::npos);
    EXPECT_NE(text.find(L"Kelo64.ini"), std::wstring::npos) << "what was written already";
    Shot(box, L"page3_write_failed.png");
    CloseMessageBox(box);
    EXPECT_FALSE(proc.Wait(300)) << "the frame stays open";
    EXPECT_EQ(RowCount(page), 1) << "the list as edited";
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), rules);
    EXPECT_EQ(
        rec.Count(notifyMsg,
                  [](const MessageRecorder::Rec& r) { return r.wParam == KNM_WHEELRULESCHANGED; }),
        0u);
    SetFileAttributesW(dir.File(L"MapFlag.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Leave(frame, IDOK), 1u) << "written once the file can be";
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "0x0041|0|0|B|-1||1|B\r\n");
}

// A class longer than the file can hold is refused in the editor, never stored cut or empty.
TEST_F(RulePages, EditorRefusesTextTooLongForTheFile) {
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", "0x0041|0|0|A|-1||1|A\r\n"));
    auto [frame, page] = OpenRulePage(3);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ClickForRow(page, 0, kEdit));
    HWND editor = WaitEditor();
    ASSERT_TRUE(editor);
    const std::wstring tooLong(64, L'\x30AF'); // 64 double-byte characters: 128 bytes
    SendMessageW(GetDlgItem(editor, kClass), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(tooLong.c_str()));
    ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDOK)));
    std::wstring text;
    HWND box = WaitBoxOf(editor, &text);
    ASSERT_TRUE(box) << "the editor says what is wrong";
    EXPECT_NE(text.find(L"127"), std::wstring::npos);
    Shot(box, L"rule_editor_too_long.png");
    CloseMessageBox(box);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, kWait));
    EXPECT_TRUE(IsWindowVisible(editor)) << "the editor stays";
    EXPECT_EQ(Field(editor, kClass), tooLong) << "nothing cut";
    ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDCANCEL)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }, kWait));
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "0x0041|0|0|A|-1||1|A\r\n");
}

// A new window rule picked from a window with a long title of bars and line ends: the title is
// shown cut to what the file holds and saved clean.
TEST_F(RulePages, PickedTitleOfAnyContentIsSavedSafely) {
    Probe probe;
    ASSERT_TRUE(probe.Start());
    WindowParams s;
    s.title = L"a|b" + std::wstring(200, L'x') + L"\r\nsecond";
    s.rect = {960, 100, 1260, 400};
    HWND target = probe.Create(s);
    ASSERT_TRUE(target);
    HWND frame = nullptr;
    HWND page = StartOnRulePage(4, &frame);
    ASSERT_TRUE(page);
    HWND editor = OpenNewRule(page);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(DragPicker(editor, CenterOf(target), L"window_rule_editor_picking.png"));
    ASSERT_TRUE(WaitUntil([&] { return Field(editor, kClass) == kProbeClass; }, kWait));
    Shot(editor, L"window_rule_editor.png");
    EXPECT_EQ(Field(editor, kTitle).size(), 127u);
    EXPECT_EQ(Field(editor, kBitness), L"64bit");
    const std::wstring picked = Field(editor, kFile);
    ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }, kWait));
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    std::string file = dir.Read(L"MapWnd.ini");
    std::string path(picked.begin(), picked.end());
    EXPECT_EQ(file, "0x0061|0x00008000|0|a b" + std::string(124, 'x') + "|0|" + path + "|" +
                        std::to_string(lstrlenW(kProbeClass)) + "|KeloProbeWnd\r\n");
}

// The wheel editor picks the control under the cursor: its class and identifier fill the
// fields. Wine shows nothing drawn over the windows of another process, on their own DC or
// the screen's (Windows does), so the outline shows in the pictures only over the settings
// program's own frame.
TEST_F(RulePages, WheelEditorPicksAControlAndItsIdentifier) {
    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND top = probe.CreateTop({960, 100, 1260, 400});
    ASSERT_TRUE(top);
    HWND child = probe.CreateChild(top, {20, 20, 260, 200}, 1234, L"KeloPickedChild");
    ASSERT_TRUE(child);
    auto [frame, page] = OpenRulePage(3);
    ASSERT_TRUE(page);
    HWND editor = OpenNewRule(page);
    ASSERT_TRUE(editor);
    SendMessageW(GetDlgItem(editor, 1171), BM_SETCHECK, BST_CHECKED, 0);
    Shot(editor, L"wheel_rule_editor_new.png");
    // Over a window of the settings program itself the outline does show under Wine.
    RECT fr;
    GetWindowRect(frame, &fr);
    ASSERT_TRUE(DragPicker(editor, POINT{fr.left + 20, fr.top + 300},
                           L"wheel_rule_editor_outline_own.png"));
    ASSERT_TRUE(DragPicker(editor, CenterOf(child), L"wheel_rule_editor_outline.png"));
    ASSERT_TRUE(WaitUntil([&] { return Field(editor, kClass) == L"KeloPickedChild"; }, kWait));
    EXPECT_EQ(Field(editor, 1175), L"1234");
    EXPECT_EQ(Field(editor, kTitle), L"probe") << "the top-level window's caption";
    ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }, kWait));
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    const std::string file = dir.Read(L"MapFlag.ini");
    EXPECT_EQ(file.substr(0, 28), "0x0071|0x00000005|0|probe|12") << file;
    EXPECT_NE(file.find("|15|KeloPickedChild\r\n"), std::string::npos) << file;
}

// Shift+click on the icon starts the countdown: the window under the cursor when it runs out
// fills the fields, and the seconds left are shown meanwhile.
TEST_F(RulePages, CountdownTakesTheWindowUnderTheCursor) {
    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND target = probe.CreateTop({960, 100, 1260, 400});
    ASSERT_TRUE(target);
    auto [frame, page] = OpenRulePage(3);
    ASSERT_TRUE(page);
    HWND editor = OpenNewRule(page);
    ASSERT_TRUE(editor);
    POINT icon = CenterOf(GetDlgItem(editor, kPicker));
    ASSERT_TRUE(MouseMove(icon.x, icon.y));
    // Under Wine a pointer move drops injected modifiers: Shift goes down after the move and
    // is seen to stay down.
    ASSERT_TRUE(HoldKey(VK_SHIFT));
    ASSERT_TRUE(MouseButton(kLeft, true) && MouseButton(kLeft, false));
    ASSERT_TRUE(Key(VK_SHIFT, false));
    EXPECT_TRUE(WaitUntil(
        [&] { return Field(editor, kBitness) == L"5" || Field(editor, kBitness) == L"4"; }, kWait))
        << "the seconds left";
    POINT over = CenterOf(target);
    ASSERT_TRUE(MouseMove(over.x, over.y));
    EXPECT_TRUE(WaitUntil([&] { return Field(editor, kClass) == kProbeClass; }, 8000));
    EXPECT_EQ(Field(editor, kBitness), L"64bit");
    ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDCANCEL)));
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
}

// The window rule editor's menu of top-level windows: a right click on the icon opens it.
TEST_F(RulePages, WindowMenuListsTheTopLevelWindows) {
    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND target = probe.CreateTop({960, 100, 1260, 400});
    ASSERT_TRUE(target && probe.SetText(target, std::wstring(70, L'm')));
    auto [frame, page] = OpenRulePage(4);
    ASSERT_TRUE(page);
    HWND editor = OpenNewRule(page);
    ASSERT_TRUE(editor);
    Shot(editor, L"window_rule_editor_new.png");
    POINT icon = CenterOf(GetDlgItem(editor, kPicker));
    ASSERT_TRUE(Click(icon.x, icon.y, kRight));
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] { return (menu = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(menu); }, kWait));
    Shot(GetDesktopWindow(), L"window_rule_editor_menu.png");
    ASSERT_TRUE(KeyChord({VK_ESCAPE}));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }, kWait));
    EXPECT_EQ(Field(editor, kClass), L"") << "nothing chosen, nothing filled";
    ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDCANCEL)));
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
}

// The hidden match options of the editor appear with a right double click where they sit.
TEST_F(RulePages, HiddenOptionAppearsOnARightDoubleClick) {
    auto [frame, page] = OpenRulePage(4);
    ASSERT_TRUE(page);
    HWND editor = OpenNewRule(page);
    ASSERT_TRUE(editor);
    HWND caption = GetDlgItem(editor, 1179);
    ASSERT_TRUE(caption);
    EXPECT_FALSE(IsWindowVisible(caption));
    POINT at = CenterOf(caption);
    ASSERT_TRUE(MouseMove(at.x, at.y));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(MouseButton(kRight, true) && MouseButton(kRight, false));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(caption) != 0; }, kWait));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(editor, 1180))) << "only the one under the cursor";
    ASSERT_TRUE(ClickControl(GetDlgItem(editor, IDCANCEL)));
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
}

// Started from another folder (a shortcut's "Start in", a command prompt): the template is
// copied, and the rules are written, beside the program, where the main program reads them.
TEST_F(RulePages, StartedFromAnotherFolderWritesBesideTheProgram) {
    ASSERT_TRUE(dir.Write(L"InitFlag.ini", "0x0041|0|0|A|-1||1|A\r\n0x0041|0|0|B|-1||1|B\r\n"));
    TestDir elsewhere;
    proc = StartProcess(dir.File(L"KSetDlg64.exe"), L"3", elsewhere.path());
    ASSERT_TRUE(proc.ok());
    HWND frame = WaitFrame(proc.pid());
    ASSERT_TRUE(frame);
    SetForegroundWindow(frame);
    HWND page = PageOf(frame, 3);
    ASSERT_TRUE(page);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), dir.Read(L"InitFlag.ini"));
    ASSERT_TRUE(DeleteRow(page, 0, 1));
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "0x0041|0|0|B|-1||1|B\r\n");
    for (const wchar_t* f : {L"MapFlag.ini", L"Kelo64.ini"})
        EXPECT_EQ(GetFileAttributesW(elsewhere.File(f).c_str()), INVALID_FILE_ATTRIBUTES)
            << "nothing in the current folder";
}

// Deleting every rule writes a file of the comments alone: "no rules" lasts, and the template
// does not come back.
TEST_F(RulePages, AnEmptiedListStaysEmpty) {
    ASSERT_TRUE(dir.Write(L"InitFlag.ini", "0x0041|0|0|T|-1||1|T\r\n"));
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", "; mine\r\n0x0041|0|0|A|-1||1|A\r\n; the end\r\n"));
    HWND frame = nullptr;
    HWND page = StartOnRulePage(3, &frame);
    ASSERT_TRUE(page);
    ASSERT_TRUE(DeleteRow(page, 0, 0));
    // The button is enabled once the page has taken the deletion.
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(page, kApply)) != 0; }, kWait));
    ASSERT_TRUE(ClickControl(GetDlgItem(page, kApply)));
    // The file is read once the page is done with it: the save replaces it, which fails while
    // another program, this test too, has it open.
    MessageBoxInfo box;
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(page, kApply)); }, kWait))
        << (WaitMessageBox(proc.pid(), 0, &box) ? ::testing::PrintToString(box.text)
                                                : "no message box");
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "; the end\r\n");
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    page = StartOnRulePage(3, &frame);
    ASSERT_TRUE(page);
    EXPECT_EQ(RowCount(page), 0);
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "; the end\r\n");
}

// A rule file the reader cannot take whole is shown read-only, the user is told which file and
// why, and neither OK nor the template touches it.
TEST_F(RulePages, ARuleFileThatCannotBeReadWholeIsLeftAlone) {
    ASSERT_TRUE(dir.Write(L"InitWnd.ini", "0x0041|0|0|T|-1||1|T\r\n"));
    const std::string nul("0x0041|0|0|A|-1||1|A\r\n\0"
                          "0x0041|0|0|B|-1||1|B\r\n",
                          45);
    ASSERT_TRUE(dir.Write(L"MapWnd.ini", nul));
    proc = StartProcess(dir.File(L"KSetDlg64.exe"), L"4", dir.path());
    ASSERT_TRUE(proc.ok());
    MessageBoxInfo box;
    ASSERT_TRUE(WaitMessageBox(proc.pid(), kWait, &box));
    EXPECT_NE(box.text.find(dir.File(L"MapWnd.ini")), std::wstring::npos) << "which file";
    EXPECT_NE(box.text.find(L"NUL"), std::wstring::npos) << "why";
    ASSERT_TRUE(CloseMessageBox(box.hwnd));
    HWND frame = WaitFrame(proc.pid());
    ASSERT_TRUE(frame);
    HWND page = PageOf(frame, 4);
    ASSERT_TRUE(page);
    for (int id : {kList, kNew, kDelete, kEdit})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
    EXPECT_EQ(Leave(frame, IDOK), 1u);
    EXPECT_EQ(dir.Read(L"MapWnd.ini"), nul);
}

// A page that refuses OK (here a hotkey conflict the user corrects) stops the closing before any
// page wrote anything: the Startup shortcut, the rule file and the settings file are as they
// were, and Cancel then cancels everything.
TEST_F(RulePages, ARefusedOkWritesNothingSoCancelStillCancels) {
    ASSERT_TRUE(dir.Copy(L"Kelo64.exe"));
    const std::wstring link = StartupLinkPath();
    DeleteFileW(link.c_str());
    const std::string ini = "[FLAGS]\r\nMainFlag=0x05030004\r\n[HotKey]\r\nHkProp=0x170\r\n"
                            "HkPause=0x170\r\n";
    WriteIni(ini);
    const char rules[] = "0x0041|0|0|A|-1||1|A\r\n0x0041|0|0|B|-1||1|B\r\n";
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", rules));
    HWND frame = Start(L"2");
    ASSERT_TRUE(frame);
    HWND startup = GetDlgItem(VisiblePage(frame), IDC_OTH_STARTUP);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(startup) != FALSE; }, kWait));
    ASSERT_TRUE(ClickControl(startup));
    SendMessageW(GetDlgItem(frame, kTabId), TCM_SETCURFOCUS, 3, 0);
    HWND page = PageOf(frame, 3);
    ASSERT_TRUE(page);
    ASSERT_TRUE(DeleteRow(page, 0, 1));
    SendMessageW(GetDlgItem(frame, kTabId), TCM_SETCURFOCUS, 5, 0);
    ASSERT_TRUE(WaitUntil([&] { return CurrentTab(frame) == 5; }, kWait));
    ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
    std::wstring text;
    HWND question = WaitBoxOf(frame, &text);
    ASSERT_TRUE(question) << "the duplicate hotkeys are questioned";
    CloseMessageBox(question, IDYES);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }, kWait));
    EXPECT_TRUE(proc.Running());
    EXPECT_EQ(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES) << "no shortcut yet";
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), rules);
    EXPECT_EQ(Ini(), ini);
    EXPECT_EQ(Leave(frame, IDCANCEL), 2u);
    EXPECT_EQ(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), rules);
    EXPECT_EQ(Ini(), ini);
    DeleteFileW(link.c_str());
}

// A rule file edited by hand while the page is open is written over only at the user's word.
TEST_F(RulePages, AFileChangedWhileOpenIsOverwrittenOnlyWhenTheUserSaysSo) {
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", "0x0041|0|0|A|-1||1|A\r\n0x0041|0|0|B|-1||1|B\r\n"));
    auto [frame, page] = OpenRulePage(3);
    ASSERT_TRUE(page);
    ASSERT_TRUE(DeleteRow(page, 0, 1));
    const std::string edited = "; my hand edit\r\n0x0041|0|0|A|-1||1|A\r\n";
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", edited));
    for (int answer : {IDNO, IDYES}) {
        ASSERT_TRUE(ClickControl(GetDlgItem(frame, IDOK)));
        std::wstring text;
        HWND box = WaitBoxOf(frame, &text);
        ASSERT_TRUE(box) << answer;
        EXPECT_NE(text.find(L"MapFlag.ini"), std::wstring::npos);
        CloseMessageBox(box, answer);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, kWait));
        if (answer == IDNO) {
            EXPECT_FALSE(proc.Wait(300)) << "the frame stays open";
            EXPECT_EQ(dir.Read(L"MapFlag.ini"), edited);
        }
    }
    ASSERT_TRUE(proc.Wait(kWait));
    EXPECT_EQ(proc.ExitCode(), 1u);
    EXPECT_EQ(dir.Read(L"MapFlag.ini"), "0x0041|0|0|B|-1||1|B\r\n");
}

} // namespace
