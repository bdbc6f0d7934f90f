#pragma once
// The single-instance mutex of a program, Win32 side of instance_lock.h: named in the private
// namespace (private_names.h) and owned, for the life of the copy, by the thread that runs it.
#include <windows.h>

// Whether `wnd`, a top-level window of another process of this program's file name, belongs
// to the running copy and answers it. It may wait on the window, with a bound.
using CopyWindowAnswers = bool (*)(HWND wnd);

struct InstanceLock {
    HANDLE mutex; // null: the program runs without the guard
    bool owned;
};

// Creates or opens the mutex `name` and decides whether this start is the first copy,
// looking for up to boundMs for a window of another copy that answers. True: this is the
// running copy, and *lock keeps the mutex until ReleaseInstanceLock (also when it cannot be
// had at all: then the program runs unguarded). False: another copy runs, *runningCopy (may
// be null) is its window, and the mutex is closed again.
bool TakeInstanceLock(const wchar_t* name, CopyWindowAnswers answers, unsigned boundMs,
                      InstanceLock* lock, HWND* runningCopy);
void ReleaseInstanceLock(InstanceLock* lock);
