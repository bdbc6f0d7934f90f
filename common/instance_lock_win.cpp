/*
 * Guards a program's start with a named mutex and, when another thread already owns it, searches
 * the desktop's top-level windows for one that answers. TakeInstanceLock gathers the facts, and
 * DecideHeldName turns them into a verdict on each pass until it is no longer Look. A lock that
 * was taken goes back through ReleaseInstanceLock on the same thread, since a mutex belongs to the
 * thread that acquired it.
 */
#include "common/instance_lock_win.h"

#include "common/instance_lock.h"
#include "common/private_names.h"
#include "common/strutil.h"
#include "common/wndutil.h"

namespace {

constexpr DWORD kLookAgainMs = 50;

struct CopySearch {
    CopyWindowAnswers answers;
    DWORD self;
    const wchar_t* ownPath;
    DWORD lastPid; // windows come grouped by thread: one path query per run of them
    bool lastIsCopy;
    HWND found;
};

bool SameFileName(const wchar_t* a, const wchar_t* b) {
    return CompareNoCaseW(a + GetFileNamePosW(a), b + GetFileNamePosW(b)) == 0;
}

BOOL CALLBACK FindCopyWindow(HWND wnd, LPARAM lParam) {
    CopySearch& s = *reinterpret_cast<CopySearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (!pid || pid == s.self) return TRUE;
    // Zero never gets this far, so a lastPid of 0 forces a fresh path query.
    if (pid != s.lastPid) {
        s.lastPid = pid;
        wchar_t path[MAX_PATH];
        const int n = GetWndProcessPathW(wnd, path, MAX_PATH);
        s.lastIsCopy = n > 0 && n < MAX_PATH && SameFileName(path, s.ownPath);
    }
    if (s.lastIsCopy && s.answers(wnd)) {
        s.found = wnd;
        // FALSE ends the enumeration at the first window that answers.
        return FALSE;
    }
    return TRUE;
}

} // namespace

bool TakeInstanceLock(const wchar_t* name, CopyWindowAnswers answers, unsigned boundMs,
                      InstanceLock* lock, HWND* runningCopy) {
    *lock = {};
    if (runningCopy) *runningCopy = nullptr;
    wchar_t full[MAX_PATH];
    if (!PrivateObjectName(name, full, MAX_PATH)) return true;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, full);
    if (!mutex) return true;
    // Read before any other call can overwrite the last error. The initial-owner flag has no
    // effect on an existing mutex, hence the zero-timeout wait below.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    bool owned = !existed;
    if (existed) {
        const DWORD w = WaitForSingleObject(mutex, 0);
        owned = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
    }
    wchar_t ownPath[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, ownPath, MAX_PATH);
    ownPath[n < MAX_PATH ? n : 0] = 0;
    CopySearch search = {answers, GetCurrentProcessId(), ownPath, 0, false, nullptr};
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms.
        const unsigned waited = GetTickCount() - start;
        bool answered = false;
        if (existed && !owned && answers) {
            search.lastPid = 0;
            search.found = nullptr;
            EnumWindows(FindCopyWindow, reinterpret_cast<LPARAM>(&search));
            answered = search.found != nullptr;
        }
        switch (DecideHeldName(existed, owned, answered, waited, boundMs)) {
        case HeldName::First:
            lock->mutex = mutex;
            lock->owned = owned;
            return true;
        case HeldName::Second:
            CloseHandle(mutex);
            if (runningCopy) *runningCopy = search.found;
            return false;
        case HeldName::Look:
            Sleep(kLookAgainMs);
            break;
        }
    }
}

void ReleaseInstanceLock(InstanceLock* lock) {
    // Ownership can be missing even with a valid handle, as when the bound ran out, and then only
    // the handle is closed.
    if (lock->owned) ReleaseMutex(lock->mutex);
    if (lock->mutex) CloseHandle(lock->mutex);
    *lock = {};
}
