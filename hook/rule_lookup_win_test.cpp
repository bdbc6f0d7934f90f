// The rule lookup of the hooks over real images (published by BuildRuleImage from real files)
// and real windows of this process, of another thread of it and of a probe process.
#include "hook/rule_lookup_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "common/config.h"
#include "common/rules.h"
#include "common/strutil.h"
#include "hook/hook_shared_win.h"
#include "tests/harness/harness.h"

namespace {

using namespace harness;

const wchar_t kClassA[] = L"KeloRuleWndA";
// The key the main program would have drawn for the images of these tests.
constexpr uint32_t kKey = 0xC0FFEE01;

// A published wheel image of the given rule lines under `counter`.
struct Image {
    Image(const TestDir& dir, const char* lines, unsigned counter) {
        dir.Write(L"MapFlag.ini", lines);
        handle = BuildRuleImage(dir.File(L"MapFlag.ini").c_str(), KELO_RULE_STEM_WHEEL, kKey,
                                counter, nullptr);
    }
    ~Image() {
        if (handle) CloseHandle(handle);
    }
    void* handle = nullptr;
};

uint32_t MapFlagsOf(unsigned counter) {
    return counter | MapWheelImage | MapWheelRulesOn;
}

HWND MakeWindow(const wchar_t* cls, const wchar_t* title) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    return CreateWindowExW(0, cls, title, WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

class RuleLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        // The DLL's process attach fills these; this program links the code directly.
        DWORD n = GetModuleFileNameA(nullptr, g_local.exePath, MAX_PATH);
        g_local.exePath[n < MAX_PATH ? n : 0] = 0;
        g_local.exePathLen = lstrlenA(g_local.exePath);
        g_local.exeNamePos = GetFileNamePosA(g_local.exePath);
        HookBlock* b = MineToWrite();
        ASSERT_NE(b, nullptr);
        b->wheelImageKey = b->wndImageKey = kKey;
        ASSERT_TRUE(dir.ok());
        wnd = MakeWindow(kClassA, L"Hello");
        ASSERT_NE(wnd, nullptr);
    }
    void TearDown() override { DestroyWindow(wnd); }
    TestDir dir;
    HWND wnd = nullptr;
};

TEST_F(RuleLookup, OpensOnlyThePublishedCounter) {
    Image img(dir, "0x41|0x11|0x22||-1||12|KeloRuleWndA\r\n", 201);
    ASSERT_NE(img.handle, nullptr);
    RuleView view;
    EXPECT_FALSE(OpenRuleImage(KELO_RULE_STEM_WHEEL, kKey, 202, &view));
    EXPECT_EQ(view.base, nullptr);
    EXPECT_FALSE(OpenRuleImage(KELO_RULE_STEM_WINDOW, kKey, 201, &view))
        << "the window image is another name";
    EXPECT_FALSE(OpenRuleImage(KELO_RULE_STEM_WHEEL, kKey + 1, 201, &view))
        << "an image of another key is another name";
    ASSERT_TRUE(OpenRuleImage(KELO_RULE_STEM_WHEEL, kKey, 201, &view));
    EXPECT_GE(view.size, 8u + 44u);
    uint32_t value = 0, value2 = 0;
    EXPECT_EQ(MatchRuleImageWnd(wnd, &view, nullptr, 0, &value, &value2), 0x41u);
    EXPECT_EQ(value, 0x11u);
    EXPECT_EQ(value2, 0x22u);
    CloseRuleImage(&view);
    EXPECT_EQ(view.base, nullptr);
    CloseRuleImage(&view); // an empty view is left alone
}

// A section of the image's name whose pages are only reserved, as another process could make
// it: Windows faults on a read of such a page, so no lookup may read one. (Wine maps reserved
// pages readable and would not fault, but it reports them as reserved as Windows does, which
// is what the check reads.) Once the first page is committed, the view ends with it.
TEST_F(RuleLookup, PagesThatAreOnlyReservedAreNeverRead) {
    wchar_t name[96];
    ASSERT_GT(
        FormatRuleImageName(name, 96, KELO_RULE_STEM_WHEEL,
                            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetDesktopWindow())),
                            kKey, 203),
        0);
    constexpr DWORD kSectionSize = 16 * 4096;
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE,
                                        0, kSectionSize, name);
    ASSERT_NE(section, nullptr);
    RuleView view;
    EXPECT_FALSE(OpenRuleImage(KELO_RULE_STEM_WHEEL, kKey, 203, &view));
    EXPECT_EQ(view.base, nullptr);
    uint32_t value = 0;
    EXPECT_EQ(LookupWheelRule(wnd, 203, g_local.exePath, g_local.exeNamePos, &value, nullptr), 0u);

    void* writable = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0);
    ASSERT_NE(writable, nullptr);
    ASSERT_NE(VirtualAlloc(writable, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    ASSERT_TRUE(OpenRuleImage(KELO_RULE_STEM_WHEEL, kKey, 203, &view));
    EXPECT_EQ(view.size, 4096u) << "the committed page only, not the section's " << kSectionSize;
    EXPECT_EQ(MatchRuleImageWnd(wnd, &view, nullptr, 0, &value, nullptr), 0u);
    CloseRuleImage(&view);
    UnmapViewOfFile(writable);
    CloseHandle(section);
}

TEST_F(RuleLookup, WheelLookupIsCachedPerWindowAndCounter) {
    Image img(dir, "0x81|0x333|0|Hello|-1||0|\r\n", 211);
    ASSERT_NE(img.handle, nullptr);
    uint32_t value = 0;
    EXPECT_EQ(LookupWheelRule(wnd, 211, nullptr, 0, &value, nullptr), 0x81u);
    EXPECT_EQ(value, 0x333u);
    // The title changes: as long as no other window is looked up, the cached answer stands.
    SetWindowTextW(wnd, L"Changed");
    value = 0;
    EXPECT_EQ(LookupWheelRule(wnd, 211, nullptr, 0, &value, nullptr), 0x81u);
    EXPECT_EQ(value, 0x333u);
    // Another window in between makes the next lookup read the title again.
    HWND other = MakeWindow(kClassA, L"Other");
    EXPECT_EQ(LookupWheelRule(other, 211, nullptr, 0, &value, nullptr), 0u);
    EXPECT_EQ(LookupWheelRule(wnd, 211, nullptr, 0, &value, nullptr), 0u);
    // A missing image counts as no match, and so is cached: an image published under that
    // counter afterwards is not seen until another window has been looked up.
    EXPECT_EQ(LookupWheelRule(wnd, 212, nullptr, 0, &value, nullptr), 0u);
    Image later(dir, "0x41|0x7|0||-1||12|KeloRuleWndA\r\n", 212);
    ASSERT_NE(later.handle, nullptr);
    EXPECT_EQ(LookupWheelRule(wnd, 212, nullptr, 0, &value, nullptr), 0u) << "the cached miss";
    EXPECT_EQ(LookupWheelRule(other, 212, nullptr, 0, &value, nullptr), 0x41u)
        << "a fresh lookup sees it";
    value = 0;
    EXPECT_EQ(LookupWheelRule(wnd, 212, nullptr, 0, &value, nullptr), 0x41u);
    EXPECT_EQ(value, 0x7u);
    DestroyWindow(other);
}

TEST_F(RuleLookup, NewCounterAppliesTheNewImage) {
    Image first(dir, "0x41|0x1|0||-1||12|KeloRuleWndA\r\n", 221);
    ASSERT_NE(first.handle, nullptr);
    uint32_t flags = 0, value = 0;
    EXPECT_EQ(LookupWheelRuleAny(wnd, MapFlagsOf(221), &flags, &value), GetCurrentProcessId());
    EXPECT_EQ(flags, 0x41u);
    EXPECT_EQ(value, 0x1u);
    Image second(dir, "0x41|0x2|0||-1||12|KeloRuleWndA\r\n", 222);
    ASSERT_NE(second.handle, nullptr);
    EXPECT_EQ(LookupWheelRuleAny(wnd, MapFlagsOf(222), &flags, &value), GetCurrentProcessId());
    EXPECT_EQ(value, 0x2u);
    // The old image, still open by its builder, still answers under its own counter.
    EXPECT_EQ(LookupWheelRuleAny(wnd, MapFlagsOf(221), &flags, &value), GetCurrentProcessId());
    EXPECT_EQ(value, 0x1u);
}

TEST_F(RuleLookup, ProgramFileOfThisAndOfAnotherProcess) {
    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND foreign = probe.CreateTop({100, 100, 200, 200});
    ASSERT_NE(foreign, nullptr);
    std::string full;
    for (wchar_t c : probe.path())
        full += static_cast<char>(c);
    // A bare file name matches the file-name part, a full path the whole path; the rule
    // for this program's own file matches only its windows.
    const std::string text = "0x21|0xA|0||-1|hook_win_tests.exe|0|\r\n"
                             "0x21|0xB|0||-1|PROBE.EXE|0|\r\n";
    Image bare(dir, text.c_str(), 231);
    ASSERT_NE(bare.handle, nullptr);
    uint32_t flags = 0, value = 0;
    EXPECT_EQ(LookupWheelRuleAny(wnd, MapFlagsOf(231), &flags, &value), GetCurrentProcessId());
    EXPECT_EQ(value, 0xAu);
    EXPECT_EQ(LookupWheelRuleAny(foreign, MapFlagsOf(231), &flags, &value), probe.pid());
    EXPECT_EQ(flags, 0x21u);
    EXPECT_EQ(value, 0xBu);

    const std::string byPath =
        "0x21|0xC|0||-1|C:\\elsewhere\\probe.exe|0|\r\n0x21|0xD|0||-1|" + full + "|0|\r\n";
    Image path(dir, byPath.c_str(), 232);
    ASSERT_NE(path.handle, nullptr);
    EXPECT_EQ(LookupWheelRuleAny(foreign, MapFlagsOf(232), &flags, &value), probe.pid());
    EXPECT_EQ(value, 0xDu) << full;
}

TEST_F(RuleLookup, ProcessWhosePathCannotBeReadGivesNothing) {
    Image img(dir, "0x41|0x1|0||-1||12|KeloRuleWndA\r\n", 241);
    uint32_t flags = 0x77, value = 0x77;
    // A window that is gone has no process.
    HWND gone = MakeWindow(kClassA, L"x");
    DestroyWindow(gone);
    EXPECT_EQ(LookupWheelRuleAny(gone, MapFlagsOf(241), &flags, &value), 0u);
    EXPECT_EQ(flags, 0x77u) << "outputs untouched";
    EXPECT_EQ(value, 0x77u);
}

// The window-rule lookup of one event: the window image under MapFlags bits 8-15, only while
// window rules are on.
TEST_F(RuleLookup, WindowRulesByTheirOwnCounterAndSwitch) {
    dir.Write(L"MapWnd.ini", "0x41|0x4000|0x9||-1||12|KeloRuleWndA\r\n");
    void* image =
        BuildRuleImage(dir.File(L"MapWnd.ini").c_str(), KELO_RULE_STEM_WINDOW, kKey, 7, nullptr);
    ASSERT_NE(image, nullptr);
    const uint32_t on = (7u << 8) | MapWndImage | MapWndRulesOn;
    uint32_t value = 0, value2 = 0;
    EXPECT_EQ(LookupWndRule(wnd, on, g_local.exePath, g_local.exeNamePos, &value, &value2), 0x41u);
    EXPECT_EQ(value, 0x4000u);
    EXPECT_EQ(value2, 0x9u);
    EXPECT_EQ(LookupWndRule(wnd, on & ~MapWndRulesOn, nullptr, 0, &value, nullptr), 0u)
        << "rules off";
    EXPECT_EQ(
        LookupWndRule(wnd, (8u << 8) | MapWndImage | MapWndRulesOn, nullptr, 0, &value, nullptr),
        0u)
        << "another counter names no image";
    EXPECT_EQ(LookupWndRule(wnd, 7u | MapWndImage | MapWndRulesOn, nullptr, 0, &value, nullptr), 0u)
        << "the wheel counter is not the window counter";
    CloseHandle(image);
}

// Fills the stack below the caller with a pattern, runs `late` below it, and returns how many
// bytes of the pattern changed meanwhile.
__attribute__((noinline)) int ScribbledBelow(const std::function<void()>& late) {
    volatile unsigned char area[32768];
    for (auto& c : area)
        c = 0x5A;
    late();
    int changed = 0;
    for (auto& c : area)
        changed += c != 0x5A;
    return changed;
}

// A title rule asks a window of another thread of this process with a time-out, so a hung
// thread does not hold the hook.
TEST_F(RuleLookup, TitleOfHungThreadIsNotWaitedFor) {
    Image img(dir, "0x81|0x5|0|Busy|-1||0|\r\n", 251);
    ASSERT_NE(img.handle, nullptr);
    struct Ctx {
        HWND wnd;
        HANDLE created, release, woke;
    } ctx = {nullptr, CreateEventW(nullptr, TRUE, FALSE, nullptr),
             CreateEventW(nullptr, TRUE, FALSE, nullptr),
             CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            Ctx* c = static_cast<Ctx*>(p);
            c->wnd = MakeWindow(L"KeloRuleWndBusy", L"Busy");
            SetEvent(c->created);
            WaitForSingleObject(c->release, 10000); // hung: pumps nothing
            SetEvent(c->woke);
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&m);
            DestroyWindow(c->wnd);
            return 0;
        },
        &ctx, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(ctx.created, 5000), WAIT_OBJECT_0);
    uint32_t value = 0;
    EXPECT_EQ(LookupWheelRule(ctx.wnd, 251, nullptr, 0, &value, nullptr), 0u)
        << "an unanswered title is empty";
    EXPECT_EQ(WaitForSingleObject(ctx.woke, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the lookup returned while the thread still hung";
    SetEvent(ctx.release);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    CloseHandle(ctx.created);
    CloseHandle(ctx.release);
    CloseHandle(ctx.woke);
}

// A window of another thread that starts on WM_GETTEXT but answers after the time-out: the
// lookup has returned by then, and the late answer must not land in the stack where its frames
// were. (Wine drops a send that timed out before the receiver took it, where Windows still
// delivers it; a slow answer shows the late write on both.)
TEST_F(RuleLookup, TitleAnsweredLateLandsOutsideTheReturnedFrames) {
    Image img(dir, "0x81|0x5|0|Slow title|-1||0|\r\n", 252);
    ASSERT_NE(img.handle, nullptr);
    struct Ctx {
        HWND wnd;
        WNDPROC orig;
        HANDLE created, asked, answer, answered;
    };
    static Ctx ctx;
    ctx = {nullptr,
           nullptr,
           CreateEventW(nullptr, TRUE, FALSE, nullptr),
           CreateEventW(nullptr, TRUE, FALSE, nullptr),
           CreateEventW(nullptr, TRUE, FALSE, nullptr),
           CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            ctx.wnd = MakeWindow(L"KeloRuleWndSlow", L"Slow title");
            ctx.orig = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                ctx.wnd, GWLP_WNDPROC,
                reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                    if (m != WM_GETTEXT) return CallWindowProcW(ctx.orig, h, m, w, l);
                    SetEvent(ctx.asked);
                    WaitForSingleObject(ctx.answer, 5000);
                    const LRESULT r = CallWindowProcW(ctx.orig, h, m, w, l);
                    SetEvent(ctx.answered);
                    return r;
                })));
            SetEvent(ctx.created);
            MSG m;
            while (GetMessageW(&m, nullptr, 0, 0) > 0)
                DispatchMessageW(&m);
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(ctx.created, 5000), WAIT_OBJECT_0);
    uint32_t value = 0;
    EXPECT_EQ(LookupWheelRule(ctx.wnd, 252, nullptr, 0, &value, nullptr), 0u)
        << "the answer came too late to match";
    EXPECT_EQ(WaitForSingleObject(ctx.asked, 0), WAIT_OBJECT_0) << "the window took the request";
    EXPECT_EQ(ScribbledBelow([] {
                  SetEvent(ctx.answer);
                  WaitForSingleObject(ctx.answered, 5000);
                  // Answered once the thread takes the next message: the ANSI copy of the text
                  // is written when the window procedure has returned.
                  DWORD_PTR r = 0;
                  SendMessageTimeoutW(ctx.wnd, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &r);
              }),
              0);
    PostMessageW(ctx.wnd, WM_CLOSE, 0, 0);
    PostThreadMessageW(GetThreadId(thread), WM_QUIT, 0, 0);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    for (HANDLE h : {ctx.created, ctx.asked, ctx.answer, ctx.answered})
        CloseHandle(h);
}

} // namespace
