// The key capture control with real key input: the combination pressed becomes its value and
// its name, the parent hears of each change, "KeyLimit" restrictions refuse Ctrl+A.
#include "settings/key_capture_win.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/harness/harness.h"

using namespace harness;

namespace {

int g_changes;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND && HIWORD(w) == EN_CHANGE) ++g_changes;
    return DefWindowProcW(h, m, w, l);
}

class KeyField : public ::testing::Test {
  protected:
    void SetUp() override {
        HINSTANCE self = GetModuleHandleW(nullptr);
        static const ATOM atom = RegisterKeyWndClass(self);
        ASSERT_NE(atom, 0);
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = self;
        wc.lpszClassName = L"KeyFieldParent";
        RegisterClassW(&wc);
        parent = CreateWindowW(L"KeyFieldParent", L"key field", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               100, 100, 300, 120, nullptr, nullptr, self, nullptr);
        field =
            CreateWindowExW(WS_EX_CLIENTEDGE, kKeyWndClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                            10, 10, 200, 22, parent, reinterpret_cast<HMENU>(1206), self, nullptr);
        ASSERT_TRUE(parent && field);
        SetForegroundWindow(parent);
        SetFocus(field);
        ASSERT_TRUE(WaitUntil([&] { return GetFocus() == field; }, 5000));
        g_changes = 0;
    }
    void TearDown() override {
        ReleaseInput();
        DestroyWindow(parent);
    }
    uint32_t Value() { return static_cast<uint32_t>(SendMessageW(field, KWM_GETKEY, 0, 0)); }
    // Presses the keys and lets the field take them: SendInput has queued them for this
    // thread, the field's.
    void Press(std::initializer_list<WORD> keys) {
        ASSERT_TRUE(KeyChord(keys));
        PumpPending();
    }
    HWND parent = nullptr;
    HWND field = nullptr;
};

TEST_F(KeyField, ACombinationBecomesItsValueAndName) {
    Press({VK_CONTROL, VK_SHIFT, VK_F5});
    const uint32_t v = Value();
    EXPECT_EQ(v & 0xFFF, 0x674u) << std::hex << v;
    EXPECT_NE(v & 0x00FF0000, 0u) << "the scan code is kept";
    wchar_t name[64];
    FormatHotkeyName(v, name, 64);
    EXPECT_STREQ(name, L"Ctrl + Shift + F5");
    EXPECT_GE(g_changes, 1);
    // Set by the owner: no notification.
    const int before = g_changes;
    EXPECT_EQ(SendMessageW(field, KWM_SETKEY, 0x0000028A, 0), 1);
    EXPECT_EQ(Value(), 0x28Au);
    EXPECT_EQ(g_changes, before);
    FormatHotkeyName(Value(), name, 64);
    EXPECT_STREQ(name, L"Ctrl + Wheel Up");
}

TEST_F(KeyField, KeyLimitRefusesCtrlAloneButTakesCtrlShift) {
    SendMessageW(field, KWM_SETEMPTYTEXT, 0, reinterpret_cast<LPARAM>(L"なし"));
    SendMessageW(field, KWM_SETKEYFLAGS, 0, KWF_NEEDMOD | KWF_NOSHIFTONLY | KWF_NOCTRLONLY);
    Press({VK_CONTROL, 'A'});
    EXPECT_EQ(Value(), 0u) << "Ctrl+A ends as nothing";
    Press({VK_CONTROL, VK_SHIFT, 'A'});
    EXPECT_EQ(Value() & 0xFFF, 0x641u);
}

TEST_F(KeyField, CtrlAloneIsTheCtrlKey) {
    Press({VK_CONTROL});
    EXPECT_EQ(Value() & 0xFF, static_cast<uint32_t>(VK_CONTROL));
    wchar_t name[64];
    FormatHotkeyName(Value(), name, 64);
    EXPECT_STRNE(name, L"") << "the system's name of the Ctrl key";
}

// A value written by hand without a scan code is named by its key, as the user knows it.
TEST(KeyNames, AValueWithoutAScanCodeIsNamedByItsKey) {
    struct Case {
        uint32_t value;
        const wchar_t* name;
    };
    const Case cases[] = {
        {0x4B, L"K"},
        {0x34B, L"Ctrl + Alt + K"},
        {0x01, L"L Click"}, // the mouse codes keep their own names
        {0x8A, L"Wheel Up"},
    };
    for (const Case& c : cases) {
        wchar_t name[64];
        FormatHotkeyName(c.value, name, 64);
        EXPECT_STREQ(name, c.name) << std::hex << c.value;
    }
}

} // namespace
