// The message hook's window and key actions end to end: the real main program installs the
// hooks, probe windows of another process get real injected clicks, drags and keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "common/config.h"
#include "hook/with_kelo_win_test.h"
#include "tests/harness/hook_exports.h"
#include "volume/fake_audio_win_test.h"

using namespace harness;
using withkelo::kWait;

namespace {

// The selection of an edit control of another process, as (start, end).
std::pair<int, int> Selection(HWND edit) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, kWait, &r)) return {-1, -1};
    return {LOWORD(r), HIWORD(r)};
}

bool SetSelection(HWND edit, int start, int end) {
    DWORD_PTR r = 0;
    return SendMessageTimeoutW(edit, EM_SETSEL, start, end, SMTO_ABORTIFHUNG, kWait, &r) != 0;
}

class MsgActions : public withkelo::WithKelo {
  protected:
    // An edit control with the focus inside a probe window in front.
    HWND FocusedEdit(HWND parent, const wchar_t* text, RECT r = {10, 10, 300, 40}) {
        WindowSpec s;
        s.cls = L"Edit";
        s.title = text;
        s.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
        s.rect = r;
        s.parent = parent;
        HWND e = probe.Create(s);
        if (!e || !probe.Foreground(GetAncestor(parent, GA_ROOT)) || !probe.Focus(e))
            return nullptr;
        return e;
    }
    bool CharArrived(HWND h, int64_t mark, WPARAM ch) {
        if (!probe.Flush(h)) return false;
        for (const Msg& m : probe.Messages(mark, h, WM_CHAR))
            if (m.wParam == ch) return true;
        return false;
    }
};

TEST_F(MsgActions, CtrlASelectsAllTextOfAnEditControl) {
    StartWith(EditSelectAll);
    HWND top = Front({200, 120, 620, 400});
    ASSERT_NE(top, nullptr);
    HWND edit = FocusedEdit(top, L"hello world");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(SetSelection(edit, 3, 3));
    int64_t mark = probe.Mark();
    ASSERT_TRUE(KeyChord({VK_CONTROL, 'A'}));
    EXPECT_TRUE(WaitUntil([&] { return Selection(edit) == std::make_pair(0, 11); }, kWait))
        << Selection(edit).first << "," << Selection(edit).second;
    EXPECT_FALSE(CharArrived(edit, mark, 1)) << "swallowed: no beep";

    // An empty control: nothing to select, the character goes on.
    HWND empty = FocusedEdit(top, L"", {10, 60, 300, 90});
    ASSERT_NE(empty, nullptr);
    mark = probe.Mark();
    ASSERT_TRUE(KeyChord({VK_CONTROL, 'A'}));
    EXPECT_TRUE(probe.WaitMessage(empty, WM_CHAR, kWait, nullptr, mark,
                                  [](const Msg& m) { return m.wParam == 1; }));
}

TEST_F(MsgActions, CtrlAIsLeftAloneWithoutTheOption) {
    StartWith(0);
    HWND top = Front({200, 120, 620, 400});
    ASSERT_NE(top, nullptr);
    HWND edit = FocusedEdit(top, L"hello world");
    ASSERT_NE(edit, nullptr);
    const int64_t mark = probe.Mark();
    ASSERT_TRUE(KeyChord({VK_CONTROL, 'A'}));
    EXPECT_TRUE(probe.WaitMessage(edit, WM_CHAR, kWait, nullptr, mark,
                                  [](const Msg& m) { return m.wParam == 1; }));
}

// A stand-in for the shell's file view: "SHELLDLL_DefView" holding a "SysListView32" whose
// label edit box holds the name.
TEST_F(MsgActions, F2InAFileViewCyclesBaseNameExtensionAll) {
    StartWith(F2Rename);
    HWND top = Front({200, 120, 620, 400});
    ASSERT_NE(top, nullptr);
    HWND view = probe.CreateChild(top, {0, 0, 400, 250}, 1, L"SHELLDLL_DefView");
    ASSERT_NE(view, nullptr);
    HWND list = probe.CreateChild(view, {0, 0, 400, 250}, 2, L"SysListView32");
    ASSERT_NE(list, nullptr);
    HWND edit = FocusedEdit(list, L"report.2024.txt");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(SetSelection(edit, 0, 15));
    const std::pair<int, int> cycle[] = {{0, 11}, {12, 15}, {0, 15}, {0, 11}};
    for (const auto& want : cycle) {
        ASSERT_TRUE(Key(VK_F2, true) && Key(VK_F2, false));
        EXPECT_TRUE(WaitUntil([&] { return Selection(edit) == want; }, kWait))
            << "wanted " << want.first << "," << want.second << " got " << Selection(edit).first
            << "," << Selection(edit).second;
    }

    // An edit box outside a list view keeps its selection.
    HWND plain = FocusedEdit(top, L"name.ext", {10, 260, 300, 290});
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(SetSelection(plain, 0, 8));
    const int64_t mark = probe.Mark();
    ASSERT_TRUE(Key(VK_F2, true) && Key(VK_F2, false));
    ASSERT_TRUE(probe.WaitMessage(plain, WM_KEYUP, kWait, nullptr, mark));
    ASSERT_TRUE(probe.Flush(plain));
    EXPECT_EQ(Selection(plain), std::make_pair(0, 8));
}

// With FrameDrag, holding the right button turns a drag of the frame into a move.
TEST_F(MsgActions, FrameDragWithTheRightButtonMoves) {
    StartWith(FrameDrag);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    // The right button's release would open the system menu: keep it closed.
    ASSERT_TRUE(probe.Swallow(h, WM_CONTEXTMENU));
    const RECT before = Rect(h);
    const POINT edge = {before.left + 2, (before.top + before.bottom) / 2};
    ASSERT_EQ(HitTest(h, edge), HTLEFT);
    ASSERT_TRUE(MouseMove(edge.x, edge.y));
    ASSERT_TRUE(MouseButton(kRight, true));
    ASSERT_TRUE(Drag(h, edge, {edge.x + 60, edge.y + 40}, WM_MOVING));
    ASSERT_TRUE(MouseButton(kRight, false));
    const RECT after = Rect(h);
    EXPECT_EQ(after.left, before.left + 60);
    EXPECT_EQ(after.top, before.top + 40);
    EXPECT_EQ(after.right - after.left, 420) << "moved, not sized";
    EXPECT_EQ(after.bottom - after.top, 337);

    // Without the right button the edge sizes as usual.
    const RECT now = Rect(h);
    const POINT left = {now.left + 2, (now.top + now.bottom) / 2};
    ASSERT_TRUE(Drag(h, left, {left.x - 50, left.y}, WM_SIZING));
    EXPECT_EQ(Width(h), 470);
}

// With FrameDrag, the right Ctrl key and the right button held, a left drag in the client area
// moves the window, with Shift it sizes it from the lower right corner.
TEST_F(MsgActions, ClientDragWithRightCtrlAndTheRightButton) {
    StartWith(FrameDrag);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(probe.Swallow(h, WM_CONTEXTMENU));
    ASSERT_TRUE(probe.Swallow(h, WM_RBUTTONUP));
    struct Case {
        bool shift;
        int dx, dy;
        int left, top, width, height;
    };
    const Case cases[] = {{false, 50, 30, 250, 150, 420, 337}, {true, 40, 20, 250, 150, 460, 357}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift ? "Shift: size" : "move");
        const POINT in = CenterOf(h);
        ASSERT_TRUE(MouseMove(in.x, in.y));
        ASSERT_TRUE(probe.Foreground(h));
        ASSERT_TRUE(Key(VK_RCONTROL, true));
        ASSERT_TRUE(!c.shift || Key(VK_SHIFT, true));
        ASSERT_TRUE(MouseButton(kRight, true));
        EXPECT_TRUE(Drag(h, in, {in.x + c.dx, in.y + c.dy}, c.shift ? WM_SIZING : WM_MOVING));
        MouseButton(kRight, false);
        if (c.shift) Key(VK_SHIFT, false);
        Key(VK_RCONTROL, false);
        const RECT r = Rect(h);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
    }
}

} // namespace

namespace {

constexpr UINT kGetMsgId = 0x8015;

// The hook-side volume keys act on the session of the process whose window has the focus. The
// process is this test program, with the message hook installed for its own thread, so that
// the volume DLL the hook loads meets the Core Audio stand-in registered here.
class VolumeKeys : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(dll.Load(BinPath(L"KHookW64.dll")));
        CoInitialize(nullptr);
        ASSERT_TRUE(fake::Install());
    }
    static void TearDownTestSuite() {
        fake::Uninstall();
        dll.Free();
    }
    void SetUp() override {
        fake::Reset();
        owner = std::make_unique<MessageRecorder>(kGetMsgId);
        app = std::make_unique<MessageRecorder>();
        ShowWindow(app->hwnd(), SW_SHOW);
        SetForegroundWindow(app->hwnd());
        SetFocus(app->hwnd());
        dll.UnHookGetMsg();
        ASSERT_EQ(dll.SetHookGetMsg(owner->hwnd(), kGetMsgId, GetCurrentThreadId()), 1);
        SetKeys(1);
    }
    void TearDown() override {
        ReleaseInput();
        dll.UnHookGetMsg();
        SetKeys(0);
    }
    // On (flags 1): up Ctrl+Up, down Ctrl+Down, mute Ctrl+Shift+M, steps of 5 percent.
    static void SetKeys(uint32_t flags) {
        const uint32_t block[5] = {flags, 0x226, 0x228, 0x64D, 5};
        dll.SetHookHotkey(block);
    }
    // Presses the chord; true when the application saw the key.
    bool PressSeen(std::initializer_list<WORD> chord, WORD vk) {
        app->Clear();
        if (!KeyChord(chord))
            return false;
        // The releases come after the presses: once the last one is in, so is the key.
        WaitUntil([&] {
            for (const auto& r : app->records())
                if (r.msg == WM_KEYUP && r.wParam == *chord.begin())
                    return true;
            return false;
        }, kWait);
        PumpFor(50);
        for (const auto& r : app->records())
            if (r.msg == WM_KEYDOWN && r.wParam == vk)
                return true;
        return false;
    }
    const MessageRecorder::Rec* LastReport() const {
        const auto& recs = owner->records();
        return recs.empty() ? nullptr : &recs.back();
    }

    static HookExports dll;
    std::unique_ptr<MessageRecorder> owner, app;
};
HookExports VolumeKeys::dll;

TEST_F(VolumeKeys, StepAndMuteTheFocusedProgramsSession) {
    EXPECT_FALSE(PressSeen({VK_CONTROL, VK_DOWN}, VK_DOWN)) << "swallowed";
    EXPECT_NEAR(fake::Session().level, 0.95f, 0.001f);
    const MessageRecorder::Rec* r = LastReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->wParam, MAKEWPARAM(0x8020, VK_DOWN));
    EXPECT_EQ(static_cast<UINT>(r->lParam) & 0xFFFF0000u, 0x02010000u) << std::hex << r->lParam;

    EXPECT_FALSE(PressSeen({VK_CONTROL, VK_UP}, VK_UP));
    EXPECT_NEAR(fake::Session().level, 1.0f, 0.001f);
    r = LastReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->wParam, MAKEWPARAM(0x8020, VK_UP));
    EXPECT_EQ(static_cast<UINT>(r->lParam) & 0xFFFF0000u, 0x03010000u);

    EXPECT_FALSE(PressSeen({VK_CONTROL, VK_SHIFT, 'M'}, 'M'));
    EXPECT_TRUE(fake::Session().mute);
    EXPECT_FALSE(PressSeen({VK_CONTROL, VK_SHIFT, 'M'}, 'M'));
    EXPECT_FALSE(fake::Session().mute) << "toggled back";
}

TEST_F(VolumeKeys, OtherKeysAndTheSettingsProgramLeaveTheKeyAlone) {
    EXPECT_TRUE(PressSeen({VK_UP}, VK_UP)) << "no modifier";
    EXPECT_TRUE(PressSeen({VK_SHIFT, VK_UP}, VK_UP)) << "other modifiers";
    SetKeys(0x10001);
    EXPECT_TRUE(PressSeen({VK_CONTROL, VK_DOWN}, VK_DOWN)) << "settings program open";
    SetKeys(0);
    EXPECT_TRUE(PressSeen({VK_CONTROL, VK_DOWN}, VK_DOWN)) << "keys off";
    EXPECT_NEAR(fake::Session().level, 1.0f, 0.001f);
    EXPECT_EQ(owner->Count(kGetMsgId), 0u);
}

} // namespace
