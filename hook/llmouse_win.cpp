// The low-level mouse hook runs on a worker thread of the main program's process: Windows calls
// a WH_MOUSE_LL procedure in the installing thread, which must pump messages. The procedure
// reads the event and the key state, asks hook/remap.h what to do and carries it out: input
// through SendInput, marked so that it passes this hook untouched, message-mode posts, the
// report to the owner.
#include "hook/hook_shared_win.h"
#include "hook/report_record.h"

#include <initializer_list>

namespace {

// dwExtraInfo of the input this hook synthesizes.
constexpr ULONG_PTR kOwnInput = 0x4B6C526D;
constexpr DWORD kStopWaitMs = 400;
// The thread message that asks the worker to install its hook again.
constexpr UINT kRenewMsg = WM_APP + 0x4B;

// The worker's start block and the state only its thread touches. The remapping entries and
// what they hold live here, in the process of the hook, never in memory another process maps.
struct LLWorker {
    HANDLE thread;
    HANDLE ready;
    HANDLE stop;
    HANDLE renewed; // set by the worker once it answered a renewal
    HHOOK hook;
    volatile LONG renewOk;
    DWORD tid;
    DWORD threadArg;
    HWND owner; // the report's window and message
    UINT msg;
    LLBlock block;
    RemapState state;
    HWND msgTarget;    // message mode's window
    DWORD attachedTid; // the target's thread while the worker's input is attached to it
    RemapClickMemory click;
    RemapMoveState move;
};
LLWorker g_worker = {};
// What the worker reported, for TakeLLMouseReport: outlives the worker, as its last reports may
// be read after it ended.
ReportRecord g_reports = {};

void PostReport(uint32_t wParam, uint32_t lParam) {
    if (!g_worker.owner) return;
    const uint64_t key = ReportRecordKey(wParam, lParam);
    const uint32_t at = ReportRecordNote(&g_reports, key);
    if (!PostMessageW(g_worker.owner, g_worker.msg, wParam, static_cast<LPARAM>(lParam)))
        ReportRecordDrop(&g_reports, at, key);
}

bool Down(int vk) {
    return GetAsyncKeyState(vk) < 0;
}

// The modifiers as the conditions read them. The worker thread has no keyboard input of its
// own, so its GetKeyState would never change: the asynchronous state is the one that counts.
uint32_t ModifiersHeld() {
    uint32_t mods = 0;
    if (Down(VK_MENU)) mods |= TrigAlt;
    if (Down(VK_CONTROL)) mods |= TrigCtrl;
    if (Down(VK_SHIFT)) mods |= TrigShift;
    if (Down(VK_LWIN) || Down(VK_RWIN)) mods |= TrigWin;
    return mods;
}

uint32_t ButtonsAndKeysDown() {
    static const struct {
        int vk;
        uint32_t mk;
    } kKeys[] = {{VK_LBUTTON, MK_LBUTTON},  {VK_RBUTTON, MK_RBUTTON}, {VK_SHIFT, MK_SHIFT},
                 {VK_CONTROL, MK_CONTROL},  {VK_MBUTTON, MK_MBUTTON}, {VK_XBUTTON1, MK_XBUTTON1},
                 {VK_XBUTTON2, MK_XBUTTON2}};
    uint32_t mk = 0;
    for (const auto& k : kKeys)
        if (Down(k.vk)) mk |= k.mk;
    return mk;
}

LPARAM PackPoint(POINT pt) {
    return static_cast<LPARAM>(RemapPackPoint(pt.x, pt.y));
}

struct InputBatch {
    INPUT in[kRemapMaxActions];
    UINT n;
    INPUT* Next() {
        INPUT* i = &in[n++];
        *i = INPUT{};
        return i;
    }
    void Key(const RemapAction& a) {
        INPUT* i = Next();
        i->type = INPUT_KEYBOARD;
        i->ki.wVk = static_cast<WORD>(a.a);
        UINT scan = a.b ? a.b : MapVirtualKeyW(a.scanFrom ? a.scanFrom : a.a, MAPVK_VK_TO_VSC);
        i->ki.wScan = static_cast<WORD>(scan);
        i->ki.dwFlags = (a.up ? KEYEVENTF_KEYUP : 0) | (a.extended ? KEYEVENTF_EXTENDEDKEY : 0);
        i->ki.dwExtraInfo = kOwnInput;
    }
    void Mouse(DWORD flags, DWORD data) {
        INPUT* i = Next();
        i->type = INPUT_MOUSE;
        i->mi.dwFlags = flags;
        i->mi.mouseData = data;
        i->mi.dwExtraInfo = kOwnInput;
    }
    void Button(const RemapAction& a) {
        switch (a.a) {
        case KeyLButton:
            return Mouse(a.up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN, 0);
        case KeyRButton:
            return Mouse(a.up ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN, 0);
        case KeyMButton:
            return Mouse(a.up ? MOUSEEVENTF_MIDDLEUP : MOUSEEVENTF_MIDDLEDOWN, 0);
        default:
            return Mouse(a.up ? MOUSEEVENTF_XUP : MOUSEEVENTF_XDOWN,
                         a.a == KeyXButton1 ? XBUTTON1 : XBUTTON2);
        }
    }
    void Wheel(bool horizontal, int32_t delta) {
        Mouse(horizontal ? MOUSEEVENTF_HWHEEL : MOUSEEVENTF_WHEEL, static_cast<DWORD>(delta));
    }
    void Flush() {
        if (n) SendInput(n, in, sizeof(INPUT));
        n = 0;
    }
};

void Detach() {
    if (g_worker.attachedTid) AttachThreadInput(g_worker.tid, g_worker.attachedTid, FALSE);
    g_worker.attachedTid = 0;
}

// Message mode: the result as posted messages to the window under the point (or the target of
// the conversions still under way).
HWND PostResultAsMessages(HWND target, uint32_t result, bool up, POINT pt, DWORD time, bool flag) {
    if (!target)
        target = WindowFromPoint(pt);
    else if (!IsWindow(target))
        target = nullptr;
    if (!target) return nullptr;
    const uint32_t mods = result & HotkeyMods;
    if (flag && !up && mods) {
        // The target reads the modifiers from its own key state.
        DWORD tid = GetWindowThreadProcessId(target, nullptr);
        if (tid != g_worker.tid && !g_worker.attachedTid &&
            AttachThreadInput(g_worker.tid, tid, TRUE))
            g_worker.attachedTid = tid;
        BYTE keys[256];
        if (GetKeyboardState(keys)) {
            if (mods & HotkeyShift) keys[VK_SHIFT] |= 0x80;
            if (mods & HotkeyCtrl) keys[VK_CONTROL] |= 0x80;
            if (mods & HotkeyAlt) keys[VK_MENU] |= 0x80;
            if (mods & HotkeyWin) keys[VK_LWIN] |= 0x80;
            SetKeyboardState(keys);
        }
    }
    const uint32_t key = result & HotkeyVKey;
    switch (key) {
    case KeyLButton:
    case KeyRButton:
    case KeyMButton:
    case KeyXButton1:
    case KeyXButton2: {
        bool dbl = false;
        if (!up) {
            dbl = RemapIsDoubleClick(g_worker.click, reinterpret_cast<KWnd>(target), key, pt.x,
                                     pt.y, time, GetSystemMetrics(SM_CXDOUBLECLK),
                                     GetSystemMetrics(SM_CYDOUBLECLK), GetDoubleClickTime());
            if (dbl) g_worker.click = RemapClickMemory{};
        }
        const LRESULT hit = DefWindowProcW(target, WM_NCHITTEST, 0, PackPoint(pt));
        if (hit <= 0) {
            target = nullptr;
            break;
        }
        POINT client = pt;
        ScreenToClient(target, &client);
        RemapPostedMsg m = RemapButtonMessage(key, up, dbl, static_cast<int32_t>(hit),
                                              ButtonsAndKeysDown() & (MK_SHIFT | MK_CONTROL | 0x73),
                                              client.x, client.y, pt.x, pt.y);
        PostMessageW(target, m.msg, m.wParam, m.lParam);
        if (!up && !dbl && (hit != HTCLIENT || (GetClassLongPtrW(target, GCL_STYLE) & CS_DBLCLKS)))
            g_worker.click = {reinterpret_cast<KWnd>(target), key, pt.x, pt.y, time};
        break;
    }
    case KeyWheelForward:
    case KeyWheelBackward:
    case KeyHWheelRight:
    case KeyHWheelLeft:
        if (!up) {
            const bool positive = key == KeyWheelForward || key == KeyHWheelRight;
            const bool horizontal = key == KeyHWheelRight || key == KeyHWheelLeft;
            uint32_t keys = ButtonsAndKeysDown() & (MK_SHIFT | MK_CONTROL | 0x73);
            PostOwnTurn(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                        RemapWheelWParam(positive ? WHEEL_DELTA : -WHEEL_DELTA, keys),
                        PackPoint(pt));
        }
        break;
    default: {
        RemapPostedMsg m = RemapKeyMessage(result, up);
        PostMessageW(target, m.msg, m.wParam, m.lParam);
        break;
    }
    }
    if (flag && up) Detach();
    return target;
}

// An unconverted wheel turn goes to the window under the point, a child found as the system
// would find it for a click.
void WheelToPoint(const RemapAction& a, POINT pt) {
    HWND w = WindowFromPoint(pt);
    if (w && (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(w);
        POINT inParent = pt;
        ScreenToClient(parent, &inParent);
        HWND child = parent ? RealChildWindowFromPoint(parent, inParent) : nullptr;
        if (child) w = child;
    }
    if (a.forget && w && !GetForegroundWindow()) SetActiveWindow(w);
    if (a.flag && w)
        PostOwnTurn(w, a.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, a.a, PackPoint(pt));
}

void Carry(const RemapOutcome& out, POINT pt, DWORD time) {
    InputBatch batch;
    batch.n = 0;
    for (int i = 0; i < out.count; ++i) {
        const RemapAction& a = out.act[i];
        switch (a.op) {
        case RA_KEY:
            batch.Key(a);
            break;
        case RA_BUTTON:
            batch.Button(a);
            break;
        case RA_WHEEL:
            batch.Wheel(a.horizontal, static_cast<int32_t>(a.a));
            break;
        case RA_REPORT:
            batch.Flush();
            PostReport(a.a, a.b);
            break;
        case RA_MSG:
            batch.Flush();
            g_worker.msgTarget =
                PostResultAsMessages(g_worker.msgTarget, a.a, a.up, pt, time, a.flag);
            if (a.forget) g_worker.msgTarget = nullptr;
            break;
        case RA_MSG_DETACH:
            Detach();
            g_worker.msgTarget = nullptr;
            break;
        case RA_TO_POINT:
            batch.Flush();
            WheelToPoint(a, pt);
            break;
        }
    }
    batch.Flush();
}

// What the worker holds, for a later main program should this one end without releasing it.
void KeepHeldCopy() {
    if (HookBlock* own = g_local.mine) own->llHeld = g_worker.state;
}

bool MouseMoveToWheel(const MSLLHOOKSTRUCT* ev) {
    const LLBlock& block = g_worker.block;
    RemapWheelEvents w;
    const bool held = Down(static_cast<int>(block.WheelVKey & 0xFF));
    if (!RemapMoveToWheel(block, &g_worker.move, held, ev->pt.x, ev->pt.y, &w)) return false;
    InputBatch batch;
    batch.n = 0;
    for (int i = 0; i < w.count; ++i)
        batch.Wheel(w.horizontal[i], w.delta[i]);
    batch.Flush();
    return true;
}

LRESULT CALLBACK LLMouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
    // Each turn the mouse hook reports passed here first: the watchdog compares the counts.
    if (code == HC_ACTION && (wParam == WM_MOUSEWHEEL || wParam == WM_MOUSEHWHEEL))
        g_local.llTurns = g_local.llTurns + 1;
    const MSLLHOOKSTRUCT* ev = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    if (code != HC_ACTION || ((ev->flags & LLMHF_INJECTED) && ev->dwExtraInfo == kOwnInput))
        return CallNextHookEx(nullptr, code, wParam, lParam);
    const uint32_t message = static_cast<uint32_t>(wParam);
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL)
        g_local.llWheelTick = GetTickCount();
    else if (message != WM_MOUSEMOVE)
        g_local.llButtonTick = GetTickCount();
    RemapInput in = RemapClassify(message, ev->mouseData);
    if (in.kind == REV_MOVE) {
        if (RemapMoveWheelOn(g_worker.block) && MouseMoveToWheel(ev)) return 1;
    } else if (in.kind != REV_PASS) {
        RemapFacts facts = {message, ModifiersHeld(), ev->pt.x, ev->pt.y,
                            g_worker.msgTarget != nullptr};
        RemapOutcome out;
        RemapEvent(g_worker.block, &g_worker.state, in, facts, g_worker.msg != 0, &out);
        KeepHeldCopy();
        Carry(out, ev->pt, ev->time);
        if (out.swallow) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void ReleaseAllRemapped(bool report) {
    RemapOutcome out;
    RemapReleaseAll(&g_worker.state, report, g_worker.msgTarget != nullptr, &out);
    KeepHeldCopy();
    Carry(out, POINT{}, 0);
}

inline HHOOK InstallHook() {
    return SetWindowsHookExW(WH_MOUSE_LL, LLMouseHookProc, g_local.module, g_worker.threadArg);
}

// The system removed the hook behind the worker's back: it comes back in the same thread, and
// the state stays, so a release of what a conversion holds is still converted.
void RenewHookInWorker() {
    if (g_worker.hook) UnhookWindowsHookEx(g_worker.hook); // what may be left of it
    g_worker.hook = InstallHook();
    if (HookBlock* own = g_local.mine) own->ll.hook = g_worker.hook;
    g_worker.renewOk = g_worker.hook != nullptr;
    SetEvent(g_worker.renewed);
}

DWORD WINAPI LLMouseThread(LPVOID) {
    g_worker.tid = GetCurrentThreadId();
    g_worker.hook = InstallHook();
    if (!g_worker.hook) return 0;
    if (HookBlock* own = g_local.mine) own->ll.hook = g_worker.hook;
    g_worker.state = RemapState{};
    KeepHeldCopy();
    g_worker.msgTarget = nullptr;
    g_worker.attachedTid = 0;
    g_worker.click = RemapClickMemory{};
    // Until the first move, the pointer's place is the anchor of the movement wheel.
    POINT cursor = {};
    GetCursorPos(&cursor);
    g_worker.move = RemapMoveState{cursor.x, cursor.y, 0, 0, false, false};
    SetEvent(g_worker.ready);
    DWORD result = 1;
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &g_worker.stop, FALSE, INFINITE, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        if (r != WAIT_OBJECT_0 + 1) {
            result = 0;
            break;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!msg.hwnd && msg.message == kRenewMsg) {
                RenewHookInWorker();
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (g_worker.hook && UnhookWindowsHookEx(g_worker.hook)) {
        g_worker.hook = nullptr;
        if (HookBlock* own = g_local.mine) own->ll.hook = nullptr;
    } else {
        result = 0;
    }
    // Nothing this worker pressed may stay down after it.
    ReleaseAllRemapped(g_worker.msg != 0);
    return result;
}

void CloseWorker() {
    for (HANDLE h : {g_worker.thread, g_worker.ready, g_worker.stop, g_worker.renewed})
        if (h) CloseHandle(h);
    g_worker.thread = g_worker.ready = g_worker.stop = g_worker.renewed = nullptr;
    g_worker.tid = 0;
}

// Stops this process's worker: 1 once it ended, 0 when it did not end in time (or the wait
// failed); then nothing changes, so the caller may try again.
int StopWorker() {
    SetEvent(g_worker.stop);
    if (WaitForSingleObject(g_worker.thread, kStopWaitMs) != WAIT_OBJECT_0) return 0;
    CloseWorker();
    if (HookBlock* own = g_local.mine) own->ll.owner = nullptr;
    SetClaim(ClaimLL, nullptr);
    return 1;
}

// A worker whose owner is gone: what is left of its hook is removed, and what it held down is
// released from here. Only keys and buttons that are down now go up: the copy comes from a
// block this process did not write.
void ClearStaleWorker(HookBlock& b) {
    if (b.ll.hook) UnhookWindowsHookEx(b.ll.hook);
    b.ll.hook = nullptr;
    RemapState left = b.llHeld;
    b.llHeld = RemapState{};
    RemapOutcome out;
    RemapReleaseAll(&left, false, false, &out);
    int kept = 0;
    for (int i = 0; i < out.count; ++i) {
        const RemapAction& a = out.act[i];
        // Button codes are their virtual keys.
        if ((a.op == RA_KEY || a.op == RA_BUTTON) && a.up && a.a < 256 &&
            Down(static_cast<int>(a.a)))
            out.act[kept++] = a;
    }
    out.count = kept;
    Carry(out, POINT{}, 0);
    b.ll.owner = nullptr;
}

bool HeldByAnother(HWND caller) {
    if (ClaimedByAnother(ClaimLL)) return true;
    for (const HookBlock* b : {&Block(), static_cast<const HookBlock*>(g_local.mine)}) {
        if (!b) continue;
        const HookOwner& kind = b->ll;
        if (kind.owner && kind.owner != caller && OwnerAlive(kind)) return true;
    }
    return false;
}

} // namespace

int RenewLLMouseHook() {
    if (!g_worker.thread) return 0;
    // The worker's thread must install it: a low-level hook runs in the thread that installed
    // it. A worker that does not answer in time is left as it is.
    ResetEvent(g_worker.renewed);
    if (!PostThreadMessageW(g_worker.tid, kRenewMsg, 0, 0) ||
        WaitForSingleObject(g_worker.renewed, kStopWaitMs) != WAIT_OBJECT_0)
        return 0;
    return g_worker.renewOk ? 1 : 0;
}

extern "C" {

int GetHookInput(uint32_t* wheelTick, uint32_t* buttonTick) {
    if (!g_worker.thread) return 0;
    if (wheelTick) *wheelTick = g_local.llWheelTick;
    if (buttonTick) *buttonTick = g_local.llButtonTick;
    return 1;
}

int TakeLLMouseReport(uint64_t wParam, uint64_t lParam) {
    return ReportRecordTake(&g_reports, ReportRecordKey(wParam, lParam)) ? 1 : 0;
}

int UnHookLLMouse() {
    if (g_worker.thread) return StopWorker();
    HookBlock* mine = g_local.mine;
    const HookOwner& kind = mine && mine->ll.owner ? mine->ll : Block().ll;
    if (!kind.owner) return 1;
    // Another process's worker: only that process can stop it.
    if (OwnerAlive(kind)) return 0;
    if (mine) ClearStaleWorker(*mine);
    return 1;
}

int SetHookLLMouse(HWND owner, UINT msg, const void* block, DWORD threadArg) {
    if (!owner) return 0;
    if (HeldByAnother(owner)) return -1;
    HookBlock* b = MineToWrite();
    if (!b) return 0;
    HookOwner& ll = b->ll;
    // A running worker is stopped first, never overwritten.
    if (g_worker.thread) {
        if (!StopWorker()) return 0;
    } else if (ll.owner) {
        if (OwnerAlive(ll)) return -1; // the same window, but its worker runs elsewhere
        ClearStaleWorker(*b);
    }
    ll.ownerPid = WindowPid(owner);
    ll.owner = owner;
    ll.msg = msg;
    g_worker.owner = owner;
    g_worker.msg = msg;
    const uint8_t* from = static_cast<const uint8_t*>(block);
    uint8_t* to = reinterpret_cast<uint8_t*>(&g_worker.block);
    for (size_t i = 0; i < sizeof g_worker.block; ++i)
        to[i] = from ? from[i] : 0;
    g_worker.threadArg = threadArg;
    g_worker.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_worker.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_worker.renewed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (g_worker.ready && g_worker.stop && g_worker.renewed)
        g_worker.thread = CreateThread(nullptr, 0, LLMouseThread, nullptr, 0, &g_worker.tid);
    if (!g_worker.thread) {
        CloseWorker();
        ll.owner = nullptr;
        return 0;
    }
    HANDLE waits[2] = {g_worker.thread, g_worker.ready};
    if (WaitForMultipleObjects(2, waits, FALSE, kStopWaitMs) == WAIT_OBJECT_0) {
        // The thread ended first: its hook was not installed.
        CloseWorker();
        ll.owner = nullptr;
        return 0;
    }
    SetClaim(ClaimLL, owner);
    return 1;
}

} // extern "C"
