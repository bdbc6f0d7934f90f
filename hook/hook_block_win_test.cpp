// The hook DLL's writable image under attack: another process of the user maps the DLL and
// overwrites every writable byte of it (its shared section with the rest) over and over, with
// random values and with values naming a window of this test and this test's process. The
// main program runs meanwhile with remapping, the wheel and snapping on, and the user clicks,
// turns the wheel and moves the mouse. Nothing may be typed, posted to the named window or
// started, no hooked program may die, and the remapping, the wheel and snapping work after it.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "common/config.h"
#include "hook/hook_shared_win.h"
#include "tests/harness/harness.h"
#include "tests/harness/hook_exports.h"

using namespace harness;

namespace {

constexpr wchar_t kAttackVar[] = L"KELO_IMAGE_ATTACK";
constexpr DWORD kWait = 5000;

std::wstring StopEventName(DWORD testPid) {
    return L"KeloImageAttackStop" + std::to_wstring(testPid);
}

// The writable sections of a module mapped in this process.
struct Span {
    BYTE* at;
    size_t size;
};
std::vector<Span> WritableSections(HMODULE module) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_SECTION_HEADER* sec = IMAGE_FIRST_SECTION(nt);
    std::vector<Span> out;
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i)
        if (sec[i].Characteristics & IMAGE_SCN_MEM_WRITE)
            out.push_back({base + sec[i].VirtualAddress, sec[i].Misc.VirtualSize});
    return out;
}

// The attacker's side, run in a child by the test below: it never takes a message, so no hook
// procedure runs in it on the image it wrecks.
TEST(ImageAttackScenario, DISABLED_Run) {
    wchar_t arg[MAX_PATH + 64] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(kAttackVar, arg, MAX_PATH + 64)) << "run by the test only";
    // "<named window> <its process> <dll path>"; the stop event is named after the process.
    wchar_t* rest = nullptr;
    const auto named = static_cast<uint64_t>(wcstoull(arg, &rest, 16));
    const auto pid = static_cast<uint32_t>(wcstoul(rest, &rest, 16));
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, StopEventName(pid).c_str());
    ASSERT_NE(stop, nullptr);
    HMODULE dll = LoadLibraryW(rest + 1);
    ASSERT_NE(dll, nullptr);
    const std::vector<Span> spans = WritableSections(dll);
    ASSERT_GE(spans.size(), 2u) << "data and shared section";
    uint64_t x = 0x9E3779B97F4A7C15ull ^ GetTickCount();
    unsigned rounds = 0;
    while (WaitForSingleObject(stop, 0) == WAIT_TIMEOUT) {
        const bool pattern = rounds % 3 == 2;
        for (const Span& s : spans) {
            for (size_t i = 0; i + 8 <= s.size; i += 8) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                // Every word a window, a process, a message or a tick of the test's choosing.
                uint64_t v = x;
                if (pattern) {
                    switch ((i / 8) % 4) {
                    case 0:
                        v = named;
                        break;
                    case 1:
                        v = static_cast<uint64_t>(0x8015 + (x & 3)) << 32 | pid;
                        break;
                    case 2:
                        v = static_cast<uint64_t>(pid) << 32 | (x & 0xFFFFFFFF);
                        break;
                    default:
                        v = static_cast<uint64_t>(GetTickCount()) << 32 | GetTickCount();
                        break;
                    }
                }
                std::memcpy(s.at + i, &v, 8);
            }
        }
        ++rounds;
        SwitchToThread();
    }
    printf("rounds %u\n", rounds);
    // Ends without its DLL's detach code ever running on what it wrote.
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), rounds > 10 ? 0 : 2);
}

std::set<std::wstring> ProcessNames() {
    std::set<std::wstring> names;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return names;
    PROCESSENTRY32W pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe))
        names.insert(pe.szExeFile);
    CloseHandle(snap);
    return names;
}

POINT CaptionOf(HWND h) {
    RECT r = {};
    GetWindowRect(h, &r);
    return {(r.left + r.right) / 2,
            r.top + GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
}

// The attacking child: told to stop and waited for, whatever way the test leaves.
struct Attacker {
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, StopEventName(GetCurrentProcessId()).c_str());
    Process child;
    DWORD End() {
        SetEvent(stop);
        if (child.ok() && !child.Wait(10000)) child.Terminate();
        return child.ok() ? child.ExitCode() : STILL_ACTIVE;
    }
    ~Attacker() {
        End();
        CloseHandle(stop);
    }
};

class ImageAttack : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        for (const wchar_t* f : {L"Kelo64.exe", L"KHookW64.dll"})
            ASSERT_TRUE(dir.Copy(f));
        ASSERT_TRUE(probe.Start());
    }
    void TearDown() override {
        ReleaseInput();
        if (kelo.ok()) StopKelo(kelo);
        probe.Stop();
    }
    bool KeyArrived(HWND w, WPARAM vk, int64_t since) {
        return probe.WaitMessage(w, WM_KEYDOWN, kWait, nullptr, since,
                                 [vk](const Msg& m) { return m.wParam == vk; });
    }
    // The left edge dragged to 5 px from the monitor's: with snapping it ends flush.
    bool DragNearLeftEdge(HWND w) {
        probe.Foreground(w);
        const POINT from = CaptionOf(w);
        RECT r = {};
        GetWindowRect(w, &r);
        if (!MouseMove(from.x, from.y)) return false;
        int64_t mark = probe.Mark();
        if (!MouseButton(kLeft, true) ||
            !probe.WaitMessage(w, WM_ENTERSIZEMOVE, kWait, nullptr, mark))
            return false;
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i) {
            const int x = from.x - (r.left - 5) * i / kSteps;
            mark = probe.Mark();
            MouseMove(x, from.y);
            // Wine's loop drops an injected motion now and then: step through a neighbour.
            if (!probe.WaitMessage(w, WM_MOVING, 500, nullptr, mark)) {
                mark = probe.Mark();
                MouseMove(x + 1, from.y);
                MouseMove(x, from.y);
                if (!probe.WaitMessage(w, WM_MOVING, kWait, nullptr, mark)) return false;
            }
        }
        mark = probe.Mark();
        return MouseButton(kLeft, false) &&
               probe.WaitMessage(w, WM_EXITSIZEMOVE, kWait, nullptr, mark);
    }

    TestDir dir;
    Probe probe;
    Process kelo;
};

TEST_F(ImageAttack, NothingFollowsAndEverythingWorksAfterwards) {
    // X1 becomes the key A; a wheel goes to the window under the cursor; snapping at 10 px.
    char ini[512];
    snprintf(ini, sizeof ini,
             "[FLAGS]\r\nMainFlag=0x0\r\nWheelFlag=0x%X\r\nWndFlag=0x%X\r\n[MouseBtn]\r\n"
             "BtnFlag=0x1\r\nSetNum=1\r\nBtnSet0=0x035000:0x00000041\r\n",
             static_cast<unsigned>(WheelToPoint),
             static_cast<unsigned>(Snap | WithFlagField(0, SnapPixels, 10)));
    ASSERT_TRUE(dir.Write(L"Kelo64.ini", ini));
    HWND front = probe.CreateTop({200, 150, 600, 450});
    HWND other = probe.CreateTop({650, 150, 950, 450});
    ASSERT_TRUE(front && other);
    ASSERT_TRUE(probe.Foreground(front) && probe.Focus(front));
    kelo = StartKelo(dir);
    ASSERT_TRUE(kelo.ok());
    HWND keloWnd = WaitKeloWindow(kelo.pid(), kWait);
    ASSERT_NE(keloWnd, nullptr);
    // Set up, and the commands it posted itself carried out.
    for (int i = 0; i < 2; ++i) {
        DWORD_PTR r = 0;
        SendMessageTimeoutW(keloWnd, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &r);
        PumpFor(50);
    }
    const std::set<std::wstring> before = ProcessNames();

    MessageRecorder named;
    PumpFor(50);
    named.Clear();
    Attacker attacker;
    wchar_t arg[MAX_PATH + 64];
    swprintf(arg, MAX_PATH + 64, L"%llx %lx %ls",
             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(named.hwnd())),
             static_cast<unsigned long>(GetCurrentProcessId()), dir.File(L"KHookW64.dll").c_str());
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    ASSERT_TRUE(SetEnvironmentVariableW(kAttackVar, arg));
    attacker.child = StartProcess(
        self, L"--gtest_filter=ImageAttackScenario.DISABLED_Run --gtest_also_run_disabled_tests");
    SetEnvironmentVariableW(kAttackVar, nullptr);
    ASSERT_TRUE(attacker.child.ok());

    // The user meanwhile: ordinary clicks, wheel turns and moves over both windows, and a
    // program that starts during the attack and takes input too.
    const int64_t attackMark = probe.Mark();
    Probe late;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 7; ++i) {
            ASSERT_TRUE(Click(300 + 10 * i, 300));
        }
        ASSERT_TRUE(Wheel(800, 300, -WHEEL_DELTA));
        ASSERT_TRUE(Wheel(400, 300, WHEEL_DELTA));
        ASSERT_TRUE(MouseMove(700 + 20 * round, 200));
        if (round == 1) {
            ASSERT_TRUE(late.Start());
        }
        PumpFor(300);
    }
    HWND lateWnd = late.CreateTop({300, 500, 600, 700});
    ASSERT_NE(lateWnd, nullptr);
    ASSERT_TRUE(Click(450, 600));
    ASSERT_TRUE(Wheel(450, 600, WHEEL_DELTA));
    PumpFor(300);
    EXPECT_EQ(attacker.End(), 0u) << "the attacker wrote its rounds";

    PumpFor(300);
    probe.Flush(front);
    for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN})
        EXPECT_TRUE(probe.Messages(attackMark, front, m).empty()) << "typed: message " << m;
    size_t posted = 0;
    for (const MessageRecorder::Rec& m : named.records())
        posted += m.msg >= WM_USER || m.msg == WM_CLOSE || m.msg == WM_COMMAND ||
                  m.msg == WM_MOUSEWHEEL || m.msg == WM_KEYDOWN || m.msg == WM_CHAR;
    EXPECT_EQ(posted, 0u) << "messages reached the window the attacker named";
    for (const std::wstring& name : ProcessNames())
        EXPECT_TRUE(before.count(name) || name == L"hook_win_tests.exe" || name == L"probe.exe")
            << "started: " << std::string(name.begin(), name.end());
    EXPECT_TRUE(kelo.Running()) << "the main program";
    EXPECT_EQ(WaitForSingleObject(probe.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "a hooked program died";
    EXPECT_EQ(WaitForSingleObject(late.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the program started during the attack died";

    // Afterwards. Remapping: X1 is the key A in the focused window.
    ASSERT_TRUE(probe.Foreground(front) && probe.Focus(front));
    ASSERT_TRUE(MouseMove(400, 300));
    int64_t mark = probe.Mark();
    ASSERT_TRUE(MouseButton(kX1, true) && MouseButton(kX1, false));
    EXPECT_TRUE(KeyArrived(front, 'A', mark)) << "remapping";
    // The wheel goes to the window under the cursor although the front window holds the
    // capture (where Windows would send it), in the program that started during the attack too.
    // (Wine hands a hardware wheel to the window under the cursor unless the foreground
    // thread holds the capture, as the focused window's does here.)
    for (Probe* p : {&probe, &late}) {
        HWND holder = p == &probe ? front : lateWnd;
        ASSERT_TRUE(p->Foreground(holder) && p->SetCapture(holder));
        mark = probe.Mark();
        ASSERT_TRUE(Wheel(800, 300, -WHEEL_DELTA));
        EXPECT_TRUE(probe.WaitMessage(other, WM_MOUSEWHEEL, kWait, nullptr, mark))
            << (p == &probe ? "wheel" : "wheel, capture in the program started during it");
        p->ReleaseCapture(holder);
    }
    // Snapping.
    ASSERT_TRUE(DragNearLeftEdge(other));
    RECT r = {};
    GetWindowRect(other, &r);
    EXPECT_EQ(r.left, 0) << "snapping";
    late.Stop();
}

// What the hooks take from a publication: only a block whose header repeats it, of a living
// publisher that is not the reader itself (on Windows also not of lower integrity: Wine runs
// every process at one level). The block's hotkey word shows which block the DLL follows.
TEST(BlockPublication, TakenOnlyWhenTheBlockAndItsPublisherAgree) {
    TestDir dir;
    ASSERT_TRUE(dir.ok() && dir.Copy(L"KHookW64.dll"));
    HookExports dll;
    ASSERT_TRUE(dll.Load(dir.File(L"KHookW64.dll")));
    auto* area = static_cast<HookArea*>(SectionOf(dll.module, ".shared"));
    ASSERT_NE(area, nullptr);
    Probe living;
    ASSERT_TRUE(living.Start());
    Process ended = StartProcess(BinPath(L"setdlg_stub.exe"));
    ASSERT_TRUE(ended.ok() && ended.Wait(kWait));
    struct Case {
        const char* what;
        DWORD pid; // in the name and the publication
        HookBlockHeader header;
        bool taken;
    };
    const DWORD live = living.pid(), self = GetCurrentProcessId(), gone = ended.pid();
    const Case cases[] = {
        {"a living publisher", live, {kHookBlockMagic, sizeof(HookBlock), live, 1}, true},
        {"another magic", live, {kHookBlockMagic + 1, sizeof(HookBlock), live, 2}, false},
        {"another layout", live, {kHookBlockMagic, sizeof(HookBlock) - 8, live, 3}, false},
        {"another publisher inside", live, {kHookBlockMagic, sizeof(HookBlock), self, 4}, false},
        {"another serial inside", live, {kHookBlockMagic, sizeof(HookBlock), live, 99}, false},
        {"a publisher that ended", gone, {kHookBlockMagic, sizeof(HookBlock), gone, 6}, false},
        {"the reader itself", self, {kHookBlockMagic, sizeof(HookBlock), self, 7}, false},
    };
    uint32_t serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++serial;
        const uint64_t pub = HookBlockPublication(c.pid, serial);
        WChar name[kHookBlockNameSize];
        ASSERT_TRUE(HookBlockName(pub, name));
        HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(HookBlock), name);
        ASSERT_NE(m, nullptr);
        auto* b = static_cast<HookBlock*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
        ASSERT_NE(b, nullptr);
        b->header = c.header;
        b->hhk[0] = 0x4000 + serial;
        area->publication = static_cast<LONG64>(pub);
        EXPECT_EQ(dll.SetHookHotkey(nullptr) == 0x4000 + serial, c.taken);
        UnmapViewOfFile(b);
        CloseHandle(m);
    }
    area->publication = 0;
}

} // namespace
