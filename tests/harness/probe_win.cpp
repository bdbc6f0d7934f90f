// probe.exe: a test-only program whose windows log every message they receive into a
// shared ring that the test reads. Commands arrive by WM_COPYDATA at a hidden control
// window (see probe_protocol.h). Windows may live in several threads, each with its own
// message loop, so one thread can hang while the others answer.
#include <windows.h>

#include "tests/harness/probe_protocol.h"

using namespace probe;

namespace {

// Sent synchronously because the sender needs the command's result; the three messages below are
// posted, so their sender doesn't wait for the handler to finish.
constexpr UINT WM_PROBE_CMD = WM_APP + 0x301;  // lParam: ProbeCommand*, run in this thread
constexpr UINT WM_PROBE_HANG = WM_APP + 0x302; // wParam: ms
constexpr UINT WM_PROBE_QUIT = WM_APP + 0x303;
constexpr UINT WM_PROBE_MSGBOX = WM_APP + 0x304; // lParam: BoxText* (freed here)

struct BoxText {
    wchar_t text[128];
    wchar_t caption[64];
};
const wchar_t kCtrlClass[] = L"KeloProbeControl";
const wchar_t kProp[] = L"KeloProbeData";

// One per logged window, held in the kProp window property. The window procedures, Create and Exec
// touch it in the thread that owns the window, so it has no lock. It is zero-initialised, so orig
// stays null for a probe-class window.
struct WinData {
    WNDPROC orig; // subclassed system class: its own procedure
    uint32_t flags;
    int nrules;
    ProbeRule rules[kMaxRules];
};

// Slot 0 is the main thread, filled in by wWinMain, and its thread and ready handles stay null.
// The other slots are filled by EnsureThread on first use; a non-null ctrl means the thread can
// take commands.
struct ThreadSlot {
    HANDLE thread;
    DWORD tid;
    HWND ctrl;
    HANDLE ready;
};

HINSTANCE g_inst;
ProbeLogHeader* g_log;
ProbeMsg* g_ring;
ThreadSlot g_threads[kMaxThreads];
HANDLE g_hangStarted;
thread_local WinData* t_creating; // data of the probe-class window being created

// Several threads may log at once without a lock. The increment hands each call its own number,
// starting at 1, and the mask turns that into a slot, which requires a power-of-two capacity. With
// 8 slots, number 9 would reuse slot 0.
void Log(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (!g_log) return;
    int64_t s = InterlockedIncrement64(const_cast<LONG64*>(&g_log->next));
    ProbeMsg* r = &g_ring[(s - 1) & (kLogCapacity - 1)];
    // A seq of 0 marks the entry as being rewritten. The real number is stored last, so a reader
    // that finds it there knows the fields before it were filled in.
    InterlockedExchange64(const_cast<LONG64*>(&r->seq), 0);
    r->hwnd = reinterpret_cast<uint64_t>(h);
    r->msg = m;
    r->tid = GetCurrentThreadId();
    r->wParam = w;
    r->lParam = l;
    // Position and time belong to the last message this thread took from its queue, so for a sent
    // message they describe an earlier one. The short casts keep coordinates left of or above the
    // primary monitor negative.
    DWORD pos = GetMessagePos();
    r->ptX = static_cast<short>(LOWORD(pos));
    r->ptY = static_cast<short>(HIWORD(pos));
    r->time = static_cast<uint32_t>(GetMessageTime());
    InterlockedExchange64(const_cast<LONG64*>(&r->seq), s);
}

// A window's own scroll bar follows the scroll requests it receives, as a scrolling view does.
void ScrollBy(HWND h, int bar, int code) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!GetScrollInfo(h, bar, &si)) return;
    int pos = si.nPos;
    // A bar with no page size still moves by 1 on a page request.
    int page = si.nPage ? static_cast<int>(si.nPage) : 1;
    switch (code) {
    case SB_LINEUP:
        pos -= 1;
        break;
    case SB_LINEDOWN:
        pos += 1;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_TOP:
        pos = si.nMin;
        break;
    case SB_BOTTOM:
        pos = si.nMax;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The track position comes from SCROLLINFO because the one in wParam has only 16 bits.
        pos = si.nTrackPos;
        break;
    default:
        return;
    }
    si.fMask = SIF_POS;
    // With range 0 to 99 and page 10, SB_BOTTOM asks for 99 and ends at 90, which is 99 - 10 + 1.
    si.nPos = pos; // SetScrollInfo clamps it to the range
    SetScrollInfo(h, bar, &si, TRUE);
}

// Logging, rules and options shared by probe classes and subclassed system classes.
// Returns true with *res set when the message is answered here.
bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, WinData* d, LRESULT* res) {
    static const UINT drain = RegisterWindowMessageW(kDrainMessageName);
    // The drain message is answered before logging and rules, so it leaves no trace in the log and
    // no rule can delay or swallow it.
    if (m == drain) {
        *res = 0;
        return true;
    }
    if (!d) {
        Log(h, m, w, l);
        return false;
    }
    if (!(d->flags & PF_NOLOG)) Log(h, m, w, l);
    // Rules run in the order they were added. A negative count never runs out, a positive one
    // drops with each match, and 0 means used up. A delay doesn't end the loop, so a later rule
    // can still swallow the same message; a swallow ends it at once.
    for (int i = 0; i < d->nrules; ++i) {
        ProbeRule& r = d->rules[i];
        if (r.msg != m || r.count == 0) continue;
        if (r.until && GetTickCount64() >= r.until) continue;
        if (r.count > 0) --r.count;
        if (r.action == PA_SWALLOW) {
            *res = static_cast<LRESULT>(r.result);
            return true;
        }
        if (r.action == PA_DELAY) Sleep(r.ms);
    }
    if (m == WM_NCHITTEST && (d->flags & PF_TRANSPARENT)) {
        *res = HTTRANSPARENT;
        return true;
    }
    if (m == WM_MOUSEACTIVATE && (d->flags & PF_NOACTIVATE)) {
        *res = MA_NOACTIVATE;
        return true;
    }
    // A zero lParam means the request is for the window's own bar. Requests from a scroll-bar
    // control carry its handle and go on to the normal procedure.
    if ((m == WM_VSCROLL || m == WM_HSCROLL) && (d->flags & PF_SCROLLS) && !l) {
        ScrollBy(h, m == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(w));
        *res = 0;
        return true;
    }
    return false;
}

// Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE has attached the
// property. The fallback lets them be logged under the flags of the window being created.
WinData* DataOf(HWND h) {
    WinData* d = static_cast<WinData*>(GetPropW(h, kProp));
    return d ? d : t_creating;
}

LRESULT CALLBACK ProbeWndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WinData* d = DataOf(h);
    if (m == WM_NCCREATE && d) {
        SetPropW(h, kProp, d);
        t_creating = nullptr; // the window owns its data from now on and frees it on WM_NCDESTROY
    }
    LRESULT res = 0;
    if (Handle(h, m, w, l, d, &res)) return res;
    res = DefWindowProcW(h, m, w, l);
    // The data is freed only after the default procedure has run, because WM_NCDESTROY is the last
    // message a window gets.
    if (m == WM_NCDESTROY) {
        RemovePropW(h, kProp);
        delete d;
    }
    return res;
}

LRESULT CALLBACK SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WinData* d = static_cast<WinData*>(GetPropW(h, kProp));
    LRESULT res = 0;
    if (Handle(h, m, w, l, d, &res)) return res;
    WNDPROC orig = d ? d->orig : DefWindowProcW;
    res = CallWindowProcW(orig, h, m, w, l);
    if (m == WM_NCDESTROY && d) {
        RemovePropW(h, kProp);
        delete d;
    }
    return res;
}

// A probe class is registered on first use; a system class is used as it is and subclassed.
bool IsProbeClass(const wchar_t* cls) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // The procedure is compared because the name may already belong to a class that isn't a probe
    // class, such as the control class.
    if (GetClassInfoExW(g_inst, cls, &wc)) return wc.lpfnWndProc == ProbeWndProc;
    if (GetClassInfoExW(nullptr, cls, &wc)) return false;
    wc = {};
    wc.cbSize = sizeof wc;
    // Without CS_DBLCLKS a second quick press would arrive as another button-down message instead
    // of a double click.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ProbeWndProc;
    wc.hInstance = g_inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = cls;
    RegisterClassExW(&wc); // may lose a race with another thread; either way the class exists
    return true;
}

// Any other bar value leaves the window alone, so Create can call this for both bars without
// checking whether they are wanted.
void SetScroll(HWND h, const ProbeScroll& s) {
    if (s.bar != SB_VERT && s.bar != SB_HORZ && s.bar != SB_CTL) return;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = s.min;
    si.nMax = s.max;
    si.nPage = static_cast<UINT>(s.page);
    si.nPos = s.pos;
    SetScrollInfo(h, s.bar, &si, TRUE);
}

LRESULT Create(const ProbeCreate& c) {
    wchar_t cls[64];
    wchar_t title[128];
    lstrcpynW(cls, c.cls, 64);
    lstrcpynW(title, c.title, 128);
    WinData* d = new WinData{};
    d->flags = c.flags;
    bool own = IsProbeClass(cls);
    HWND parent = reinterpret_cast<HWND>(c.parent);
    // For a child window this parameter is the control id; for other windows it would be taken as
    // a menu handle, so they get null.
    HMENU id =
        (c.style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)) : nullptr;
    DWORD ex = c.exStyle;
    if (c.flags & PF_LAYERED_ALPHA) ex |= WS_EX_LAYERED;
    if (own) t_creating = d;
    HWND h = CreateWindowExW(ex, cls, title, c.style, c.x, c.y, c.w, c.h, parent, id, g_inst,
                             own ? d : nullptr);
    // WM_NCCREATE clears t_creating when the window takes over its data. If it still equals d, or
    // the class is a system one, no window owns the data and a failed creation must free it here.
    bool unclaimed = !own || t_creating == d;
    t_creating = nullptr;
    if (!h) {
        if (unclaimed) delete d; // otherwise WM_NCDESTROY freed it already
        return 0;
    }
    if (!own) {
        // The property goes in before the procedure is switched, since SubclassProc without data
        // would fall back to DefWindowProcW. Messages sent during creation came before the switch
        // and are therefore not logged for system classes.
        SetPropW(h, kProp, d);
        d->orig = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    }
    if (c.flags & PF_ELLIPSE) {
        RECT r;
        GetWindowRect(h, &r);
        // Region coordinates start at the window's own corner, hence the differences. In a 100 by
        // 100 window, (50, 50) is inside the ellipse and (2, 2) is outside. The system owns the
        // region once it is set.
        SetWindowRgn(h, CreateEllipticRgn(0, 0, r.right - r.left, r.bottom - r.top), TRUE);
    }
    if (c.flags & PF_LAYERED_ALPHA) SetLayeredWindowAttributes(h, 0, c.alpha, LWA_ALPHA);
    SetScroll(h, c.vscroll);
    SetScroll(h, c.hscroll);
    return reinterpret_cast<LRESULT>(h);
}

// Runs a command in the thread that owns its window.
LRESULT Exec(const ProbeCommand& c) {
    // Capture, focus and window destruction work only from the owning thread, which is why
    // Dispatch brings the command here first.
    HWND h = reinterpret_cast<HWND>(c.hwnd);
    switch (c.cmd) {
    case PC_CREATE:
        return Create(c.create);
    case PC_DESTROY:
        return DestroyWindow(h) ? 1 : 0;
    case PC_SETCAPTURE:
        SetCapture(h);
        return GetCapture() == h;
    case PC_RELEASECAPTURE:
        return ReleaseCapture() ? 1 : 0;
    case PC_FOCUS:
        SetFocus(h);
        return GetFocus() == h;
    case PC_FOREGROUND: {
        BOOL ok = SetForegroundWindow(h);
        SetActiveWindow(h);
        return ok ? 1 : 0;
    }
    case PC_RULE: {
        WinData* d = static_cast<WinData*>(GetPropW(h, kProp));
        if (!d || d->nrules >= kMaxRules) return 0;
        ProbeRule& r = d->rules[d->nrules++];
        r = c.rule;
        // The duration becomes an absolute tick count when the rule is added; 0 means no time
        // limit.
        r.until = r.forMs ? GetTickCount64() + r.forMs : 0;
        return 1;
    }
    case PC_CLEARRULES: {
        WinData* d = static_cast<WinData*>(GetPropW(h, kProp));
        if (!d) return 0;
        d->nrules = 0;
        return 1;
    }
    case PC_LAYERED: {
        LONG_PTR ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
        // SetLayeredWindowAttributes fails on a window without this style.
        if (!(ex & WS_EX_LAYERED)) SetWindowLongPtrW(h, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        return SetLayeredWindowAttributes(h, c.colorKey, c.alpha, c.lwaFlags) ? 1 : 0;
    }
    case PC_SCROLL:
        SetScroll(h, c.scroll);
        return 1;
    case PC_SETPOS: {
        const ProbeCreate& r = c.create;
        return SetWindowPos(h, reinterpret_cast<HWND>(c.insertAfter), r.x, r.y, r.w, r.h,
                            static_cast<UINT>(c.arg))
                   ? 1
                   : 0;
    }
    case PC_SHOW:
        ShowWindow(h, c.arg);
        return 1;
    case PC_SETTEXT: {
        wchar_t title[128];
        lstrcpynW(title, c.create.title, 128);
        return SetWindowTextW(h, title) ? 1 : 0;
    }
    case PC_THREADID:
        return GetCurrentThreadId();
    case PC_GETSCROLL: {
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_POS;
        return GetScrollInfo(h, c.arg, &si) ? si.nPos : -1;
    }
    }
    return 0;
}

LRESULT CALLBACK CtrlProc(HWND h, UINT m, WPARAM w, LPARAM l);

// A message-only window is not found by enumeration and gets no broadcasts, so the test learns the
// main one's handle from the log header.
HWND MakeCtrl() {
    return CreateWindowExW(0, kCtrlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_inst,
                           nullptr);
}

void Loop() {
    MSG msg;
    // GetMessageW returns 0 on WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

DWORD WINAPI ThreadMain(void* p) {
    ThreadSlot* s = static_cast<ThreadSlot*>(p);
    // The control window must be created in this thread for its messages to run here. ctrl is
    // stored before the event is set, so EnsureThread sees the result, null included.
    s->ctrl = MakeCtrl();
    SetEvent(s->ready);
    if (s->ctrl) Loop();
    return 0;
}

ThreadSlot* EnsureThread(int i) {
    if (i < 0 || i >= kMaxThreads) return nullptr;
    ThreadSlot* s = &g_threads[i];
    if (s->ctrl) return s;
    s->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s->thread = CreateThread(nullptr, 0, ThreadMain, s, 0, &s->tid);
    if (!s->thread) return nullptr;
    WaitForSingleObject(s->ready, 5000);
    return s->ctrl ? s : nullptr;
}

// Gives null for a dead window, for one of another process and for a thread without a slot;
// Dispatch then answers 0.
ThreadSlot* SlotOfWindow(HWND h) {
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(h, &pid);
    if (!tid || pid != GetCurrentProcessId()) return nullptr;
    for (ThreadSlot& s : g_threads)
        if (s.ctrl && s.tid == tid) return &s;
    return nullptr;
}

void Quit() {
    // PostQuitMessage affects only the calling thread, so each worker is asked to call it itself.
    for (int i = 1; i < kMaxThreads; ++i)
        if (g_threads[i].ctrl) PostMessageW(g_threads[i].ctrl, WM_PROBE_QUIT, 0, 0);
    PostQuitMessage(0);
}

LRESULT Dispatch(const ProbeCommand& c) {
    if (c.cmd == PC_QUIT) {
        Quit();
        return 1;
    }
    // These commands name a thread, which is started if needed. The others go to whichever thread
    // owns their window.
    ThreadSlot* s = (c.cmd == PC_CREATE || c.cmd == PC_THREADID || c.cmd == PC_MESSAGEBOX ||
                     (c.cmd == PC_HANG && !c.hwnd))
                        ? EnsureThread(c.thread)
                        : SlotOfWindow(reinterpret_cast<HWND>(c.hwnd));
    if (!s) return 0;
    if (c.cmd == PC_MESSAGEBOX) {
        // The texts go on the heap because the message is posted and c is gone by the time the box
        // opens. The receiver frees them, or this function does if posting fails.
        BoxText* b = new BoxText;
        lstrcpynW(b->text, c.create.title, 128);
        lstrcpynW(b->caption, c.create.cls, 64);
        if (PostMessageW(s->ctrl, WM_PROBE_MSGBOX, 0, reinterpret_cast<LPARAM>(b))) return 1;
        delete b;
        return 0;
    }
    if (c.cmd == PC_HANG) {
        // The event is manual-reset, so a signal left from an earlier hang must be cleared before
        // the new request is posted.
        ResetEvent(g_hangStarted);
        PostMessageW(s->ctrl, WM_PROBE_HANG, c.ms, 0);
        // The main thread can only start hanging after this reply.
        if (s->tid == GetCurrentThreadId()) return 1;
        // Bounded below the test's own wait for this answer (30 s), long enough for a loaded
        // machine.
        return WaitForSingleObject(g_hangStarted, 20000) == WAIT_OBJECT_0 ? 1 : 0;
    }
    if (s->tid == GetCurrentThreadId()) return Exec(c);
    DWORD_PTR res = 0;
    // SMTO_NORMAL lets this thread keep answering sent messages while it waits. A worker creating
    // a child of a main-thread window may need that, as the parent is notified during creation. A
    // time-out yields 0, like a failed command.
    if (!SendMessageTimeoutW(s->ctrl, WM_PROBE_CMD, 0, reinterpret_cast<LPARAM>(&c), SMTO_NORMAL,
                             20000, &res))
        return 0;
    return static_cast<LRESULT>(res);
}

LRESULT CALLBACK CtrlProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_COPYDATA: {
        const COPYDATASTRUCT* cd = reinterpret_cast<const COPYDATASTRUCT*>(l);
        if (!cd || cd->cbData != sizeof(ProbeCommand) || !cd->lpData) return 0;
        ProbeCommand c;
        // The sender's block is valid only during this message, so the command is copied. Its
        // number is then taken from dwData, whatever the block held.
        memcpy(&c, cd->lpData, sizeof c);
        c.cmd = static_cast<uint32_t>(cd->dwData);
        return Dispatch(c);
    }
    case WM_PROBE_CMD:
        return Exec(*reinterpret_cast<const ProbeCommand*>(l));
    case WM_PROBE_HANG:
        // Signalled before sleeping, so the waiting Dispatch knows the hang has begun. The thread
        // pumps nothing during the sleep, so all its windows stop answering.
        SetEvent(g_hangStarted);
        Sleep(static_cast<DWORD>(w));
        return 0;
    case WM_PROBE_QUIT:
        PostQuitMessage(0);
        return 0;
    case WM_PROBE_MSGBOX: {
        BoxText* b = reinterpret_cast<BoxText*>(l);
        // The box runs its own message loop, so this thread's other windows still answer while it
        // is open.
        MessageBoxW(nullptr, b->text, b->caption, MB_OK | MB_ICONERROR);
        delete b;
        return 0;
    }
    }
    return DefWindowProcW(h, m, w, l);
}

// The probe ends with the test that started it, even when the test crashed.
DWORD WINAPI Watchdog(void* p) {
    WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
    // ExitProcess also ends threads that are hung and could not react to a quit message.
    ExitProcess(3);
}

} // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR cmd, int) {
    g_inst = inst;
    g_hangStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD parent = 0;
    // Reads the leading digits as the parent's process id: "1234" gives 1234, while an empty line
    // or one starting with another character gives 0 and no watchdog.
    for (const wchar_t* p = cmd; p && *p >= L'0' && *p <= L'9'; ++p)
        parent = parent * 10 + static_cast<DWORD>(*p - L'0');
    if (parent) {
        HANDLE ph = OpenProcess(SYNCHRONIZE, FALSE, parent);
        if (ph) CloseHandle(CreateThread(nullptr, 0, Watchdog, ph, 0, nullptr));
    }

    DWORD pid = GetCurrentProcessId();
    wchar_t name[64];
    ProbeLogName(name, 64, pid);
    DWORD size = sizeof(ProbeLogHeader) + kLogCapacity * sizeof(ProbeMsg);
    // The mapping is backed by the paging file and starts zeroed, so the first logged message gets
    // number 1.
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    if (!map) return 1;
    void* view = MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) return 1;
    g_log = static_cast<ProbeLogHeader*>(view);
    g_ring = reinterpret_cast<ProbeMsg*>(g_log + 1);
    g_log->capacity = kLogCapacity;
    g_log->pid = pid;

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CtrlProc;
    wc.hInstance = inst;
    wc.lpszClassName = kCtrlClass;
    if (!RegisterClassExW(&wc)) return 1;
    ThreadSlot& main = g_threads[0];
    main.tid = GetCurrentThreadId();
    main.ctrl = MakeCtrl();
    if (!main.ctrl) return 1;
    g_log->control = reinterpret_cast<uint64_t>(main.ctrl);
    // The magic is written after the other header fields, so a reader that waits for it finds the
    // control window already filled in.
    g_log->magic = kLogMagic;

    ProbeReadyName(name, 64, pid);
    // The event is only opened, never created; if it doesn't exist, the probe simply carries on.
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    Loop();
    for (int i = 1; i < kMaxThreads; ++i)
        if (g_threads[i].thread) WaitForSingleObject(g_threads[i].thread, 2000);
    return 0;
}
