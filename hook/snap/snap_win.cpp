// The snapping session of one moving window: its flags and rule, the target list, the
// temporary subclass and the bookkeeping that takes it out again.
#include "hook/snap/snap_win.h"

#include "common/config.h"
#include "common/rules.h"
#include "hook/hook_shared_win.h"
#include "hook/rule_lookup_win.h"
#include "hook/snap/movesize_alpha_win.h"
#include "hook/snap/snap_step.h"
#include "hook/snap/snap_targets_win.h"

namespace {

constexpr UINT kMinMaxTimeoutMs = 20;

// The one window of this process that SnapWndProc serves. `wnd` is claimed atomically before
// the preparation, so two threads that start moving at once cannot both prepare; `prev` is set
// before the procedure is replaced, so the first message that arrives finds it.
struct SnapWin {
    HWND volatile wnd;
    WNDPROC prev;
    bool unicode;
    bool subclassed; // SnapWndProc is installed for wnd
    bool live;       // its steps are snapped (false once the session ended)
    bool pinned;     // the DLL stays in the process for good
    MINMAXINFO minMax;
    SnapMonitors monitors; // of the current move; read again when the display changes
    SnapSession session;
};
SnapWin g_snap;

// The DLL holds a reference on itself from the moment a window is subclassed until the subclass
// is gone: the main program may remove its hooks (and the system unload the DLL) in the middle
// of a move, while a procedure put in front of SnapWndProc, or a modal loop inside a forwarded
// message, still calls or returns into it. The reference is dropped once no SnapWndProc frame
// is left in the process: at once while hooks are installed (the system keeps the DLL for
// them), otherwise by a thread of its own that first lets this one return, since it may be the
// last reference.
volatile LONG g_frames;     // SnapWndProc calls running in this process
volatile LONG g_releaseDue; // the subclass is gone; its reference is still held
bool g_held;
constexpr DWORD kUnloadDelayMs = 250;

// Windows whose SnapWndProc could not be taken out because another procedure was put in front
// of it: SnapWndProc forwards for them until they are destroyed.
struct StuckSubclass {
    HWND wnd;
    WNDPROC prev;
    bool unicode;
};
constexpr int kStuckCap = 8;
StuckSubclass g_stuck[kStuckCap];

LONG_PTR ProcOf(HWND wnd, bool unicode) {
    return unicode ? GetWindowLongPtrW(wnd, GWLP_WNDPROC) : GetWindowLongPtrA(wnd, GWLP_WNDPROC);
}
LONG_PTR SetProc(HWND wnd, bool unicode, LONG_PTR proc) {
    return unicode ? SetWindowLongPtrW(wnd, GWLP_WNDPROC, proc)
                   : SetWindowLongPtrA(wnd, GWLP_WNDPROC, proc);
}
LONG_PTR OwnProc() {
    return reinterpret_cast<LONG_PTR>(SnapWndProc);
}

LRESULT Forward(WNDPROC prev, bool unicode, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return unicode ? CallWindowProcW(prev, wnd, msg, wParam, lParam)
                   : CallWindowProcA(prev, wnd, msg, wParam, lParam);
}

// Keeps the DLL mapped until the process ends: a procedure in front of SnapWndProc would
// otherwise call into unmapped code.
void Pin() {
    if (g_snap.pinned) return;
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&SnapWndProc)), &self);
    g_snap.pinned = true;
}

void Hold() {
    HMODULE self = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&SnapWndProc)), &self))
        g_held = true;
    else
        Pin(); // no reference to count on: stay for good instead
}

DWORD WINAPI UnloadLater(void* module) {
    Sleep(kUnloadDelayMs);
    FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

// The subclass is gone: its reference goes once no SnapWndProc call is running.
void ReleaseHold() {
    if (!g_held) return;
    g_held = false;
    InterlockedExchange(&g_releaseDue, 1);
}

void DropHoldIfDue() {
    if (g_frames != 0 || !InterlockedExchange(&g_releaseDue, 0)) return;
    if (g_snap.pinned) return;
    // Always from another thread, a moment later: whether anyone else still holds the DLL is
    // not known here (what the block says is another process's word), and a FreeLibrary of
    // the last reference would unmap the code this procedure returns into. Without a thread
    // the reference stays, and with it the DLL: the safe side.
    HANDLE t = CreateThread(nullptr, 0, UnloadLater, g_local.module, 0, nullptr);
    if (t) CloseHandle(t);
}

bool FindStuck(HWND wnd, WNDPROC* prev, bool* unicode) {
    for (const StuckSubclass& s : g_stuck) {
        if (s.wnd == wnd && s.prev) {
            *prev = s.prev;
            *unicode = s.unicode;
            return true;
        }
    }
    return false;
}

bool AddStuck(HWND wnd, WNDPROC prev, bool unicode) {
    for (StuckSubclass& s : g_stuck) {
        if (!s.wnd) {
            s.prev = prev;
            s.unicode = unicode;
            s.wnd = wnd;
            return true;
        }
    }
    return false;
}

void DropStuck(HWND wnd) {
    for (StuckSubclass& s : g_stuck) {
        if (s.wnd == wnd) {
            s.wnd = nullptr;
            s.prev = nullptr;
        }
    }
}

// Takes SnapWndProc out of wnd's chain when it is the served window.
void EndSubclass(HWND wnd) {
    if (!wnd || wnd != g_snap.wnd || !g_snap.subclassed) return;
    g_snap.live = false;
    const bool unicode = g_snap.unicode;
    if (ProcOf(wnd, unicode) == OwnProc()) {
        SetProc(wnd, unicode, reinterpret_cast<LONG_PTR>(g_snap.prev));
    } else {
        Pin();
        if (!AddStuck(wnd, g_snap.prev, unicode))
            return; // it stays the served window, without snapping, so forwarding goes on
    }
    g_snap.subclassed = false;
    g_snap.wnd = nullptr;
    ReleaseHold();
}

bool Subclass(HWND wnd) {
    const bool unicode = IsWindowUnicode(wnd) != FALSE;
    const LONG_PTR current = ProcOf(wnd, unicode);
    // SnapWndProc already there would be a chain whose previous procedure is not known here.
    if (!current || current == OwnProc()) return false;
    // Served before the procedure is replaced: a message that arrives at once finds it.
    g_snap.unicode = unicode;
    g_snap.prev = reinterpret_cast<WNDPROC>(current);
    g_snap.live = true;
    g_snap.subclassed = true;
    const LONG_PTR old = SetProc(wnd, unicode, OwnProc());
    if (!old) {
        if (ProcOf(wnd, unicode) == OwnProc()) SetProc(wnd, unicode, current);
        g_snap.live = false;
        g_snap.subclassed = false;
        return false;
    }
    g_snap.prev = reinterpret_cast<WNDPROC>(old);
    Hold();
    return true;
}

bool RuleExcludesTarget(HWND wnd, void* ctx) {
    uint32_t value = 0;
    const uint32_t flags =
        MatchRuleImageWnd(wnd, static_cast<const RuleView*>(ctx), nullptr, 0, &value, nullptr);
    return (flags & kRuleInUse) && (value & NoSnapTarget);
}

// The window's own answer to WM_GETMINMAXINFO, adjusting the captured defaults. A send to a
// window of the calling thread runs at once whatever the time-out, so a slow answer is
// measured as well.
bool AskMinMax(HWND wnd, MINMAXINFO* info) {
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(info),
                             SMTO_ABORTIFHUNG, kMinMaxTimeoutMs, &answer))
        return false;
    QueryPerformanceCounter(&t1);
    return freq.QuadPart <= 0 || (t1.QuadPart - t0.QuadPart) * 1000 <
                                     static_cast<LONGLONG>(kMinMaxTimeoutMs) * freq.QuadPart;
}

bool Prepare(HWND wnd, uint32_t merged, int32_t threshold, uint32_t style, RuleView* view) {
    MINMAXINFO info = g_snap.minMax;
    if (!AskMinMax(wnd, &info)) return false;
    RECT wr;
    if (!GetWindowRect(wnd, &wr)) return false;
    RECT bounds = wr;
    int mode = 0;
    if (merged & SnapRgn) mode = GetSnapBounds(wnd, &bounds, SnapBoundsUseCompositor(merged));
    const SnapTrack track = {{info.ptMinTrackSize.x, info.ptMinTrackSize.y},
                             {info.ptMaxTrackSize.x, info.ptMaxTrackSize.y}};
    SnapSession* s = &g_snap.session;
    SnapSessionBegin(s, merged, threshold, style, SnapRectOf(wr), mode, SnapRectOf(bounds), track);
    if (s->child)
        g_snap.monitors.count = -1;
    else
        ReadSnapMonitors(&g_snap.monitors);
    // Every window walked is looked up in the same view: digested once for all of them.
    RuleIndex index;
    if (view) {
        IndexRuleImage(view->base, view->size, &index);
        view->index = &index;
    }
    CollectSnapTargets(&s->targets, merged, wnd, view ? RuleExcludesTarget : nullptr, view);
    if (view) view->index = nullptr;
    return Subclass(wnd);
}

RECT ScreenRect() {
    RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

bool KeyDown(const BYTE* keys, int vk) {
    return (keys[vk] & 0x80) != 0;
}

// One WM_MOVING or WM_SIZING of the served window: rewrites *rc in place. The thread's key
// state is read in one call (it changes only when the thread takes input, not between the
// reads) and the monitors come from the start of the move.
void Step(HWND wnd, UINT msg, WPARAM wParam, RECT* rc) {
    SnapSession* s = &g_snap.session;
    SnapStepInput in = {};
    in.kind = msg == WM_MOVING ? kSnapMoving : kSnapSizing;
    in.edge = static_cast<uint32_t>(wParam);
    in.proposed = SnapRectOf(*rc);
    BYTE keys[256];
    if (!GetKeyboardState(keys)) {
        const int read[] = {VK_SHIFT, VK_CONTROL, VK_LBUTTON};
        for (int vk : read)
            keys[vk] = GetKeyState(vk) < 0 ? 0x80 : 0;
    }
    in.keyOverride = KeyDown(keys, VK_SHIFT) || KeyDown(keys, VK_CONTROL);
    if (!in.keyOverride) {
        const DWORD mp = GetMessagePos();
        in.messagePos = {static_cast<int16_t>(LOWORD(mp)), static_cast<int16_t>(HIWORD(mp))};
        POINT cursor;
        if (!GetCursorPos(&cursor)) {
            cursor.x = in.messagePos.x;
            cursor.y = in.messagePos.y;
        }
        in.cursor = {cursor.x, cursor.y};
        in.leftButton = KeyDown(keys, VK_LBUTTON);
        RECT area = {0, 0, 0, 0};
        if (s->child) {
            HWND parent = GetParent(wnd);
            if (parent && GetClientRect(parent, &area))
                MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&area), 2);
            in.area = SnapRectOf(area);
        } else if (!SnapMonitorArea(g_snap.monitors, in.cursor, &in.area)) {
            if (!GetMonitorRectFromPoint(&area, cursor, FALSE)) area = ScreenRect();
            in.area = SnapRectOf(area);
        }
    }
    SnapRect out;
    if (SnapStep(s, in, &out)) *rc = RectOfSnap(out);
}

} // namespace

uint32_t SnapBeginMoveSize(HWND wnd) {
    const HookBlock& b = Block();
    const uint32_t wndFlag = b.wndFlag;
    const uint32_t mapFlags = b.mapFlags;
    if (!wnd || !SnapMoveSizeWatched(wndFlag)) return wndFlag;
    RuleView view = {};
    bool haveView = false;
    bool ruleFound = false;
    uint32_t ruleValue = 0;
    if (mapFlags & MapWndRulesOn) {
        haveView = OpenRuleImage(KELO_RULE_STEM_WINDOW, b.wndImageKey,
                                 FlagField(mapFlags, MapWndCounter), &view);
        uint32_t value = 0;
        if (haveView &&
            (MatchRuleImageWnd(wnd, &view, g_local.exePath, g_local.exeNamePos, &value, nullptr) &
             kRuleInUse)) {
            ruleFound = true;
            ruleValue = value;
        }
    }
    const uint32_t merged = SnapMergeFlags(wndFlag, ruleFound, ruleValue);
    const int32_t threshold = SnapThreshold(wndFlag);
    const uint32_t style = static_cast<uint32_t>(GetWindowLongW(wnd, GWL_STYLE));

    // A served window that is gone (its destruction was not seen) frees the slot.
    HWND held = g_snap.wnd;
    if (held && !IsWindow(held)) {
        if (InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(&g_snap.wnd),
                                              nullptr, held) == held) {
            g_snap.subclassed = false;
            ReleaseHold();
            DropHoldIfDue();
        }
        held = g_snap.wnd;
    }
    if (SnapShouldPrepare(merged, threshold, held != nullptr, style) &&
        InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(&g_snap.wnd), wnd,
                                          nullptr) == nullptr) {
        if (!Prepare(wnd, merged, threshold, style, haveView ? &view : nullptr)) {
            g_snap.subclassed = false;
            g_snap.wnd = nullptr;
        }
    }
    if (haveView) CloseRuleImage(&view);
    return merged;
}

namespace {

LRESULT Serve(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC prev = nullptr;
    bool unicode = true;
    const bool served = wnd == g_snap.wnd && g_snap.subclassed;
    if (served) {
        prev = g_snap.prev;
        unicode = g_snap.unicode;
    } else if (!FindStuck(wnd, &prev, &unicode)) {
        // Not reached while the bookkeeping holds; answer as a plain window rather than fail.
        return IsWindowUnicode(wnd) ? DefWindowProcW(wnd, msg, wParam, lParam)
                                    : DefWindowProcA(wnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_MOVING:
    case WM_SIZING: {
        RECT* rc = reinterpret_cast<RECT*>(lParam);
        if (served && g_snap.live && rc) {
            if (!g_snap.pinned && ProcOf(wnd, unicode) != OwnProc())
                Pin(); // someone subclassed in front of us during the move
            Step(wnd, msg, wParam, rc);
        }
        LRESULT result = Forward(prev, unicode, wnd, msg, wParam, lParam);
        if (msg == WM_SIZING && served && rc) MoveSizeSnappedSizing(wnd, wParam, rc);
        return result;
    }
    case WM_DISPLAYCHANGE:
        if (served && !g_snap.session.child) ReadSnapMonitors(&g_snap.monitors);
        break;
    case WM_CAPTURECHANGED:
    case WM_EXITSIZEMOVE:
        if (!served) break;
        // The call-window hook may be gone by now: the translucency of the move ends here too.
        MoveSizeEnd(wnd, msg);
        if (msg == WM_EXITSIZEMOVE || g_snap.session.stepCode == 0) EndSubclass(wnd);
        break;
    case WM_NCDESTROY: {
        if (served) EndSubclass(wnd);
        LRESULT result = Forward(prev, unicode, wnd, msg, wParam, lParam);
        DropStuck(wnd);
        return result;
    }
    default:
        break;
    }
    return Forward(prev, unicode, wnd, msg, wParam, lParam);
}

} // namespace

LRESULT CALLBACK SnapWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    InterlockedIncrement(&g_frames);
    const LRESULT result = Serve(wnd, msg, wParam, lParam);
    if (InterlockedDecrement(&g_frames) == 0) DropHoldIfDue();
    return result;
}

void SnapCaptureMinMax(const MINMAXINFO* info) {
    if (info && !g_snap.subclassed) g_snap.minMax = *info;
}

void SnapWindowDestroyed(HWND wnd) {
    // Set back at once: the messages of the destruction then go straight to the window's own
    // procedure.
    EndSubclass(wnd);
    DropHoldIfDue();
}

bool SnapIsSubclassed(HWND wnd) {
    return wnd && wnd == g_snap.wnd && g_snap.subclassed;
}

void SnapReleaseForUnload() {
    HWND wnd = g_snap.wnd;
    if (!wnd || !g_snap.subclassed || !IsWindow(wnd)) return;
    if (ProcOf(wnd, g_snap.unicode) == OwnProc())
        SetProc(wnd, g_snap.unicode, reinterpret_cast<LONG_PTR>(g_snap.prev));
    g_snap.subclassed = false;
    g_snap.wnd = nullptr;
}
