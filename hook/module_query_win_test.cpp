// The module-name question through both protocols, against probe processes: the exports with
// their one-shot message hook and atom, and the registered message that the call-window hook
// answers through a named block.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "hook/hook_shared_win.h"
#include "hook/module_query.h"
#include "hook/module_query_win.h"
#include "tests/harness/harness.h"
#include "tests/harness/hook_exports.h"

using namespace harness;

namespace {

constexpr UINT kCallWndId = 0x8016;

// Converts to the ANSI code page, because GetWndModuleNameA and the shared block carry the path in
// that form. The length -1 converts the terminator too, and the buffer allows two bytes for each
// UTF-16 unit of a path shorter than MAX_PATH.
std::string Narrow(const std::wstring& w) {
    char buf[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, buf, sizeof buf, nullptr, nullptr);
    return buf;
}

// Gives each test two running probe processes with one top-level window each, while the DLL is
// loaded once for the whole suite.
class ModuleQuery : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(dll.Load(BinPath(L"KHookW64.dll"))) << "the DLL or an export is missing";
    }
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // The second probe runs from a copy with another file name, so the two paths differ and an
        // answer from the wrong process cannot pass.
        ASSERT_TRUE(dir.Copy(L"probe.exe", L"other_probe.exe"));
        ASSERT_TRUE(a.Start());
        ASSERT_TRUE(b.Start(dir.File(L"other_probe.exe")));
        wa = a.CreateTop({100, 100, 300, 250});
        wb = b.CreateTop({400, 100, 600, 250});
        ASSERT_TRUE(wa && wb);
    }
    void TearDown() override {
        // Runs for the tests of this class too, which set no call-window hook themselves.
        dll.UnHookCallWnd();
        a.Stop();
        b.Stop();
    }
    std::wstring AskW(HWND h) {
        wchar_t buf[MAX_PATH] = {};
        const int n = dll.GetWndModuleNameW(h, buf, MAX_PATH);
        // A negative count would turn into a huge string length, so it is taken as 0.
        return std::wstring(buf, n > 0 ? n : 0);
    }

    static HookExports dll;
    TestDir dir;
    Probe a, b;
    HWND wa = nullptr, wb = nullptr;
};
HookExports ModuleQuery::dll;

TEST_F(ModuleQuery, ExportsAnswerWithTheOwningProgram) {
    EXPECT_EQ(AskW(wa), a.path());
    EXPECT_EQ(AskW(wb), b.path()) << "each question gets its own answer";
    EXPECT_EQ(AskW(wa), a.path());
    char buf[MAX_PATH] = {};
    const int n = dll.GetWndModuleNameA(wb, buf, MAX_PATH);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), Narrow(b.path()));
    // The atom is fetched and deleted even though no text can be copied, so the global atom table
    // keeps no reference from this question.
    EXPECT_EQ(dll.GetWndModuleNameW(wa, nullptr, 0), 0)
        << "no buffer: 0, the question is asked all the same";
    EXPECT_EQ(AskW(wa), a.path()) << "and its answer does not linger for the next one";
}

TEST_F(ModuleQuery, OwnWindowNeedsNoHook) {
    MessageRecorder own;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // QueryThread finds that the window belongs to this process, and the export reads the path
    // directly instead of waiting for a hook to run.
    EXPECT_EQ(AskW(own.hwnd()), self);
}

TEST_F(ModuleQuery, HungThreadGivesNothingAndLeavesNothingForTheNextQuestion) {
    HWND hung = a.CreateTop({100, 300, 300, 450}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 1);
    ASSERT_NE(hung, nullptr);
    // The hang of 700 ms outlasts the 200 ms wait, so the question must time out.
    ASSERT_TRUE(a.Hang(hung, 700));
    const DWORD t0 = GetTickCount();
    EXPECT_EQ(AskW(hung), L"");
    const DWORD took = GetTickCount() - t0;
    // The lower limit stays below 200 because GetTickCount advances in coarse steps.
    EXPECT_GE(took, 150u);
    EXPECT_LT(took, 600u) << "bounded by the 200 ms wait";
    // This question also advances the shared question number, so the WM_NULL of the hung thread,
    // if still queued, no longer matches when it is read.
    EXPECT_EQ(AskW(wb), b.path());
    // Once awake, the thread that missed its question answers nothing stale either.
    EXPECT_TRUE(WaitUntil([&] { return AskW(hung) == a.path(); }, 3000));
    EXPECT_EQ(AskW(wb), b.path());
}

// Adds what the registered message needs: a call-window hook that answers in the probes and the
// message number in this program.
class ModuleMessage : public ModuleQuery {
  protected:
    void SetUp() override {
        ModuleQuery::SetUp();
        owner = std::make_unique<MessageRecorder>(kCallWndId);
        // Removes a call-window hook that may still be set, so that the next call starts without
        // one.
        dll.UnHookCallWnd();
        ASSERT_EQ(dll.SetHookCallWnd(owner->hwnd(), kCallWndId, 0), 1);
        // This program asks through the functions linked into it, as the DLL does inside a
        // hooked process: its own process block needs the registered message.
        g_local.getModuleMsg = RegisterWindowMessageW(L"KeloMsgGetModule ");
    }
    // TearDown removes the hook while this window still exists; the window goes later, with the
    // fixture.
    std::unique_ptr<MessageRecorder> owner;
};

TEST_F(ModuleMessage, TheCallWindowHookAnswersThroughTheBlock) {
    char buf[MAX_PATH] = {};
    const std::string want = Narrow(a.path());
    EXPECT_EQ(QueryModuleByMessage(wa, buf, MAX_PATH, 200), static_cast<int>(want.size()));
    EXPECT_EQ(std::string(buf), want);
    EXPECT_EQ(QueryModuleByMessage(wb, buf, MAX_PATH, 200),
              static_cast<int>(Narrow(b.path()).size()));
    EXPECT_EQ(std::string(buf), Narrow(b.path()));
    // The filler proves that the terminator was written by the copy and was not there before.
    char small[10];
    std::memset(small, '#', sizeof small);
    EXPECT_EQ(QueryModuleByMessage(wa, small, 10, 200), static_cast<int>(want.size()))
        << "the whole length";
    EXPECT_EQ(std::string(small), want.substr(0, 9)) << "nine bytes and a terminator";
    // Without a buffer this function still returns the length, whereas the exports return 0.
    EXPECT_EQ(QueryModuleByMessage(wa, nullptr, 0, 200), static_cast<int>(want.size()));
}

// The question names the process that is to answer: a question naming another one is not
// answered into that process's block.
TEST_F(ModuleMessage, AQuestionForAnotherProcessIsNotAnswered) {
    // Differs from the probe's own low word, so the comparison with pidWord in AnswerModuleQuery
    // fails: for process id 1234 the question names 1235.
    const WPARAM other = (a.pid() + 1) & 0xFFFF;
    WChar name[kModuleAnswerNameSize];
    ModuleAnswerName(static_cast<uint32_t>(other), name);
    // The block exists under the name asked for, so a missing mapping cannot be the reason that
    // nothing is written.
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    kModuleAnswerSize, name);
    ASSERT_NE(map, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, kModuleAnswerSize));
    ASSERT_NE(view, nullptr);
    view[0] = 0;
    // Starts at 1 so that the 0 expected below must come from the reply.
    DWORD_PTR r = 1;
    ASSERT_TRUE(SendMessageTimeoutW(wa, g_local.getModuleMsg, other, kModuleAnswerSize,
                                    SMTO_ABORTIFHUNG, 1000, &r));
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(view[0], 0);
    UnmapViewOfFile(view);
    CloseHandle(map);
}

// A block of the answer's name that someone else made beforehand could be rewritten by its
// maker after the answer: the asker takes no answer from it.
TEST_F(ModuleMessage, ABlockMadeBeforehandGivesNothing) {
    WChar name[kModuleAnswerNameSize];
    ModuleAnswerName(a.pid() & 0xFFFF, name);
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    kModuleAnswerSize, name);
    ASSERT_NE(map, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, kModuleAnswerSize));
    ASSERT_NE(view, nullptr);
    // A plausible, terminated path: if the asker read this block, it would return a length above 0
    // and the test would fail.
    lstrcpyA(view, "C:\\forged\\program.exe");
    char buf[MAX_PATH] = {};
    EXPECT_EQ(QueryModuleByMessage(wa, buf, MAX_PATH, 200), 0);
    EXPECT_EQ(std::string(buf), "");
    // The asker gives up on ERROR_ALREADY_EXISTS before it clears the first byte or sends the
    // message, so the text stays as it was.
    EXPECT_EQ(std::string(view), "C:\\forged\\program.exe") << "nobody was asked";
    // A mapping lives until its last view and handle are gone. Both are released here, else the
    // next question would find the name taken again.
    UnmapViewOfFile(view);
    CloseHandle(map);
    const std::string want = Narrow(a.path());
    EXPECT_EQ(QueryModuleByMessage(wa, buf, MAX_PATH, 200), static_cast<int>(want.size()))
        << "once it is gone, the question is answered";
}

TEST_F(ModuleMessage, HungThreadGivesNothing) {
    HWND hung = a.CreateTop({100, 300, 300, 450}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 1);
    ASSERT_NE(hung, nullptr);
    // The hang of 500 ms is longer than the 100 ms timeout below, so SendMessageTimeoutW fails and
    // the result keeps its initial 0.
    ASSERT_TRUE(a.Hang(hung, 500));
    char buf[MAX_PATH] = {};
    EXPECT_EQ(QueryModuleByMessage(hung, buf, MAX_PATH, 100), 0);
}

} // namespace
