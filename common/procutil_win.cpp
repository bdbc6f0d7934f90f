// Process utilities over toolhelp snapshots, bound at run time from kernel32.
#include "common/wndutil.h"

#include <tlhelp32.h>

#include "common/procutil.h"

namespace {

using OpenThreadFn = HANDLE(WINAPI*)(DWORD, BOOL, DWORD);
using SnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ProcessWalkFn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32W*);
using ModuleWalkWFn = BOOL(WINAPI*)(HANDLE, MODULEENTRY32W*);
using ModuleWalkAFn = BOOL(WINAPI*)(HANDLE, tagMODULEENTRY32*);
using ThreadWalkFn = BOOL(WINAPI*)(HANDLE, THREADENTRY32*);
using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);

// The toolhelp binding: all ten names or none. Written without a lock: threads that bind at
// the same time store the same values; the state is stored last.
enum : LONG { kUntried = 0, kBound = 1, kUnavailable = 2 };
LONG g_toolhelpState;
// The pointers may be used only after LoadToolhelpApi has returned nonzero; ParentInSnapshot and
// ModuleSnapshot rely on their callers for that.
struct Toolhelp {
    OpenThreadFn openThread;
    SnapshotFn snapshot;
    ProcessWalkFn process32FirstW, process32NextW;
    ModuleWalkWFn module32FirstW, module32NextW;
    ModuleWalkAFn module32First, module32Next;
    ThreadWalkFn thread32First, thread32Next;
} g_th;

template <class F> F Bind(HMODULE module, const char* name) {
    // Through void*: FARPROC and the real signature are different function types.
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

bool g_wow64LookedUp;
IsWow64Fn g_isWow64;

// Held by ToggleSuspendWndProcess (the main program). The handle keeps the id from being
// reused by another process while it is remembered.
DWORD g_suspendedPid;
HANDLE g_suspendedProcess;

// The lookup that IsAncestorInTable calls for each step. It searches the snapshot from its first
// entry every time, since the chain may go to any place in the list. The snapshot stays owned by
// the caller.
bool ParentInSnapshot(void* snapshot, uint32_t id, uint32_t* parent) {
    PROCESSENTRY32W e;
    // Toolhelp refuses an entry whose size field is not set beforehand.
    e.dwSize = sizeof e;
    for (BOOL ok = g_th.process32FirstW(snapshot, &e); ok; ok = g_th.process32NextW(snapshot, &e)) {
        if (e.th32ProcessID == id) {
            *parent = e.th32ParentProcessID;
            return true;
        }
    }
    return false;
}

// A module snapshot of another process can fail with ERROR_BAD_LENGTH while it loads a
// module; it is worth a few more tries.
HANDLE ModuleSnapshot(DWORD pid) {
    for (int tries = 0; tries < 3; ++tries) {
        HANDLE snap = g_th.snapshot(TH32CS_SNAPMODULE, pid);
        if (snap != INVALID_HANDLE_VALUE) return snap;
        // Any other error would not pass by trying again. Failure is INVALID_HANDLE_VALUE, not
        // null, and callers must test for that.
        if (GetLastError() != ERROR_BAD_LENGTH) break;
    }
    return INVALID_HANDLE_VALUE;
}

// The id starts at 0 and stays so for a null or vanished window; callers take 0 as "no process".
DWORD WndPid(HWND hwnd) {
    DWORD pid = 0;
    if (hwnd) GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

} // namespace

// Returns 1 when bound, 0 when not. A failed binding is remembered too, so the names are looked up
// again in neither case.
int LoadToolhelpApi() {
    if (g_toolhelpState != kUntried) return g_toolhelpState == kBound;
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    Toolhelp th;
    th.openThread = Bind<OpenThreadFn>(kernel, "OpenThread");
    th.snapshot = Bind<SnapshotFn>(kernel, "CreateToolhelp32Snapshot");
    th.process32FirstW = Bind<ProcessWalkFn>(kernel, "Process32FirstW");
    th.process32NextW = Bind<ProcessWalkFn>(kernel, "Process32NextW");
    th.module32FirstW = Bind<ModuleWalkWFn>(kernel, "Module32FirstW");
    th.module32NextW = Bind<ModuleWalkWFn>(kernel, "Module32NextW");
    th.module32First = Bind<ModuleWalkAFn>(kernel, "Module32First");
    th.module32Next = Bind<ModuleWalkAFn>(kernel, "Module32Next");
    th.thread32First = Bind<ThreadWalkFn>(kernel, "Thread32First");
    th.thread32Next = Bind<ThreadWalkFn>(kernel, "Thread32Next");
    bool all = th.openThread && th.snapshot && th.process32FirstW && th.process32NextW &&
               th.module32FirstW && th.module32NextW && th.module32First && th.module32Next &&
               th.thread32First && th.thread32Next;
    // The pointers are gathered in a local first, so an incomplete set does not reach g_th.
    if (all) g_th = th;
    g_toolhelpState = all ? kBound : kUnavailable;
    return all;
}

// One snapshot serves the whole walk, so each step sees the same state of the process list. A
// failure to bind or to take the snapshot reads as "not an ancestor".
int IsAncestorProcess(DWORD ancestor, DWORD pid) {
    if (!LoadToolhelpApi()) return 0;
    HANDLE snap = g_th.snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return 0;
    int result = IsAncestorInTable(ancestor, pid, ParentInSnapshot, snap);
    CloseHandle(snap);
    return result;
}

// With a null buf the result is the size needed, terminator included; otherwise it is the length
// copied, cut to fit. For "C:\a.exe" that is 9 without a buffer, 8 with a large one, and 4
// ("C:\a") with size 5. 0 means failure or a size of 0 or less.
int GetWndProcessPathW(HWND hwnd, WCHAR* buf, int size) {
    DWORD pid = WndPid(hwnd);
    if (!pid || !LoadToolhelpApi()) return 0;
    HANDLE snap = ModuleSnapshot(pid);
    if (snap == INVALID_HANDLE_VALUE) return 0;
    MODULEENTRY32W me;
    me.dwSize = sizeof me;
    int result = 0;
    // The first module of a process snapshot is the program itself, so no walk is needed.
    if (g_th.module32FirstW(snap, &me)) {
        if (!buf) {
            result = lstrlenW(me.szExePath) + 1;
        } else if (size > 0) {
            lstrcpynW(buf, me.szExePath, size);
            result = lstrlenW(buf);
        }
    }
    CloseHandle(snap);
    return result;
}

// The same steps and results as GetWndProcessPathW through the ANSI entry points, with sizes in
// bytes.
int GetWndProcessPathA(HWND hwnd, char* buf, int size) {
    DWORD pid = WndPid(hwnd);
    if (!pid || !LoadToolhelpApi()) return 0;
    HANDLE snap = ModuleSnapshot(pid);
    if (snap == INVALID_HANDLE_VALUE) return 0;
    tagMODULEENTRY32 me;
    me.dwSize = sizeof me;
    int result = 0;
    if (g_th.module32First(snap, &me)) {
        if (!buf) {
            result = lstrlenA(me.szExePath) + 1;
        } else if (size > 0) {
            lstrcpynA(buf, me.szExePath, size);
            result = lstrlenA(buf);
        }
    }
    CloseHandle(snap);
    return result;
}

// Returns how many threads were suspended or resumed. Windows keeps a suspend count per thread and
// each call here moves it by one, so every suspension needs its own resume.
int SuspendProcessThreads(DWORD pid, BOOL resume) {
    if (!LoadToolhelpApi()) return 0;
    DWORD self = GetCurrentProcessId();
    // Suspending this process would stop the calling thread halfway through the loop, so it is
    // refused, as are id 0 and the processes this one descends from.
    if (pid == 0 || pid == self || IsAncestorProcess(pid, self)) return 0;
    Sleep(0);
    // A thread snapshot covers the whole system whatever id is passed, hence the owner test in the
    // loop.
    HANDLE snap = g_th.snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    THREADENTRY32 te;
    te.dwSize = sizeof te;
    // Every thread of the process in the snapshot: the usage count is always 0 on current
    // systems, so it says nothing; OpenThread fails for a thread that has ended.
    for (BOOL ok = g_th.thread32First(snap, &te); ok; ok = g_th.thread32Next(snap, &te)) {
        if (te.th32OwnerProcessID != pid) continue;
        HANDLE thread = g_th.openThread(THREAD_SUSPEND_RESUME, FALSE, te.th32ThreadID);
        if (!thread) continue;
        // Both calls return the earlier suspend count, or -1 on failure. A thread that was already
        // suspended therefore counts as well.
        DWORD previous = resume ? ResumeThread(thread) : SuspendThread(thread);
        CloseHandle(thread);
        if (previous != static_cast<DWORD>(-1)) ++count;
    }
    CloseHandle(snap);
    return count;
}

// While a process is remembered, a call resumes that one whatever hwnd is; otherwise it suspends
// the process of hwnd. Both return 1, and *pidOut tells them apart: 0 after a resume, the process
// id after a suspension. On a return of 0 *pidOut is left as it was.
int ToggleSuspendWndProcess(HWND hwnd, DWORD* pidOut) {
    if (g_suspendedPid) {
        // A process that has ended since is only forgotten.
        bool ended =
            g_suspendedProcess && WaitForSingleObject(g_suspendedProcess, 0) == WAIT_OBJECT_0;
        // Without a handle the end of the process cannot be seen, so the resume is tried by id
        // alone.
        if (!ended) SuspendProcessThreads(g_suspendedPid, TRUE);
        if (g_suspendedProcess) CloseHandle(g_suspendedProcess);
        g_suspendedProcess = nullptr;
        g_suspendedPid = 0;
        if (pidOut) *pidOut = 0;
        return 1;
    }
    DWORD pid = WndPid(hwnd);
    if (!pid) return 0;
    // SYNCHRONIZE is all the later wait needs. A failed open does not stop the suspension.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // No thread was suspended, so there is nothing to remember or to resume later.
    if (SuspendProcessThreads(pid, FALSE) == 0) {
        if (process) CloseHandle(process);
        return 0;
    }
    g_suspendedProcess = process;
    g_suspendedPid = pid;
    if (pidOut) *pidOut = pid;
    return 1;
}

// 0 while no process is remembered as suspended.
DWORD GetSuspendedProcessId() {
    return g_suspendedPid;
}

// 1 for a 32-bit process on 64-bit Windows, 0 for any other, -1 when the process cannot be
// queried, -2 when the system lacks the function. A null hwnd asks about this process.
int IsWow64Wnd(HWND hwnd) {
    if (!g_wow64LookedUp) {
        HMODULE kernel = GetModuleHandleW(L"kernel32");
        g_isWow64 = Bind<IsWow64Fn>(kernel, "IsWow64Process");
        // A separate flag, since a null g_isWow64 can also mean that the lookup was made and found
        // nothing.
        g_wow64LookedUp = true;
    }
    if (!g_isWow64) return -2;
    HANDLE process = GetCurrentProcess();
    if (hwnd) {
        DWORD pid = WndPid(hwnd);
        if (!pid) return -1;
        process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
        if (!process) return -1;
    }
    BOOL wow64 = FALSE;
    BOOL ok = g_isWow64(process, &wow64);
    // Only a handle from OpenProcess is closed; GetCurrentProcess gives a pseudo handle that needs
    // no closing.
    if (hwnd) CloseHandle(process);
    if (!ok) return -1;
    return wow64 ? 1 : 0;
}
